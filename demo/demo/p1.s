| The demo game. A title screen with a pulsing logo, then a playfield where
| player 1 (and player 2, who can join) walk around and pick up gems for
| points against a 60-second clock; the high score is kept in backup RAM.
| Everything the machine has takes part: sprites (chained, flipped, shrunk,
| auto-animated), the fix layer, a raster-timer sky, the clock chip, coins,
| start, service and test, the watchdog, banked code and the sound program.
| This file holds the start-up, the main loop, the inputs and the interrupts;
| title.inc, play.inc, test_mode.inc and screen.inc the rest.
        .include "varakon.inc"
        .include "services.inc"

| --- work RAM ---
        .equ    VARIABLES,      WORK_RAM
        .equ    VBLANK_FLAG,    VARIABLES + 0x00        | byte: set by the vertical blank
        .equ    VK_SOUND_SENT,  VARIABLES + 0x01        | byte: commands sent
        .equ    FRAME,          VARIABLES + 0x02        | word: frames since start-up
        .equ    STATE,          VARIABLES + 0x04        | word: offset in state_table
        .equ    STATE_TIMER,    VARIABLES + 0x06        | word: frames in this state
        .equ    CREDITS,        VARIABLES + 0x08        | word
        .equ    RASTER_BAND,    VARIABLES + 0x0A        | word: sky band on screen
        .equ    INPUTS,         VARIABLES + 0x0C        | 4 bytes now: P1, P2, start, system
        .equ    INPUTS_BEFORE,  VARIABLES + 0x10        | 4 bytes: the same a frame ago
        .equ    PRESSED,        VARIABLES + 0x14        | 4 bytes: pressed this frame
        .equ    RNG,            VARIABLES + 0x18        | word
        .equ    SCROLL,         VARIABLES + 0x1A        | word: ground scroll, pixels
        .equ    ROUND_TIME,     VARIABLES + 0x1C        | word: seconds left, BCD
        .equ    HISCORE,        VARIABLES + 0x20        | long, BCD
        .equ    TIME_NOW,       VARIABLES + 0x24        | 6 bytes: the clock
        .equ    TEST_SOUND,     VARIABLES + 0x2A        | word: test mode's effect
        .equ    BANKS_OK,       VARIABLES + 0x2C        | word: bit n: bank n answered
        .equ    GEM_X,          VARIABLES + 0x30        | word
        .equ    GEM_Y,          VARIABLES + 0x32        | word
        .equ    POINTS,         VARIABLES + 0x34        | long, BCD: points of a gem
        .equ    PLAYERS,        VARIABLES + 0x40        | two player records
        | a player record
        .equ    P_X,            0                       | word: left pixel
        .equ    P_Y,            2                       | word: top row
        .equ    P_FACING_LEFT,  4                       | word
        .equ    P_MOVING,       6                       | word
        .equ    P_FLASH,        8                       | word: frames of flash left
        .equ    P_ACTIVE,       10                      | word
        .equ    P_SCORE,        12                      | long, BCD
        .equ    P_SIZE,         16
        .equ    PLAYER_2,       PLAYERS + P_SIZE

| Sprite numbers: later sprites are drawn over earlier ones.
        .equ    SPR_CLOUDS,     1       | 3 clouds of two chained sprites
        .equ    SPR_GROUND,     10      | a chain of 22 sprites
        .equ    GROUND_COLUMNS, 22
        .equ    SPR_GEM,        40
        .equ    SPR_PLAYERS,    41      | two sprites each
        .equ    SPR_LOGO,       50      | a chain of 14
        .equ    LOGO_COLUMNS,   14
| Tiles (tiles.txt).
        .equ    TILE_HEAD_LEFT, 1
        .equ    TILE_HEAD_RIGHT, 2
        .equ    TILE_LEGS_LEFT, 4       | four frames
        .equ    TILE_LEGS_RIGHT, 8
        .equ    TILE_GEM,       12      | four frames
        .equ    TILE_CLOUD,     16
        .equ    TILE_GRASS,     18
        .equ    TILE_EARTH,     19
        .equ    TILE_LOGO,      32      | four tiles a letter, column by column
| Sprite palettes (entries 16 x p).
        .equ    SPAL_P1,        0x1000  | attribute words: palette << 8
        .equ    SPAL_P2,        0x1100
        .equ    SPAL_GEM,       0x1200
        .equ    SPAL_CLOUD,     0x1300
        .equ    SPAL_GROUND,    0x1400
        .equ    SPAL_LOGO,      0x1500
        .equ    SPAL_FLASH,     0x1600
| Fix palettes.
        .equ    PAL_WHITE,      0x0000
        .equ    PAL_YELLOW,     0x1000
        .equ    PAL_CYAN,       0x2000
        .equ    PAL_RED,        0x3000
        .equ    BLANK,          ' '

| Sound commands.
        .equ    SND_MUSIC_OFF,  0x01
        .equ    SND_MUSIC_ON,   0x02
        .equ    SND_INIT,       0x03
        .equ    SND_COIN,       0x10
        .equ    SND_START,      0x11
        .equ    SND_BUTTON_A,   0x12    | A-D: 0x12-0x15
        .equ    SND_PICKUP,     0x16
        .equ    SND_EFFECTS,    7

| The sky: sixteen bands of twelve lines. The vertical blank arms the timer
| for the first band edge; each expiry re-arms it a band later.
        .equ    BANDS,          16
        .equ    BAND_LINES,     12
        .equ    VBLANK_CYCLE,   240 * CYCLES_PER_LINE + 574
        .equ    FRAME_CYCLES,   264 * CYCLES_PER_LINE
        .equ    FIRST_EDGE,     (FRAME_CYCLES - VBLANK_CYCLE + (SCREEN_TOP_LINE + BAND_LINES) * CYCLES_PER_LINE) / 2 - 1
        .equ    BAND_RELOAD,    BAND_LINES * CYCLES_PER_LINE / 2 - 1
        .equ    ANIM_SPEED,     5 * MODE_ANIM_SPEED     | a walking frame every sixth blank
        .equ    MODE_BANDS,     ANIM_SPEED + MODE_TIMER_IRQ + MODE_TIMER_VBLANK + MODE_TIMER_REPEAT
        .equ    MODE_LAST_BAND, ANIM_SPEED + MODE_TIMER_IRQ + MODE_TIMER_VBLANK

| Play area and rules.
        .equ    GROUND_Y,       192     | screen row of the grass
        .equ    MIN_X,          0
        .equ    MAX_X,          288
        .equ    MIN_Y,          32
        .equ    MAX_Y,          GROUND_Y - 32
        .equ    SPEED,          2
        .equ    P1_START_X,     80
        .equ    P2_START_X,     208
        .equ    ROUND_SECONDS,  0x60    | BCD
        .equ    FRAMES_A_SECOND, 59
        .equ    OVER_FRAMES,    240
        .equ    FLASH_FRAMES,   8
        .equ    MAX_CREDITS,    9
        .equ    CLOCK_EVERY,    16      | frames between clock reads
        .equ    GEM_POINTS,     0x10    | BCD
        .equ    RNG_SEED,       0xACE1
        .equ    RNG_TAPS,       0xB400  | x^16 + x^14 + x^13 + x^11 + 1: all 65,535 states

| Backup RAM: signature, high score, check word.
        .equ    SAVE_SIGNATURE, BACKUP_RAM
        .equ    SAVE_HISCORE,   BACKUP_RAM + 4
        .equ    SAVE_CHECK,     BACKUP_RAM + 8
        .equ    SIGNATURE,      0x51564853              | "QVHS"
        .equ    CHECK_SEED,     0xA5A5
        .equ    DEFAULT_HISCORE, 0x00000000

        .text
vectors:
        vector_table STACK_TOP, start, vblank, timer, reset_irq, unexpected

        .org    GAME_ENTRY
        jmp     start                   | entry from the system ROM

        .org    SERVICE_PRINT
        jmp     vk_print
        .org    SERVICE_PRINT_BCD
        jmp     vk_print_bcd

| --- start-up ---

start:
        move.w  #0x2700,sr
        lea     STACK_TOP,sp
        move.b  d0,PORT_WATCHDOG
        lea     VARIABLES,a0            | the variables, and both player records
        move.w  #(PLAYERS + 2 * P_SIZE - VARIABLES) / 2 - 1,d0
1:      clr.w   (a0)+
        dbra    d0,1b
        move.w  #RNG_SEED,RNG
        move.l  #GEM_POINTS,POINTS
        lea     game_palette,a0
        bsr     vk_load_palette
        move.w  #PAL_WHITE + BLANK,d2
        bsr     vk_clear_fix
        bsr     vk_clear_sprites
        bsr     load_hiscore
        bsr     check_banks
        | The sound program: the system's count, then start-up.
        bsr     vk_sound_sync
        moveq   #SND_INIT,d0
        bsr     vk_sound_send
        | The sky: the first vertical blank arms the timer with the first edge.
        move.w  #MODE_LAST_BAND,VIDEO_MODE
        move.w  #FIRST_EDGE >> 16,TIMER_HIGH
        move.w  #FIRST_EDGE & 0xFFFF,TIMER_LOW
        bsr     read_inputs             | buttons held through the boot do not count as pressed
        bsr     read_inputs
        bsr     title_enter
        move.w  #ACK_ALL,IRQ_ACK
        move.w  #0x2000,sr

| --- the main loop: one pass a frame, after the vertical blank ---

main_loop:
        tst.b   VBLANK_FLAG
        bne.s   1f
        stop    #0x2000
        bra.s   main_loop
1:      clr.b   VBLANK_FLAG
        move.b  d0,PORT_WATCHDOG        | kicked here, not in the interrupt: a hung loop resets
        bsr     read_inputs
        bsr     coins_and_test
        move.w  STATE,d0
        jsr     state_table(pc,d0.w)
        addq.w  #1,STATE_TIMER
        addq.w  #1,FRAME
        bsr     show_clock
        bra.s   main_loop

state_table:
        bra.w   title_frame             | 0
        bra.w   play_frame              | 4
        bra.w   over_frame              | 8
        bra.w   test_frame              | 12
        .equ    STATE_TITLE, 0
        .equ    STATE_PLAY, 4
        .equ    STATE_OVER, 8
        .equ    STATE_TEST, 12

set_state:                              | d0 = the new state
        move.w  d0,STATE
        clr.w   STATE_TIMER
        rts

| --- inputs ---

| INPUTS: P1 and P2 buttons, start buttons (bit 0 P1, bit 2 P2), system
| (bit 0 coin 1, 1 coin 2, 2 service, 7 test), all 1 = pressed.
read_inputs:
        move.l  INPUTS,INPUTS_BEFORE
        move.b  PORT_P1,d0
        not.b   d0
        move.b  d0,INPUTS
        move.b  PORT_P2,d0
        not.b   d0
        move.b  d0,INPUTS + 1
        move.b  PORT_START,d0
        not.b   d0
        and.b   #0x0F,d0
        move.b  d0,INPUTS + 2
        move.b  PORT_COINS,d0
        not.b   d0
        and.b   #0x07,d0
        move.b  PORT_TEST,d1
        not.b   d1
        and.b   #0x80,d1
        or.b    d1,d0
        move.b  d0,INPUTS + 3
        move.l  INPUTS_BEFORE,d0
        not.l   d0
        and.l   INPUTS,d0
        move.l  d0,PRESSED
        rts

| Coins and service give credits everywhere; test enters or leaves test mode.
coins_and_test:
        move.b  PRESSED + 3,d0
        btst    #TEST_BUTTON,d0
        beq.s   1f
        cmp.w   #STATE_TEST,STATE
        beq     title_enter
        bra     test_enter
1:      and.b   #(1 << COIN_1) + (1 << COIN_2) + (1 << SERVICE),d0
        beq.s   2f
        cmp.w   #MAX_CREDITS,CREDITS
        bcc.s   2f
        addq.w  #1,CREDITS
        moveq   #SND_COIN,d0
        bsr     vk_sound_send
        bsr     show_credits
2:      rts

        .include "title.inc"
        .include "play.inc"
        .include "test_mode.inc"
        .include "screen.inc"

| --- interrupts ---

| The vertical blank has armed the timer with the first band edge; from here
| on each expiry re-arms it a band later.
vblank:
        move.w  #ACK_VBLANK,IRQ_ACK
        move.w  #MODE_BANDS,VIDEO_MODE
        move.w  #BAND_RELOAD >> 16,TIMER_HIGH
        move.w  #BAND_RELOAD & 0xFFFF,TIMER_LOW
        clr.w   RASTER_BAND
        move.w  sky_colours,BACKDROP
        st      VBLANK_FLAG
        rte

| A band edge: the next colour. The last band stops the repeat and sets the
| first edge's reload for the next vertical blank; an expiry after it (the
| one the repeat had already armed) changes nothing.
timer:
        move.w  #ACK_TIMER,IRQ_ACK
        movem.l d0/a0,-(sp)
        move.w  RASTER_BAND,d0
        addq.w  #1,d0
        cmp.w   #BANDS,d0
        bcc.s   1f
        move.w  d0,RASTER_BAND
        lea     sky_colours,a0
        add.w   d0,d0
        move.w  0(a0,d0.w),BACKDROP
        cmp.w   #(BANDS - 1) * 2,d0
        bne.s   1f
        move.w  #MODE_LAST_BAND,VIDEO_MODE
        move.w  #FIRST_EDGE >> 16,TIMER_HIGH
        move.w  #FIRST_EDGE & 0xFFFF,TIMER_LOW
1:      movem.l (sp)+,d0/a0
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
