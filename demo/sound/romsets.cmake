# The sound test set: a game that sends sound commands on a schedule, a Z80
# sound program that answers them with FM notes, an SSG tone and ADPCM-A/B
# samples, and sample ROMs encoded at build time.
set(sound_demo_dir ${CMAKE_CURRENT_LIST_DIR})
set(sound_demo_work ${PROJECT_BINARY_DIR}/demo/sound_samples)

add_executable(sound_demo_samples ${sound_demo_dir}/make_samples.cpp)
target_link_libraries(sound_demo_samples PRIVATE ym2610_model)

add_custom_command(OUTPUT ${sound_demo_work}/v1.bin ${sound_demo_work}/v2.bin
  COMMAND ${CMAKE_COMMAND} -E make_directory ${sound_demo_work}
  COMMAND sound_demo_samples ${sound_demo_work}/v1.bin ${sound_demo_work}/v2.bin
  DEPENDS sound_demo_samples
  COMMENT "Encoding the sound test set's samples" VERBATIM)

quorvel_romset(NAME romset_sound DIR ${PROJECT_BINARY_DIR}/roms/sound
  PROGRAM ${sound_demo_dir}/p1.s
  SYSTEM ${PROJECT_SOURCE_DIR}/demo/minimal/sys.s
  SOUND ${sound_demo_dir}/m1.s
  SYSTEM_SOUND ${sound_demo_dir}/syssnd.s
  SAMPLES ${sound_demo_work}/v1.bin ${sound_demo_work}/v2.bin
  DEPENDS ${sound_demo_dir}/z80_boot.inc)
