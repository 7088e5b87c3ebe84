# End-to-end run of the video test set (demo/video): `quorvel` headless with a
# screenshot, decoded by ffmpeg, checked at chosen pixels. The run needs the
# execution core to run the test game and the host to write the PNG; until
# both have replaced their placeholders the test is not registered.
add_executable(test_video_e2e ${CMAKE_CURRENT_LIST_DIR}/e2e/video_e2e_test.cpp)
target_link_libraries(test_video_e2e PRIVATE GTest::gtest GTest::gtest_main)
target_include_directories(test_video_e2e PRIVATE ${PROJECT_SOURCE_DIR}/tests)
target_compile_definitions(test_video_e2e PRIVATE
  QUORVEL_BINARY_DIR="${PROJECT_BINARY_DIR}" QUORVEL_PROGRAM="$<TARGET_FILE:quorvel>")
add_dependencies(test_video_e2e quorvel romset_video)
if(EXISTS ${PROJECT_SOURCE_DIR}/src/exec/exec_placeholders.cpp OR
   EXISTS ${PROJECT_SOURCE_DIR}/src/host/host_placeholders.cpp)
  message(STATUS "test_video_e2e waits for the execution core and the host")
else()
  gtest_discover_tests(test_video_e2e TEST_PREFIX e2e. PROPERTIES LABELS e2e DISCOVERY_TIMEOUT 60)
endif()
