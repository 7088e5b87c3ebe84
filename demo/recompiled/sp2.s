| Bank 0 of the banked window for the recompiler's fixtures, and a marker at
| the start of bank 1.
        .text
        .org    0x0
window_code:
        move.w  #0x1234,d0
        jmp     (a6)
        .org    0x100000
        .word   0xB1B1
