| The watchdog: the game never kicks it and spins with interrupts masked. The
| boot counter lives in work RAM, which a reset keeps: the backdrop is red
| after power-on and white after the first watchdog reset.
        .include "varakon.inc"
        .include "exec/common.inc"

start:
        addq.l  #1,BOOTS
        move.w  #COLOUR_RED,BACKDROP
        cmpi.l  #1,BOOTS
        beq.s   spin
        move.w  #COLOUR_WHITE,BACKDROP
spin:
        bra.s   spin

vblank:
        move.w  #4,IRQ_ACK
        rte
