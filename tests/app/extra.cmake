# The frame schedule and the watchdog, built from their own file alone with
# recording stand-ins for the processor, the video controller and the parts
# that the machine reset calls (test_app_schedule).
file(GLOB app_schedule_tests CONFIGURE_DEPENDS ${CMAKE_CURRENT_LIST_DIR}/schedule/*.cpp)
add_executable(test_app_schedule ${app_schedule_tests} ${PROJECT_SOURCE_DIR}/src/app/schedule.cpp)
target_include_directories(test_app_schedule PRIVATE ${PROJECT_SOURCE_DIR}/src)
target_link_libraries(test_app_schedule PRIVATE GTest::gtest GTest::gtest_main)
gtest_discover_tests(test_app_schedule PROPERTIES LABELS unit DISCOVERY_TIMEOUT 60)

# The external suites' lines of `make test` (configure step and tools/run-tests.sh).
add_test(NAME app_external_suites_report
  COMMAND ${CMAKE_COMMAND} -DSOURCE=${PROJECT_SOURCE_DIR} -DWORK=${CMAKE_CURRENT_BINARY_DIR}/external_suites_report
    -P ${CMAKE_CURRENT_LIST_DIR}/external_suites_report.cmake)
set_tests_properties(app_external_suites_report PROPERTIES LABELS unit)

# `make run` builds the program and the demo set alone (needs the Ninja build
# files), and takes folders with blanks in their names (runs this build's
# program through a link).
if(CMAKE_GENERATOR STREQUAL "Ninja")
  add_test(NAME app_make_run_targets
    COMMAND ${CMAKE_COMMAND} -DSOURCE=${PROJECT_SOURCE_DIR} -DBUILD=${PROJECT_BINARY_DIR}
      -P ${CMAKE_CURRENT_LIST_DIR}/make_run_targets.cmake)
  set_tests_properties(app_make_run_targets PROPERTIES LABELS unit)
  add_test(NAME app_make_paths_with_blanks
    COMMAND ${CMAKE_COMMAND} -DSOURCE=${PROJECT_SOURCE_DIR} -DBUILD=${PROJECT_BINARY_DIR}
      -DWORK=${CMAKE_CURRENT_BINARY_DIR}/make_paths_with_blanks -P ${CMAKE_CURRENT_LIST_DIR}/make_paths_with_blanks.cmake)
  set_tests_properties(app_make_paths_with_blanks PROPERTIES LABELS unit)
endif()

# `make run` and `make test` on a folder that cmake configured for Makefiles
# (configures the project twice in a scratch folder).
add_test(NAME app_make_other_generator
  COMMAND ${CMAKE_COMMAND} -DSOURCE=${PROJECT_SOURCE_DIR} -DWORK=${CMAKE_CURRENT_BINARY_DIR}/make_other_generator
    -P ${CMAKE_CURRENT_LIST_DIR}/make_other_generator.cmake)
set_tests_properties(app_make_other_generator PROPERTIES LABELS e2e)

# The miss-list tests that need code without routines on the demo set run a
# program whose routines were made from the demo set: quorvel itself, unless
# the build translates another set for it (QUORVEL_RECOMPILE_ROM_DIR, ...),
# whose routines would leave the demo set interpreter-only, where nothing is
# counted and no miss is recorded; then the same program with the demo set's
# own routines (quorvel_rec_demo, of tests/recompiled).
if(quorvel_translated_romset STREQUAL "romset_demo")
  set(app_demo_routines_program quorvel)
else()
  set(app_demo_routines_program quorvel_rec_demo)
endif()
target_compile_definitions(test_app PRIVATE QUORVEL_DEMO_ROUTINES_PROGRAM="$<TARGET_FILE:${app_demo_routines_program}>")
add_dependencies(test_app ${app_demo_routines_program} romset_demo)
