# doodlix-sim --record, then --replay of that record (cmake -DSIM=... -DSCENARIO=... -DWORK=... -P):
# the replay's trace must be the scenario run's, record for record and times included, but for the
# scenario's own input lines, which doodlix-sim writes and the program never received.
cmake_minimum_required(VERSION 3.25)

file(MAKE_DIRECTORY ${WORK})
execute_process(COMMAND ${SIM} ${SCENARIO} --record ${WORK}/run.rec --trace ${WORK}/run.jsonl
                RESULT_VARIABLE run_status)
if(NOT run_status EQUAL 0)
  message(FATAL_ERROR "the scenario run failed (${run_status})")
endif()
execute_process(COMMAND ${SIM} --replay ${WORK}/run.rec --trace ${WORK}/replay.jsonl
                RESULT_VARIABLE replay_status ERROR_VARIABLE replay_error)
if(NOT replay_status EQUAL 0 OR NOT replay_error STREQUAL "")
  message(FATAL_ERROR "the replay failed (${replay_status}): ${replay_error}")
endif()
file(STRINGS ${WORK}/run.jsonl run_lines)
list(FILTER run_lines EXCLUDE REGEX "\"ev\":\"input\"")
file(STRINGS ${WORK}/replay.jsonl replay_lines)
list(LENGTH run_lines run_count)
if(run_count LESS 100)
  message(FATAL_ERROR "the run left only ${run_count} records")
endif()
if(NOT run_lines STREQUAL replay_lines)
  message(FATAL_ERROR "the replay's trace differs from the run's")
endif()
message(STATUS "${run_count} records replayed identically")
