# Test games of the execution core: interrupts and STOP, the watchdog, and
# native routines mixed with interpreted code.
foreach(game irq watchdog native)
  quorvel_romset(NAME romset_exec_${game} DIR ${PROJECT_BINARY_DIR}/roms/exec_${game}
    PROGRAM ${CMAKE_CURRENT_LIST_DIR}/${game}.s
    SYSTEM ${CMAKE_CURRENT_LIST_DIR}/sys.s
    DEPENDS ${CMAKE_CURRENT_LIST_DIR}/common.inc)
endforeach()
