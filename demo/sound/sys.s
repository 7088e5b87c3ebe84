| The system ROM of the sound test set: it hands the machine to the game at
| once; its write of the game fix latch also switches the Z80 to the game ROM.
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
