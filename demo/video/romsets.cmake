# The video test set: sprites and fix tiles drawn from tiles.txt by
# quorvel_tilegen, and a game that writes the palette and video RAM through
# the video registers and splits the backdrop with the raster timer.
add_executable(quorvel_tilegen ${PROJECT_SOURCE_DIR}/tools/tilegen/tilegen.cpp)

set(video_tiles ${CMAKE_CURRENT_BINARY_DIR}/video_tiles)
add_custom_command(OUTPUT ${video_tiles}/c1.bin ${video_tiles}/c2.bin ${video_tiles}/s1.bin
  COMMAND ${CMAKE_COMMAND} -E make_directory ${video_tiles}
  COMMAND quorvel_tilegen ${CMAKE_CURRENT_LIST_DIR}/tiles.txt
          ${video_tiles}/c1.bin ${video_tiles}/c2.bin ${video_tiles}/s1.bin
  DEPENDS quorvel_tilegen ${CMAKE_CURRENT_LIST_DIR}/tiles.txt
  COMMENT "Drawing the tiles of the video test set" VERBATIM)

quorvel_romset(NAME romset_video DIR ${PROJECT_BINARY_DIR}/roms/video
  PROGRAM ${CMAKE_CURRENT_LIST_DIR}/p1.s
  SYSTEM ${PROJECT_SOURCE_DIR}/demo/minimal/sys.s
  FIX ${video_tiles}/s1.bin
  SPRITES ${video_tiles}/c1.bin ${video_tiles}/c2.bin)
