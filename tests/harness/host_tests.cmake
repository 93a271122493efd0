# The real-host tests as CTest tests: shell scripts that run the built programs on real X servers,
# under Wine and in a browser, each with a label (`desktop`, `citizen`, `wine`, `web`; the unit and
# simulation tests are `unit` and `sim`) and the fixtures it needs, which CTest starts before the first test that
# needs one and ends after the last (FIXTURES_SETUP / FIXTURES_REQUIRED). How to add one:
# docs/testing.md. A script or fixture that cannot run here, for want of a program, a server or
# another build, exits with status 77 (tests/harness/common.sh's skip_test, which prints the
# reason): CTest counts it as skipped, not failed, so a packager's plain build without Xvfb,
# Wine or the web page passes; tools/test fails a step in which anything was skipped.
set(DOODLIX_SKIP_STATUS 77)

set(DOODLIX_FIXTURE_DIR ${CMAKE_BINARY_DIR}/test-fixtures)

# doodlix_fixture(NAME SCRIPT VARIABLE [ARGS args...] [PER_TEST] [TIMEOUT seconds]): what SCRIPT
# (from the source folder) starts with `SCRIPT start DIR ARGS` and ends with `SCRIPT stop DIR`,
# DIR being a folder of the build's own for it; the tests that need NAME find DIR in VARIABLE.
# PER_TEST: each test that needs it gets one of its own (an X desktop, so that the tests run side
# by side without meeting); otherwise one is shared by all of them (the Wine prefix they copy).
function(doodlix_fixture name script variable)
  cmake_parse_arguments(PARSE_ARGV 3 F "PER_TEST" "TIMEOUT" "ARGS")
  if(NOT F_TIMEOUT)
    set(F_TIMEOUT 120)
  endif()
  set_property(GLOBAL PROPERTY DOODLIX_FIXTURE_${name} "${script}|${variable}|${F_ARGS}|${F_TIMEOUT}|${F_PER_TEST}")
  if(NOT F_PER_TEST)
    doodlix_fixture_tests(${name} ${name})
  endif()
endfunction()

# doodlix_fixture_tests(FIXTURE INSTANCE): the start and stop tests of one instance of a fixture.
function(doodlix_fixture_tests fixture instance)
  get_property(entry GLOBAL PROPERTY DOODLIX_FIXTURE_${fixture})
  string(REPLACE "|" ";" entry "${entry}")
  list(GET entry 0 script)
  list(GET entry 2 args)
  list(GET entry 3 timeout)
  set(dir ${DOODLIX_FIXTURE_DIR}/${instance})
  add_test(NAME fixture.${instance}.start COMMAND bash ${CMAKE_SOURCE_DIR}/${script} start ${dir} ${args})
  add_test(NAME fixture.${instance}.stop COMMAND bash ${CMAKE_SOURCE_DIR}/${script} stop ${dir})
  set_tests_properties(fixture.${instance}.start PROPERTIES FIXTURES_SETUP ${instance} TIMEOUT ${timeout}
                       SKIP_RETURN_CODE ${DOODLIX_SKIP_STATUS})
  set_tests_properties(fixture.${instance}.stop PROPERTIES FIXTURES_CLEANUP ${instance} TIMEOUT 60)
endfunction()

# doodlix_host_test(NAME LABEL SCRIPT [ARGS args...] [NEEDS fixtures...] [ENV VAR=VALUE...]
#                   [TIMEOUT seconds]): runs `bash SCRIPT ARGS` (SCRIPT from the source folder)
# with the fixtures' folders in its environment. A script passes when it exits with status 0, and
# is skipped when it exits with status 77.
function(doodlix_host_test name label script)
  cmake_parse_arguments(PARSE_ARGV 3 T "" "TIMEOUT" "ARGS;NEEDS;ENV")
  if(NOT T_TIMEOUT)
    set(T_TIMEOUT 300)
  endif()
  add_test(NAME ${name} COMMAND bash ${CMAKE_SOURCE_DIR}/${script} ${T_ARGS})
  set(env ${T_ENV})
  set(required)
  foreach(fixture IN LISTS T_NEEDS)
    get_property(entry GLOBAL PROPERTY DOODLIX_FIXTURE_${fixture})
    if(NOT entry)
      message(FATAL_ERROR "doodlix_host_test(${name}): no fixture named ${fixture}")
    endif()
    string(REPLACE "|" ";" entry "${entry}")
    list(GET entry 1 variable)
    list(GET entry 4 per_test)
    set(instance ${fixture})
    if(per_test)
      set(instance ${name}.${fixture})
      doodlix_fixture_tests(${fixture} ${instance})
    endif()
    list(APPEND env ${variable}=${DOODLIX_FIXTURE_DIR}/${instance})
    list(APPEND required ${instance})
  endforeach()
  set_tests_properties(${name} PROPERTIES LABELS "${label}" TIMEOUT ${T_TIMEOUT}
                       FIXTURES_REQUIRED "${required}" ENVIRONMENT "${env}"
                       SKIP_RETURN_CODE ${DOODLIX_SKIP_STATUS})
endfunction()

# doodlix_wine_tests(SCRIPT [ARGS args...]): one test, labelled `wine` and needing the Wine prefix,
# for each case the Wine script defines (a function `case_NAME() {` at the start of a line, as the
# script's run_cases finds it), so that CTest runs the cases side by side, each on its own display
# and copy of the prefix.
function(doodlix_wine_tests script)
  cmake_parse_arguments(PARSE_ARGV 1 T "" "" "ARGS")
  file(STRINGS ${CMAKE_SOURCE_DIR}/${script} lines REGEX "^case_[A-Za-z0-9_]+ *\\(\\)")
  if(NOT lines)
    message(FATAL_ERROR "doodlix_wine_tests: no case_* function in ${script}")
  endif()
  foreach(line IN LISTS lines)
    string(REGEX REPLACE "^case_([A-Za-z0-9_]+).*" "\\1" case "${line}")
    doodlix_host_test(wine.${case} wine ${script} ARGS ${T_ARGS} NEEDS wine-prefix
                      ENV DOODLIX_WINE_CASES=${case})
  endforeach()
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/${script})
endfunction()
