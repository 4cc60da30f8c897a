if(TARGET pacerun_app)
  pacerun_bench(store_log_bench
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/store_log_bench.cpp
    DEPS pacerun_app)
endif()
