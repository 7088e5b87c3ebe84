# `make run` builds what it runs, the program and the demo set, and nothing of
# the tests or the benchmarks, which `make test` builds.
#   cmake -DSOURCE=<project> -DBUILD=<its Ninja build folder> -P make_run_targets.cmake
execute_process(COMMAND make -n -s -C ${SOURCE} run BUILD=${BUILD}
  RESULT_VARIABLE result OUTPUT_VARIABLE recipe ERROR_VARIABLE err)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "make -n run: exit ${result}\n${err}")
endif()
if(NOT recipe MATCHES "--build '${BUILD}' [^\n]*--target ([^\n]+)\n")
  message(FATAL_ERROR "make run builds no chosen targets:\n${recipe}")
endif()
string(REPLACE " " ";" targets "${CMAKE_MATCH_1}")
if(NOT recipe MATCHES "\n'${BUILD}/quorvel' --rom-path '${BUILD}/roms/demo'")
  message(FATAL_ERROR "make run does not run the demo set:\n${recipe}")
endif()

execute_process(COMMAND ninja -C ${BUILD} -t commands ${targets}
  RESULT_VARIABLE result OUTPUT_VARIABLE commands ERROR_VARIABLE err)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "ninja -t commands ${targets}: exit ${result}\n${err}")
endif()
foreach(needed "-o quorvel " "roms/demo/417-p1.p1")
  string(FIND "${commands}" "${needed}" at)
  if(at LESS 0)
    message(FATAL_ERROR "make run does not build '${needed}'")
  endif()
endforeach()
foreach(unwanted "${SOURCE}/tests/" "${SOURCE}/bench/" "gtest" "benchmark")
  string(FIND "${commands}" "${unwanted}" at)
  if(NOT at LESS 0)
    string(SUBSTRING "${commands}" ${at} 200 context)
    message(FATAL_ERROR "make run builds what only the tests need ('${unwanted}'): ${context}")
  endif()
endforeach()
