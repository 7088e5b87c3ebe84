| Native and interpreted code together: the busy loop and the vertical-blank
| handler have hand-written routines in the test program's entry table at
| these fixed addresses; the start-up code and the system ROM have none.
        .include "varakon.inc"
        .include "exec/common.inc"

start:
        move.w  #COLOUR_BLACK,BACKDROP
        clr.l   VBLANKS
        move.w  #0x2000,sr
        jmp     busy

        .org    0x600
busy:                                   | routine rec_000600
        addq.l  #1,d2
        bra.s   busy

        .org    0x700
vblank:                                 | routine rec_000700
        move.w  #4,IRQ_ACK
        move.b  d0,PORT_WATCHDOG
        addq.l  #1,VBLANKS
        cmpi.l  #5,VBLANKS
        bne.s   1f
        move.w  #COLOUR_WHITE,BACKDROP
1:      rte
