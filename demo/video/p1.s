| Video test game: fills the palette and video RAM through the video
| registers (sprites with a chain, shrinking, flips and a wrap at 512, and
| the fix layer), then splits the backdrop twice a frame with the raster
| timer: the vertical blank arms a split 100 cycles into scanline 150, whose
| handler arms a second one 200 cycles after its own reload write, still
| inside that scanline. Scanline 151 shows the second colour only if the
| reload write cut the running slice short.
        .include "varakon.inc"
        .equ    TIMER_COUNT, WORK_RAM           | timer interrupts since the vertical blank
        .equ    BACKDROP, PALETTE + 4095 * 2
        .equ    BACKDROP_FRAME, 0x8008          | dark blue
        .equ    BACKDROP_FIRST_SPLIT, 0x8F0F    | magenta
        .equ    BACKDROP_SECOND_SPLIT, 0x8888   | grey
        | Vertical blank (frame cycle 184,894) to 100 cycles into scanline 150
        | of the next frame: 202,752 + 150 x 768 + 100 - 184,894 = 2 x R + 2.
        .equ    SPLIT_RELOAD, 66578
        .equ    SECOND_RELOAD, 99               | 200 cycles
        .equ    MODE_VBLANK_ARMS, 0x0050        | timer interrupt, armed at each vertical blank
        .equ    MODE_RELOAD_ARMS, 0x0030        | timer interrupt, armed by a reload write

        .text
vectors:
        vector_table 0x0010F300, start, vblank, timer, reset_irq, unexpected

        .org    0x122
        jmp     start                   | entry from the system ROM

start:
        move.w  #0x2700,sr
        | Palette: (entry, word) pairs up to a negative entry.
        lea     palette_table,a0
        lea     PALETTE,a1
palette_entry:
        move.w  (a0)+,d0
        bmi.s   palette_done
        add.w   d0,d0
        move.w  (a0)+,0(a1,d0.w)
        bra.s   palette_entry
palette_done:
        | Video RAM: runs of (address, word count, words) up to a count of 0.
        lea     vram_table,a0
        move.w  #1,VRAM_MODULO
vram_run:
        move.w  (a0)+,d0
        move.w  (a0)+,d1
        beq.s   vram_done
        move.w  d0,VRAM_ADDRESS
        subq.w  #1,d1
vram_word:
        move.w  (a0)+,VRAM_DATA
        dbra    d1,vram_word
        bra.s   vram_run
vram_done:
        clr.w   TIMER_COUNT
        move.w  #MODE_VBLANK_ARMS,VIDEO_MODE
        move.w  #SPLIT_RELOAD >> 16,TIMER_HIGH
        move.w  #SPLIT_RELOAD & 0xFFFF,TIMER_LOW
        move.w  #7,IRQ_ACK
        move.w  #0x2000,sr
idle:
        stop    #0x2000
        bra.s   idle

vblank:
        move.w  #4,IRQ_ACK
        move.w  #BACKDROP_FRAME,BACKDROP
        clr.w   TIMER_COUNT
        move.b  d0,PORT_WATCHDOG
        rte

timer:
        move.w  #2,IRQ_ACK
        tst.w   TIMER_COUNT
        bne.s   second_split
        move.w  #1,TIMER_COUNT
        move.w  #BACKDROP_FIRST_SPLIT,BACKDROP
        move.w  #MODE_RELOAD_ARMS,VIDEO_MODE
        move.w  #0,TIMER_HIGH
        move.w  #SECOND_RELOAD,TIMER_LOW
        rte
second_split:
        move.w  #BACKDROP_SECOND_SPLIT,BACKDROP
        | Back to one split per frame, armed by the next vertical blank.
        move.w  #MODE_VBLANK_ARMS,VIDEO_MODE
        move.w  #SPLIT_RELOAD >> 16,TIMER_HIGH
        move.w  #SPLIT_RELOAD & 0xFFFF,TIMER_LOW
        rte

reset_irq:
        move.w  #1,IRQ_ACK
        rte

unexpected:
        stop    #0x2700
        bra.s   unexpected

palette_table:
        .word   4095, BACKDROP_FRAME
        .word   17, 0x8F00, 18, 0x80F0, 19, 0x800F, 20, 0x7FFF    | palette 1: red, green, blue, white
        .word   33, 0x8FF0, 34, 0x80FF                            | palette 2: yellow, cyan
        .word   49, 0x7FFF, 50, 0x8000                            | palette 3: white, black
        .word   -1

| Sprite words: shrink (h << 8 + v), y/chain/size ((512 - y) << 7 + chain + size),
| x (x << 7); tile lists: code, attribute (palette << 8 + flips) per slot.
        .macro  sprite_words number, shrink, ysize, column
        .word   0x8000 + \number, 1, \shrink
        .word   0x8200 + \number, 1, \ysize
        .word   0x8400 + \number, 1, \column
        .endm
        .equ    CHAIN, 0x40

vram_table:
        | Sprite 1: x 16, y 32, two tiles: the quadrants over the half-transparent tile.
        sprite_words 1, 0x0FFF, (512-32)<<7+2, 16<<7
        .word   1 * 64, 4, 1, 0x0100, 2, 0x0100
        | Sprites 2-5: a chain at x 100, y 64; 3 mirrored, 4 shrunk to 8 columns.
        sprite_words 2, 0x0FFF, (512-64)<<7+1, 100<<7
        .word   2 * 64, 2, 3, 0x0200
        sprite_words 3, 0x0FFF, CHAIN, 0
        .word   3 * 64, 2, 3, 0x0201
        sprite_words 4, 0x07FF, CHAIN, 0
        .word   4 * 64, 2, 3, 0x0200
        sprite_words 5, 0x0FFF, CHAIN, 0
        .word   5 * 64, 2, 1, 0x0100
        | Sprite 6: x 504, y 128: its right half wraps onto pixels 0-7.
        sprite_words 6, 0x0FFF, (512-128)<<7+1, 504<<7
        .word   6 * 64, 2, 3, 0x0200
        | Sprite 7: x 200, y 64, vertical shrink 15: one line of each tile slot.
        sprite_words 7, 0x0F0F, (512-64)<<7+2, 200<<7
        .word   7 * 64, 4, 1, 0x0100, 3, 0x0200
        | Fix map: tile 2 (palette 3) over sprite 1 at column 2, row 4; tile 1 at column 10, row 6.
        .word   0x7000 + 2 * 32 + 4, 1, 0x3002
        .word   0x7000 + 10 * 32 + 6, 1, 0x3001
        .word   0, 0
