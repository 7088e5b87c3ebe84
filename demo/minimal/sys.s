| The smallest system ROM of our own: it hands the machine to the game at once.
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
