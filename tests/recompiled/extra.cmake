# The recompiler's fixtures (demo/recompiled) translated into routines that
# test_recompiled links, with a miss list naming the fixtures' addresses; the
# generator's own stages are linked in too.
quorvel_recompiled_routines(TARGET recompiled_fixture_routines ROMSET romset_recompiled
  MISSES ${PROJECT_SOURCE_DIR}/demo/recompiled/fixtures.misses FILES 2)
target_link_libraries(test_recompiled PRIVATE recompiled_fixture_routines quorvel_recompiler)
add_dependencies(test_recompiled romset_recompiled)

# Every other ROM set of ours as a program with its own routines:
# quorvel_rec_<set> (romset_<set>), run end to end with --verify and against
# --interp by test_recompiled_e2e.
get_property(all_romsets GLOBAL PROPERTY QUORVEL_ROMSETS)
set(recompiled_e2e_sets "")
foreach(romset ${all_romsets})
  if(romset STREQUAL "romset_recompiled")
    continue()  # the fixtures are pieces of code, not a game
  endif()
  string(REGEX REPLACE "^romset_" "" set_name ${romset})
  quorvel_recompiled_routines(TARGET ${set_name}_routines ROMSET ${romset} FILES 2)
  add_executable(quorvel_rec_${set_name} ${PROJECT_SOURCE_DIR}/src/app/main.cpp)
  target_link_libraries(quorvel_rec_${set_name} PRIVATE ${set_name}_routines quorvel_core)
  set_target_properties(quorvel_rec_${set_name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${PROJECT_BINARY_DIR})
  list(APPEND recompiled_e2e_sets ${set_name})
  list(APPEND recompiled_e2e_targets quorvel_rec_${set_name} ${romset})
endforeach()

add_executable(test_recompiled_e2e ${CMAKE_CURRENT_LIST_DIR}/e2e/recompiled_e2e_test.cpp)
target_link_libraries(test_recompiled_e2e PRIVATE GTest::gtest GTest::gtest_main)
target_include_directories(test_recompiled_e2e PRIVATE ${PROJECT_SOURCE_DIR}/tests)
string(REPLACE ";" "," recompiled_e2e_set_list "${recompiled_e2e_sets}")
target_compile_definitions(test_recompiled_e2e PRIVATE QUORVEL_BINARY_DIR="${PROJECT_BINARY_DIR}"
  QUORVEL_SOURCE_DIR="${PROJECT_SOURCE_DIR}" QUORVEL_RECOMPILED_SETS="${recompiled_e2e_set_list}")
add_dependencies(test_recompiled_e2e quorvel quorvel_recompile ${recompiled_e2e_targets})
gtest_discover_tests(test_recompiled_e2e TEST_PREFIX e2e. PROPERTIES LABELS e2e DISCOVERY_TIMEOUT 60)

# The fuzz set: random code written by quorvel_fuzz_romset, translated like
# any other set and run by test_recompiled_fuzz against the interpreter kit.
set(RECOMPILED_FUZZ_SEED 20240613 CACHE STRING "Seed of the recompiler's fuzz set")
set(RECOMPILED_FUZZ_SEQUENCES 3000 CACHE STRING "Random sequences in the recompiler's fuzz set")
add_executable(quorvel_fuzz_romset ${CMAKE_CURRENT_LIST_DIR}/fuzz/fuzz_romset.cpp)
target_link_libraries(quorvel_fuzz_romset PRIVATE m68k_kit)
set(fuzz_dir ${PROJECT_BINARY_DIR}/roms/recompiled_fuzz)
set(fuzz_code_files ${fuzz_dir}/417-p1.p1 ${fuzz_dir}/417-sp2.sp2 ${fuzz_dir}/sysrom-e2.bin)
add_custom_command(OUTPUT ${fuzz_code_files} ${fuzz_dir}/fuzz.misses
  COMMAND ${CMAKE_COMMAND} -E make_directory ${fuzz_dir}
  COMMAND quorvel_fuzz_romset ${fuzz_dir} ${RECOMPILED_FUZZ_SEED} ${RECOMPILED_FUZZ_SEQUENCES}
  DEPENDS quorvel_fuzz_romset
  COMMENT "Writing the recompiler's fuzz set" VERBATIM)
add_custom_target(romset_recompiled_fuzz DEPENDS ${fuzz_code_files} ${fuzz_dir}/fuzz.misses)
set_property(GLOBAL PROPERTY QUORVEL_ROMSET_DIR_romset_recompiled_fuzz ${fuzz_dir})
set_property(GLOBAL PROPERTY QUORVEL_ROMSET_CODE_FILES_romset_recompiled_fuzz ${fuzz_code_files})
quorvel_recompiled_routines(TARGET recompiled_fuzz_routines ROMSET romset_recompiled_fuzz
  MISSES ${fuzz_dir}/fuzz.misses FILES 8)

add_executable(test_recompiled_fuzz ${CMAKE_CURRENT_LIST_DIR}/fuzz/fuzz_test.cpp)
target_link_libraries(test_recompiled_fuzz PRIVATE recompiled_fuzz_routines quorvel_core GTest::gtest GTest::gtest_main)
target_compile_definitions(test_recompiled_fuzz PRIVATE QUORVEL_BINARY_DIR="${PROJECT_BINARY_DIR}")
gtest_discover_tests(test_recompiled_fuzz PROPERTIES LABELS unit DISCOVERY_TIMEOUT 60)
