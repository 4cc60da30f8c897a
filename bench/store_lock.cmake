if(TARGET pacerun_app)
  pacerun_bench(store_lock_bench
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/store_lock_bench.cpp
    DEPS pacerun_app engine_store SQLite::SQLite3)
endif()
