| The smallest game of our own: it counts vertical blanks in work RAM and
| kicks the watchdog from the vertical-blank interrupt.
        .include "varakon.inc"
        .equ    FRAME_COUNTER, WORK_RAM

        .text
vectors:
        vector_table 0x0010F300, start, vblank, timer, reset_irq, unexpected

        .org    0x122
        jmp     start                   | entry from the system ROM

start:
        clr.l   FRAME_COUNTER
        move.w  #0x2000,sr
idle:
        stop    #0x2000
        bra.s   idle

vblank:
        move.w  #4,IRQ_ACK
        addq.l  #1,FRAME_COUNTER
        move.b  d0,PORT_WATCHDOG
        rte

timer:
        move.w  #2,IRQ_ACK
        rte

reset_irq:
        move.w  #1,IRQ_ACK
        rte

unexpected:
        stop    #0x2700
        bra.s   unexpected
