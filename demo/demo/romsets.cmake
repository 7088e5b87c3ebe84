# The demo set, the default set of `make run`: our own system ROM with its
# font, chime and line/zoom table, and a small game with sprites, sound and
# samples, all built from the sources and text pictures in this folder. The
# recompiler translates it with miss_list.txt, the misses of the scripted run
# miss_session.txt (docs/running.md).
set(demo_game_dir ${CMAKE_CURRENT_LIST_DIR})
set(demo_game_work ${PROJECT_BINARY_DIR}/demo/demo_assets)

# The system font: the font alone as fix tiles.
add_custom_command(OUTPUT ${demo_game_work}/sysglyph.bin
  COMMAND ${CMAKE_COMMAND} -E make_directory ${demo_game_work}
  COMMAND quorvel_tilegen ${demo_game_dir}/font.txt - - ${demo_game_work}/sysglyph.bin
  DEPENDS quorvel_tilegen ${demo_game_dir}/font.txt
  COMMENT "Drawing the demo set's system font" VERBATIM)

# The game's sprites and fix tiles.
add_custom_command(OUTPUT ${demo_game_work}/c1.bin ${demo_game_work}/c2.bin ${demo_game_work}/s1.bin
  COMMAND ${CMAKE_COMMAND} -E make_directory ${demo_game_work}
  COMMAND quorvel_tilegen ${demo_game_dir}/tiles.txt
          ${demo_game_work}/c1.bin ${demo_game_work}/c2.bin ${demo_game_work}/s1.bin
  DEPENDS quorvel_tilegen ${demo_game_dir}/tiles.txt ${demo_game_dir}/font.txt
  COMMENT "Drawing the demo game's tiles" VERBATIM)

# The samples, synthesised and encoded with our ADPCM encoders, and the
# include that tells the sound program where they lie.
add_executable(quorvel_demo_samples ${demo_game_dir}/make_samples.cpp)
target_link_libraries(quorvel_demo_samples PRIVATE ym2610_model)
add_custom_command(OUTPUT ${demo_game_work}/v1.bin ${demo_game_work}/v2.bin ${demo_game_work}/samples.inc
  COMMAND ${CMAKE_COMMAND} -E make_directory ${demo_game_work}
  COMMAND quorvel_demo_samples ${demo_game_work}/v1.bin ${demo_game_work}/v2.bin ${demo_game_work}/samples.inc
  DEPENDS quorvel_demo_samples
  COMMENT "Synthesising the demo game's samples" VERBATIM)

quorvel_romset(NAME romset_demo DIR ${PROJECT_BINARY_DIR}/roms/demo
  PROGRAM ${demo_game_dir}/p1.s
  BANKED ${demo_game_dir}/sp2.s
  SYSTEM ${demo_game_dir}/sys.s
  SOUND ${demo_game_dir}/m1.s
  SYSTEM_SOUND ${demo_game_dir}/syssnd.s
  FIX ${demo_game_work}/s1.bin
  SYSTEM_FIX ${demo_game_work}/sysglyph.bin
  SPRITES ${demo_game_work}/c1.bin ${demo_game_work}/c2.bin
  SAMPLES ${demo_game_work}/v1.bin ${demo_game_work}/v2.bin
  MISSES ${demo_game_dir}/miss_list.txt
  DEPENDS ${demo_game_work}/samples.inc
  INCLUDE_DIRS ${demo_game_work} ${demo_game_dir})
