# Tests of the window on a real X server: their own program, so that CTest
# runs them one at a time (they share the screen they read back).
add_executable(test_host_x11 ${CMAKE_CURRENT_LIST_DIR}/x11/sdl_window_x11_test.cpp)
target_link_libraries(test_host_x11 PRIVATE quorvel_core GTest::gtest GTest::gtest_main)
target_include_directories(test_host_x11 PRIVATE ${PROJECT_SOURCE_DIR}/tests)
gtest_discover_tests(test_host_x11 PROPERTIES LABELS unit RESOURCE_LOCK x_display DISCOVERY_TIMEOUT 60)

# A program that crashes on purpose under the crash report; run by test_host.
add_executable(crash_demo ${CMAKE_CURRENT_LIST_DIR}/crash/crash_demo.cpp)
target_link_libraries(crash_demo PRIVATE quorvel_core)
target_compile_options(crash_demo PRIVATE -fno-optimize-sibling-calls)
if(QUORVEL_SANITIZE)
  # Its faults are on purpose: let them reach the crash report instead of
  # being caught as undefined behaviour first.
  target_compile_options(crash_demo PRIVATE -fno-sanitize=undefined)
endif()
add_dependencies(test_host crash_demo)
target_compile_definitions(test_host PRIVATE CRASH_DEMO_PATH="$<TARGET_FILE:crash_demo>")

# Whole runs of quorvel: a window under X closed with Esc, and a headless run
# with every output file at once. One at a time for the shared screen.
add_executable(test_host_e2e ${CMAKE_CURRENT_LIST_DIR}/e2e/quorvel_host_e2e_test.cpp)
# Its watch of the windows a start maps talks to the X server through Xlib.
find_package(X11 REQUIRED)
target_link_libraries(test_host_e2e PRIVATE GTest::gtest GTest::gtest_main X11::X11)
target_include_directories(test_host_e2e PRIVATE ${PROJECT_SOURCE_DIR}/tests)
target_compile_definitions(test_host_e2e PRIVATE QUORVEL_BINARY_DIR="${PROJECT_BINARY_DIR}")
add_dependencies(test_host_e2e quorvel)
gtest_discover_tests(test_host_e2e PROPERTIES LABELS e2e RESOURCE_LOCK x_display DISCOVERY_TIMEOUT 60)
