# The frame schedule and the watchdog, built from their own file alone with
# recording stand-ins for the processor, the video controller and the parts
# that the machine reset calls (test_app_schedule).
file(GLOB app_schedule_tests CONFIGURE_DEPENDS ${CMAKE_CURRENT_LIST_DIR}/schedule/*.cpp)
add_executable(test_app_schedule ${app_schedule_tests} ${PROJECT_SOURCE_DIR}/src/app/schedule.cpp)
target_include_directories(test_app_schedule PRIVATE ${PROJECT_SOURCE_DIR}/src)
target_link_libraries(test_app_schedule PRIVATE GTest::gtest GTest::gtest_main)
gtest_discover_tests(test_app_schedule PROPERTIES LABELS unit DISCOVERY_TIMEOUT 60)
