# pacerun-soak: ten game hours of the executable's session in process, sampled along the way (a
# plain executable, run by hand; its bounded twin is the soak_run_tests ctest).
if(TARGET pacerun_app)
  add_executable(pacerun-soak ${CMAKE_CURRENT_LIST_DIR}/soak.cpp
                              ${CMAKE_SOURCE_DIR}/tests/support/soak_probe.cpp)
  target_include_directories(pacerun-soak PRIVATE ${CMAKE_SOURCE_DIR})
  target_link_libraries(pacerun-soak PRIVATE pacerun_app CLI11::CLI11)
  target_compile_definitions(pacerun-soak PRIVATE PACERUN_CONTENT_DIR="${PACERUN_CONTENT_DIR}")
  pacerun_warnings(pacerun-soak)
endif()
