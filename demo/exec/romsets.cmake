# Test games of the execution core: interrupts and STOP, the watchdog,
# native routines mixed with interpreted code, and routines called through
# aliases of their addresses (with a system ROM of its own).
foreach(game irq watchdog native)
  quorvel_romset(NAME romset_exec_${game} DIR ${PROJECT_BINARY_DIR}/roms/exec_${game}
    PROGRAM ${CMAKE_CURRENT_LIST_DIR}/${game}.s
    SYSTEM ${CMAKE_CURRENT_LIST_DIR}/sys.s
    DEPENDS ${CMAKE_CURRENT_LIST_DIR}/common.inc)
endforeach()

# The alias game twice: as the recompiler finds it, and after one round trip
# of its miss list (alias.misses: what a run of the first dumps).
foreach(name alias alias_looped)
  set(own_misses "")
  if(name STREQUAL "alias_looped")
    set(own_misses MISSES ${CMAKE_CURRENT_LIST_DIR}/alias.misses)
  endif()
  quorvel_romset(NAME romset_exec_${name} DIR ${PROJECT_BINARY_DIR}/roms/exec_${name}
    PROGRAM ${CMAKE_CURRENT_LIST_DIR}/alias.s
    SYSTEM ${CMAKE_CURRENT_LIST_DIR}/alias_sys.s
    ${own_misses}
    DEPENDS ${CMAKE_CURRENT_LIST_DIR}/common.inc)
endforeach()
