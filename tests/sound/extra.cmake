# The whole sound path on our sound test set: a headless run writes the WAV
# file, and the script checks when each scheduled sound starts and ends, its
# pitch, and the tones the ADPCM samples hold.
find_program(PYTHON3 python3 REQUIRED)
add_test(NAME sound_demo_wav
  COMMAND ${PYTHON3} ${CMAKE_CURRENT_LIST_DIR}/sound_demo.py $<TARGET_FILE:quorvel>
          ${PROJECT_BINARY_DIR}/roms/sound ${CMAKE_CURRENT_BINARY_DIR}/sound_demo.wav)
set_tests_properties(sound_demo_wav PROPERTIES LABELS e2e TIMEOUT 300)

# The same check on the sound subsystem alone: a driver stands in for the
# 68000 and sends the test game's commands at their vertical blanks.
add_executable(sound_demo_driver ${CMAKE_CURRENT_LIST_DIR}/driver/sound_demo_driver.cpp)
target_link_libraries(sound_demo_driver PRIVATE quorvel_core)
add_test(NAME sound_demo_driver_wav
  COMMAND ${PYTHON3} ${CMAKE_CURRENT_LIST_DIR}/sound_demo.py --driver $<TARGET_FILE:sound_demo_driver>
          ${PROJECT_BINARY_DIR}/roms/sound ${CMAKE_CURRENT_BINARY_DIR}/sound_demo_driver.wav)
set_tests_properties(sound_demo_driver_wav PROPERTIES LABELS unit TIMEOUT 120)
