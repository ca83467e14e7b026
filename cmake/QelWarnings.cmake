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

# Links the warning set into every compiled target defined under <dir>.
function(qel_apply_warnings dir)
  get_property(targets DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
  foreach(t IN LISTS targets)
    get_target_property(type ${t} TYPE)
    if(type MATCHES "^(EXECUTABLE|STATIC_LIBRARY|SHARED_LIBRARY|MODULE_LIBRARY|OBJECT_LIBRARY)$")
      target_link_libraries(${t} PRIVATE qel_warnings)
    endif()
  endforeach()
  get_property(children DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
  foreach(child IN LISTS children)
    qel_apply_warnings(${child})
  endforeach()
endfunction()
