# The fonts every test sees: those scripts/setup installs and no others.
# A text's size is its font's, so a test that expects a dialog of 375x134 or
# a grid row of 18 pixels holds only in the fonts it was written against: on
# a desktop with Noto Sans, "sans-serif" is Noto Sans and the same dialog is
# taller. The tests therefore run with a fontconfig configuration of their
# own (LEDGERLY_TEST_FONTCONFIG, written into the build tree here) that
#   - lists the font files of LEDGERLY_TEST_FONT_PACKAGES, by path, through a
#     folder of links to them, and no font folder of the machine or of its
#     user (/usr/share/fonts, ~/.fonts, ~/.local/share/fonts...);
#   - accepts no font file outside that folder, should a rule file below add
#     a folder;
#   - maps the generic families ("sans-serif", "serif", "monospace") and the
#     families documents name (Arial, Times New Roman, Verdana, MS Sans
#     Serif, Symbol...) by fontconfig's own rules and those of the listed
#     fonts' packages, as Debian enables them by default, so that each
#     resolves as it does on a machine with no other fonts. The machine's
#     own choices (its /etc/fonts/conf.d, local.conf) and its user's
#     configuration are left out: a hinting changed there changes widths.
# tests/platform/paint/TestFontsTest.cpp fails where a test sees another font.
# The player itself (scripts/play) uses the machine's fonts as any program:
# only the tests are pinned, through CTest's environment (LEDGERLY_TEST_ENV)
# and the test programs' main (tests/support/main/TestMain.cpp).

set(LEDGERLY_TEST_FONT_PACKAGES fonts-liberation2 fonts-dejavu-core)
set(_fonts_dir ${CMAKE_BINARY_DIR}/test-fonts)
set(LEDGERLY_TEST_FONTCONFIG ${_fonts_dir}/fonts.conf)

# The packages' font files, as the package manager lists them.
set(_font_files)
find_program(_dpkg_query dpkg-query)
if(_dpkg_query)
  execute_process(COMMAND ${_dpkg_query} -L ${LEDGERLY_TEST_FONT_PACKAGES}
                  OUTPUT_VARIABLE _listed ERROR_VARIABLE _missing RESULT_VARIABLE _result)
  string(REPLACE "\n" ";" _listed "${_listed}")
  foreach(_path IN LISTS _listed)
    if(_path MATCHES "\\.(ttf|otf)$" AND EXISTS "${_path}")
      list(APPEND _font_files ${_path})
    endif()
  endforeach()
endif()
if(NOT _font_files OR NOT _result EQUAL 0)
  string(JOIN " " _packages ${LEDGERLY_TEST_FONT_PACKAGES})
  message(WARNING "The tests' fonts (${_packages}) are not all installed: "
                  "scripts/setup installs them; tests that measure text will fail.")
endif()

# One link per font file; a link left from another set of fonts goes.
set(_links_dir ${_fonts_dir}/files)
file(MAKE_DIRECTORY ${_links_dir} ${_fonts_dir}/cache)
set(_links)
foreach(_file IN LISTS _font_files)
  get_filename_component(_name ${_file} NAME)
  list(APPEND _links ${_links_dir}/${_name})
  set(_target "")
  if(IS_SYMLINK ${_links_dir}/${_name})
    file(READ_SYMLINK ${_links_dir}/${_name} _target)
  endif()
  if(NOT _target STREQUAL _file)
    file(REMOVE ${_links_dir}/${_name})
    file(CREATE_LINK ${_file} ${_links_dir}/${_name} SYMBOLIC)
  endif()
endforeach()
file(GLOB _present ${_links_dir}/*)
foreach(_link IN LISTS _present)
  if(NOT _link IN_LIST _links)
    file(REMOVE ${_link})
  endif()
endforeach()

# The rule files Debian enables by default for fontconfig and for the listed
# fonts, those that add no folder and include no other configuration (the
# user's and the site's). One that this machine lacks is left out.
set(_rules
  10-hinting-slight 10-scale-bitmap-fonts 10-yes-antialias 11-lcdfilter-default
  20-unhint-small-dejavu-lgc-sans-mono 20-unhint-small-dejavu-lgc-sans 20-unhint-small-dejavu-lgc-serif
  20-unhint-small-dejavu-sans-mono 20-unhint-small-dejavu-sans 20-unhint-small-dejavu-serif
  20-unhint-small-vera 30-metric-aliases 40-nonlatin 45-generic 45-latin 48-spacing 49-sansserif
  57-dejavu-sans-mono 57-dejavu-sans 57-dejavu-serif
  58-dejavu-lgc-sans-mono 58-dejavu-lgc-sans 58-dejavu-lgc-serif
  60-generic 60-latin 65-fonts-persian 65-nonlatin 69-unifont 70-no-bitmaps 80-delicious 90-synthetic)
set(_includes "")
foreach(_rule IN LISTS _rules)
  unset(_rule_file CACHE)
  find_file(_rule_file ${_rule}.conf PATHS /usr/share/fontconfig/conf.avail /etc/fonts/conf.avail NO_DEFAULT_PATH)
  if(_rule_file)
    string(APPEND _includes "  <include>${_rule_file}</include>\n")
  endif()
  unset(_rule_file CACHE)
endforeach()

# The spellings of the generic families that the system's fonts.conf
# accepts ("Sans Serif" is Qt's own default family).
set(_spellings "")
foreach(_pair "mono=monospace" "sans serif=sans-serif" "sans=sans-serif" "system ui=system-ui")
  string(REPLACE "=" ";" _pair "${_pair}")
  list(GET _pair 0 _from)
  list(GET _pair 1 _to)
  string(APPEND _spellings "  <match target=\"pattern\">\n"
    "    <test qual=\"any\" name=\"family\"><string>${_from}</string></test>\n"
    "    <edit name=\"family\" mode=\"assign\" binding=\"same\"><string>${_to}</string></edit>\n"
    "  </match>\n")
endforeach()

file(CONFIGURE OUTPUT ${LEDGERLY_TEST_FONTCONFIG} CONTENT [=[<?xml version="1.0"?>
<!DOCTYPE fontconfig SYSTEM "urn:fontconfig:fonts.dtd">
<!-- Written by CMake (tests/support/fonts/TestFonts.cmake, which says why):
     the fonts the tests see, and only these. -->
<fontconfig>
  <dir>${_links_dir}</dir>
  <cachedir>${_fonts_dir}/cache</cachedir>
  <selectfont>
    <acceptfont><glob>${_links_dir}/*</glob></acceptfont>
    <rejectfont><glob>*</glob></rejectfont>
  </selectfont>
${_spellings}${_includes}</fontconfig>
]=])
