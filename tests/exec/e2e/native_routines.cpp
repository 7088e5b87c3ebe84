// The entry table of the test program quorvel_exec_native: hand-written
// routines in the fixed form for the busy loop and the vertical-blank handler
// of the test game native.s, at the addresses the assembler gives them.
#include "exec/cpu.h"
#include "exec/exec.h"
#include "recompiled/entry_table.h"

namespace {

constexpr uint32_t VBLANKS = 0x100000;
constexpr uint32_t BACKDROP = 0x401FFE;
constexpr uint32_t IRQ_ACK = 0x3C000C;
constexpr uint32_t PORT_WATCHDOG = 0x300001;

// Called before an instruction's effect, so a bus access it makes already sees these cycles
// counted.
void charge(int64_t cycles) {
    cpu_state.cycles += cycles;
    cpu_state.instruction_count += 1;
}

// The result must have no bits above the given width, or Z comes out wrong; X is left as it was,
// unlike in add_long_flags.
void set_logic_flags(uint32_t result, int bits) {
    cpu_state.flag_n = (uint8_t)(result >> (bits - 1) & 1);
    cpu_state.flag_z = result == 0;
    cpu_state.flag_v = 0;
    cpu_state.flag_c = 0;
}

// A wrapped sum is smaller than either operand: 0xFFFFFFFF + 1 gives 0 with Z, C and X set, while
// 0x7FFFFFFF + 1 sets N and V but no carry.
uint32_t add_long_flags(uint32_t a, uint32_t b) {
    uint32_t r = a + b;
    cpu_state.flag_n = (uint8_t)(r >> 31);
    cpu_state.flag_z = r == 0;
    cpu_state.flag_v = (uint8_t)(((a ^ r) & (b ^ r)) >> 31);
    cpu_state.flag_c = cpu_state.flag_x = r < a;
    return r;
}

// Only the flags change, and X is kept: 4 against 5 sets N and C and clears Z.
void compare_long_flags(uint32_t destination, uint32_t source) {
    uint32_t r = destination - source;
    cpu_state.flag_n = (uint8_t)(r >> 31);
    cpu_state.flag_z = r == 0;
    cpu_state.flag_v = (uint8_t)(((destination ^ source) & (destination ^ r)) >> 31);
    cpu_state.flag_c = destination < source;
}

}  // namespace

void rec_000600() {
    if (cpu_state.pc != 0x000600) exec_fatal_bad_entry(cpu_state.pc);
    for (;;) {
        // 000600: addq.l #1,d2
        charge(8);
        cpu_state.d[2] = add_long_flags(cpu_state.d[2], 1);
        // 000602: bra.s 000600
        charge(10);
        // The budget is tested once per 18-cycle pass, so a run can overshoot: from 0 with a
        // target of 20 it leaves at 36. The pc goes back to the loop head, which the entry check
        // accepts on the next call.
        if (cpu_state.cycles >= cpu_state.run_target) {
            cpu_state.pc = 0x000600;
            return;
        }
    }
}

void rec_000700() {
    if (cpu_state.pc != 0x000700) exec_fatal_bad_entry(cpu_state.pc);
    // 000700: move.w #4,$3c000c
    charge(20);
    cpu_write16(IRQ_ACK, 4);
    set_logic_flags(4, 16);
    // 000708: move.b d0,$300001
    charge(16);
    cpu_write8(PORT_WATCHDOG, (uint8_t)cpu_state.d[0]);
    set_logic_flags(cpu_state.d[0] & 0xFF, 8);
    // 00070E: addq.l #1,$100000
    charge(28);
    cpu_write32(VBLANKS, add_long_flags(cpu_read32(VBLANKS), 1));
    // 000714: cmpi.l #5,$100000
    charge(28);
    // Z is set only when the count is exactly 5, so the sixth blank skips the backdrop write
    // again.
    compare_long_flags(cpu_read32(VBLANKS), 5);
    // 00071E: bne.s 000728
    if (!cpu_state.flag_z) {
        charge(10);
    } else {
        charge(8);
        // 000720: move.w #$7fff,$401ffe
        charge(20);
        cpu_write16(BACKDROP, 0x7FFF);
        set_logic_flags(0x7FFF, 16);
    }
    // 000728: rte
    charge(20);
    // The exception frame is six bytes, SR word first, then the long pc.
    uint16_t sr = cpu_read16(cpu_state.a[7]);
    uint32_t pc = cpu_read32(cpu_state.a[7] + 2);
    cpu_state.a[7] += 6;
    cpu_state.pc = pc;
    // SR goes last because its S bit selects the stack a7 stands for; the frame must be popped
    // before that. It also replaces the handler's flags with the interrupted code's.
    cpu_write_sr(sr);
}

// Each address must equal the one its routine compares pc with.
const entry_table_entry entry_table[] = {
    {0x000600, rec_000600},
    {0x000700, rec_000700},
};
const uint64_t entry_table_count = sizeof entry_table / sizeof entry_table[0];
