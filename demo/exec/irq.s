| Interrupts and STOP: the game sleeps in STOP and counts vertical blanks in
| the handler, which kicks the watchdog; from the fifth on the backdrop is white.
        .include "varakon.inc"
        .include "exec/common.inc"

start:
        move.w  #COLOUR_BLACK,BACKDROP
        clr.l   VBLANKS
        move.w  #0x2000,sr
idle:
        stop    #0x2000
        bra.s   idle

vblank:
        move.w  #4,IRQ_ACK
        move.b  d0,PORT_WATCHDOG
        addq.l  #1,VBLANKS
        cmpi.l  #5,VBLANKS
        bne.s   1f
        move.w  #COLOUR_WHITE,BACKDROP
1:      rte
