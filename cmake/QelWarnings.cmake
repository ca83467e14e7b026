# The warning set of the project, as one INTERFACE target that every project
# target links (qel_apply_warnings at the end of the top-level CMakeLists.txt,
# so that no folder has to remember it). QEL_WERROR turns the warnings into
# errors; scripts/test sets it for CI.
# One omission: GCC 12 reports -Wrestrict (part of -Wall) inside std::string's
# own code at -O3 (the benchmarks' Release builds), a known false positive of
# that compiler, so -Wrestrict is off there.
set(QEL_WARNING_FLAGS -Wall -Wextra -Wshadow -Wconversion -Wsign-conversion)
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND CMAKE_CXX_COMPILER_VERSION VERSION_GREATER_EQUAL 12
   AND CMAKE_CXX_COMPILER_VERSION VERSION_LESS 13)
  list(APPEND QEL_WARNING_FLAGS -Wno-restrict)
endif()

add_library(qel_warnings INTERFACE)
target_compile_options(qel_warnings INTERFACE ${QEL_WARNING_FLAGS} $<$<BOOL:${QEL_WERROR}>:-Werror>)

# Folders whose code is still being made clean on another branch: their
# warnings are shown but never fail the build. Remove an entry as soon as its
# folder compiles clean.
#   viewer: its sources and tests are cleaned together with the viewer's own
#           changes on the viewer's branch.
set(QEL_WARNINGS_NOT_YET_FATAL viewer)
add_library(qel_warnings_not_yet_fatal INTERFACE)
target_compile_options(qel_warnings_not_yet_fatal INTERFACE ${QEL_WARNING_FLAGS})

# Links the warning set into every compiled target defined under <dir>.
function(qel_apply_warnings dir)
  get_property(targets DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
  foreach(t IN LISTS targets)
    get_target_property(type ${t} TYPE)
    if(type MATCHES "^(EXECUTABLE|STATIC_LIBRARY|SHARED_LIBRARY|MODULE_LIBRARY|OBJECT_LIBRARY)$")
      set(set qel_warnings)
      file(RELATIVE_PATH rel ${PROJECT_SOURCE_DIR} ${dir})
      foreach(folder IN LISTS QEL_WARNINGS_NOT_YET_FATAL)
        if(rel STREQUAL folder OR rel MATCHES "^${folder}/")
          set(set qel_warnings_not_yet_fatal)
        endif()
      endforeach()
      target_link_libraries(${t} PRIVATE ${set})
    endif()
  endforeach()
  get_property(children DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
  foreach(child IN LISTS children)
    qel_apply_warnings(${child})
  endforeach()
endfunction()
