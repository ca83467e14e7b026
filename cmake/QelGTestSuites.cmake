# qel_discover_suites(<target> [TIMEOUT <seconds>] [ENVIRONMENT <one variable>] [X11_SUITES <suite>...]
#                     [X11_WM_SUITES <suite>...])
# Registers one CTest entry per GoogleTest suite of <target>, named <target>:<suite>, which
# runs the suite's tests in one process (--gtest_filter=<suite>.*). A sanitized executable
# that links Qt takes about half a second of CPU to start, more than most tests take to run,
# so one process per test case spent most of the test time starting processes. gtest prints
# the name of each failing test, and ctest --output-on-failure shows it.
# As gtest_discover_tests does, the suites are listed after each build (POST_BUILD) into a
# file that CTest includes; until the target is built, one failing entry stands for it.
# The X11_SUITES run on Qt's X platform against an X server of their own (QEL_XVFB_RUN), for
# what only a real display shows, such as which window has the keyboard; the X11_WM_SUITES the
# same with a window manager on that server, for what a desktop's window manager does.
set(_QEL_SUITES_SCRIPT "${CMAKE_CURRENT_LIST_DIR}/QelGTestSuitesAdd.cmake")

function(qel_discover_suites target)
  cmake_parse_arguments(S "" "TIMEOUT;ENVIRONMENT" "X11_SUITES;X11_WM_SUITES" ${ARGN})
  if(NOT S_TIMEOUT)
    set(S_TIMEOUT 300)
  endif()
  set(base "${CMAKE_CURRENT_BINARY_DIR}/${target}")
  set(include_file "${base}_suites_include.cmake")
  set(suites_file "${base}_suites.cmake")
  string(REPLACE ";" "," x11_suites "${S_X11_SUITES}")
  string(REPLACE ";" "," x11_wm_suites "${S_X11_WM_SUITES}")
  add_custom_command(
    TARGET ${target} POST_BUILD
    BYPRODUCTS "${suites_file}"
    COMMAND "${CMAKE_COMMAND}"
            -D "TEST_TARGET=${target}"
            -D "TEST_EXECUTABLE=$<TARGET_FILE:${target}>"
            -D "TEST_WORKING_DIR=${CMAKE_CURRENT_BINARY_DIR}"
            -D "TEST_TIMEOUT=${S_TIMEOUT}"
            -D "TEST_ENVIRONMENT=${S_ENVIRONMENT}"
            -D "TEST_X11_SUITES=${x11_suites}"
            -D "TEST_X11_WM_SUITES=${x11_wm_suites}"
            -D "TEST_XVFB_RUN=${QEL_XVFB_RUN}"
            -D "SUITES_FILE=${suites_file}"
            -P "${_QEL_SUITES_SCRIPT}"
    VERBATIM)
  file(WRITE "${include_file}"
    "if(EXISTS \"${suites_file}\")\n"
    "  include(\"${suites_file}\")\n"
    "else()\n"
    "  add_test(${target}_NOT_BUILT ${target}_NOT_BUILT)\n"
    "endif()\n")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES "${include_file}")
endfunction()
