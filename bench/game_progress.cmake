if(TARGET game_progression AND TARGET engine_store)
  pacerun_bench(game_progress_bench
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/game_progress_bench.cpp
    DEPS game_progression game_player game_knockout engine_store)
endif()
