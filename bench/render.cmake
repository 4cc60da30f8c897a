if(TARGET engine_render_ui AND TARGET engine_platform_sdl)
  pacerun_bench(render_bench
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/render_bench.cpp
    DEPS engine_render engine_render_gl engine_render_ui engine_platform_sdl)
endif()
