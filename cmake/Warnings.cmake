# pacerun_warnings(target): the project's warning set, fatal when PACERUN_WERROR is on.
function(pacerun_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Wpedantic -Wnon-virtual-dtor
                                           -Wno-missing-field-initializers
                                           $<$<CXX_COMPILER_ID:GNU>:-Wshadow=local>)
  if(PACERUN_WERROR)
    target_compile_options(${target} PRIVATE -Werror)
  endif()
endfunction()

# pacerun_library(name SOURCES... DEPS...): a static module library rooted at the source tree so
# headers are included as "engine/core/world.h".
function(pacerun_library name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS;PRIVATE_DEPS" ${ARGN})
  add_library(${name} STATIC ${ARG_SOURCES})
  target_include_directories(${name} PUBLIC ${CMAKE_SOURCE_DIR})
  target_link_libraries(${name} PUBLIC ${ARG_DEPS} PRIVATE ${ARG_PRIVATE_DEPS})
  pacerun_warnings(${name})
endfunction()
