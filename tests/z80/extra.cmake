# The Z80 instruction exercisers, run by our own CP/M stand-in on the bare
# core. They pass when the printed text equals the expected text (every test
# "OK"). zexall checks the undocumented flags too; both take billions of
# T-states, hence "slow".
add_executable(zex_runner ${PROJECT_SOURCE_DIR}/tools/zex_runner/zex_runner.cpp)
target_link_libraries(zex_runner PRIVATE z80_core)

set(QUORVEL_Z80_TESTS_DIR ${PROJECT_SOURCE_DIR}/../shared/tests/z80 CACHE PATH
  "Folder of the Z80 exercisers (zexdoc.com, zexall.com and their expected outputs)")
set(zex_dir ${QUORVEL_Z80_TESTS_DIR})
if(EXISTS ${zex_dir}/zexdoc.com)
  foreach(program zexdoc zexall)
    add_test(NAME z80_${program}
      COMMAND zex_runner ${zex_dir}/${program}.com ${zex_dir}/${program}.expected-output.txt)
    set_tests_properties(z80_${program} PROPERTIES LABELS slow TIMEOUT 3600)
  endforeach()
  quorvel_external_suite(NAME "Z80 exercisers (z80_zexdoc, z80_zexall)" VARIABLE QUORVEL_Z80_TESTS_DIR FOUND ON)
else()
  quorvel_external_suite(NAME "Z80 exercisers (z80_zexdoc, z80_zexall)" VARIABLE QUORVEL_Z80_TESTS_DIR FOUND OFF
    FILE zexdoc.com)
endif()
