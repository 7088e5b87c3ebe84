# The recompiler's fixtures (demo/recompiled) translated into routines that
# test_recompiled links, with a miss list naming the fixtures' addresses; the
# generator's own stages are linked in too.
quorvel_recompiled_routines(TARGET recompiled_fixture_routines ROMSET romset_recompiled
  MISSES ${PROJECT_SOURCE_DIR}/demo/recompiled/fixtures.misses FILES 2)
target_link_libraries(test_recompiled PRIVATE recompiled_fixture_routines quorvel_recompiler)
add_dependencies(test_recompiled romset_recompiled)
