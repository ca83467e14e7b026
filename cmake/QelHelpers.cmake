include(QelGTestSuites)

# qel_test_paths(<target> [DATA_DIR <dir>])
# Gives a program QEL_TEST_DATA_DIR and QEL_BUILD_DIR (cmake/include/qel_test_paths.h). The
# absolute paths go into one generated source that stays out of unity batches and precompiled
# headers: as compile definitions they made every object of a test program differ between two
# clones, so a fresh clone compiled all tests again although the compiler cache held them.
function(qel_test_paths target)
  cmake_parse_arguments(P "" "DATA_DIR" "" ${ARGN})
  set(data "")
  if(P_DATA_DIR)
    get_filename_component(data ${P_DATA_DIR} ABSOLUTE BASE_DIR ${CMAKE_CURRENT_SOURCE_DIR})
  endif()
  set(source "${CMAKE_CURRENT_BINARY_DIR}/${target}_paths.cpp")
  file(GENERATE OUTPUT "${source}" CONTENT
    "#include \"qel_test_paths.h\"\nconst char* QelTestDataDir() { return \"${data}\"; }\nconst char* QelBuildDir() { return \"${CMAKE_BINARY_DIR}\"; }\n")
  set_source_files_properties("${source}" PROPERTIES
    GENERATED ON SKIP_UNITY_BUILD_INCLUSION ON SKIP_PRECOMPILE_HEADERS ON)
  target_sources(${target} PRIVATE "${source}")
  qel_use_test_paths(${target})
endfunction()

# qel_use_test_paths(<target>): a helper library of tests that uses the paths of the program
# it is linked into.
function(qel_use_test_paths target)
  target_include_directories(${target} PRIVATE ${CMAKE_SOURCE_DIR}/cmake/include)
endfunction()

# qel_add_test(<name> SOURCES <files...> LIBS <targets...> [DATA_DIR <dir>] [GUI] [X11_SUITES <suites...>]
#              [X11_WM_SUITES <suites...>])
# Builds a GoogleTest executable and registers each of its suites with CTest.
# DATA_DIR is passed to the code as QEL_TEST_DATA_DIR (qel_test_paths.h).
# GUI tests run with the offscreen Qt platform so they need no display; the X11_SUITES run
# under Xvfb, the X11_WM_SUITES under Xvfb with a window manager (qel_discover_suites).
function(qel_add_test name)
  if(NOT QEL_BUILD_TESTS)
    return()
  endif()
  cmake_parse_arguments(T "GUI" "DATA_DIR" "SOURCES;LIBS;X11_SUITES;X11_WM_SUITES" ${ARGN})
  add_executable(${name} ${T_SOURCES})
  target_link_libraries(${name} PRIVATE ${T_LIBS} GTest::gtest GTest::gtest_main GTest::gmock)
  qel_test_paths(${name} DATA_DIR "${T_DATA_DIR}")
  # The tests' own code is most of what the sanitized build compiles, and without optimisation
  # it compiles in about 60% of the time; the code under test keeps its flags.
  target_compile_options(${name} PRIVATE $<$<CONFIG:Sanitize>:-O0>)
  set_target_properties(${name} PROPERTIES QEL_TEST_PROGRAM ON)
  # One variable only: scripts/test exports the rest (settings and log folders inside the
  # build tree, sanitizer options). One CTest entry per suite (QelGTestSuites.cmake).
  qel_discover_suites(${name} TIMEOUT 300 ENVIRONMENT "QT_QPA_PLATFORM=offscreen" X11_SUITES ${T_X11_SUITES}
                      X11_WM_SUITES ${T_X11_WM_SUITES})
endfunction()

# qel_add_picture_test(<name> <tool target> <folder>)
# Runs a tool that takes pictures of a library's windows on a real display
# (under Xvfb) and leaves them in <folder>; its settings and data stay in the
# build tree.
function(qel_add_picture_test name tool folder)
  if(NOT QEL_BUILD_TESTS)
    return()
  endif()
  find_program(QEL_XVFB_RUN xvfb-run REQUIRED)
  add_test(NAME ${name}
           COMMAND ${QEL_XVFB_RUN} -a -s "-screen 0 1280x1024x24" $<TARGET_FILE:${tool}> ${folder})
  set_tests_properties(${name} PROPERTIES
    ENVIRONMENT "QT_QPA_PLATFORM=xcb;ASAN_OPTIONS=detect_leaks=0;XDG_CONFIG_HOME=${CMAKE_CURRENT_BINARY_DIR}/screenshot-config;XDG_STATE_HOME=${CMAKE_CURRENT_BINARY_DIR}/screenshot-state;XDG_DATA_HOME=${CMAKE_CURRENT_BINARY_DIR}/screenshot-data"
    TIMEOUT 120)
endfunction()
