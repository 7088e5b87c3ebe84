| The banked part of the demo game's program: two banks of 1 MB, each seen at
| $200000 while the bank register selects it. Each starts with a routine that
| the game calls through BANK_ENTRY and a signature that test mode checks.
| The code is position-independent: bank 1 is linked a megabyte higher than
| where it runs.
        .include "varakon.inc"
        .include "services.inc"

        .text
| --- bank 0: the help text of the title screen ---
bank0:
        bra.s   bank0_entry
        .short  0
        .ascii  "BNK0"
bank0_entry:
        movem.l d0-d1/a0,-(sp)
        lea     help_lines(pc),a0
1:      move.w  (a0)+,d0
        beq.s   2f
        move.w  (a0)+,d1
        jsr     SERVICE_PRINT
        move.l  a0,d0                   | the next line starts on a word
        addq.l  #1,d0
        and.w   #0xFFFE,d0
        movea.l d0,a0
        bra.s   1b
2:      movem.l (sp)+,d0-d1/a0
        rts


help_lines:
        vk_line 4, 18, 0x0000, "ARROWS MOVE, Z X C V MAKE SOUNDS"
        vk_line 3, 20, 0x0000, "GET THE GEMS BEFORE THE TIME IS UP"
        vk_line 6, 22, 0x3000, "5 COIN   1/2 START   F2 TEST"
        .word   0

| --- bank 1: colour bars for test mode ---
        .org    0x100000
bank1:
        bra.s   bank1_entry
        .short  0
        .ascii  "BNK1"
| Eight bars of the solid tile in fix palettes 0-7 (colour 1 of each), rows
| 22-23 of the screen, columns 4 onwards, four columns a bar.
bank1_entry:
        movem.l d0-d3,-(sp)
        move.w  #FIX_ROWS,VRAM_MODULO
        moveq   #0,d2                   | palette
1:      move.w  #VRAM_FIX_MAP + 4 * FIX_ROWS + FIX_FIRST_ROW + 22,d0
        move.w  d2,d1
        lsl.w   #2,d1                   | four columns a bar
        mulu    #FIX_ROWS,d1
        add.w   d1,d0
        moveq   #1,d3                   | two rows
2:      move.w  d0,VRAM_ADDRESS
        move.w  d2,d1
        ror.w   #4,d1                   | palette << 12
        add.w   #SOLID_TILE,d1
        move.w  d1,VRAM_DATA
        move.w  d1,VRAM_DATA
        move.w  d1,VRAM_DATA
        move.w  d1,VRAM_DATA
        addq.w  #1,d0
        dbra    d3,2b
        addq.w  #1,d2
        cmp.w   #8,d2
        bne.s   1b
        movem.l (sp)+,d0-d3
        rts
        .equ    SOLID_TILE, 127
