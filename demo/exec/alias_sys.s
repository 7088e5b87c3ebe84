| System ROM of the alias test game: the start-up of sys.s, a call table of
| JMP abs.L at $C00402 like the real system's, and two services behind it.
| The game finds sum_words at a fixed offset, to call it through a mirror.
        .include "varakon.inc"
        .text
vectors:
        vector_table 0x0010F300, reset, unexpected, unexpected, unexpected, unexpected

        .org    0x402
        jmp     (mix).l                 | $C00402
        jmp     (sum_words).l           | $C00408

reset:
        move.w  #0x2700,sr
        move.b  d0,LATCH_GAME_VECTORS
        move.b  d0,LATCH_GAME_FIX
        jmp     0x000122                | the game's entry

| D7 = D7 rotated left by 5, plus D0.
mix:
        rol.l   #5,d7
        add.l   d0,d7
        rts

        .org    0x480
| Adds D1 + 1 words from A1 on into D7, rotating it by one bit after each.
sum_words:
        add.w   (a1)+,d7
        rol.l   #1,d7
        dbra    d1,sum_words
        rts

unexpected:
        stop    #0x2700
        bra.s   unexpected
