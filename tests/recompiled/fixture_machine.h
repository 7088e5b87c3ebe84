// The machine of the routine tests: the fixture ROM set (demo/recompiled)
// behind the real memory map, its routines linked into this program, and a
// run that performs a routine three ways from the same start (through the
// page tables, through the bus entry points with every access logged, and
// under verification against the interpreter kit) and expects them to agree.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "bus/bus.h"
#include "exec/cpu.h"
#include "recompiled/entry_table.h"

namespace rec_test {

// Addresses of the fixtures in demo/recompiled/p1.s, sp2.s and sys.s.
constexpr uint32_t HANDLER = 0x000F00;          // every exception vector of the game
constexpr uint32_t BRA_NEAR_ZERO = 0x0000F0;
constexpr uint32_t BSR_NEAR_ZERO = 0x0000F4;
constexpr uint32_t TWO_ENTRIES = 0x001000;      // moveq #1,d0; bsr.s leaf
constexpr uint32_t TWO_ENTRIES_SECOND = 0x001004;  // moveq #2,d1; rts
constexpr uint32_t LEAF = 0x001008;             // rts
constexpr uint32_t DBF_LOOP = 0x001100;
constexpr uint32_t TIMER_LOOP = 0x001200;
constexpr uint32_t SELF_LOOP = 0x001280;
constexpr uint32_t SELF_BRANCH = 0x001282;
constexpr uint32_t RASTER_READ = 0x001300;
constexpr uint32_t ASL_REGISTER = 0x001400;
constexpr uint32_t MULU_34 = 0x001410;
constexpr uint32_t MULU_46 = 0x001420;
constexpr uint32_t MULS_POSTINC = 0x001430;
constexpr uint32_t SEQ_REGISTER = 0x001440;
constexpr uint32_t UNDEFINED_WORD = 0x001450;
constexpr uint32_t TRAP_15 = 0x001460;
constexpr uint32_t LINE_A = 0x001470;
constexpr uint32_t LINE_F_FREE = 0x001480;
constexpr uint32_t LINE_F_CHARGED = 0x001490;
constexpr uint32_t MERGED_CHARGES = 0x0014A0;
constexpr uint32_t PUSH_LONG = 0x001500;
constexpr uint32_t MOVEM_PUSH = 0x001510;
constexpr uint32_t MOVEM_POP = 0x001520;
constexpr uint32_t READ_MODIFY_WRITE = 0x001530;
constexpr uint32_t MOVEM_WORD = 0x001540;
constexpr uint32_t CALL = 0x001550;
constexpr uint32_t PUSH_BYTE = 0x001560;
constexpr uint32_t BANK_THEN_READ = 0x001580;
constexpr uint32_t JUMP_A0 = 0x001600;
constexpr uint32_t SR_WRITE = 0x001610;
constexpr uint32_t LOWER_MASK = 0x001620;
constexpr uint32_t LEAVE_SUPERVISOR = 0x001630;
constexpr uint32_t SET_USP = 0x001640;
constexpr uint32_t CHK_REGISTER = 0x001700;
constexpr uint32_t DIVU_REGISTER = 0x001710;
constexpr uint32_t CHK_PREDECREMENT = 0x001720;
constexpr uint32_t JUMP_TABLE = 0x001800;
constexpr uint32_t ABCD_A7 = 0x001900;
constexpr uint32_t NBCD_REGISTER = 0x001910;
constexpr uint32_t BTST_33 = 0x001920;
constexpr uint32_t BSET_9 = 0x001930;
constexpr uint32_t ABCD_CHAIN = 0x001940;
constexpr uint32_t CALL_CHAIN = 0x001A00;
constexpr uint32_t BEFORE_STOP = 0x001B00;
constexpr uint32_t STOP_ITSELF = 0x001B02;
constexpr uint32_t WINDOW_CODE = 0x200000;
constexpr uint32_t SYSTEM_CALL_TABLE = 0xC00402;
constexpr uint32_t SYSTEM_FUNCTION = 0xC01000;

constexpr uint32_t RETURN = 0x0C0000;     // where JMP (A6) leaves to: no entry point
constexpr uint32_t STACK = 0x10F000;      // supervisor A7 in work RAM
constexpr uint32_t DATA = 0x100100;       // operands in work RAM
constexpr int64_t NO_LIMIT = INT64_MAX;

// The routine whose entry check accepts an address, or null.
recompiled_routine routine_at(uint32_t address);

// Fresh machine per test: the fixture set mapped with the game's vectors on
// page 0, work RAM cleared, supervisor state with mask 7, A7 = STACK,
// A6 = RETURN, counters 0 and no run target.
class RecompiledTest : public ::testing::Test {
protected:
    static void SetUpTestSuite();
    void SetUp() override;

    // Runs the routine listed for `pc` the three ways; `accesses` gets the
    // logged run's accesses. With verify = 0 the interpreter kit is left out
    // (for what the kit does otherwise by design).
    void run(uint32_t pc, int verify = 1);

    uint64_t instructions() const { return cpu_state.instruction_count - start_instructions; }
    int64_t cycles() const { return cpu_state.cycles - start_cycles; }

    static void poke8(uint32_t address, uint8_t value);
    static void poke16(uint32_t address, uint16_t value);
    static void poke32(uint32_t address, uint32_t value);
    static uint8_t peek8(uint32_t address);
    static uint16_t peek16(uint32_t address);
    static uint32_t peek32(uint32_t address);
    void set_flags(int x, int n, int z, int v, int c);

    std::vector<bus_access> accesses;
    uint64_t start_instructions = 0;
    int64_t start_cycles = 0;
};

// An access record, for comparing logs.
inline bus_access write_access(int size, uint32_t address, uint32_t value) {
    return bus_access{1, (uint8_t)size, address, value};
}
inline bus_access read_access(int size, uint32_t address, uint32_t value) {
    return bus_access{0, (uint8_t)size, address, value};
}

}  // namespace rec_test

// Records compare by all four fields and print as "W16 $10EFFE=3344".
bool operator==(const bus_access& a, const bus_access& b);
void PrintTo(const bus_access& a, std::ostream* out);
