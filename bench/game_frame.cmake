if(TARGET pacerun_app AND TARGET engine_store)
  pacerun_bench(game_frame_bench
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/game_frame_bench.cpp
    DEPS pacerun_app engine_store)
endif()
