# The recompiler's fixtures: pieces of code at fixed addresses in the program
# ROM, the banked window and the system ROM, translated for tests/recompiled.
quorvel_romset(NAME romset_recompiled DIR ${PROJECT_BINARY_DIR}/roms/recompiled
  PROGRAM ${CMAKE_CURRENT_LIST_DIR}/p1.s
  BANKED ${CMAKE_CURRENT_LIST_DIR}/sp2.s
  SYSTEM ${CMAKE_CURRENT_LIST_DIR}/sys.s)
