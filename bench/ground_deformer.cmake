pacerun_bench(ground_deformer_bench
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/ground_deformer_bench.cpp
  DEPS pacerun_game engine_physics engine_render)
