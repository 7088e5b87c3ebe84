// Internals of the interpreter kit shared by its files and its tests: the
// kit's register record, the handler table entry, memory and effective-address
// access, and the helpers that pick a handler template for a decoded record.
#pragma once

#include <bit>
#include <cstdint>
#include <cstring>
#include <type_traits>

#include "exec/m68k/m68k.h"
#include "exec/m68k/m68k_decode.h"
#include "exec/m68k/m68k_semantics.h"

// The kit's own copy of the processor state.
struct m68k_registers {
    uint32_t r[16];     // D0-D7, then A0-A7; r[15] is the active stack pointer
    uint32_t pc;        // all 32 bits kept; fetches use the low 24 (the execute loop
                        // keeps the running PC in a register and stores it here at its end)
    uint32_t other_sp;  // the inactive stack pointer (USP while S = 1, SSP while S = 0)
    uint8_t flag_x, flag_n, flag_z, flag_v, flag_c;  // condition codes, 0 or 1
    uint8_t flag_s;     // supervisor bit
    uint8_t flag_t;     // trace bit: stored, never acted on
    uint8_t int_mask;   // interrupt mask 0-7
    int stopped;        // non-zero after STOP until an interrupt is taken
    int irq_level;      // interrupt level requested by the system, 0-7
    int cycle_limit;    // the running execute stops once its base charges reach this
                        // (lowered by the extra charges; far below 0 once the slice ends)
    int extra_cycles;   // the running execute's charges beyond the base charges
};

extern m68k_registers m68k;

// What a handler returns: the address of the next instruction. The base
// charge comes from the instruction's table entry; the few charges that
// depend on the outcome (branches, register shift counts, MOVEM, MULU/MULS,
// exceptions, interrupts) go to the execute's extra cycles, so that the
// execute loop gets only the PC back and keeps it and its cycle count in
// registers.
typedef uint32_t m68k_step;

[[gnu::always_inline]] inline m68k_step m68k_next(uint32_t pc) { return pc; }

[[gnu::always_inline]] inline m68k_step m68k_next(uint32_t pc, int extra_cycles) {
    m68k.extra_cycles += extra_cycles;
    m68k.cycle_limit -= extra_cycles;
    return pc;
}

// One entry of the handler table: the handler picked for the opcode's record,
// its base charge (with the constant 2 per step of a shift by an immediate
// count), and the record's operand fields the handler needs. A handler gets
// the address after the opcode word.
struct m68k_exec_entry;
typedef m68k_step (*m68k_handler)(const m68k_exec_entry& e, uint32_t pc);
struct m68k_exec_entry {
    m68k_handler handler;
    uint8_t cycles;    // base charge
    uint8_t src_reg;   // record's source register
    uint8_t dst_reg;   // record's destination register
    int8_t data;       // quick value, 8-bit displacement, trap number
    uint8_t cond;      // condition code
};

constexpr uint32_t M68K_ADDRESS_MASK = 0xFFFFFF;  // the 68000's 24-bit bus

// Exception vectors the kit raises.
enum {
    VECTOR_ILLEGAL = 4,
    VECTOR_ZERO_DIVIDE = 5,
    VECTOR_CHK = 6,
    VECTOR_TRAPV = 7,
    VECTOR_PRIVILEGE = 8,
    VECTOR_LINE_A = 10,
    VECTOR_LINE_F = 11,
    VECTOR_AUTOVECTOR_BASE = 24,  // level n uses vector 24 + n ($60 + 4n)
    VECTOR_TRAP_BASE = 32,
};

// What an exception costs in the kit, in place of the instruction's base charge.
constexpr int CYCLES_EXCEPTION = 34;     // illegal, line A/F, privilege, TRAP, TRAPV
constexpr int CYCLES_CHK_TRAP = 40;
constexpr int CYCLES_ZERO_DIVIDE = 38;
constexpr int CYCLES_INTERRUPT = 44;
// A DBcc that branches costs 10, 2 below its base charge (condition true).
constexpr int CYCLES_DBCC_BRANCH_SAVING = 2;

// --- shared operations of the kit (m68k_interp.cpp) ---

// An SR write made by an instruction whose next address is `pc`: moves the
// stack pointers when S changes, then takes an interrupt that the new mask
// lets through (continuing at its handler, 44 cycles more).
[[gnu::noinline]] m68k_step m68k_write_sr(uint16_t sr, uint32_t pc);
// Exception processing: supervisor state, push PC then SR, load the vector;
// returns the handler's address (also left in m68k.pc).
[[gnu::noinline, gnu::cold]] uint32_t m68k_exception(int vector, uint32_t pushed_pc);
// An instruction that ends in an exception: its base charge is taken back
// and the exception's own cost charged instead.
[[gnu::noinline, gnu::cold]] m68k_step m68k_instruction_exception(const m68k_exec_entry& e, int vector,
                                                                  uint32_t pushed_pc, int cost);
// A privileged instruction in user state: vector 8 with the instruction's own
// address (pc is still the address after the opcode word).
inline m68k_step m68k_privilege_violation(const m68k_exec_entry& e, uint32_t pc) {
    return m68k_instruction_exception(e, VECTOR_PRIVILEGE, pc - 2, CYCLES_EXCEPTION);
}
// Ends the running execute after the current instruction.
void m68k_end_slice();

// The access and effective-address helpers below are always expanded: the
// handlers are many template instances in a few large files, and GCC's unit
// growth limits otherwise leave these small helpers (and the system's inline
// memory callbacks inside them) as calls, which cost more than the access.

// --- direct access: the system's build ---

// A handler may first check that its instruction words and its source read
// all find plain memory (interp_direct_fetch and interp_direct_read give the
// host bytes the callbacks would read, or null), then make them on the host
// bytes without a call; if any would not, it runs its general form, which
// makes every access through the callbacks. The checks change nothing, so
// both forms do the same. Without a call before its last access such a
// handler keeps nothing across calls and needs no register saves; that is
// what the direct forms buy. The standalone build has no direct access.
#ifdef QUORVEL_KIT_SYSTEM_CALLBACKS
constexpr bool m68k_direct_access = true;
#else
constexpr bool m68k_direct_access = false;
inline const uint8_t* interp_direct_fetch(uint32_t, int) { return nullptr; }
inline uint16_t interp_direct_fetch_word(uint32_t) { return 0; }
inline const uint8_t* interp_direct_read(uint32_t, int) { return nullptr; }
inline uint8_t* interp_direct_write(uint32_t, int) { return nullptr; }
#endif

// A big-endian value of the size from host bytes.
template <int SIZE>
[[gnu::always_inline]] inline uint32_t m68k_host_load(const uint8_t* p) {
    if constexpr (SIZE == 1) {
        return p[0];
    } else if constexpr (SIZE == 2) {
        uint16_t v;
        memcpy(&v, p, 2);
        return std::endian::native == std::endian::little ? __builtin_bswap16(v) : v;
    } else {
        uint32_t v;
        memcpy(&v, p, 4);
        return std::endian::native == std::endian::little ? __builtin_bswap32(v) : v;
    }
}

// --- instruction stream ---

// DIRECT: the words were found direct by interp_direct_fetch beforehand.
template <bool DIRECT = false>
[[gnu::always_inline]] inline uint32_t m68k_fetch16(uint32_t& pc) {
    uint32_t v = DIRECT ? interp_direct_fetch_word(pc & M68K_ADDRESS_MASK) : interp_read_imm16(pc & M68K_ADDRESS_MASK);
    pc += 2;
    return v;
}

template <bool DIRECT = false>
[[gnu::always_inline]] inline uint32_t m68k_fetch32(uint32_t& pc) {
    uint32_t v;
    if constexpr (DIRECT) {
        uint32_t high = interp_direct_fetch_word(pc & M68K_ADDRESS_MASK);
        v = high << 16 | interp_direct_fetch_word((pc + 2) & M68K_ADDRESS_MASK);
    } else {
        v = interp_read_imm32(pc & M68K_ADDRESS_MASK);
    }
    pc += 4;
    return v;
}

// --- data accesses: addresses cut to 24 bits, bit 0 kept ---

template <int SIZE>
[[gnu::always_inline]] inline uint32_t m68k_read(uint32_t address) {
    address &= M68K_ADDRESS_MASK;
    if constexpr (SIZE == 1) return interp_read8(address);
    else if constexpr (SIZE == 2) return interp_read16(address);
    else return interp_read32(address);
}

template <int SIZE>
[[gnu::always_inline]] inline void m68k_write(uint32_t address, uint32_t value) {
    address &= M68K_ADDRESS_MASK;
    if constexpr (SIZE == 1) interp_write8(address, value & 0xFF);
    else if constexpr (SIZE == 2) interp_write16(address, value & 0xFFFF);
    else interp_write32(address, value);
}

// A long written low word first (MOVE.L and MOVEM.L to -(An)): two word
// writes, or, when both words are plain memory of one page, the four bytes at
// once (no one sees the order of two stores to plain memory).
[[gnu::noinline]] void m68k_write32_low_first_callbacks(uint32_t address, uint32_t value);

[[gnu::always_inline]] inline void m68k_write32_low_first(uint32_t address, uint32_t value) {
    if constexpr (m68k_direct_access) {
        if (uint8_t* p = interp_direct_write(address & M68K_ADDRESS_MASK, 4)) [[likely]] {
            uint32_t big = std::endian::native == std::endian::little ? __builtin_bswap32(value) : value;
            memcpy(p, &big, 4);
            return;
        }
    }
    m68k_write32_low_first_callbacks(address, value);
}

// --- registers ---

template <int SIZE>
[[gnu::always_inline]] inline void m68k_set_dreg(int reg, uint32_t value) {
    constexpr uint32_t mask = m68k_size_mask<SIZE>;
    if constexpr (SIZE == 4) {
        m68k.r[reg] = value;
    } else if constexpr (std::endian::native == std::endian::little) {
        // The low byte or word is the first in the host's word: one narrow
        // store instead of a read, a merge and a store.
        std::conditional_t<SIZE == 1, uint8_t, uint16_t> low = (uint16_t)value;
        memcpy(&m68k.r[reg], &low, SIZE);
    } else {
        m68k.r[reg] = (m68k.r[reg] & ~mask) | (value & mask);
    }
}

// The low word of a data register, as a word load where the host's byte
// order allows (so that it takes its value straight from a word store).
[[gnu::always_inline]] inline uint16_t m68k_dreg_low16(int reg) {
    if constexpr (std::endian::native == std::endian::little) {
        uint16_t low;
        memcpy(&low, &m68k.r[reg], 2);
        return low;
    } else {
        return (uint16_t)m68k.r[reg];
    }
}

// (An)+ and -(An) step: the operand size, but 2 for a byte on A7.
template <int SIZE>
[[gnu::always_inline]] inline uint32_t m68k_address_step(int reg) {
    if constexpr (SIZE == 1) return reg == 7 ? 2 : 1;
    else return SIZE;
}

// --- effective addresses ---

// d8(base,Xn) from the brief extension word.
template <bool DIRECT = false>
[[gnu::always_inline]] inline uint32_t m68k_index_address(uint32_t base, uint32_t& pc) {
    uint32_t ext = m68k_fetch16<DIRECT>(pc);
    uint32_t index = m68k.r[(ext >> 12) & 15];
    if (!(ext & 0x0800)) index = (uint32_t)(int32_t)(int16_t)index;
    return base + (uint32_t)(int32_t)(int8_t)ext + index;
}

// The address of a memory operand, with the register step of (An)+ / -(An).
template <int MODE, int SIZE, bool DIRECT = false>
[[gnu::always_inline]] inline uint32_t m68k_ea_address(int reg, uint32_t& pc) {
    if constexpr (MODE == EA_IND) {
        return m68k.r[8 + reg];
    } else if constexpr (MODE == EA_POSTINC) {
        uint32_t a = m68k.r[8 + reg];
        m68k.r[8 + reg] = a + m68k_address_step<SIZE>(reg);
        return a;
    } else if constexpr (MODE == EA_PREDEC) {
        uint32_t a = m68k.r[8 + reg] - m68k_address_step<SIZE>(reg);
        m68k.r[8 + reg] = a;
        return a;
    } else if constexpr (MODE == EA_DISP) {
        uint32_t base = m68k.r[8 + reg];
        return base + (uint32_t)(int32_t)(int16_t)m68k_fetch16<DIRECT>(pc);
    } else if constexpr (MODE == EA_INDEX) {
        return m68k_index_address<DIRECT>(m68k.r[8 + reg], pc);
    } else if constexpr (MODE == EA_ABSW) {
        return (uint32_t)(int32_t)(int16_t)m68k_fetch16<DIRECT>(pc);
    } else if constexpr (MODE == EA_ABSL) {
        return m68k_fetch32<DIRECT>(pc);
    } else if constexpr (MODE == EA_PCDISP) {
        uint32_t base = pc;
        return base + (uint32_t)(int32_t)(int16_t)m68k_fetch16<DIRECT>(pc);
    } else if constexpr (MODE == EA_PCINDEX) {
        return m68k_index_address<DIRECT>(pc, pc);
    } else {
        return 0;
    }
}

template <int MODE>
constexpr bool m68k_is_memory_mode = MODE >= EA_IND && MODE <= EA_PCINDEX;

// The value of a source operand of the size (zero-extended).
template <int MODE, int SIZE>
[[gnu::always_inline]] inline uint32_t m68k_read_ea(int reg, uint32_t& pc) {
    constexpr uint32_t mask = m68k_size_mask<SIZE>;
    if constexpr (MODE == EA_DREG) return m68k.r[reg] & mask;
    else if constexpr (MODE == EA_AREG) return m68k.r[8 + reg] & mask;
    else if constexpr (MODE == EA_IMM) {
        if constexpr (SIZE == 4) return m68k_fetch32(pc);
        else return m68k_fetch16(pc) & mask;
    } else return m68k_read<SIZE>(m68k_ea_address<MODE, SIZE>(reg, pc));
}

// Writes a destination operand of the size that was not read first.
template <int MODE, int SIZE, bool DIRECT = false>
[[gnu::always_inline]] inline void m68k_write_ea(int reg, uint32_t& pc, uint32_t value) {
    if constexpr (MODE == EA_DREG) m68k_set_dreg<SIZE>(reg, value);
    else if constexpr (MODE == EA_AREG) m68k.r[8 + reg] = value;
    else if constexpr (m68k_is_memory_mode<MODE>) m68k_write<SIZE>(m68k_ea_address<MODE, SIZE, DIRECT>(reg, pc), value);
}

// A read-modify-write operand: the address is computed once, by read().
template <int MODE, int SIZE>
struct m68k_rmw {
    int reg;
    uint32_t address = 0;
    explicit m68k_rmw(int r) : reg(r) {}
    [[gnu::always_inline]] uint32_t read(uint32_t& pc) {
        if constexpr (MODE == EA_DREG) return m68k.r[reg] & m68k_size_mask<SIZE>;
        else {
            address = m68k_ea_address<MODE, SIZE>(reg, pc);
            return m68k_read<SIZE>(address);
        }
    }
    [[gnu::always_inline]] void write(uint32_t value) {
        if constexpr (MODE == EA_DREG) m68k_set_dreg<SIZE>(reg, value);
        else m68k_write<SIZE>(address, value);
    }
};

// --- a handler's last access ---

// The write of a handler that has nothing to do after it but return the next
// PC: on plain memory directly, otherwise through the callbacks in a function
// that the handler ends with, so that nothing stays live across the call.
template <int SIZE>
[[gnu::noinline]] m68k_step m68k_write_then_next(uint32_t address, uint32_t value, uint32_t pc) {
    if constexpr (SIZE == 0) {
        m68k_write32_low_first_callbacks(address, value);  // SIZE 0: a long, low word first
    } else {
        m68k_write<SIZE>(address, value);
    }
    return m68k_next(pc);
}

// SIZE 0 stands for a long written low word first (MOVE.L to -(An)).
template <int SIZE>
[[gnu::always_inline]] inline m68k_step m68k_write_last(uint32_t address, uint32_t value, uint32_t pc) {
    if constexpr (m68k_direct_access) {
        constexpr int bytes = SIZE == 0 ? 4 : SIZE;
        if (uint8_t* p = interp_direct_write(address & M68K_ADDRESS_MASK, bytes)) [[likely]] {
            if constexpr (bytes == 1) {
                p[0] = (uint8_t)value;
            } else if constexpr (bytes == 2) {
                uint16_t v = std::endian::native == std::endian::little ? __builtin_bswap16((uint16_t)value) : (uint16_t)value;
                memcpy(p, &v, 2);
            } else {
                uint32_t v = std::endian::native == std::endian::little ? __builtin_bswap32(value) : value;
                memcpy(p, &v, 4);
            }
            return m68k_next(pc);
        }
    }
    return m68k_write_then_next<SIZE>(address, value, pc);
}

// --- direct source operands ---

// The operand modes a direct form handles; the indexed ones take the general form.
template <int MODE>
constexpr bool m68k_direct_mode = MODE == EA_DREG || MODE == EA_AREG || MODE == EA_IND || MODE == EA_POSTINC ||
                                  MODE == EA_PREDEC || MODE == EA_DISP || MODE == EA_ABSW || MODE == EA_ABSL ||
                                  MODE == EA_PCDISP || MODE == EA_IMM;

// Extension words of an operand of the mode and size.
template <int MODE, int SIZE>
constexpr int m68k_mode_words = MODE == EA_DISP || MODE == EA_ABSW || MODE == EA_PCDISP ? 1
                                : MODE == EA_ABSL                                     ? 2
                                : MODE == EA_IMM                                      ? (SIZE == 4 ? 2 : 1)
                                                                                      : 0;

// Whether `words` instruction words at pc are direct (always, for none).
[[gnu::always_inline]] inline bool m68k_direct_words(uint32_t pc, int words) {
    return words == 0 || interp_direct_fetch(pc & M68K_ADDRESS_MASK, words) != nullptr;
}

// A source operand on host memory: false, with nothing changed, when one of
// its words or its read is not direct; otherwise its value (zero-extended),
// with its register step made and pc past its words, as m68k_read_ea leaves
// them.
template <int MODE, int SIZE>
[[gnu::always_inline]] inline bool m68k_direct_source(int reg, uint32_t& pc, uint32_t& value) {
    constexpr int words = m68k_mode_words<MODE, SIZE>;
    constexpr uint32_t mask = m68k_size_mask<SIZE>;
    if (!m68k_direct_words(pc, words)) return false;
    uint32_t at = pc;
    if constexpr (MODE == EA_DREG) {
        value = m68k.r[reg] & mask;
    } else if constexpr (MODE == EA_AREG) {
        value = m68k.r[8 + reg] & mask;
    } else if constexpr (MODE == EA_IMM) {
        value = SIZE == 4 ? m68k_fetch32<true>(at) : m68k_fetch16<true>(at) & mask;
    } else {
        uint32_t address;
        if constexpr (MODE == EA_IND || MODE == EA_POSTINC) address = m68k.r[8 + reg];
        else if constexpr (MODE == EA_PREDEC) address = m68k.r[8 + reg] - m68k_address_step<SIZE>(reg);
        else if constexpr (MODE == EA_DISP) address = m68k.r[8 + reg] + (uint32_t)(int32_t)(int16_t)m68k_fetch16<true>(at);
        else if constexpr (MODE == EA_ABSW) address = (uint32_t)(int32_t)(int16_t)m68k_fetch16<true>(at);
        else if constexpr (MODE == EA_ABSL) address = m68k_fetch32<true>(at);
        else address = pc + (uint32_t)(int32_t)(int16_t)m68k_fetch16<true>(at);  // EA_PCDISP
        const uint8_t* p = interp_direct_read(address & M68K_ADDRESS_MASK, SIZE);
        if (!p) return false;
        value = m68k_host_load<SIZE>(p);
        if constexpr (MODE == EA_POSTINC) m68k.r[8 + reg] = address + m68k_address_step<SIZE>(reg);
        else if constexpr (MODE == EA_PREDEC) m68k.r[8 + reg] = address;
    }
    pc += 2 * words;
    return true;
}

// --- picking a handler template for a record ---

template <int V>
using m68k_const = std::integral_constant<int, V>;

template <class Fn>
inline m68k_handler m68k_pick_size(int size, Fn fn) {
    switch (size) {
    case 1: return fn(m68k_const<1>{});
    case 2: return fn(m68k_const<2>{});
    default: return fn(m68k_const<4>{});
    }
}

// A condition code (Bcc, Scc, DBcc) as a constant, so that its test folds.
template <class Fn>
inline m68k_handler m68k_pick_cond(int cond, Fn fn) {
    switch (cond & 15) {
    case 0: return fn(m68k_const<0>{});
    case 1: return fn(m68k_const<1>{});
    case 2: return fn(m68k_const<2>{});
    case 3: return fn(m68k_const<3>{});
    case 4: return fn(m68k_const<4>{});
    case 5: return fn(m68k_const<5>{});
    case 6: return fn(m68k_const<6>{});
    case 7: return fn(m68k_const<7>{});
    case 8: return fn(m68k_const<8>{});
    case 9: return fn(m68k_const<9>{});
    case 10: return fn(m68k_const<10>{});
    case 11: return fn(m68k_const<11>{});
    case 12: return fn(m68k_const<12>{});
    case 13: return fn(m68k_const<13>{});
    case 14: return fn(m68k_const<14>{});
    default: return fn(m68k_const<15>{});
    }
}

// Any of the twelve effective-address modes.
template <class Fn>
inline m68k_handler m68k_pick_mode(int mode, Fn fn) {
    switch (mode) {
    case EA_DREG: return fn(m68k_const<EA_DREG>{});
    case EA_AREG: return fn(m68k_const<EA_AREG>{});
    case EA_IND: return fn(m68k_const<EA_IND>{});
    case EA_POSTINC: return fn(m68k_const<EA_POSTINC>{});
    case EA_PREDEC: return fn(m68k_const<EA_PREDEC>{});
    case EA_DISP: return fn(m68k_const<EA_DISP>{});
    case EA_INDEX: return fn(m68k_const<EA_INDEX>{});
    case EA_ABSW: return fn(m68k_const<EA_ABSW>{});
    case EA_ABSL: return fn(m68k_const<EA_ABSL>{});
    case EA_PCDISP: return fn(m68k_const<EA_PCDISP>{});
    case EA_PCINDEX: return fn(m68k_const<EA_PCINDEX>{});
    case EA_IMM: return fn(m68k_const<EA_IMM>{});
    default: return nullptr;
    }
}

// Only the alterable modes Dn .. abs.L (destinations).
template <class Fn>
inline m68k_handler m68k_pick_alterable(int mode, Fn fn) {
    switch (mode) {
    case EA_DREG: return fn(m68k_const<EA_DREG>{});
    case EA_AREG: return fn(m68k_const<EA_AREG>{});
    case EA_IND: return fn(m68k_const<EA_IND>{});
    case EA_POSTINC: return fn(m68k_const<EA_POSTINC>{});
    case EA_PREDEC: return fn(m68k_const<EA_PREDEC>{});
    case EA_DISP: return fn(m68k_const<EA_DISP>{});
    case EA_INDEX: return fn(m68k_const<EA_INDEX>{});
    case EA_ABSW: return fn(m68k_const<EA_ABSW>{});
    case EA_ABSL: return fn(m68k_const<EA_ABSL>{});
    default: return nullptr;
    }
}

// Handler families, one per file; each returns null for records it does not own.
m68k_handler m68k_select_move(const m68k_instr& in);
m68k_handler m68k_select_alu(const m68k_instr& in);
m68k_handler m68k_select_shift_bit(const m68k_instr& in);
m68k_handler m68k_select_flow(const m68k_instr& in);

// The handler table entry of an opcode word (for tests).
const m68k_exec_entry& m68k_exec_entry_for(uint16_t opcode);
