| The demo game. A title screen with a pulsing logo, then a playfield where
| player 1 (and player 2, who can join) walk around and pick up gems for
| points against a 60-second clock; the high score is kept in backup RAM.
| Everything the machine has takes part: sprites (chained, flipped, shrunk,
| auto-animated), the fix layer, a raster-timer sky, the clock chip, coins,
| start, service and test, the watchdog, banked code and the sound program.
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
        .long   STACK_TOP               | 0: initial stack pointer
        .long   start                   | 1: initial program counter
        .rept   23                      | 2-24
        .long   unexpected
        .endr
        .long   vblank                  | 25: level 1, vertical blank
        .long   timer                   | 26: level 2, raster timer
        .long   reset_irq               | 27: level 3, reset
        .rept   36                      | 28-63
        .long   unexpected
        .endr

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

| --- title ---

title_enter:
        moveq   #STATE_TITLE,d0
        bsr     set_state
        move.w  #PAL_WHITE + BLANK,d2
        bsr     vk_clear_fix
        bsr     vk_clear_sprites
        bsr     place_background
        bsr     place_logo
        lea     title_lines,a0
        bsr     vk_print_lines
        moveq   #0,d0                   | the help text lives in bank 0
        bsr     bank_call
        fix_at  d0,20,12
        move.l  HISCORE,d2
        moveq   #6,d3
        move.w  #PAL_WHITE,d1
        bsr     vk_print_bcd
        bsr     show_credits
        moveq   #SND_MUSIC_ON,d0
        bra     vk_sound_send

title_frame:
        bsr     scroll_background
        bsr     pulse_logo
        | "INSERT COIN" or "PRESS START", blinking
        lea     text_insert_coin,a0
        tst.w   CREDITS
        beq.s   1f
        lea     text_press_start,a0
1:      move.w  STATE_TIMER,d0
        and.w   #0x20,d0
        beq.s   2f
        lea     text_blank_prompt,a0
2:      fix_at  d0,14,15
        move.w  #PAL_YELLOW,d1
        bsr     vk_print
        | a start button with a credit for each player
        move.b  PRESSED + 2,d0
        btst    #START_P1,d0
        beq.s   3f
        tst.w   CREDITS
        beq.s   3f
        subq.w  #1,CREDITS
        moveq   #1,d1
        bra     play_enter
3:      btst    #START_P2,d0
        beq.s   4f
        cmp.w   #2,CREDITS
        bcs.s   4f
        subq.w  #2,CREDITS
        moveq   #2,d1
        bra     play_enter
4:      rts

| The logo: a chain of 14 columns of two tiles, QUORVEL four times the font.
place_logo:
        move.w  #SPR_LOGO * 64,VRAM_ADDRESS
        move.w  #1,VRAM_MODULO
        moveq   #LOGO_COLUMNS - 1,d0
        move.w  #TILE_LOGO,d1
1:      move.w  d1,VRAM_DATA            | slot 0: top
        move.w  #SPAL_LOGO,VRAM_DATA
        addq.w  #1,d1
        move.w  d1,VRAM_DATA            | slot 1: bottom
        move.w  #SPAL_LOGO,VRAM_DATA
        addq.w  #1,d1
        moveq   #64 - 4 - 1,d2          | the other slots blank
2:      move.w  #0,VRAM_DATA
        dbra    d2,2b
        dbra    d0,1b
        | every column after the first continues the chain
        move.w  #VRAM_YSIZE + SPR_LOGO + 1,VRAM_ADDRESS
        moveq   #LOGO_COLUMNS - 2,d0
3:      move.w  #SPRITE_CHAIN,VRAM_DATA
        dbra    d0,3b
        rts

| The logo breathes: both shrinks follow a sine, and the chain's head moves
| so that it stays centred.
        .equ    LOGO_TOP, 20
pulse_logo:
        move.w  STATE_TIMER,d0
        lsr.w   #1,d0
        and.w   #63,d0
        lea     logo_pulse,a0
        moveq   #0,d1
        move.b  0(a0,d0.w),d1           | the horizontal shrink, 10-15
        | shrink words: h << 8 | v with v = 16 x h + 15
        move.w  d1,d2
        lsl.w   #4,d2
        add.w   #15,d2
        move.w  d1,d3
        lsl.w   #8,d3
        or.w    d2,d3
        move.w  #1,VRAM_MODULO
        move.w  #VRAM_SHRINK + SPR_LOGO,VRAM_ADDRESS
        moveq   #LOGO_COLUMNS - 1,d0
1:      move.w  d3,VRAM_DATA
        dbra    d0,1b
        | head x: 160 - 7 x (h + 1); y: centred on the full height's middle
        move.w  d1,d0
        addq.w  #1,d0
        mulu    #LOGO_COLUMNS / 2,d0
        move.w  #SCREEN_WIDTH / 2,d3
        sub.w   d0,d3
        lsl.w   #7,d3
        move.w  #VRAM_XPOS + SPR_LOGO,VRAM_ADDRESS
        move.w  d3,VRAM_DATA
        | drawn height 32 x (v + 1) / 256 = 2 x (h + 1): top = LOGO_TOP + 16 - (h + 1)
        addq.w  #1,d1
        move.w  #LOGO_TOP + 16,d0
        sub.w   d1,d0
        bsr     sprite_y_word
        addq.w  #2,d0                   | two tiles
        move.w  #VRAM_YSIZE + SPR_LOGO,VRAM_ADDRESS
        move.w  d0,VRAM_DATA
        rts

| d0 = screen row -> the sprite's y word without its size (Y << 7).
sprite_y_word:
        neg.w   d0
        add.w   #512 - SCREEN_TOP_LINE,d0
        and.w   #SPRITE_COORDINATE_MASK,d0
        lsl.w   #7,d0
        rts

| --- background: clouds and the ground, both scrolling ---

place_background:
        | clouds: two chained tiles each
        move.w  #1,VRAM_MODULO
        moveq   #2,d0
        move.w  #SPR_CLOUDS * 64,d1
1:      move.w  d1,VRAM_ADDRESS
        move.w  #TILE_CLOUD,VRAM_DATA
        move.w  #SPAL_CLOUD,VRAM_DATA
        add.w   #64,d1
        move.w  d1,VRAM_ADDRESS
        move.w  #TILE_CLOUD + 1,VRAM_DATA
        move.w  #SPAL_CLOUD,VRAM_DATA
        add.w   #64,d1
        dbra    d0,1b
        lea     cloud_rows,a0
        moveq   #2,d1
        move.w  #SPR_CLOUDS,d2
2:      move.w  (a0)+,d0
        bsr     sprite_y_word
        addq.w  #1,d0
        move.w  d2,d3
        add.w   #VRAM_YSIZE,d3
        move.w  d3,VRAM_ADDRESS
        move.w  d0,VRAM_DATA            | the head
        move.w  #SPRITE_CHAIN,VRAM_DATA | the second half
        move.w  d2,d3
        add.w   #VRAM_SHRINK,d3
        move.w  d3,VRAM_ADDRESS
        move.w  #FULL_SIZE,VRAM_DATA
        move.w  #FULL_SIZE,VRAM_DATA
        addq.w  #2,d2
        dbra    d1,2b
        | the ground: grass over earth, a chain of 22 columns
        move.w  #SPR_GROUND * 64,d1
        moveq   #GROUND_COLUMNS - 1,d0
3:      move.w  d1,VRAM_ADDRESS
        move.w  #TILE_GRASS,VRAM_DATA
        move.w  #SPAL_GROUND,VRAM_DATA
        move.w  #TILE_EARTH,VRAM_DATA
        move.w  #SPAL_GROUND,VRAM_DATA
        add.w   #64,d1
        dbra    d0,3b
        move.w  #VRAM_SHRINK + SPR_GROUND,d0
        move.w  #GROUND_COLUMNS,d1
        move.w  #FULL_SIZE,d2
        moveq   #1,d3
        bsr     vk_vram_fill
        move.w  #VRAM_YSIZE + SPR_GROUND + 1,d0
        move.w  #GROUND_COLUMNS - 1,d1
        move.w  #SPRITE_CHAIN,d2
        bsr     vk_vram_fill
        move.w  #GROUND_Y,d0
        bsr     sprite_y_word
        addq.w  #2,d0
        move.w  #VRAM_YSIZE + SPR_GROUND,VRAM_ADDRESS
        move.w  d0,VRAM_DATA
        rts

| The ground moves a pixel a frame, the clouds one every fourth frame.
scroll_background:
        addq.w  #1,SCROLL
        move.w  SCROLL,d0
        and.w   #15,d0
        neg.w   d0
        and.w   #SPRITE_COORDINATE_MASK,d0
        lsl.w   #7,d0
        move.w  #VRAM_XPOS + SPR_GROUND,VRAM_ADDRESS
        move.w  d0,VRAM_DATA
        move.w  #VRAM_XPOS + SPR_CLOUDS,d0
        lea     cloud_columns,a0
        moveq   #2,d1
1:      move.w  SCROLL,d2
        lsr.w   #2,d2
        neg.w   d2
        add.w   (a0)+,d2
        and.w   #SPRITE_COORDINATE_MASK,d2
        lsl.w   #7,d2
        move.w  d0,VRAM_ADDRESS
        move.w  d2,VRAM_DATA
        addq.w  #2,d0
        dbra    d1,1b
        rts

cloud_rows:
        .word   30, 56, 18
cloud_columns:
        .word   40, 200, 360

| --- play ---

| d1 = players (1 or 2).
play_enter:
        move.w  d1,-(sp)
        moveq   #STATE_PLAY,d0
        bsr     set_state
        moveq   #SND_START,d0
        bsr     vk_sound_send
        move.w  #PAL_WHITE + BLANK,d2
        bsr     vk_clear_fix
        bsr     clear_logo
        lea     PLAYERS,a0
        move.w  #P1_START_X,P_X(a0)
        move.w  #MAX_Y,P_Y(a0)
        clr.w   P_FACING_LEFT(a0)
        move.w  #1,P_ACTIVE(a0)
        clr.l   P_SCORE(a0)
        clr.w   P_FLASH(a0)
        lea     PLAYER_2,a0
        move.w  #P2_START_X,P_X(a0)
        move.w  #MAX_Y,P_Y(a0)
        move.w  #1,P_FACING_LEFT(a0)
        clr.w   P_ACTIVE(a0)
        clr.l   P_SCORE(a0)
        clr.w   P_FLASH(a0)
        move.w  (sp)+,d1
        cmp.w   #2,d1
        bne.s   1f
        move.w  #1,P_ACTIVE(a0)
1:      move.w  #ROUND_SECONDS,ROUND_TIME
        bsr     new_gem
        lea     play_lines,a0
        bsr     vk_print_lines
        bsr     show_scores
        bsr     show_credits
        rts

clear_logo:
        move.w  #VRAM_YSIZE + SPR_LOGO,VRAM_ADDRESS
        move.w  #0,VRAM_DATA
        rts

play_frame:
        bsr     scroll_background
        lea     PLAYERS,a0
        move.b  INPUTS,d0
        move.b  PRESSED,d1
        moveq   #0,d2
        bsr     player_frame
        lea     PLAYER_2,a0
        | player 2 joins with a start and a credit
        tst.w   P_ACTIVE(a0)
        bne.s   1f
        move.b  PRESSED + 2,d0
        btst    #START_P2,d0
        beq.s   1f
        tst.w   CREDITS
        beq.s   1f
        subq.w  #1,CREDITS
        move.w  #1,P_ACTIVE(a0)
        clr.l   P_SCORE(a0)
        bsr     show_credits
        moveq   #SND_START,d0
        bsr     vk_sound_send
1:      move.b  INPUTS + 1,d0
        move.b  PRESSED + 1,d1
        moveq   #1,d2
        bsr     player_frame
        bsr     place_gem
        | the round's clock
        move.w  STATE_TIMER,d0
        ext.l   d0
        divu    #FRAMES_A_SECOND,d0
        swap    d0
        tst.w   d0
        bne.s   2f
        tst.w   STATE_TIMER
        beq.s   2f
        move.w  ROUND_TIME,d0
        moveq   #1,d1
        and.b   #0,ccr                  | X clear for the BCD subtraction
        sbcd    d1,d0
        move.w  d0,ROUND_TIME
        bsr     show_time
        tst.b   ROUND_TIME + 1
        beq     over_enter
2:      rts

| One player: a0 = record, d0 = buttons held, d1 = buttons pressed, d2 = 0
| for player 1, 1 for player 2.
player_frame:
        tst.w   P_ACTIVE(a0)
        beq     hide_player
        clr.w   P_MOVING(a0)
        btst    #BUTTON_LEFT,d0
        beq.s   1f
        subq.w  #SPEED,P_X(a0)
        move.w  #1,P_FACING_LEFT(a0)
        move.w  #1,P_MOVING(a0)
1:      btst    #BUTTON_RIGHT,d0
        beq.s   2f
        addq.w  #SPEED,P_X(a0)
        clr.w   P_FACING_LEFT(a0)
        move.w  #1,P_MOVING(a0)
2:      btst    #BUTTON_UP,d0
        beq.s   3f
        subq.w  #SPEED,P_Y(a0)
        move.w  #1,P_MOVING(a0)
3:      btst    #BUTTON_DOWN,d0
        beq.s   4f
        addq.w  #SPEED,P_Y(a0)
        move.w  #1,P_MOVING(a0)
4:      | keep inside the play area
        move.w  P_X(a0),d3
        bsr     clamp_x
        move.w  d3,P_X(a0)
        move.w  P_Y(a0),d3
        cmp.w   #MIN_Y,d3
        bge.s   5f
        move.w  #MIN_Y,d3
5:      cmp.w   #MAX_Y,d3
        ble.s   6f
        move.w  #MAX_Y,d3
6:      move.w  d3,P_Y(a0)
        | buttons A-D: a sound each and a flash
        lsr.b   #BUTTON_A,d1
        moveq   #3,d3
        moveq   #SND_BUTTON_A,d0
7:      lsr.b   #1,d1
        bcc.s   8f
        bsr     vk_sound_send
        move.w  #FLASH_FRAMES,P_FLASH(a0)
8:      addq.b  #1,d0
        dbra    d3,7b
        tst.w   P_FLASH(a0)
        beq.s   9f
        subq.w  #1,P_FLASH(a0)
9:      bsr     take_gem
        bra     draw_player

clamp_x:
        cmp.w   #MIN_X,d3
        bge.s   1f
        move.w  #MIN_X,d3
1:      cmp.w   #MAX_X,d3
        ble.s   2f
        move.w  #MAX_X,d3
2:      rts

| The player's two columns: a chain, the second column 16 pixels right. Facing
| left, the columns swap their tiles and both flip. Walking animates the
| legs with the animation counter.
draw_player:
        movem.l d0-d5,-(sp)
        move.w  d2,d5
        add.w   d5,d5
        add.w   #SPR_PLAYERS,d5         | the first of the player's two sprites
        | attribute: palette (flash, or the player's own) + flips + animation
        move.w  #SPAL_P1,d4
        tst.w   d2
        beq.s   1f
        move.w  #SPAL_P2,d4
1:      tst.w   P_FLASH(a0)
        beq.s   2f
        move.w  #SPAL_FLASH,d4
2:      move.w  #TILE_HEAD_LEFT,d0
        move.w  #TILE_LEGS_LEFT,d1
        move.w  #TILE_HEAD_RIGHT,d2
        move.w  #TILE_LEGS_RIGHT,d3
        tst.w   P_FACING_LEFT(a0)
        beq.s   3f
        exg     d0,d2
        exg     d1,d3
        or.w    #ATTR_HFLIP,d4
3:      move.w  #1,VRAM_MODULO
        move.w  d5,-(sp)
        lsl.w   #6,d5
        move.w  d5,VRAM_ADDRESS
        bsr.s   player_column
        move.w  (sp),d5
        addq.w  #1,d5
        lsl.w   #6,d5
        move.w  d5,VRAM_ADDRESS
        move.w  d2,d0
        move.w  d3,d1
        bsr.s   player_column
        move.w  (sp)+,d5
        | position: x, y with size 2, and the chain
        move.w  d5,d0
        add.w   #VRAM_XPOS,d0
        move.w  d0,VRAM_ADDRESS
        move.w  P_X(a0),d0
        lsl.w   #7,d0
        move.w  d0,VRAM_DATA
        move.w  d5,d0
        add.w   #VRAM_YSIZE,d0
        move.w  d0,VRAM_ADDRESS
        move.w  P_Y(a0),d0
        bsr     sprite_y_word
        addq.w  #2,d0
        move.w  d0,VRAM_DATA
        move.w  #SPRITE_CHAIN,VRAM_DATA
        move.w  d5,d0
        add.w   #VRAM_SHRINK,d0
        move.w  d0,VRAM_ADDRESS
        move.w  #FULL_SIZE,VRAM_DATA
        move.w  #FULL_SIZE,VRAM_DATA
        movem.l (sp)+,d0-d5
        rts

| Tile slots 0 and 1 of a column: head d0, legs d1, attribute d4 (the legs
| animated while walking).
player_column:
        move.w  d0,VRAM_DATA
        move.w  d4,VRAM_DATA
        move.w  d1,VRAM_DATA
        move.w  d4,d0
        tst.w   P_MOVING(a0)
        beq.s   1f
        or.w    #ATTR_ANIM2,d0
1:      move.w  d0,VRAM_DATA
        rts

hide_player:
        move.w  d2,d0
        add.w   d0,d0
        add.w   #VRAM_YSIZE + SPR_PLAYERS,d0
        move.w  d0,VRAM_ADDRESS
        move.w  #0,VRAM_DATA
        rts

| A gem under the player (boxes overlap): points, a sound, a new gem.
take_gem:
        move.w  GEM_X,d3
        sub.w   P_X(a0),d3
        cmp.w   #-12,d3
        blt.s   1f
        cmp.w   #28,d3
        bgt.s   1f
        move.w  GEM_Y,d3
        sub.w   P_Y(a0),d3
        cmp.w   #-12,d3
        blt.s   1f
        cmp.w   #28,d3
        bgt.s   1f
        movem.l d0-d3/a0-a1,-(sp)
        lea     P_SCORE + 4(a0),a0
        lea     POINTS + 4,a1
        and.b   #0,ccr                  | X clear for the BCD addition
        abcd    -(a1),-(a0)
        abcd    -(a1),-(a0)
        abcd    -(a1),-(a0)
        abcd    -(a1),-(a0)
        moveq   #SND_PICKUP,d0
        bsr     vk_sound_send
        bsr     new_gem
        bsr     show_scores
        movem.l (sp)+,d0-d3/a0-a1
1:      rts

| A new place for the gem, from the random numbers.
new_gem:
        bsr     random
        and.w   #0xFF,d0
        add.w   #16,d0                  | 16-271
        move.w  d0,GEM_X
        bsr     random
        and.w   #0x7F,d0
        add.w   #MIN_Y + 8,d0           | inside the play area
        cmp.w   #MAX_Y + 8,d0
        ble.s   1f
        sub.w   #64,d0
1:      move.w  d0,GEM_Y
        rts

place_gem:
        move.w  #1,VRAM_MODULO
        move.w  #SPR_GEM * 64,VRAM_ADDRESS
        move.w  #TILE_GEM,VRAM_DATA
        move.w  #SPAL_GEM + ATTR_ANIM2,VRAM_DATA
        move.w  #VRAM_SHRINK + SPR_GEM,VRAM_ADDRESS
        move.w  #FULL_SIZE,VRAM_DATA
        move.w  #VRAM_XPOS + SPR_GEM,VRAM_ADDRESS
        move.w  GEM_X,d0
        lsl.w   #7,d0
        move.w  d0,VRAM_DATA
        move.w  GEM_Y,d0
        bsr     sprite_y_word
        addq.w  #1,d0
        move.w  #VRAM_YSIZE + SPR_GEM,VRAM_ADDRESS
        move.w  d0,VRAM_DATA
        rts

| A 16-bit Galois shift register; d0 = the next value.
random:
        move.w  RNG,d0
        lsr.w   #1,d0
        bcc.s   1f
        eor.w   #RNG_TAPS,d0
1:      move.w  d0,RNG
        rts

| --- game over ---

over_enter:
        moveq   #STATE_OVER,d0
        bsr     set_state
        move.w  #VRAM_YSIZE + SPR_GEM,VRAM_ADDRESS
        move.w  #0,VRAM_DATA
        fix_at  d0,15,10
        lea     text_game_over,a0
        move.w  #PAL_RED,d1
        bsr     vk_print
        | the better of the two scores against the high score
        move.l  PLAYERS + P_SCORE,d0
        move.l  PLAYER_2 + P_SCORE,d1
        cmp.l   d0,d1                   | BCD compares like binary
        bls.s   1f
        move.l  d1,d0
1:      cmp.l   HISCORE,d0
        bls.s   2f
        move.l  d0,HISCORE
        bsr     save_hiscore
        fix_at  d0,13,12
        lea     text_new_record,a0
        move.w  #PAL_YELLOW,d1
        bsr     vk_print
2:      rts

over_frame:
        bsr     scroll_background
        cmp.w   #OVER_FRAMES,STATE_TIMER
        bcc     title_enter
        rts

| --- test mode ---

test_enter:
        moveq   #STATE_TEST,d0
        bsr     set_state
        move.w  #PAL_WHITE + BLANK,d2
        bsr     vk_clear_fix
        bsr     vk_clear_sprites
        lea     test_lines,a0
        bsr     vk_print_lines
        bsr     check_banks
        fix_at  d0,11,14
        lea     text_ok,a0
        move.w  #PAL_CYAN,d1
        btst    #0,BANKS_OK + 1
        bne.s   1f
        lea     text_ng,a0
        move.w  #PAL_RED,d1
1:      bsr     vk_print
        fix_at  d0,24,14
        lea     text_ok,a0
        move.w  #PAL_CYAN,d1
        btst    #1,BANKS_OK + 1
        bne.s   2f
        lea     text_ng,a0
        move.w  #PAL_RED,d1
2:      bsr     vk_print
        moveq   #1,d0                   | bank 1 draws the colour bars
        bsr     bank_call
        moveq   #SND_MUSIC_OFF,d0
        bra     vk_sound_send

| Inputs as rows of 0 and 1; A picks an effect, B plays it, C starts the tune.
test_frame:
        fix_at  d0,15,5
        move.b  INPUTS,d2
        bsr     print_bits
        fix_at  d0,15,7
        move.b  INPUTS + 1,d2
        bsr     print_bits
        fix_at  d0,15,9
        move.b  INPUTS + 2,d2
        bsr     print_bits
        fix_at  d0,15,11
        move.b  INPUTS + 3,d2
        bsr     print_bits
        move.b  PRESSED,d2
        btst    #BUTTON_A,d2
        beq.s   1f
        addq.w  #1,TEST_SOUND
        cmp.w   #SND_EFFECTS,TEST_SOUND
        bcs.s   1f
        clr.w   TEST_SOUND
1:      btst    #BUTTON_B,d2
        beq.s   2f
        move.w  TEST_SOUND,d0
        add.w   #SND_COIN,d0
        bsr     vk_sound_send
2:      btst    #BUTTON_C,d2
        beq.s   3f
        moveq   #SND_MUSIC_ON,d0
        bsr     vk_sound_send
3:      fix_at  d0,21,17
        move.w  TEST_SOUND,d2
        moveq   #1,d3
        move.w  #PAL_YELLOW,d1
        bra     vk_print_bcd

| The eight bits of d2, bit 0 first, at d0.
print_bits:
        moveq   #7,d3
        move.w  #FIX_ROWS,VRAM_MODULO
        move.w  d0,VRAM_ADDRESS
1:      moveq   #'0',d1
        lsr.b   #1,d2
        bcc.s   2f
        moveq   #'1',d1
        or.w    #PAL_YELLOW,d1
2:      move.w  d1,VRAM_DATA
        dbra    d3,1b
        rts

| --- banked code ---

| Calls the routine of bank d0 (0 or 1), then selects bank 0 again.
bank_call:
        move.b  d0,BANK_SWITCH
        jsr     BANK_ENTRY
        move.b  #0,BANK_SWITCH
        rts

| BANKS_OK bit n when bank n shows its signature.
check_banks:
        moveq   #0,d1
        move.b  #0,BANK_SWITCH
        cmp.l   #0x424E4B30,BANK_SIGNATURE      | "BNK0"
        bne.s   1f
        bset    #0,d1
1:      move.b  #1,BANK_SWITCH
        cmp.l   #0x424E4B31,BANK_SIGNATURE      | "BNK1"
        bne.s   2f
        bset    #1,d1
2:      move.b  #0,BANK_SWITCH
        move.w  d1,BANKS_OK
        rts

| --- the high score in backup RAM ---

| The kept high score when its signature and check word hold; otherwise
| the default, written back.
load_hiscore:
        cmp.l   #SIGNATURE,SAVE_SIGNATURE
        bne.s   1f
        move.l  SAVE_HISCORE,d0
        bsr.s   check_word
        cmp.w   SAVE_CHECK,d1
        bne.s   1f
        move.l  d0,HISCORE
        rts
1:      move.l  #DEFAULT_HISCORE,HISCORE
        bra.s   save_hiscore

| d1 = the check word of the score in d0.
check_word:
        move.w  d0,d1
        swap    d0
        add.w   d0,d1
        swap    d0
        eor.w   #CHECK_SEED,d1
        rts

| Unlocks backup RAM through the system latch, writes, locks it again.
save_hiscore:
        move.l  HISCORE,d0
        bsr.s   check_word
        move.b  d0,LATCH_BACKUP_UNLOCK
        move.l  #SIGNATURE,SAVE_SIGNATURE
        move.l  d0,SAVE_HISCORE
        move.w  d1,SAVE_CHECK
        move.b  d0,LATCH_BACKUP_LOCK
        rts

| --- text ---

show_scores:
        fix_at  d0,4,0
        move.l  PLAYERS + P_SCORE,d2
        moveq   #6,d3
        move.w  #PAL_WHITE,d1
        bsr     vk_print_bcd
        fix_at  d0,33,0
        move.l  PLAYER_2 + P_SCORE,d2
        bra     vk_print_bcd

show_time:
        fix_at  d0,22,1
        move.w  ROUND_TIME,d2
        moveq   #2,d3
        move.w  #PAL_YELLOW,d1
        bra     vk_print_bcd

show_credits:
        fix_at  d0,30,25
        lea     text_credits,a0
        move.w  #PAL_WHITE,d1
        bsr     vk_print
        move.w  CREDITS,d2
        moveq   #1,d3
        bra     vk_print_bcd

| The clock, read every CLOCK_EVERY frames, on the bottom row.
show_clock:
        move.w  FRAME,d0
        and.w   #CLOCK_EVERY - 1,d0
        bne.s   1f
        lea     TIME_NOW,a0
        bsr     vk_rtc_read
        fix_at  d0,8,27
        move.w  #PAL_CYAN,d1
        bsr     vk_print_time
1:      rts

title_lines:
        vk_line 5, 9, PAL_CYAN, "A DEMO FOR THE VARAKON SYSTEM"
        vk_line 11, 12, PAL_WHITE, "HI-SCORE"
        .word   0
play_lines:
        vk_line 1, 0, PAL_YELLOW, "1P"
        vk_line 30, 0, PAL_YELLOW, "2P"
        vk_line 17, 1, PAL_YELLOW, "TIME"
        .word   0
test_lines:
        vk_line 15, 1, PAL_YELLOW, "TEST MODE"
        vk_line 3, 3, PAL_WHITE, "BITS           01234567"
        vk_line 3, 5, PAL_WHITE, "PLAYER 1"
        vk_line 3, 7, PAL_WHITE, "PLAYER 2"
        vk_line 3, 9, PAL_WHITE, "START"
        vk_line 3, 11, PAL_WHITE, "SYSTEM"
        vk_line 3, 14, PAL_WHITE, "BANK 0"
        vk_line 16, 14, PAL_WHITE, "BANK 1"
        vk_line 3, 17, PAL_WHITE, "SOUND TEST EFFECT"
        vk_line 3, 19, PAL_WHITE, "A NEXT  B PLAY  C TUNE"
        vk_line 3, 21, PAL_WHITE, "COLOURS"
        vk_line 3, 25, PAL_YELLOW, "F2 TO LEAVE"
        .word   0
text_insert_coin:
        .asciz  " INSERT COIN "
text_press_start:
        .asciz  " PRESS START "
text_blank_prompt:
        .asciz  "             "
text_game_over:
        .asciz  "GAME OVER"
text_new_record:
        .asciz  "A NEW RECORD!"
text_credits:
        .asciz  "CREDITS "
text_ok:
        .asciz  "OK"
text_ng:
        .asciz  "NG"
        .even

| The logo's horizontal shrink over 64 steps: 10-15 along a sine.
logo_pulse:
        .byte   15,15,15,15,15,15,14,14,14,14,13,13,13,13,12,12
        .byte   12,12,11,11,11,11,11,10,10,10,10,10,10,10,10,10
        .byte   10,10,10,10,10,10,10,10,10,11,11,11,11,11,12,12
        .byte   12,12,13,13,13,13,14,14,14,14,15,15,15,15,15,15

| --- palettes ---

game_palette:
        | fix palettes: colour 1 the letter, 2 its shadow
        .word   0x01, 0x7FFF, 0x02, 0x8000      | 0 white
        .word   0x11, 0x7FF0, 0x12, 0x8000      | 1 yellow
        .word   0x21, 0x70FF, 0x22, 0x8000      | 2 cyan
        .word   0x31, 0x7F44, 0x32, 0x8000      | 3 red
        .word   0x41, 0x70F0, 0x51, 0x700F      | 4 green, 5 blue (bars)
        .word   0x61, 0x7F0F, 0x71, 0x7888      | 6 magenta, 7 grey
        | sprite palettes 16-22
        .macro  hero base, body, light, shade
        .word   \base+1, 0x8000, \base+2, \body, \base+3, \light, \base+4, \shade
        .word   \base+5, 0x7EFF, \base+6, 0x8004, \base+7, 0x8321, \base+8, 0x7FFF
        .endm
        hero    0x100, 0x815C, 0x7AEF, 0x8038   | player 1: blue
        hero    0x110, 0x8C22, 0x7F88, 0x8611   | player 2: red
        .word   0x121, 0x8000, 0x123, 0x7FFF, 0x124, 0x80A8, 0x125, 0x70FD     | gem
        .word   0x131, 0x8CCD, 0x132, 0x7FFF, 0x133, 0x8DDE                    | cloud
        .word   0x142, 0x84C2, 0x143, 0x8391, 0x144, 0x8631, 0x145, 0x8520     | ground
        | the logo: colours 1-8 from gold to orange by row, 15 the outline
        .word   0x151, 0x7FF8, 0x152, 0x7FE6, 0x153, 0x7FD4, 0x154, 0x7FC3
        .word   0x155, 0x7FB2, 0x156, 0x7FA1, 0x157, 0x7F80, 0x158, 0x8E60
        .word   0x15F, 0x8201
        hero    0x160, 0x7FFF, 0x7FFF, 0x7DDD   | a flash: white
        | the sky's first band until the first vertical blank
        .word   4095, 0xB003
        .word   -1

| The sky, top to bottom: night blue to a sunset orange.
sky_colours:
        .word   0xB003, 0xE004, 0xC015, 0xB115, 0x9126, 0xE127, 0xC138, 0xD138
        .word   0xB239, 0x924A, 0xD459, 0xF658, 0xE868, 0xAB77, 0x8D86, 0x9F95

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
