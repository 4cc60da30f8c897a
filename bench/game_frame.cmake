if(TARGET content AND TARGET engine_ui AND TARGET engine_store)
  pacerun_bench(game_frame_bench
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/game_frame_bench.cpp
    DEPS content engine_store engine_ui engine_input engine_physics engine_audio engine_render)
endif()
