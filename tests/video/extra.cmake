# End-to-end run of the video test set (demo/video): `quorvel` headless with a
# screenshot, decoded by ffmpeg, checked at chosen pixels.
add_executable(test_video_e2e ${CMAKE_CURRENT_LIST_DIR}/e2e/video_e2e_test.cpp)
target_link_libraries(test_video_e2e PRIVATE GTest::gtest GTest::gtest_main)
target_compile_definitions(test_video_e2e PRIVATE
  QUORVEL_BINARY_DIR="${PROJECT_BINARY_DIR}" QUORVEL_PROGRAM="$<TARGET_FILE:quorvel>")
add_dependencies(test_video_e2e quorvel romset_video)
gtest_discover_tests(test_video_e2e TEST_PREFIX e2e. PROPERTIES LABELS e2e DISCOVERY_TIMEOUT 60)
