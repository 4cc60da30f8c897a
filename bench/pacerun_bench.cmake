# pacerun-bench: the game scene workload of the Godot peer, a plain executable (bench/compare runs
# both). Its global operator new counts allocations, so it links nothing else that replaces it.
if(TARGET pacerun_app)
  add_executable(pacerun-bench ${CMAKE_CURRENT_LIST_DIR}/pacerun_bench.cpp)
  target_include_directories(pacerun-bench PRIVATE ${CMAKE_SOURCE_DIR})
  target_link_libraries(pacerun-bench PRIVATE pacerun_app CLI11::CLI11)
  pacerun_warnings(pacerun-bench)
endif()
