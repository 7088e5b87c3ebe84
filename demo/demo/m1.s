; The sound program of the demo game. It plays a looping tune (FM lead, bass
; and a two-voice pad, an SSG arpeggio and an ADPCM-B drum loop) and ADPCM-A
; effects on the game's commands:
;   $01       music off (and everything else)
;   $02       music from the start
;   $03       start-up (the first command after the switch from the system)
;   $10-$16   effect: coin, start, punch, whoosh, chime, zap, pickup
;   $7F       park in BOOT_WAIT
; Every command is answered with the count of commands taken.
;
; Work is done in the main loop, never in an interrupt: the NMI handler only
; queues the command, and the timer B interrupt only marks a tick and leaves
; interrupts off until the main loop has reset the timer's flag. So nothing
; interrupts a chip write between its address and its data.
        .include "z80_sound.inc"
        .include "samples.inc"

        .equ    COMMAND_MUSIC_OFF, 0x01
        .equ    COMMAND_MUSIC_ON, 0x02
        .equ    COMMAND_INIT, 0x03
        .equ    COMMAND_EFFECT, 0x10
        .equ    EFFECT_COUNT, 7
        .equ    ADPCM_A_CHANNELS, 6

        .equ    TEMPO_TIMER_B, 39       ; (256 - 39) x 1,152 T-states = 62.5 ms a tick
        .equ    TIMER_B_RUN, 0x2A       ; run timer B, its IRQ on, its flag reset
        .equ    TICKS_PER_STEP, 2       ; a step, a sixteenth note: 125 ms
        .equ    STEPS_PER_BAR, 16
        .equ    TRACK_END, 0xFE
        .equ    OCTAVE, 0x10            ; added to a note: one octave up

        ; RAM (COMMAND_COUNT is at $F800)
        .equ    QUEUE_HEAD, 0xF801      ; commands queued by the NMI handler ...
        .equ    QUEUE_TAIL, 0xF802      ; ... and taken by the main loop
        .equ    TICK_PENDING, 0xF803
        .equ    MUSIC_ON, 0xF804
        .equ    TICK_COUNT, 0xF805
        .equ    STEP, 0xF806            ; steps since the tune started
        .equ    PAD_NOTE_1, 0xF807
        .equ    PAD_NOTE_2, 0xF808
        .equ    EFFECT_CHANNEL, 0xF809
        .equ    EFFECT_BIT, 0xF80A
        .equ    LEAD_TRACK, 0xF810      ; tracks: pointer, steps left, start pointer
        .equ    BASS_TRACK, 0xF818
        .equ    PAD_TRACK, 0xF820
        .equ    TRACK_POINTER, 0
        .equ    TRACK_LEFT, 2
        .equ    TRACK_START, 3
        .equ    QUEUE, 0xF900           ; 256 bytes: the 8-bit indexes wrap by themselves

        .text
        .org    0x0000
        BOOT_ENTRY

        .org    0x0038                  ; IRQ: timer B
        jp      timer_irq

        .org    0x0066                  ; NMI: a command
        jp      command_nmi

        .org    BOOT_WAIT
        BOOT_WAIT_LOOP

; --- interrupts ---

command_nmi:
        push    af
        push    hl
        in      a,(PORT_COMMAND)
        cp      COMMAND_INIT
        jr      z,1f
        ld      h,QUEUE >> 8
        push    af
        ld      a,(QUEUE_HEAD)
        ld      l,a
        inc     a
        ld      (QUEUE_HEAD),a
        pop     af
        ld      (hl),a
        ANSWER_COMMAND
        pop     hl
        pop     af
        retn
1:      ANSWER_COMMAND                  ; start-up starts the stack afresh
        jp      init

; Interrupts stay off after this: the IRQ line stays high until the main loop
; resets the timer's flag.
timer_irq:
        push    af
        ld      a,1
        ld      (TICK_PENDING),a
        pop     af
        reti

; --- start-up and the main loop ---

init:
        di
        ld      sp,STACK_TOP
        im      1
        xor     a
        ld      (QUEUE_HEAD),a
        ld      (QUEUE_TAIL),a
        ld      (TICK_PENDING),a
        ld      (MUSIC_ON),a
        call    all_off
        ld      hl,lead_voice
        ld      b,1
        call    fm_voice_a
        ld      hl,bass_voice
        ld      b,2
        call    fm_voice_a
        ld      hl,pad_voice
        ld      b,1
        call    fm_voice_b
        ld      hl,pad_voice
        ld      b,2
        call    fm_voice_b
        YM_TABLE_B adpcm_a_setup
        YM_TABLE_A timer_setup
        out     (PORT_NMI_ON),a
main_loop:
        ei
        halt                            ; an NMI or the timer
        di
1:      ld      a,(QUEUE_HEAD)
        ld      hl,QUEUE_TAIL
        cp      (hl)
        jr      z,2f
        ld      l,(hl)
        ld      h,QUEUE >> 8
        ld      a,(hl)
        ld      hl,QUEUE_TAIL
        inc     (hl)
        call    do_command
        jr      1b
2:      ld      a,(TICK_PENDING)
        or      a
        jr      z,main_loop
        xor     a
        ld      (TICK_PENDING),a
        call    music_tick
        ld      de,YM_TIMER_CONTROL * 256 + TIMER_B_RUN
        call    ym_write_a              ; the flag reset drops the IRQ line
        jr      main_loop

; --- commands ---

do_command:
        cp      COMMAND_MUSIC_OFF
        jp      z,all_off
        cp      COMMAND_MUSIC_ON
        jp      z,music_start
        cp      COMMAND_PARK
        jr      nz,1f
        call    all_off
        jp      BOOT_WAIT
1:      sub     COMMAND_EFFECT
        ret     c
        cp      EFFECT_COUNT
        jp      c,effect
        ret

all_off:
        xor     a
        ld      (MUSIC_ON),a
        YM_TABLE_A off_a
        YM_TABLE_B off_b
        ret

; --- effects (ADPCM-A) ---

; Effect A (0-6) on channel A mod 6: dump the channel, its addresses, key on.
effect:
        ld      c,a
        cp      ADPCM_A_CHANNELS
        jr      c,1f
        sub     ADPCM_A_CHANNELS
1:      ld      (EFFECT_CHANNEL),a
        ld      b,a
        inc     b
        ld      a,1
2:      dec     b
        jr      z,3f
        rlca
        jr      2b
3:      ld      (EFFECT_BIT),a
        or      0x80                    ; dump: stops the channel if it plays
        ld      e,a
        ld      d,YM_A_KEY
        call    ym_write_b
        ld      a,c
        add     a,a
        add     a,a
        ld      e,a
        ld      d,0
        ld      hl,effect_samples
        add     hl,de                   ; HL = first block, last block (words)
        ld      c,YM_A_START_LOW
        call    adpcm_a_address
        ld      c,YM_A_END_LOW
        call    adpcm_a_address
        ld      a,(EFFECT_CHANNEL)
        add     a,YM_A_CHANNEL
        ld      d,a
        ld      e,0xDF                  ; left and right, full level
        call    ym_write_b
        ld      a,(EFFECT_BIT)
        ld      e,a
        ld      d,YM_A_KEY
        jp      ym_write_b

; The word at HL to registers C + channel (low byte) and C + 8 + channel.
adpcm_a_address:
        ld      a,(EFFECT_CHANNEL)
        add     a,c
        ld      d,a
        ld      e,(hl)
        inc     hl
        call    ym_write_b
        ld      a,d
        add     a,8
        ld      d,a
        ld      e,(hl)
        inc     hl
        jp      ym_write_b

; --- the tune ---

music_start:
        call    all_off
        ld      ix,LEAD_TRACK
        ld      hl,lead_track
        call    track_start
        ld      ix,BASS_TRACK
        ld      hl,bass_track
        call    track_start
        ld      ix,PAD_TRACK
        ld      hl,pad_track
        call    track_start
        xor     a
        ld      (STEP),a
        ld      (TICK_COUNT),a
        ld      a,0x3E                  ; SSG: tone A only
        ld      e,a
        ld      d,YM_SSG_MIXER
        call    ym_write_a
        ld      a,1
        ld      (MUSIC_ON),a
        jr      music_step              ; the first step at once

track_start:
        ld      (ix+TRACK_POINTER),l
        ld      (ix+TRACK_POINTER+1),h
        ld      (ix+TRACK_START),l
        ld      (ix+TRACK_START+1),h
        ld      (ix+TRACK_LEFT),1
        ret

music_tick:
        ld      a,(MUSIC_ON)
        or      a
        ret     z
        ld      hl,TICK_COUNT
        inc     (hl)
        ld      a,(hl)
        cp      TICKS_PER_STEP
        ret     c
        ld      (hl),0
music_step:
        ld      ix,LEAD_TRACK
        ld      c,2
        call    track_advance
        call    c,lead_event
        ld      ix,BASS_TRACK
        ld      c,2
        call    track_advance
        call    c,bass_event
        ld      ix,PAD_TRACK
        ld      c,3
        call    track_advance
        call    c,pad_event
        ld      a,(STEP)
        and     STEPS_PER_BAR - 1
        call    z,drums_start
        call    arpeggio_step
        ld      hl,STEP
        inc     (hl)
        ret

; One step of the track at IX whose events are C bytes long (notes, then the
; length in steps). When an event starts: carry set, HL at the event.
track_advance:
        dec     (ix+TRACK_LEFT)
        jr      z,1f
        or      a                       ; no carry
        ret
1:      ld      l,(ix+TRACK_POINTER)
        ld      h,(ix+TRACK_POINTER+1)
        ld      a,(hl)
        cp      TRACK_END
        jr      nz,2f
        ld      l,(ix+TRACK_START)      ; the loop
        ld      h,(ix+TRACK_START+1)
2:      push    hl
        ld      b,0
        add     hl,bc
        ld      (ix+TRACK_POINTER),l
        ld      (ix+TRACK_POINTER+1),h
        dec     hl
        ld      a,(hl)
        ld      (ix+TRACK_LEFT),a
        pop     hl
        scf
        ret

lead_event:
        ld      a,(hl)
        ld      b,1
        jr      fm_event_a

bass_event:
        ld      a,(hl)
        ld      b,2
        jr      fm_event_a

pad_event:
        ld      a,(hl)
        ld      (PAD_NOTE_1),a
        push    hl
        ld      b,1
        call    fm_event_b
        pop     hl
        inc     hl
        ld      a,(hl)
        ld      (PAD_NOTE_2),a
        ld      b,2
        jr      fm_event_b

; Note A (0: a rest) on bank 0 channel offset B: key off, pitch, key on.
fm_event_a:
        push    af
        ld      d,YM_KEY_ON
        ld      e,b
        call    ym_write_a
        pop     af
        or      a
        ret     z
        call    fm_pitch_a
        ld      a,b
        jr      fm_key_on

; The same on bank 1 (channels 5 and 6: key-on codes 5 and 6).
fm_event_b:
        push    af
        ld      a,b
        add     a,4
        ld      e,a
        ld      d,YM_KEY_ON
        call    ym_write_a
        pop     af
        or      a
        ret     z
        call    fm_pitch_b
        ld      a,b
        add     a,4
fm_key_on:
        or      0xF0                    ; all four operators
        ld      e,a
        ld      d,YM_KEY_ON
        jp      ym_write_a

; The SSG arpeggio: the pad's two notes an octave up in turn, the off-beat
; softer.
arpeggio_step:
        ld      a,(STEP)
        rra
        ld      a,(PAD_NOTE_1)
        ld      c,0x07                  ; fixed level 7: under the FM pad and lead
        jr      nc,1f
        ld      a,(PAD_NOTE_2)
        ld      c,0x04
1:      or      a
        ret     z
        add     a,OCTAVE
        push    bc
        call    ssg_pitch_a
        pop     bc
        ld      d,YM_SSG_LEVEL_A
        ld      e,c
        jp      ym_write_a

; Note A to SSG tone A: the octave-1 period halved once an octave above it.
ssg_pitch_a:
        ld      c,a
        and     0x0F
        add     a,a
        ld      e,a
        ld      d,0
        ld      hl,ssg_periods
        add     hl,de
        ld      e,(hl)
        inc     hl
        ld      d,(hl)
        ld      a,c
        rrca
        rrca
        rrca
        rrca
        and     0x07
        dec     a
        jr      z,2f
1:      srl     d
        rr      e
        dec     a
        jr      nz,1b
2:      ld      c,d
        ld      d,YM_SSG_PERIOD_A
        call    ym_write_a              ; fine
        ld      d,YM_SSG_PERIOD_A + 1
        ld      e,c
        jp      ym_write_a              ; coarse

drums_start:
        YM_TABLE_A drums
        ret

        YM_WRITE_ROUTINES
        FM_BANK_ROUTINES a
        FM_BANK_ROUTINES b
        FM_NOTE_TABLE

; --- data ---

ssg_periods:                            ; octave 1: 125 kHz / f
        .word   3822, 3608, 3405, 3214, 3034, 2863, 2703, 2551, 2408, 2273, 2145, 2025

; Effect samples in command order: first block, last block.
effect_samples:
        .word   SAMPLE_COIN_START, SAMPLE_COIN_END
        .word   SAMPLE_START_START, SAMPLE_START_END
        .word   SAMPLE_PUNCH_START, SAMPLE_PUNCH_END
        .word   SAMPLE_WHOOSH_START, SAMPLE_WHOOSH_END
        .word   SAMPLE_CHIME_START, SAMPLE_CHIME_END
        .word   SAMPLE_ZAP_START, SAMPLE_ZAP_END
        .word   SAMPLE_PICKUP_START, SAMPLE_PICKUP_END

; Register tables: (register, value) pairs.
off_a:
        .byte   YM_KEY_ON, 0x01, YM_KEY_ON, 0x02, YM_KEY_ON, 0x05, YM_KEY_ON, 0x06
        .byte   YM_SSG_MIXER, 0x3F                      ; tones and noise off
        .byte   YM_SSG_LEVEL_A, 0, YM_SSG_LEVEL_A + 1, 0, YM_SSG_LEVEL_A + 2, 0
        .byte   YM_B_CONTROL, 0x01, YM_B_CONTROL, 0x00  ; ADPCM-B reset
off_a_end:
off_b:
        .byte   YM_A_KEY, 0xBF                          ; ADPCM-A: every channel dumped
off_b_end:
adpcm_a_setup:
        .byte   YM_A_TOTAL_LEVEL, 0x30              ; -11.5 dB: the effects sit beside the tune
adpcm_a_setup_end:
timer_setup:
        .byte   YM_TIMER_B, TEMPO_TIMER_B, YM_TIMER_CONTROL, TIMER_B_RUN
timer_setup_end:
drums:
        .byte   YM_B_CONTROL, 0x01, YM_B_CONTROL, 0x00  ; reset: the bar starts it afresh
        .byte   YM_B_PAN, 0xC0
        .byte   YM_B_START, SAMPLE_DRUMS_START & 0xFF, YM_B_START + 1, SAMPLE_DRUMS_START >> 8
        .byte   YM_B_END, SAMPLE_DRUMS_END & 0xFF, YM_B_END + 1, SAMPLE_DRUMS_END >> 8
        .byte   YM_B_DELTA_N, 0x55, YM_B_DELTA_N + 1, 0x55 ; 18,519 samples a second
        .byte   YM_B_LEVEL, 0x30                        ; under the FM bass
        .byte   YM_B_CONTROL, 0x80                      ; start
drums_end:

; Voices: 28 operator registers (op1 op3 op2 op4 for each of 0x30-0x90),
; then feedback/algorithm and panning.
;                 op1   op3   op2   op4
lead_voice:                             ; two modulated pairs, one detuned: a soft brass
        .byte   0x01, 0x02, 0x01, 0x31  ; detune, multiple
        .byte   0x1E, 0x28, 0x04, 0x0A  ; total level
        .byte   0x1C, 0x1F, 0x1A, 0x1A  ; attack rate
        .byte   0x06, 0x08, 0x04, 0x04  ; first decay rate
        .byte   0x02, 0x02, 0x01, 0x01  ; second decay rate
        .byte   0x27, 0x27, 0x17, 0x17  ; sustain level, release rate
        .byte   0x00, 0x00, 0x00, 0x00  ; SSG-type envelope off
        .byte   0x2C, 0xC0              ; feedback 5, algorithm 4; left and right
bass_voice:                             ; four in a row with feedback: a plucked bass
        .byte   0x00, 0x01, 0x01, 0x01
        .byte   0x24, 0x30, 0x22, 0x00
        .byte   0x1F, 0x1F, 0x1F, 0x1F
        .byte   0x0C, 0x0A, 0x0A, 0x07
        .byte   0x04, 0x04, 0x04, 0x04
        .byte   0x47, 0x47, 0x47, 0x38
        .byte   0x00, 0x00, 0x00, 0x00
        .byte   0x30, 0xC0              ; feedback 6, algorithm 0
pad_voice:                              ; four carriers, slow attack: an organ pad
        .byte   0x01, 0x02, 0x31, 0x04
        .byte   0x26, 0x2E, 0x26, 0x34
        .byte   0x10, 0x10, 0x10, 0x10
        .byte   0x02, 0x02, 0x02, 0x02
        .byte   0x00, 0x00, 0x00, 0x00
        .byte   0x16, 0x16, 0x16, 0x16
        .byte   0x00, 0x00, 0x00, 0x00
        .byte   0x07, 0xC0              ; algorithm 7

; The tune: four bars, C - Am - F - G. Notes are octave << 4 | semitone
; (C 0, D 2, E 4, F 5, G 7, A 9, B 11); 0 is a rest. Lead and bass events are
; (note, steps), pad events (note, note, steps).
lead_track:
        .byte   0x54,2, 0x57,2, 0x60,4, 0x5B,2, 0x57,2, 0x54,4
        .byte   0x59,4, 0x60,2, 0x59,2, 0x54,4, 0x57,2, 0x59,2
        .byte   0x55,2, 0x59,2, 0x60,4, 0x62,2, 0x60,2, 0x59,4
        .byte   0x57,4, 0x5B,2, 0x62,2, 0x57,2, 0x55,2, 0x52,2, 0x00,2
        .byte   TRACK_END
bass_track:
        .byte   0x20,2, 0x30,2, 0x20,2, 0x30,2, 0x27,2, 0x30,2, 0x20,2, 0x27,2
        .byte   0x29,2, 0x39,2, 0x29,2, 0x39,2, 0x34,2, 0x39,2, 0x29,2, 0x34,2
        .byte   0x25,2, 0x35,2, 0x25,2, 0x35,2, 0x30,2, 0x35,2, 0x25,2, 0x30,2
        .byte   0x27,2, 0x37,2, 0x27,2, 0x37,2, 0x32,2, 0x37,2, 0x27,2, 0x32,2
        .byte   TRACK_END
pad_track:
        .byte   0x44,0x47,16, 0x49,0x50,16, 0x45,0x49,16, 0x47,0x4B,16
        .byte   TRACK_END
