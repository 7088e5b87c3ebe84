# End-to-end runs of the execution core on its own test games (demo/exec):
# `quorvel` itself (an empty entry table: interpreter only) and
# quorvel_exec_native, the same program with hand-written routines for two
# stretches of the game native.s, to mix native and interpreted code.
add_executable(quorvel_exec_native ${PROJECT_SOURCE_DIR}/src/app/main.cpp
  ${CMAKE_CURRENT_LIST_DIR}/e2e/native_routines.cpp)
target_link_libraries(quorvel_exec_native PRIVATE quorvel_core)
set_target_properties(quorvel_exec_native PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${PROJECT_BINARY_DIR})

add_executable(test_exec_e2e ${CMAKE_CURRENT_LIST_DIR}/e2e/exec_e2e_test.cpp)
target_link_libraries(test_exec_e2e PRIVATE GTest::gtest GTest::gtest_main)
target_include_directories(test_exec_e2e PRIVATE ${PROJECT_SOURCE_DIR}/tests)
target_compile_definitions(test_exec_e2e PRIVATE QUORVEL_BINARY_DIR="${PROJECT_BINARY_DIR}")
add_dependencies(test_exec_e2e quorvel quorvel_exec_native romset_exec_irq romset_exec_watchdog romset_exec_native)
gtest_discover_tests(test_exec_e2e TEST_PREFIX e2e. PROPERTIES LABELS e2e DISCOVERY_TIMEOUT 60)
