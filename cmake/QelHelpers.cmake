include(QelGTestSuites)

# qel_add_test(<name> SOURCES <files...> LIBS <targets...> [DATA_DIR <dir>] [GUI])
# Builds a GoogleTest executable and registers each of its suites with CTest.
# DATA_DIR is passed to the code as the macro QEL_TEST_DATA_DIR (an absolute path).
# GUI tests run with the offscreen Qt platform so they need no display.
function(qel_add_test name)
  if(NOT QEL_BUILD_TESTS)
    return()
  endif()
  cmake_parse_arguments(T "GUI" "DATA_DIR" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${T_SOURCES})
  target_link_libraries(${name} PRIVATE ${T_LIBS} GTest::gtest GTest::gtest_main GTest::gmock)
  if(T_DATA_DIR)
    get_filename_component(abs ${T_DATA_DIR} ABSOLUTE BASE_DIR ${CMAKE_CURRENT_SOURCE_DIR})
    target_compile_definitions(${name} PRIVATE QEL_TEST_DATA_DIR="${abs}")
  endif()
  # One variable only: scripts/test exports the rest (settings and log folders inside the
  # build tree, sanitizer options). One CTest entry per suite (QelGTestSuites.cmake).
  qel_discover_suites(${name} TIMEOUT 300 ENVIRONMENT "QT_QPA_PLATFORM=offscreen")
endfunction()
