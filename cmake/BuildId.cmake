# Writes OUTPUT, a header naming this build (`git describe --always --dirty`, or "unknown" outside
# a git checkout), and touches it only when the name changed, so a new commit recompiles the one
# file that uses it. Run at every build: cmake -DSOURCE_DIR=... -DOUTPUT=... -P BuildId.cmake
execute_process(
  COMMAND git describe --always --dirty --tags
  WORKING_DIRECTORY "${SOURCE_DIR}"
  OUTPUT_VARIABLE build_id
  OUTPUT_STRIP_TRAILING_WHITESPACE
  ERROR_QUIET
  RESULT_VARIABLE result)
if(NOT result EQUAL 0 OR build_id STREQUAL "")
  set(build_id "unknown")
endif()
set(text "#pragma once\n#define PACERUN_BUILD_ID \"${build_id}\"\n")
if(EXISTS "${OUTPUT}")
  file(READ "${OUTPUT}" old)
endif()
if(NOT old STREQUAL text)
  file(WRITE "${OUTPUT}" "${text}")
endif()
