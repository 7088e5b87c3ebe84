// The 68000 state record and the small operations every user of it shares:
// SR composition, reset, exception entry, SR writes and long accesses.
#include "bus/bus.h"
#include "exec/cpu.h"

constexpr uint32_t RESET_STACK_VECTOR = 0x000000;  // initial supervisor A7
constexpr uint32_t RESET_PC_VECTOR = 0x000004;     // initial PC
constexpr int64_t EXCEPTION_CYCLES = 34;           // charged on top of the raising instruction

cpu_state_t cpu_state;

// --- SR ---

int cpu_highest_pending_level() {
    uint8_t pending = cpu_state.pending_irq;
    if (pending & IRQ_RESET) return 3;
    if (pending & IRQ_TIMER) return 2;
    if (pending & IRQ_VBLANK) return 1;
    return 0;
}

void cpu_write_sr(uint16_t sr) { m68k_write_sr_exchanging(cpu_state, cpu_state.a[7], sr); }

// --- long accesses: two word accesses, high word first, each with its own page ---

uint32_t cpu_read32(uint32_t address) {
    uint32_t high = cpu_read16(address);
    return high << 16 | cpu_read16(address + 2);
}

void cpu_write32(uint32_t address, uint32_t value) {
    cpu_write16(address, (uint16_t)(value >> 16));
    cpu_write16(address + 2, (uint16_t)value);
}

// --- reset and exceptions ---

void cpu_reset() {
    cpu_state.other_sp = 0;
    cpu_state.pc = 0;
    cpu_state.flag_x = cpu_state.flag_n = cpu_state.flag_z = 0;
    cpu_state.flag_v = cpu_state.flag_c = cpu_state.flag_t = 0;
    cpu_state.flag_s = 1;
    cpu_state.int_mask = 7;
    for (int i = 0; i < 8; i++) {
        cpu_state.d[i] = 0;
        cpu_state.a[i] = 0;
    }
    cpu_state.stopped = 0;
    // Through the current tables: after a map reset, the system ROM's vectors.
    cpu_state.a[7] = cpu_read32(RESET_STACK_VECTOR);
    cpu_state.pc = cpu_read32(RESET_PC_VECTOR);
}

void cpu_take_exception(uint32_t vector, uint32_t return_address) {
    uint16_t old_sr = cpu_compose_sr();
    m68k_enter_supervisor(cpu_state, cpu_state.a[7]);
    uint32_t sp = cpu_state.a[7];
    // The word accessors make an odd stack pointer's frame even; A7 keeps its bit 0.
    cpu_state.a[7] = sp - 4;
    cpu_write16(sp - 4, (uint16_t)(return_address >> 16));
    cpu_write16(sp - 2, (uint16_t)return_address);
    cpu_state.a[7] = sp - 6;
    cpu_write16(sp - 6, old_sr);
    cpu_state.pc = cpu_read32(vector * 4);
    cpu_state.cycles += EXCEPTION_CYCLES;
}
