| Routines entered through other forms of their addresses: the system ROM's
| mirrors ($C20000 and up, 128 KB apart) and addresses with bits 31-24 set,
| which the 68000 does not drive. Each frame the game calls the same code at
| its own address and through such aliases, and shows a checksum of the
| results as the backdrop colour.
        .include "varakon.inc"
        .include "exec/common.inc"
        .equ    MIRROR, 0x20000                 | from one copy of the system ROM to the next
        .equ    LAST_MIRROR, 7 * MIRROR
        .equ    SYSTEM_MIX, SYSTEM_ROM + 0x402  | call table: D7 = D7 rol 5 + D0
        .equ    SYSTEM_SUM, SYSTEM_ROM + 0x408  | call table: D7 sums D1 + 1 words at A1
        .equ    SUM_WORDS, SYSTEM_ROM + 0x480   | the service behind SYSTEM_SUM
        .equ    HIGH_BYTE, 0xFF000000

start:
        move.w  #COLOUR_BLACK,BACKDROP
        clr.l   VBLANKS
        moveq   #0,d7
        move.w  #0x2000,sr
idle:
        stop    #0x2000
        bra.s   idle

vblank:
        move.w  #4,IRQ_ACK
        move.b  d0,PORT_WATCHDOG
        addq.l  #1,VBLANKS
        bsr.s   frame
        rte

frame:
        move.l  VBLANKS,d0
        bsr     scramble                        | at its own address
        movea.l #HIGH_BYTE + scramble,a0
        jsr     (a0)                            | the same code with bits 31-24 set
        jsr     SYSTEM_MIX
        jsr     SYSTEM_MIX + MIRROR             | through the call table's first mirror
        lea     words,a1
        moveq   #3,d1
        jsr     SYSTEM_SUM
        lea     words,a1
        moveq   #3,d1
        jsr     SUM_WORDS + LAST_MIRROR         | its loop runs in the last mirror
        move.w  d7,BACKDROP
        movea.l #HIGH_BYTE + scramble,a0
        jmp     (a0)                            | a tail jump: scramble returns for frame

words:
        .word   0x1357, 0x2468, 0x9ABC, 0xDEF0

        .org    0x4F2
| D7 = D7 x 3, then plus D0, once for each set bit of D0's low byte.
scramble:
        move.l  d7,d2
        add.l   d7,d7
        add.l   d2,d7
        moveq   #7,d3
1:      btst    d3,d0
        beq.s   2f
        add.l   d0,d7
2:      dbra    d3,1b
        rts
