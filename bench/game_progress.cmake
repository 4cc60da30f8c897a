if(TARGET pacerun_game AND TARGET engine_store)
  pacerun_bench(game_progress_bench
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/game_progress_bench.cpp
    DEPS pacerun_game engine_store SQLite::SQLite3)
endif()
