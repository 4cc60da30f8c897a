if(TARGET engine_anim)
  pacerun_bench(crowd_frame_bench
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/crowd_frame_bench.cpp
    DEPS engine_anim engine_core)
endif()
