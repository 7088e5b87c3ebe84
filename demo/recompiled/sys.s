| The system ROM of the recompiler's fixtures: a call table of JMP abs.L at
| $C00402 whose entries are one-instruction routines.
        .include "varakon.inc"
        .text
vectors:
        vector_table 0x0010F300, reset, reset, reset, reset, reset

        .org    0x400
reset:
        nop
        .word   0x4EF9                  | $C00402: jmp ($C01000).l
        .long   0xC01000
        .word   0x4EF9                  | $C00408: jmp ($001000).l
        .long   0x001000
        .word   0x4EF9                  | $C0040E: jmp ($C01000).l
        .long   0xC01000

        .org    0x1000
system_function:
        moveq   #5,d0
        rts
