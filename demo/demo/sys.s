| The system ROM of the demo set. At reset it puts the hardware in a known
| state (watchdog, interrupts, system latch, palette, video RAM), shows a boot
| screen in the system font, its colours in palette bank 1, while it checks
| work RAM, backup RAM, the sound program and the clock, rings a chime, and
| hands the machine to the game: sound program parked, palette bank 0, game
| vectors, game fix tiles and sound program, then a jump to the game's entry
| stub.
        .include "varakon.inc"

        .equ    SYS_VARIABLES,  WORK_RAM + 0xF800       | above the stack
        .equ    SYS_VBLANKS,    SYS_VARIABLES           | word: vertical blanks since reset
        .equ    VK_SOUND_SENT,  SYS_VARIABLES + 2       | byte: commands sent
        .equ    SYS_TIME,       SYS_VARIABLES + 4       | 6 bytes: the clock
        .equ    RAM_TEST_END,   WORK_RAM + 0xF000       | below the stack and these variables
        .equ    RAM_KICK_EVERY, 1024                    | long words tested between watchdog kicks
        .equ    RAM_PATTERN,    0x5AA5F00F              | and its complement: every bit both ways
        .equ    BACKUP_PROBE,   BACKUP_RAM + 0xFFFE     | a word that nobody keeps data in
        .equ    BOOT_FRAMES,    100
        .equ    CHIME_FIRST,    12                      | frame of the first chime note
        .equ    CHIME_SPACING,  8
        .equ    CHIME_NOTES,    4
        .equ    CLOCK_EVERY,    16                      | frames between clock reads
        .equ    COMMAND_PARK,   0x7F

        | Fix palettes (colour 1 the letter, colour 2 its shadow) and the backdrop.
        .equ    PAL_WHITE,      0x0000
        .equ    PAL_YELLOW,     0x1000
        .equ    PAL_GREEN,      0x2000
        .equ    PAL_RED,        0x3000
        .equ    BLANK_TILE,     ' '

        .text
vectors:
        vector_table STACK_TOP, reset, vblank, timer, reset_irq, unexpected

        .org    0x400
reset:
        move.w  #0x2700,sr
        move.b  d0,PORT_WATCHDOG
        lea     STACK_TOP,sp
        move.w  #ACK_ALL,IRQ_ACK        | the reset request and anything stale
        move.b  d0,LATCH_SYSTEM_VECTORS
        move.b  d0,LATCH_SYSTEM_FIX     | system font and system sound program
        move.b  d0,LATCH_BACKUP_LOCK
        move.b  d0,LATCH_PALETTE_BANK1  | the boot screen's colours: bank 0 stays the game's
        move.w  #0,VIDEO_MODE           | animation running, raster timer off
        move.w  #1,VRAM_MODULO
        lea     boot_palette,a0
        bsr     vk_load_palette
        move.w  #PAL_WHITE + BLANK_TILE,d2
        bsr     vk_clear_fix
        bsr     vk_clear_sprites
        clr.w   SYS_VBLANKS
        clr.b   VK_SOUND_SENT

        lea     title_lines,a0
        bsr     vk_print_lines

        bsr     ram_test
        fix_at  d0,20,8
        bsr     print_result
        bsr     backup_test
        fix_at  d0,20,10
        bsr     print_result

        move.w  #0x2000,sr              | vertical blanks from here on
        moveq   #0,d7                   | chime notes sent
        moveq   #0,d6                   | chime notes the sound program did not take
boot_frame:
        stop    #0x2000
        move.b  d0,PORT_WATCHDOG
        move.w  SYS_VBLANKS,d5
        | the chime, one note every CHIME_SPACING frames
        cmp.w   #CHIME_NOTES,d7
        bcc.s   1f
        move.w  d7,d0
        mulu    #CHIME_SPACING,d0
        add.w   #CHIME_FIRST,d0
        cmp.w   d0,d5
        bcs.s   1f
        addq.w  #1,d7
        move.b  d7,d0                   | notes 1, 2, 3, 4
        bsr     vk_sound_send
        beq.s   1f
        addq.w  #1,d6
1:      cmp.w   #CHIME_FIRST + 1,d5
        bne.s   2f
        fix_at  d0,20,12
        move.w  d6,d2                   | the first note answered: OK
        bsr     print_result
2:      move.w  d5,d0
        and.w   #CLOCK_EVERY - 1,d0
        bne.s   3f
        lea     SYS_TIME,a0
        bsr     vk_rtc_read
        fix_at  d0,12,14
        move.w  #PAL_YELLOW,d1
        bsr     vk_print_time
3:      cmp.w   #BOOT_FRAMES,d5
        bcs.s   boot_frame

| --- hand-over ---
        move.w  #0x2700,sr
        moveq   #COMMAND_PARK,d0
        bsr     vk_sound_send
        move.w  #PAL_WHITE + BLANK_TILE,d2
        bsr     vk_clear_fix
        move.w  #ACK_ALL,IRQ_ACK
        move.b  d0,LATCH_PALETTE_BANK0
        move.b  d0,LATCH_GAME_VECTORS
        move.b  d0,LATCH_GAME_FIX       | the game's font and the game's sound program
        jmp     GAME_ENTRY

| --- checks ---

| Work RAM below the stack with two patterns; d2 = 0 when good.
ram_test:
        lea     WORK_RAM,a0
        move.l  #RAM_PATTERN,d0
        move.l  d0,d1
        not.l   d1
        moveq   #0,d2
1:      move.w  #RAM_KICK_EVERY - 1,d3
        move.b  d0,PORT_WATCHDOG
2:      move.l  d0,(a0)
        cmp.l   (a0),d0
        bne.s   3f
        move.l  d1,(a0)
        cmp.l   (a0),d1
        bne.s   3f
        clr.l   (a0)+
        cmpa.l  #RAM_TEST_END,a0
        dbcc    d3,2b
        bcs.s   1b
        rts
3:      moveq   #1,d2
        rts

| Backup RAM: readable while locked, writable only while unlocked. The probe
| word is put back as it was; d2 = 0 when good.
backup_test:
        moveq   #1,d2
        lea     BACKUP_PROBE,a0
        move.w  (a0),d0
        move.w  d0,d1
        not.w   d1
        move.w  d1,(a0)                 | locked: must not stick
        cmp.w   (a0),d0
        bne.s   1f
        move.b  d0,LATCH_BACKUP_UNLOCK
        move.w  d1,(a0)
        cmp.w   (a0),d1
        bne.s   2f
        moveq   #0,d2
2:      move.w  d0,(a0)
        move.b  d0,LATCH_BACKUP_LOCK
1:      rts

| --- text ---

| "OK" in green when d2 is 0, "NG" in red otherwise, at d0.
print_result:
        movem.l d1/a0,-(sp)
        lea     text_ok,a0
        move.w  #PAL_GREEN,d1
        tst.w   d2
        beq.s   1f
        lea     text_ng,a0
        move.w  #PAL_RED,d1
1:      bsr     vk_print
        movem.l (sp)+,d1/a0
        rts

title_lines:
        vk_line 8, 3, PAL_YELLOW, "VARAKON DEMO SYSTEM  E2"
        vk_line 8, 4, PAL_WHITE,  "-----------------------"
        vk_line 4, 8, PAL_WHITE,  "WORK RAM ......"
        vk_line 4, 10, PAL_WHITE, "BACKUP RAM ...."
        vk_line 4, 12, PAL_WHITE, "SOUND ........."
        vk_line 4, 14, PAL_WHITE, "CLOCK"
        vk_line 6, 22, PAL_WHITE, "Our own system ROM, font and"
        vk_line 6, 24, PAL_WHITE, "chime, built from source."
        vk_line 12, 26, PAL_YELLOW, "STARTING GAME"
        .word   0
text_ok:
        .asciz  "OK"
text_ng:
        .asciz  "NG"
        .even

| Palette: (entry, word) pairs up to a negative entry.
boot_palette:
        .word   4095, 0x8004                    | backdrop: deep blue
        .word   0x01, 0x7FFF, 0x02, 0x8000      | palette 0: white on a black shadow
        .word   0x11, 0x7FF0, 0x12, 0x8000      | palette 1: yellow
        .word   0x21, 0x70F0, 0x22, 0x8000      | palette 2: green
        .word   0x31, 0x7F44, 0x32, 0x8000      | palette 3: red
        .word   -1

| --- interrupts ---

vblank:
        move.w  #ACK_VBLANK,IRQ_ACK
        addq.w  #1,SYS_VBLANKS
        rte

timer:
        move.w  #ACK_TIMER,IRQ_ACK
        rte

reset_irq:
        move.w  #ACK_RESET,IRQ_ACK
        rte

unexpected:
        stop    #0x2700
        bra.s   unexpected

        .include "vk_video.inc"
        .include "vk_rtc.inc"
        .include "vk_sound.inc"
