| Fixtures of the recompiler's tests: small pieces of 68000 code at fixed
| addresses (tests/recompiled/fixture_rom.h names them), each translated into
| routines and run one by one. Most end with JMP (A6), which leaves without a
| memory access, so that a test sees only the accesses of what it is about.
        .include "varakon.inc"
        .text
vectors:
        .long   0x0000F000              | 0: as code, ori.b #$00,d0 then a line-F word
        .long   0x0E001000              | 1: as code, a word no instruction claims
        .rept   58                      | 2-59
        .long   handler
        .endr

| $0000F0: branches near address 0 with a displacement of -$200
        .org    0xF0
        .word   0x6000, 0xFE00          | bra.w: target $FFFEF2 once reduced to 24 bits
        .word   0x6100, 0xFE00          | bsr.w: target $FFFFFEF6, kept whole

        .org    0xF00
handler:
        rte

| --- entry checks, calls ---
        .org    0x1000
two_entries:
        moveq   #1,d0
        bsr.s   leaf                    | its continuation is an entry of this routine
        moveq   #2,d1
        rts
leaf:
        rts

| --- loops and the budget ---
        .org    0x1100
dbf_loop:
        move.w  d0,(a1)+
        dbf     d1,dbf_loop
        rts

        .org    0x1200
timer_loop:
        move.w  #0x0020,VIDEO_MODE      | the timer arms when its reload is written
        move.w  #0,TIMER_LOW
        dbf     d1,timer_loop
        rts

        .org    0x1280
self_loop:
        addq.w  #1,d2
self_loop2:
        bra.s   self_loop2              | a branch to itself

| --- accounting ---
        .org    0x1300
raster_read:
        move.w  VIDEO_MODE,d0
        rts

        .org    0x1400
asl_register:
        asl.w   d0,d4
        rts
        .org    0x1410
mulu_34:
        mulu.w  #34,d6
        rts
        .org    0x1420
mulu_46:
        mulu.w  #46,d6
        rts
        .org    0x1430
muls_postinc:
        muls.w  (a1)+,d0
        rts
        .org    0x1440
seq_register:
        seq     d0
        rts
        .org    0x1450
undefined_word:
        .word   0x0E00
        .org    0x1460
trap_15:
        trap    #15
        .org    0x1470
line_a:
        .word   0xA123
        .org    0x1480
line_f_free:
        .word   0xF123
        .org    0x1490
line_f_charged:
        .word   0xFF00
        .org    0x14A0
merged_charges:
        nop
        nop
        nop
        move.w  (a2),d0
        jmp     (a6)

| --- access order ---
        .org    0x1500
push_long:
        move.l  d0,-(a7)
        jmp     (a6)
        .org    0x1510
movem_push:
        movem.l d0/d1/a0,-(a7)
        jmp     (a6)
        .org    0x1520
movem_pop:
        movem.l (a7)+,d0/d1/a0/a6
        jmp     (a5)
        .org    0x1530
read_modify_write:
        addq.w  #1,(a1)
        clr.w   (a2)
        jmp     (a6)
        .org    0x1540
movem_word:
        movem.w (a0),d0
        jmp     (a6)
        .org    0x1550
call:
        bsr.w   leaf
        .org    0x1560
push_byte:
        move.b  d1,-(a7)
        jmp     (a6)
        .org    0x1580
bank_then_read:
        move.b  #1,BANK_SWITCH
        move.w  0x200000,d0
        jmp     (a6)

| --- exits ---
        .org    0x1600
jump_a0:
        jmp     (a0)
        .org    0x1610
sr_write:
        move.w  #0x2000,sr
        nop
        jmp     (a6)
        .org    0x1620
lower_mask:
        andi.w  #0xF8FF,sr
        nop
        jmp     (a6)
        .org    0x1630
leave_supervisor:
        andi.w  #0xDFFF,sr
        nop
        jmp     (a6)
        .org    0x1640
set_usp:
        move.l  a3,usp
        jmp     (a6)

| --- exceptions ---
        .org    0x1700
chk_register:
        chk.w   d1,d0
        jmp     (a6)
        .org    0x1710
divu_register:
        divu.w  d1,d0
        jmp     (a6)
        .org    0x1720
chk_predecrement:
        chk.w   -(a5),d5
        jmp     (a6)

| --- a PC-relative jump table ---
        .org    0x1800
jump_table:
        add.w   d0,d0
        move.w  cases(pc,d0.w),d0
        jmp     cases(pc,d0.w)
cases:
        .word   case_0 - cases, case_1 - cases, case_2 - cases
case_0:
        moveq   #10,d1
        jmp     (a6)
case_1:
        moveq   #11,d1
        jmp     (a6)
case_2:
        moveq   #12,d1
        jmp     (a6)

| --- bits and decimal ---
        .org    0x1900
abcd_a7:
        abcd    -(a7),-(a7)
        jmp     (a6)
        .org    0x1910
nbcd_register:
        nbcd    d0
        jmp     (a6)
        .org    0x1920
btst_33:
        .word   0x0800, 33              | btst #33,d0: bit 1
        jmp     (a6)
        .org    0x1930
bset_9:
        .word   0x08D1, 9               | bset #9,(a1): bit 1 of the byte
        jmp     (a6)
        .org    0x1940
abcd_chain:
        abcd    d1,d0
        abcd    d3,d2
        abcd    d5,d4
        jmp     (a6)

| --- a routine with many entry points: a chain of calls ---
        .org    0x1A00
call_chain:
        bsr.s   chain_leaf
        addq.w  #1,d0
        bsr.s   chain_leaf
        addq.w  #1,d0
        bsr.s   chain_leaf
        addq.w  #1,d0
        bsr.s   chain_leaf
        addq.w  #1,d0
        bsr.s   chain_leaf
        addq.w  #1,d0
        jmp     (a6)
chain_leaf:
        rts

| --- STOP is left to the interpreter ---
        .org    0x1B00
before_stop:
        moveq   #3,d0
        stop    #0x2000
        bra.s   before_stop

| One instruction each, then JMP (A6) (8 cycles): the rows of the timing table.
        .org    0x1C00
rows:
        lea     rows(pc),a0
        jmp     (a6)
        tst.b   4(a1)
        jmp     (a6)
        cmp.l   4(a1),d0
        jmp     (a6)
        andi.b  #0x0F,4(a1)
        jmp     (a6)
        lsr.w   #8,d0
        jmp     (a6)
        asl.l   d1,d0
        jmp     (a6)
        bset    d1,-(a1)
        jmp     (a6)
        sbcd    -(a1),-(a2)
        jmp     (a6)
        divu.w  4(a1),d0
        jmp     (a6)
        chk.w   2(a1,d1.w),d0
        jmp     (a6)
        movem.l (a7)+,d0-d3/a0-a4
        jmp     (a6)
        movea.l #0x12345678,a0
        jmp     (a6)
