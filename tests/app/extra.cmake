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
