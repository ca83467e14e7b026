# Precompiled headers, chosen per target from what it links: most of a test file's
# compile time is GoogleTest and Qt being parsed again, so a target that compiles
# several sources parses them once. Applied at the end of the top-level
# CMakeLists.txt (qel_apply_pch), so new folders get it without asking.
# QEL_PCH=OFF builds without them (to check that every file includes what it uses).
option(QEL_PCH "Precompile the heavy shared headers" ON)

set(QEL_PCH_STD <algorithm> <cmath> <functional> <map> <memory> <optional> <string> <vector>)
# Every unit that loads a precompiled header pays for what it holds, used or not (loading it,
# and at -O0 the code its headers' inline templates emit into each object). No source
# includes gmock, and few include QTest, whose header alone emits about 70 KB of code into
# every object: both stay out.
set(QEL_PCH_GTEST <gtest/gtest.h>)
set(QEL_PCH_QTGUI <QtCore/QObject> <QtCore/QString> <QtCore/QTimer> <QtGui/QImage> <QtGui/QPainter>)
set(QEL_PCH_QTWIDGETS
  <QtWidgets/QApplication> <QtWidgets/QWidget> <QtWidgets/QDialog> <QtWidgets/QLabel>
  <QtWidgets/QPushButton> <QtWidgets/QLineEdit> <QtWidgets/QCheckBox> <QtWidgets/QComboBox>)
# A precompiled header costs about one parse of itself; below this many sources it does not pay.
set(QEL_PCH_MIN_SOURCES 3)

# What <target> compiles against: what it links, following the link interfaces of the
# targets it links.
function(_qel_links_of target out)
  set(seen "")
  set(todo ${target})
  while(todo)
    list(POP_FRONT todo t)
    if(t IN_LIST seen)
      continue()
    endif()
    # Imported targets (Qt6::Gui) are seen only in the folder that found them: keep the name.
    list(APPEND seen ${t})
    if(NOT TARGET ${t})
      continue()
    endif()
    set(deps "")
    # A library's own links are private to it, except as its link interface passes them on.
    if(t STREQUAL target)
      get_target_property(direct ${t} LINK_LIBRARIES)
      if(direct)
        list(APPEND deps ${direct})
      endif()
    endif()
    get_target_property(iface ${t} INTERFACE_LINK_LIBRARIES)
    if(iface)
      list(APPEND deps ${iface})
    endif()
    foreach(d IN LISTS deps)
      # $<LINK_ONLY:x>, a static library's private link, gives the target no definitions or
      # include folders, so it chooses no header: one made for them would not match the unit.
      if(d MATCHES "^\\$<")
        continue()
      endif()
      if(NOT d IN_LIST seen)
        list(APPEND todo ${d})
      endif()
    endforeach()
  endwhile()
  set(${out} ${seen} PARENT_SCOPE)
endfunction()

function(_qel_pch_target t)
  get_target_property(sources ${t} SOURCES)
  set(compiled 0)
  foreach(s IN LISTS sources)
    if(s MATCHES "\\.(cpp|cc|cxx)$")
      math(EXPR compiled "${compiled} + 1")
    endif()
  endforeach()
  get_target_property(automoc ${t} AUTOMOC)
  if(automoc)
    math(EXPR compiled "${compiled} + 1")
  endif()
  if(compiled LESS QEL_PCH_MIN_SOURCES)
    return()
  endif()
  # In unity batches a library compiles few, large units at -O1 where code generation, not
  # parsing, takes the time: its own header cost 20 s to make and saved about 1.5 s a unit, and
  # a unit that needs few of the headers compiled slower loading it. Only the test programs'
  # shared headers (-O0, built once for many programs) pay.
  get_target_property(test_program ${t} QEL_TEST_PROGRAM)
  if(CMAKE_UNITY_BUILD AND NOT test_program)
    return()
  endif()
  _qel_links_of(${t} links)
  set(headers ${QEL_PCH_STD})
  if("GTest::gtest" IN_LIST links OR "GTest::GTest" IN_LIST links)
    list(APPEND headers ${QEL_PCH_GTEST})
  endif()
  if("Qt6::Gui" IN_LIST links OR "Qt6::Widgets" IN_LIST links)
    list(APPEND headers ${QEL_PCH_QTGUI})
  endif()
  if("Qt6::Widgets" IN_LIST links)
    list(APPEND headers ${QEL_PCH_QTWIDGETS})
  endif()
  # A header made with other flags would be passed over in silence and the unit parsed in full;
  # with warnings as errors this stops the build instead.
  if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    target_compile_options(${t} PRIVATE -Winvalid-pch)
  endif()
  # Test programs (qel_add_test) share their compile flags, so those that want the same headers
  # use one precompiled header, made by a small library of its own: reusing it waits for the
  # whole donor target, and no test program should wait for another's link and test listing.
  if(test_program)
    _qel_pch_donor("${headers}" "${links}" donor)
    target_precompile_headers(${t} REUSE_FROM ${donor})
    return()
  endif()
  target_precompile_headers(${t} PRIVATE ${headers})
endfunction()

# The donor of the test programs' precompiled header for <headers>, made on first use. It
# links what gives a test program its definitions and options for those headers (GoogleTest,
# the Qt modules), compiles as a test program does (an executable's -fPIE, -O0 in the
# sanitized build), and linking Qt adds -fPIC, which a precompiled header must agree with.
function(_qel_pch_donor headers links out)
  set(libs GTest::gtest)
  if("Qt6::Widgets" IN_LIST links)
    list(APPEND libs Qt6::Widgets)
  elseif("Qt6::Gui" IN_LIST links)
    list(APPEND libs Qt6::Gui)
  elseif(links MATCHES "(^|;)Qt6?::")
    list(APPEND libs Qt6::Core)
  endif()
  if("Qt6::Test" IN_LIST links)
    list(APPEND libs Qt6::Test)
  endif()
  string(MD5 key "${headers};${libs}")
  string(SUBSTRING "${key}" 0 8 key)
  set(donor qel_pch_${key})
  if(NOT TARGET ${donor})
    set(source "${CMAKE_BINARY_DIR}/${donor}.cpp")
    file(GENERATE OUTPUT "${source}" CONTENT "// Compiled only to make the precompiled header.\n")
    add_library(${donor} OBJECT "${source}")
    target_link_libraries(${donor} PRIVATE ${libs})
    set_target_properties(${donor} PROPERTIES POSITION_INDEPENDENT_CODE OFF)
    target_compile_options(${donor} PRIVATE -fPIE $<$<CONFIG:Sanitize>:-O0> -Winvalid-pch)
    target_precompile_headers(${donor} PRIVATE ${headers})
  endif()
  set(${out} ${donor} PARENT_SCOPE)
endfunction()

function(qel_apply_pch dir)
  if(NOT QEL_PCH)
    return()
  endif()
  get_property(targets DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
  foreach(t IN LISTS targets)
    get_target_property(type ${t} TYPE)
    get_target_property(imported ${t} IMPORTED)
    if(type MATCHES "^(EXECUTABLE|STATIC_LIBRARY|SHARED_LIBRARY|MODULE_LIBRARY|OBJECT_LIBRARY)$" AND NOT imported)
      _qel_pch_target(${t})
    endif()
  endforeach()
  get_property(children DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
  foreach(child IN LISTS children)
    qel_apply_pch(${child})
  endforeach()
endfunction()
