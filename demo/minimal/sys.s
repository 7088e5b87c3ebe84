| The smallest system ROM of our own, shared by the test sets that need nothing
| more: it selects the game's vectors and fix tiles (which also switches the
| Z80 to the game's sound program) and enters the game at once.
        .include "varakon.inc"
        .text
vectors:
        vector_table 0x0010F300, reset, unexpected, unexpected, unexpected, unexpected

        .org    0x400
reset:
        move.w  #0x2700,sr
        move.b  d0,PORT_WATCHDOG
        move.b  d0,LATCH_GAME_VECTORS
        move.b  d0,LATCH_GAME_FIX
        jmp     0x000122                | the game's entry

unexpected:
        stop    #0x2700
        bra.s   unexpected
