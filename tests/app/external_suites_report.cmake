# How `make test` names the external suites: the configure step's one line per
# suite (registered or skipped, with the cache variable to set), and
# tools/run-tests.sh printing those lines under the results while keeping
# ctest's exit status.
#   cmake -DSOURCE=<project> -DWORK=<scratch folder> -P external_suites_report.cmake
file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK}/vectors)

set(PROJECT_BINARY_DIR ${WORK})
include(${SOURCE}/cmake/external_suites.cmake)
set(FOUND_DIR ${WORK}/vectors)
set(MISSING_DIR ${WORK}/none/../absent)
quorvel_external_suite(NAME "found suite" VARIABLE FOUND_DIR FOUND ON)
quorvel_external_suite(NAME "missing suite" VARIABLE MISSING_DIR FOUND OFF FILE needed.com)

set(expected
  "external suite found suite: registered, from ${WORK}/vectors (FOUND_DIR)\n"
  "external suite missing suite: skipped, ${WORK}/absent/needed.com not found (set MISSING_DIR to its folder)\n")
string(JOIN "" expected ${expected})
file(READ ${WORK}/external_suites.txt lines)
if(NOT lines STREQUAL expected)
  message(FATAL_ERROR "suite lines:\n${lines}\nexpected:\n${expected}")
endif()

# A build folder with one failing test: the lines follow the results, and the
# failure is still the script's status.
file(WRITE ${WORK}/CTestTestfile.cmake "add_test(always_fails false)\n")
execute_process(COMMAND ${CMAKE_COMMAND} -E env DISPLAY=:0 sh ${SOURCE}/tools/run-tests.sh ${WORK}
  RESULT_VARIABLE result OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(result EQUAL 0)
  message(FATAL_ERROR "run-tests.sh passed a failing test:\n${out}${err}")
endif()
string(FIND "${out}" "always_fails" results_at)
string(FIND "${out}" "${expected}" lines_at)
if(results_at LESS 0 OR lines_at LESS results_at)
  message(FATAL_ERROR "the suite lines do not follow the results:\n${out}")
endif()
