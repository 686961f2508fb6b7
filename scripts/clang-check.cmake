# Writes BUILD_DIR/clang-check/build.ninja: for every translation unit of the
# project's libraries, applications, fuzz targets and benchmarks in BUILD_DIR's
# compile_commands.json, the same command run by clang with -fsyntax-only.
# Run by scripts/clang-check; see there.
#   cmake -DBUILD_DIR=... -DSOURCE_DIR=... -DCLANG=clang++ -P scripts/clang-check.cmake
file(READ "${BUILD_DIR}/compile_commands.json" _json)
string(JSON _count LENGTH "${_json}")
set(_out "${BUILD_DIR}/clang-check")
file(MAKE_DIRECTORY "${_out}")
set(_ninja "rule check\n  command = cd $dir && $cmd && touch $out\n  depfile = $out.d\n  deps = gcc\n  description = clang $file\n")
set(_n 0)
math(EXPR _last "${_count} - 1")
foreach(_i RANGE ${_last})
  string(JSON _file GET "${_json}" ${_i} file)
  string(JSON _dir GET "${_json}" ${_i} directory)
  string(JSON _cmd GET "${_json}" ${_i} command)
  file(RELATIVE_PATH _rel "${SOURCE_DIR}" "${_file}")
  if(NOT _rel MATCHES "^(src|apps|fuzz|bench)/")
    continue()
  endif()
  math(EXPR _n "${_n} + 1")
  set(_stamp "${_out}/${_n}.ok")
  # The compiler (and its launcher) give way to clang; the object and its
  # dependency file are none of clang's business here: it writes only its
  # own list of headers, so that ninja checks a unit again when one changes.
  string(FIND "${_cmd}" " -" _at)
  string(SUBSTRING "${_cmd}" ${_at} -1 _cmd)
  set(_cmd "${CLANG} -fsyntax-only -Qunused-arguments${_cmd}")
  string(REGEX REPLACE " -o [^ ]+" "" _cmd "${_cmd}")
  string(REGEX REPLACE " -M[TF] [^ ]+" "" _cmd "${_cmd}")
  string(REGEX REPLACE " -MD" "" _cmd "${_cmd}")
  # The tree's precompiled headers are GCC's; clang reads the unit's own
  # includes alone, so that a unit that leans on them fails here.
  string(REGEX REPLACE " -Winvalid-pch -include [^ ]+/cmake_pch\\.hxx" "" _cmd "${_cmd}")
  string(REGEX REPLACE " -include [^ ]+/cmake_pch\\.hxx" "" _cmd "${_cmd}")
  string(REPLACE " -Winvalid-pch" "" _cmd "${_cmd}")
  string(APPEND _cmd " -MD -MF ${_stamp}.d -MT ${_stamp}")
  # ninja's own escapes: "$" and ":" have meanings of their own there.
  string(REPLACE "$" "$$" _cmd "${_cmd}")
  string(REPLACE "$" "$$" _ndir "${_dir}")
  string(REPLACE ":" "$:" _nstamp "${_stamp}")
  string(REPLACE ":" "$:" _nfile "${_file}")
  string(APPEND _ninja "build ${_nstamp}: check ${_nfile}\n  dir = ${_ndir}\n  cmd = ${_cmd}\n  file = ${_rel}\n")
endforeach()
file(WRITE "${_out}/build.ninja.new" "${_ninja}")
file(COPY_FILE "${_out}/build.ninja.new" "${_out}/build.ninja" ONLY_IF_DIFFERENT)
file(REMOVE "${_out}/build.ninja.new")
message(STATUS "clang-check: ${_n} units")
