; The system sound program of the demo set. The system ROM rings a chime on it
; during the boot screen, one command per note, then parks it before handing
; the machine to the game:
;   $01-$08   chime note 1-8 (a bell voice, channels 1 and 2 in turn)
;   $7F       park in BOOT_WAIT, ready for the switch to the game's program
; Every command is answered with the count of commands taken.
        .include "z80_sound.inc"

        .equ    CHIME_CHANNEL, 0xF801   ; RAM: channel offset of the last note (1 or 2)
        .equ    CHIME_NOTES, 8

        .text
        .org    0x0000
        BOOT_ENTRY

        .org    0x0066                  ; NMI: a command
        jp      command_nmi

        .org    BOOT_WAIT
        BOOT_WAIT_LOOP

command_nmi:
        push    af
        push    bc
        push    de
        push    hl
        in      a,(PORT_COMMAND)
        ld      c,a
        ANSWER_COMMAND
        ld      a,c
        cp      COMMAND_PARK
        jr      z,park
        dec     a
        cp      CHIME_NOTES
        call    c,chime
        pop     hl
        pop     de
        pop     bc
        pop     af
        retn

; Keys everything off and waits for the switch; the stack starts afresh there.
park:
        ld      de,YM_KEY_ON * 256 + 0x01
        call    ym_write_a
        ld      de,YM_KEY_ON * 256 + 0x02
        call    ym_write_a
        jp      BOOT_WAIT

; Note A (0-7) on the other channel than the last: voice, pitch, key on.
chime:
        ld      c,a
        ld      a,(CHIME_CHANNEL)
        cp      1
        ld      a,2
        jr      z,1f
        ld      a,1
1:      ld      (CHIME_CHANNEL),a
        ld      b,a                     ; B = channel offset, also its key-on code
        ld      d,YM_KEY_ON
        ld      e,b
        call    ym_write_a              ; key off: the note starts afresh
        ld      hl,bell_voice
        call    fm_voice_a
        ld      e,c
        ld      d,0
        ld      hl,chime_notes
        add     hl,de
        ld      a,(hl)
        call    fm_pitch_a
        ld      d,YM_KEY_ON
        ld      a,0xF0                  ; all four operators
        or      b
        ld      e,a
        jp      ym_write_a

        YM_WRITE_ROUTINES
        FM_BANK_ROUTINES a
        FM_NOTE_TABLE

; A bell: algorithm 4, two pairs; the modulators at 3 and 7 times the pitch
; give the bright, slightly metallic start, and every operator decays.
;                 op1   op3   op2   op4
bell_voice:
        .byte   0x03, 0x07, 0x01, 0x02  ; 0x30: detune, multiple
        .byte   0x20, 0x2C, 0x00, 0x0A  ; 0x40: total level (carriers op2, op4 loud)
        .byte   0x1F, 0x1F, 0x1F, 0x1F  ; 0x50: attack rate
        .byte   0x0C, 0x0E, 0x06, 0x07  ; 0x60: first decay rate
        .byte   0x04, 0x04, 0x03, 0x03  ; 0x70: second decay rate
        .byte   0x37, 0x37, 0x27, 0x27  ; 0x80: sustain level, release rate
        .byte   0x00, 0x00, 0x00, 0x00  ; 0x90: SSG-type envelope off
        .byte   0x04                    ; 0xB0: feedback 0, algorithm 4
        .byte   0xC0                    ; 0xB4: left and right

; The chime: C5 E5 G5 C6 E6 G6 (and two spare notes).
chime_notes:
        .byte   0x50, 0x54, 0x57, 0x60, 0x64, 0x67, 0x6B, 0x70
