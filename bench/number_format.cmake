pacerun_bench(number_format_bench
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/number_format_bench.cpp
  DEPS pacerun_game)
