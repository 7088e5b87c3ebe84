# The smallest ROM set: a system ROM that enters the game, and a game that
# counts vertical blanks. Used by start-up and frame-loop tests.
quorvel_romset(NAME romset_minimal DIR ${PROJECT_BINARY_DIR}/roms/minimal
  PROGRAM ${CMAKE_CURRENT_LIST_DIR}/p1.s
  SYSTEM ${CMAKE_CURRENT_LIST_DIR}/sys.s)
