# Run after a test executable is built (see QelGTestSuites.cmake): lists its suites and
# writes the CTest file with one entry per suite.
# Inputs: TEST_TARGET, TEST_EXECUTABLE, TEST_WORKING_DIR, TEST_TIMEOUT, TEST_ENVIRONMENT,
# TEST_X11_SUITES and TEST_X11_WM_SUITES (comma-separated) with TEST_XVFB_RUN, SUITES_FILE.
cmake_minimum_required(VERSION 3.25)

execute_process(
  COMMAND "${TEST_EXECUTABLE}" --gtest_list_tests
  WORKING_DIRECTORY "${TEST_WORKING_DIR}"
  TIMEOUT 120
  OUTPUT_VARIABLE listing
  ERROR_VARIABLE errors
  RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "Listing the tests of ${TEST_EXECUTABLE} failed (${result}):\n${listing}${errors}")
endif()

# Brackets with more '=' than any test name holds, so that names pass through unchanged.
set(q "[===[")
set(eq "]===]")
string(REPLACE ";" "\\;" listing "${listing}")
string(REPLACE "\n" ";" lines "${listing}")
string(REPLACE "," ";" x11_suites "${TEST_X11_SUITES}")
string(REPLACE "," ";" x11_wm_suites "${TEST_X11_WM_SUITES}")
set(script "")
set(count 0)
foreach(line IN LISTS lines)
  # Suite lines start in column one and end in '.', followed for typed and
  # parameterised suites by a comment; test lines are indented; gtest_main prints
  # a header line of its own.
  if(line MATCHES "^ " OR line STREQUAL "" OR line MATCHES "^Running main\\(\\)")
    continue()
  endif()
  string(REGEX REPLACE "\\.( +#.*)?$" "" suite "${line}")
  set(name "${TEST_TARGET}:${suite}")
  set(environment "${TEST_ENVIRONMENT}")
  set(runner "")
  if(suite IN_LIST x11_suites)
    set(environment "QT_QPA_PLATFORM=xcb")
    set(runner "\"${TEST_XVFB_RUN}\" ")
  elseif(suite IN_LIST x11_wm_suites)
    set(environment "QT_QPA_PLATFORM=xcb")
    set(runner "\"${TEST_XVFB_RUN}\" -w ")
  endif()
  string(APPEND script
    "add_test(${q}${name}${eq} ${runner}\"${TEST_EXECUTABLE}\" ${q}--gtest_filter=${suite}.*${eq})\n"
    "set_tests_properties(${q}${name}${eq} PROPERTIES WORKING_DIRECTORY \"${TEST_WORKING_DIR}\""
    " TIMEOUT ${TEST_TIMEOUT}")
  if(environment)
    string(APPEND script " ENVIRONMENT ${q}${environment}${eq}")
  endif()
  string(APPEND script ")\n")
  math(EXPR count "${count} + 1")
endforeach()
if(count EQUAL 0)
  message(FATAL_ERROR "${TEST_EXECUTABLE} lists no tests")
endif()
file(WRITE "${SUITES_FILE}" "${script}")
