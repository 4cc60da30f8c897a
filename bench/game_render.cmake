if(TARGET pacerun_app)
  pacerun_bench(game_render_bench
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/game_render_bench.cpp
    DEPS pacerun_app)
endif()
