# Fails when a library includes a header it has no right to: a header of one
# of our libraries it does not link (directly, or through a dependency's
# public links), or a Qt module header (QtGui, QtWidgets, QtNetwork) of a
# module it does not link, or one its library refuses although its links
# would allow it (LEDGERLY_REFUSES: the problem and the answer models refuse
# widgets, and the answer models the whole problem document, which they see
# through its narrow face). The include path every target gets is src/, so
# without this check an upward include would compile and only the link line
# would say the direction was wrong.
#
#   cmake -DLAYERS=<build>/IncludeLayers.txt -DSOURCE_DIR=<source> -P IncludeLayers.cmake
#
# LAYERS holds, one per line, "lib <name> <dir> <allowed...>" for each library
# (its folder relative to src/, and the names it may include, refused ones
# left out, then "!path" for each single header it refuses), and
# "qt <Module> <include dir>" for each Qt module whose headers are checked.

cmake_minimum_required(VERSION 3.25)

file(STRINGS "${LAYERS}" _lines)
set(_libs "")
set(_modules "")
foreach(_line IN LISTS _lines)
  string(REPLACE " " ";" _f "${_line}")
  list(GET _f 0 _kind)
  list(GET _f 1 _name)
  list(GET _f 2 _dir)
  if(_kind STREQUAL "lib")
    list(APPEND _libs ${_name})
    set(_dir_${_name} ${_dir})
    list(SUBLIST _f 3 -1 _allowed_${_name})
  else()
    list(APPEND _modules ${_name})
    file(GLOB _headers RELATIVE ${_dir} ${_dir}/Q*)
    foreach(_h IN LISTS _headers)
      set(_qt_${_h} ${_name})
    endforeach()
  endif()
endforeach()

# The library that owns an include path: the longest folder that begins it.
function(_owner path out)
  set(_best "")
  set(_bestlen 0)
  foreach(_lib IN LISTS _libs)
    string(LENGTH "${_dir_${_lib}}/" _len)
    string(SUBSTRING "${path}" 0 ${_len} _head)
    if(_head STREQUAL "${_dir_${_lib}}/" AND _len GREATER _bestlen)
      set(_best ${_lib})
      set(_bestlen ${_len})
    endif()
  endforeach()
  set(${out} "${_best}" PARENT_SCOPE)
endfunction()

set(_faults 0)
foreach(_lib IN LISTS _libs)
  file(GLOB _files ${SOURCE_DIR}/src/${_dir_${_lib}}/*.h ${SOURCE_DIR}/src/${_dir_${_lib}}/*.cpp)
  foreach(_file IN LISTS _files)
    file(STRINGS "${_file}" _includes REGEX "^[ \t]*#[ \t]*include[ \t]*[<\"]")
    foreach(_inc IN LISTS _includes)
      string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]*[<\"]([^>\"]*)[>\"].*$" "\\1" _path "${_inc}")
      set(_needs "")
      if(_path MATCHES "^(Qt[A-Za-z]+)/")
        set(_needs ${CMAKE_MATCH_1})
        if(_needs STREQUAL "QtCore")
          set(_needs "")
        endif()
      elseif(_path MATCHES "^Q[A-Za-z0-9]+$" AND DEFINED _qt_${_path})
        set(_needs ${_qt_${_path}})
      elseif(_path MATCHES "/")
        _owner("${_path}" _needs)
        if(_needs STREQUAL _lib)
          set(_needs "")
        endif()
      endif()
      if("!${_path}" IN_LIST _allowed_${_lib})
        file(RELATIVE_PATH _rel ${SOURCE_DIR} ${_file})
        message("${_rel}: includes <${_path}>, which ${_lib} refuses")
        math(EXPR _faults "${_faults} + 1")
      elseif(_needs AND NOT _needs IN_LIST _allowed_${_lib})
        file(RELATIVE_PATH _rel ${SOURCE_DIR} ${_file})
        message("${_rel}: includes <${_path}>, of ${_needs}, which ${_lib} does not link or refuses")
        math(EXPR _faults "${_faults} + 1")
      endif()
    endforeach()
  endforeach()
endforeach()
if(_faults GREATER 0)
  message(FATAL_ERROR "${_faults} include(s) against the direction of the libraries")
endif()
list(LENGTH _libs _count)
message(STATUS "includes of ${_count} libraries follow their links")
