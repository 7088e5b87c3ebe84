; The system sound program of the sound test set: it only waits for the game
; to take the Z80 over, answering every command with 0.
        .include "sound/z80_boot.inc"

        .text
        .org    0x0000
        BOOT_ENTRY

        .org    0x0066                  ; NMI: a command
        push    af
        in      a,(PORT_COMMAND)
        xor     a
        out     (PORT_REPLY),a
        pop     af
        retn

        .org    BOOT_WAIT
        BOOT_WAIT_LOOP
