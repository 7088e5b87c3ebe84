| The game of the sound test set: it sends the sound program one command at
| chosen vertical blanks, from the schedule below, and keeps each reply.
        .include "varakon.inc"
        .equ    FRAME_COUNTER, WORK_RAM         | vertical blanks seen
        .equ    NEXT_EVENT, WORK_RAM + 4        | next schedule entry
        .equ    LAST_REPLY, WORK_RAM + 8        | the sound program's reply, read a frame later

        .text
vectors:
        vector_table 0x0010F300, start, vblank, timer, reset_irq, unexpected

        .org    0x122
        jmp     start                   | entry from the system ROM

start:
        clr.l   FRAME_COUNTER
        move.l  #schedule,NEXT_EVENT
        move.w  #0x2000,sr
idle:
        stop    #0x2000
        bra.s   idle

| At vertical blank n (counted from 1): keep the reply to the last command,
| then send the command scheduled for n, if any.
vblank:
        move.w  #4,IRQ_ACK
        movem.l d0-d1/a0,-(sp)
        move.b  d0,PORT_WATCHDOG
        move.b  PORT_SOUND,LAST_REPLY
        addq.l  #1,FRAME_COUNTER
        move.l  FRAME_COUNTER,d0
        movea.l NEXT_EVENT,a0
        cmp.w   (a0),d0
        bne.s   1f
        move.w  2(a0),d1
        move.b  d1,PORT_SOUND
        addq.l  #4,a0
        move.l  a0,NEXT_EVENT
1:      movem.l (sp)+,d0-d1/a0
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

| (vertical blank, command); the end test in tests/sound/sound_demo.py holds
| the same times.
        .even
schedule:
        .word   4, 0x03                 | start-up in the game's sound program
        .word   10, 0x10                | FM A4, channel 1
        .word   30, 0x01
        .word   35, 0x11                | FM E5, channel 5
        .word   55, 0x01
        .word   60, 0x20                | SSG 1 kHz
        .word   80, 0x01
        .word   85, 0x30                | ADPCM-A sample
        .word   110, 0x40               | ADPCM-B sample
        .word   135, 0x12               | FM arpeggio on timer B
        .word   160, 0x01
        .word   0xFFFF, 0
