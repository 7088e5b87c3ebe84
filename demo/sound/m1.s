; The sound program of the sound test set. It waits in HALT and does one thing
; per command from the 68000, taken in the NMI handler:
;   $03 start-up (as the system sends after switching the ROM over)
;   $01 everything off
;   $10 FM note A4 (440 Hz) on channel 1 (bank 0)
;   $11 FM note E5 (659 Hz) on channel 5 (bank 1)
;   $12 FM arpeggio C5 E5 G5 C6 on channel 2, one note per timer B period
;   $20 SSG tone 1 kHz on channel A
;   $30 ADPCM-A sample on channel 0 (sample ROM 1)
;   $40 ADPCM-B sample (sample ROM 2, past the end of ROM 1)
; Every command is echoed as the reply.
        .include "sound/z80_boot.inc"

        .equ    REG_KEY_ON, 0x28
        .equ    REG_TIMER_B, 0x26
        .equ    REG_TIMER_CONTROL, 0x27
        .equ    TIMER_B_RUN, 0x2A       ; load B, enable its IRQ, reset its flag
        .equ    TIMER_OFF, 0x30         ; both stopped, both flags reset
        .equ    ARPEGGIO_STEP, 0xF800   ; RAM: next note of the arpeggio
        .equ    ARPEGGIO_NOTES, 4

; Sample layout, in 256-byte blocks of the sample address space (the sample
; ROMs end to end): ROM 1 is 64 KB with the ADPCM-A sample at its start, and
; the ADPCM-B sample starts ROM 2. make_samples.cpp writes the same layout.
        .equ    ADPCM_A_FIRST_BLOCK, 0x0000
        .equ    ADPCM_A_LAST_BLOCK, 0x0009
        .equ    ADPCM_B_FIRST_BLOCK, 0x0100
        .equ    ADPCM_B_LAST_BLOCK, 0x010A

        .text
        .org    0x0000
        BOOT_ENTRY

        .org    0x0038                  ; IRQ: timer B, for the arpeggio
        jp      timer_irq

        .org    0x0066                  ; NMI: a command
        jp      command_nmi

        .org    BOOT_WAIT
        BOOT_WAIT_LOOP

; --- start-up ---

init:
        di
        ld      sp,STACK_TOP
        im      1
        call    all_off
        ld      a,REG_TIMER_CONTROL
        out     (PORT_YM_ADDR_A),a
        ld      a,TIMER_OFF
        out     (PORT_YM_DATA_A),a
        out     (PORT_NMI_ON),a
        ei
idle:
        halt
        jr      idle

; --- commands ---

command_nmi:
        push    af
        push    bc
        push    de
        push    hl
        in      a,(PORT_COMMAND)
        out     (PORT_REPLY),a
        cp      0x03
        jp      z,init                  ; start-up drops the stack anyway
        ld      hl,command_done
        push    hl                      ; each handler returns to command_done
        cp      0x01
        jp      z,all_off
        cp      0x10
        jp      z,fm_note_a4
        cp      0x11
        jp      z,fm_note_e5
        cp      0x12
        jp      z,fm_arpeggio
        cp      0x20
        jp      z,ssg_tone
        cp      0x30
        jp      z,adpcm_a_play
        cp      0x40
        jp      z,adpcm_b_play
        ret                             ; unknown: nothing
command_done:
        pop     hl
        pop     de
        pop     bc
        pop     af
        retn

; --- chip writes ---

; Writes the table at HL to bank 0: B pairs of (register, value).
write_table_a:
        ld      a,(hl)
        out     (PORT_YM_ADDR_A),a
        inc     hl
        ld      a,(hl)
        out     (PORT_YM_DATA_A),a
        inc     hl
        djnz    write_table_a
        ret

; The same for bank 1.
write_table_b:
        ld      a,(hl)
        out     (PORT_YM_ADDR_B),a
        inc     hl
        ld      a,(hl)
        out     (PORT_YM_DATA_B),a
        inc     hl
        djnz    write_table_b
        ret

all_off:
        ld      hl,off_a
        ld      b,(off_a_end - off_a) / 2
        call    write_table_a
        ld      hl,off_b
        ld      b,(off_b_end - off_b) / 2
        jp      write_table_b

fm_note_a4:
        ld      hl,fm_voice_ch1
        ld      b,(fm_voice_ch1_end - fm_voice_ch1) / 2
        jp      write_table_a

fm_note_e5:
        ld      hl,fm_voice_ch5
        ld      b,(fm_voice_ch5_end - fm_voice_ch5) / 2
        call    write_table_b
        ld      hl,key_on_ch5
        ld      b,1
        jp      write_table_a

ssg_tone:
        ld      hl,ssg_a_1khz
        ld      b,(ssg_a_1khz_end - ssg_a_1khz) / 2
        jp      write_table_a

adpcm_a_play:
        ld      hl,adpcm_a_start
        ld      b,(adpcm_a_start_end - adpcm_a_start) / 2
        jp      write_table_b

adpcm_b_play:
        ld      hl,adpcm_b_start
        ld      b,(adpcm_b_start_end - adpcm_b_start) / 2
        jp      write_table_a

; The first note at once, the others from the timer B interrupt.
fm_arpeggio:
        ld      hl,fm_voice_ch2
        ld      b,(fm_voice_ch2_end - fm_voice_ch2) / 2
        call    write_table_a
        xor     a
        ld      (ARPEGGIO_STEP),a
        call    arpeggio_note
        ld      hl,timer_b_start
        ld      b,(timer_b_start_end - timer_b_start) / 2
        jp      write_table_a

; Sets channel 2 to note (ARPEGGIO_STEP) and advances the step.
arpeggio_note:
        ld      a,(ARPEGGIO_STEP)
        ld      e,a
        inc     a
        ld      (ARPEGGIO_STEP),a
        ld      d,0
        ld      hl,arpeggio_pitches
        add     hl,de
        add     hl,de                   ; two bytes per note: block/fnum high, fnum low
        ld      a,0xA6
        out     (PORT_YM_ADDR_A),a
        ld      a,(hl)
        out     (PORT_YM_DATA_A),a
        inc     hl
        ld      a,0xA2
        out     (PORT_YM_ADDR_A),a
        ld      a,(hl)
        out     (PORT_YM_DATA_A),a
        ret

; Timer B overflowed: next note, or the end of the arpeggio.
timer_irq:
        push    af
        push    de
        push    hl
        ld      a,(ARPEGGIO_STEP)
        cp      ARPEGGIO_NOTES
        jr      nc,arpeggio_end
        call    arpeggio_note
        ld      a,REG_TIMER_CONTROL
        out     (PORT_YM_ADDR_A),a
        ld      a,TIMER_B_RUN           ; the flag reset drops the IRQ level
        out     (PORT_YM_DATA_A),a
        jr      timer_irq_done
arpeggio_end:
        ld      a,REG_KEY_ON
        out     (PORT_YM_ADDR_A),a
        ld      a,0x02                  ; channel 2, all operators off
        out     (PORT_YM_DATA_A),a
        ld      a,REG_TIMER_CONTROL
        out     (PORT_YM_ADDR_A),a
        ld      a,TIMER_OFF
        out     (PORT_YM_DATA_A),a
timer_irq_done:
        pop     hl
        pop     de
        pop     af
        ei
        reti

; --- register tables: (register, value) pairs ---

off_a:
        .byte   0x28, 0x01, 0x28, 0x02, 0x28, 0x05, 0x28, 0x06  ; FM key off, all four channels
        .byte   0x07, 0x3F                                      ; SSG: tones and noise off
        .byte   0x08, 0x00, 0x09, 0x00, 0x0A, 0x00              ; SSG levels 0
        .byte   0x10, 0x01, 0x10, 0x00                          ; ADPCM-B reset
off_a_end:
off_b:
        .byte   0x00, 0xBF                                      ; ADPCM-A: all channels dumped
off_b_end:

; One sine operator: algorithm 7 (all carriers), operator 4 at full level,
; the others silent; instant attack, no decay, fast release.
        .macro  FM_VOICE offset
        .byte   0x30+\offset, 0x01, 0x34+\offset, 0x01, 0x38+\offset, 0x01, 0x3C+\offset, 0x01
        .byte   0x40+\offset, 0x7F, 0x44+\offset, 0x7F, 0x48+\offset, 0x7F, 0x4C+\offset, 0x00
        .byte   0x50+\offset, 0x1F, 0x54+\offset, 0x1F, 0x58+\offset, 0x1F, 0x5C+\offset, 0x1F
        .byte   0x60+\offset, 0x00, 0x64+\offset, 0x00, 0x68+\offset, 0x00, 0x6C+\offset, 0x00
        .byte   0x70+\offset, 0x00, 0x74+\offset, 0x00, 0x78+\offset, 0x00, 0x7C+\offset, 0x00
        .byte   0x80+\offset, 0x0F, 0x84+\offset, 0x0F, 0x88+\offset, 0x0F, 0x8C+\offset, 0x0F
        .byte   0x90+\offset, 0x00, 0x94+\offset, 0x00, 0x98+\offset, 0x00, 0x9C+\offset, 0x00
        .byte   0xB0+\offset, 0x07, 0xB4+\offset, 0xC0
        .endm

; Frequencies: f = fnum x 2^(block - 1) x 8 MHz / (144 x 2^20).
fm_voice_ch1:
        FM_VOICE 1
        .byte   0xA5, 0x24, 0xA1, 0x0E          ; block 4, fnum 1038: 440 Hz
        .byte   0x28, 0xF1                      ; key on channel 1
fm_voice_ch1_end:

fm_voice_ch5:                                   ; bank 1, channel offset 2
        FM_VOICE 2
        .byte   0xA6, 0x26, 0xA2, 0x13          ; block 4, fnum 1555: 659 Hz
fm_voice_ch5_end:
key_on_ch5:
        .byte   0x28, 0xF6                      ; key on channel 5 (bank 1, offset 2)

fm_voice_ch2:                                   ; bank 0, channel offset 2
        FM_VOICE 2
        .byte   0xA6, 0x24, 0xA2, 0xD3          ; first note, then key on channel 2
        .byte   0x28, 0xF2
fm_voice_ch2_end:

arpeggio_pitches:
        .byte   0x24, 0xD3                      ; C5: block 4, fnum 1235 (523 Hz)
        .byte   0x26, 0x13                      ; E5: block 4, fnum 1555 (659 Hz)
        .byte   0x27, 0x3A                      ; G5: block 4, fnum 1850 (784 Hz)
        .byte   0x2C, 0xD3                      ; C6: block 5, fnum 1235 (1,047 Hz)

timer_b_start:
        .byte   REG_TIMER_B, 0x00               ; TB 0: 256 x 1,152 T-states = 73.7 ms
        .byte   REG_TIMER_CONTROL, TIMER_B_RUN
timer_b_start_end:

; SSG tone A: f = 8 MHz / (64 x period); period 125 gives 1 kHz.
ssg_a_1khz:
        .byte   0x00, 125, 0x01, 0x00           ; tone A period
        .byte   0x08, 0x0F                      ; level A full
        .byte   0x07, 0x3E                      ; mixer: tone A only
ssg_a_1khz_end:

adpcm_a_start:
        .byte   0x01, 0x3F                      ; total level full
        .byte   0x08, 0xDF                      ; channel 0: left and right, level full
        .byte   0x10, ADPCM_A_FIRST_BLOCK & 0xFF, 0x18, ADPCM_A_FIRST_BLOCK >> 8
        .byte   0x20, ADPCM_A_LAST_BLOCK & 0xFF, 0x28, ADPCM_A_LAST_BLOCK >> 8
        .byte   0x00, 0x01                      ; key on channel 0
adpcm_a_start_end:

adpcm_b_start:
        .byte   0x10, 0x01, 0x10, 0x00          ; reset
        .byte   0x11, 0xC0                      ; left and right
        .byte   0x12, ADPCM_B_FIRST_BLOCK & 0xFF, 0x13, ADPCM_B_FIRST_BLOCK >> 8
        .byte   0x14, ADPCM_B_LAST_BLOCK & 0xFF, 0x15, ADPCM_B_LAST_BLOCK >> 8
        .byte   0x19, 0x55, 0x1A, 0x55          ; delta-N $5555: 55,555 x 1/3 = 18,518 Hz
        .byte   0x1B, 0xFF                      ; level full
        .byte   0x10, 0x80                      ; start
adpcm_b_start_end:
