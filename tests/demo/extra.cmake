# A test program that runs `quorvel` on the demo set.
function(demo_set_test_program target source)
  add_executable(${target} ${source})
  target_link_libraries(${target} PRIVATE GTest::gtest GTest::gtest_main)
  target_include_directories(${target} PRIVATE ${PROJECT_SOURCE_DIR}/tests)
  target_compile_definitions(${target} PRIVATE
    QUORVEL_SOURCE_DIR="${PROJECT_SOURCE_DIR}" QUORVEL_BINARY_DIR="${PROJECT_BINARY_DIR}"
    QUORVEL_PROGRAM="$<TARGET_FILE:quorvel>")
  add_dependencies(${target} quorvel romset_demo)
endfunction()

# End-to-end run of the demo set (demo/demo): `quorvel` headless with the
# scripted session in e2e/session.txt, screenshots and the WAV decoded by
# ffmpeg, checked for what the demo must show and play.
demo_set_test_program(test_demo_e2e ${CMAKE_CURRENT_LIST_DIR}/e2e/demo_e2e_test.cpp)
# One CTest entry: the cases share the two runs that the suite makes first.
add_test(NAME e2e.DemoSet COMMAND test_demo_e2e)
set_tests_properties(e2e.DemoSet PROPERTIES LABELS e2e TIMEOUT 300)

# The unit tests of this folder run the tile tool on their own descriptions.
target_compile_definitions(test_demo PRIVATE QUORVEL_TILEGEN="$<TARGET_FILE:quorvel_tilegen>")
add_dependencies(test_demo quorvel_tilegen)

# The demo set as quorvel's own routines translate it (with its miss list):
# native share and verification over the scripted run that made the list.
# Only when quorvel is built with the demo set's routines.
if(quorvel_translated_romset STREQUAL "romset_demo" AND NOT QUORVEL_MISS_LIST)
  demo_set_test_program(test_demo_native ${CMAKE_CURRENT_LIST_DIR}/e2e/native_share_test.cpp)
  gtest_discover_tests(test_demo_native TEST_PREFIX e2e. PROPERTIES LABELS e2e DISCOVERY_TIMEOUT 60)
else()
  message(STATUS "test_demo_native: quorvel is not built with the demo set's own routines, not registered")
endif()
