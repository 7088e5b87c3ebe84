// Verification of native blocks: the routine runs for real with its bus
// accesses logged, then the interpreter kit replays as many instructions from
// the same entry state, served from that log, and the two end states are
// compared. The native result always stands; the replay leaves no trace.
#include <cstdio>
#include <cstring>

#include "bus/bus.h"
#include "exec/cpu.h"
#include "exec/exec.h"
#include "exec/exec_internal.h"
#include "exec/m68k/m68k.h"

constexpr int CELL_BYTES = 48;

uint64_t verify_blocks;      // blocks verified
uint64_t verify_mismatches;  // blocks that mismatched
int bus_mismatch;            // the first bus difference of this replay has been found
char mismatch_text[256];     // its description

static const bus_access* native_log;       // the native block's accesses, owned by the recorder
static size_t native_count;                // records in native_log
static size_t replay_cursor;               // next native record the replay must match
static bus_access interp_log[VERIFY_LOG_KEPT];  // the replay's first accesses, for the report
static size_t interp_access_count;         // all data accesses of the replay
static uint32_t pc_ring[VERIFY_PC_RING];   // address of replayed instruction i at i mod 48

// --- snapshots ---

void exec_take_snapshot(cpu_snapshot* s) {
    memcpy(s->d, cpu_state.d, sizeof s->d);
    memcpy(s->a, cpu_state.a, sizeof s->a);
    s->other_sp = cpu_state.other_sp;
    s->pc = cpu_state.pc;
    s->flag_x = cpu_state.flag_x;
    s->flag_n = cpu_state.flag_n;
    s->flag_z = cpu_state.flag_z;
    s->flag_v = cpu_state.flag_v;
    s->flag_c = cpu_state.flag_c;
    s->flag_s = cpu_state.flag_s;
    s->flag_t = cpu_state.flag_t;
    s->int_mask = cpu_state.int_mask;
    s->stopped = cpu_state.stopped;
}

void exec_restore_snapshot(const cpu_snapshot* s) {
    memcpy(cpu_state.d, s->d, sizeof s->d);
    memcpy(cpu_state.a, s->a, sizeof s->a);
    cpu_state.other_sp = s->other_sp;
    cpu_state.pc = s->pc;
    cpu_state.flag_x = s->flag_x;
    cpu_state.flag_n = s->flag_n;
    cpu_state.flag_z = s->flag_z;
    cpu_state.flag_v = s->flag_v;
    cpu_state.flag_c = s->flag_c;
    cpu_state.flag_s = s->flag_s;
    cpu_state.flag_t = s->flag_t;
    cpu_state.int_mask = s->int_mask;
    cpu_state.stopped = s->stopped;
}

// T, stopped and the counters are left out: the kit and the routines need not
// agree on them. The PC counts in its low 24 bits only.
static bool snapshots_agree(const cpu_snapshot* n, const cpu_snapshot* i) {
    return memcmp(n->d, i->d, sizeof n->d) == 0 && memcmp(n->a, i->a, sizeof n->a) == 0 &&
           ((n->pc ^ i->pc) & 0xFFFFFF) == 0 && n->other_sp == i->other_sp && n->flag_x == i->flag_x &&
           n->flag_n == i->flag_n && n->flag_z == i->flag_z && n->flag_v == i->flag_v && n->flag_c == i->flag_c &&
           n->flag_s == i->flag_s && n->int_mask == i->int_mask;
}

// --- report ---

static void format_access_cell(char* cell, const bus_access* access) {
    snprintf(cell, CELL_BYTES, "%s%d $%06X=%X", access->kind ? "W" : "R", access->size * 8, access->address,
             access->value);
}

static void print_access_listing() {
    size_t rows = native_count > interp_access_count ? native_count : interp_access_count;
    if (rows > (size_t)VERIFY_LOG_KEPT) rows = VERIFY_LOG_KEPT;
    for (size_t i = 0; i < rows; i++) {
        char native_cell[CELL_BYTES] = "";
        char interp_cell[CELL_BYTES] = "";
        if (i < native_count) format_access_cell(native_cell, &native_log[i]);
        if (i < interp_access_count) format_access_cell(interp_cell, &interp_log[i]);
        fprintf(stderr, "    native %-24s interp %s\n", native_cell, interp_cell);
    }
}

void verify_report_mismatch(uint32_t entry_pc, uint64_t native_instruction_count, const cpu_snapshot* native,
                            const cpu_snapshot* interp, uint64_t stepped) {
    verify_mismatches += 1;
    if (verify_mismatches > (uint64_t)VERIFY_REPORT_LIMIT) return;
    fprintf(stderr, "[verify] MISMATCH in block entered at $%06X (%llu instructions)\n", entry_pc,
            (unsigned long long)native_instruction_count);
    if (bus_mismatch) {
        fprintf(stderr, "  bus: %s\n", mismatch_text);
        print_access_listing();
    }
    for (int k = 0; k < 8; k++) {
        if (native->d[k] != interp->d[k]) {
            fprintf(stderr, "  D%d native %08X interp %08X\n", k, native->d[k], interp->d[k]);
        }
        if (native->a[k] != interp->a[k]) {
            fprintf(stderr, "  A%d native %08X interp %08X\n", k, native->a[k], interp->a[k]);
        }
    }
    if (native->pc != interp->pc) fprintf(stderr, "  PC native %06X interp %06X\n", native->pc, interp->pc);
    if (native->other_sp != interp->other_sp) {
        fprintf(stderr, "  other SP native %08X interp %08X\n", native->other_sp, interp->other_sp);
    }
    uint16_t native_sr = m68k_compose_sr(*native);
    uint16_t interp_sr = m68k_compose_sr(*interp);
    if (native_sr != interp_sr) fprintf(stderr, "  SR native %04X interp %04X (XNZVC)\n", native_sr, interp_sr);
    uint64_t first = stepped > (uint64_t)VERIFY_PC_RING ? stepped - VERIFY_PC_RING : 0;
    for (uint64_t i = first; i < stepped; i++) {
        uint32_t pc = pc_ring[i % VERIFY_PC_RING];
        char text[INTERP_DISASSEMBLY_BYTES];
        text[0] = '\0';
        interp_disassemble(text, pc, INTERP_CPU_68000);
        fprintf(stderr, "    %06X  %s\n", pc, text);
    }
}

// --- replay callbacks ---

static const char* kind_word(const bus_access* access) { return access->kind ? "write" : "read"; }

uint32_t verify_replay_read(uint32_t address, uint32_t size) {
    uint32_t a = address & 0xFFFFFF;  // bit 0 kept: an odd word access shows up as a difference
    if (interp_access_count < (size_t)VERIFY_LOG_KEPT) {
        interp_log[interp_access_count] = bus_access{0, (uint8_t)size, a, 0};
    }
    interp_access_count += 1;
    if (replay_cursor < native_count) {
        const bus_access* expected = &native_log[replay_cursor];
        if (expected->kind == 0 && expected->size == size && expected->address == a) {
            replay_cursor += 1;
            return expected->value;
        }
    }
    if (bus_mismatch) return 0;
    bus_mismatch = 1;
    if (replay_cursor < native_count) {
        const bus_access* expected = &native_log[replay_cursor];
        snprintf(mismatch_text, sizeof mismatch_text, "interpreter read%d $%06X where native did %s%d $%06X",
                 (int)size * 8, a, kind_word(expected), expected->size * 8, expected->address);
    } else {
        snprintf(mismatch_text, sizeof mismatch_text, "interpreter read%d $%06X after native's last access",
                 (int)size * 8, a);
    }
    return 0;
}

void verify_replay_write(uint32_t address, uint32_t size, uint32_t value) {
    uint32_t a = address & 0xFFFFFF;
    if (interp_access_count < (size_t)VERIFY_LOG_KEPT) {
        interp_log[interp_access_count] = bus_access{1, (uint8_t)size, a, value};
    }
    interp_access_count += 1;
    if (replay_cursor < native_count) {
        const bus_access* expected = &native_log[replay_cursor];
        if (expected->kind != 0 && expected->size == size && expected->address == a && expected->value == value) {
            replay_cursor += 1;
            return;
        }
    }
    if (bus_mismatch) return;
    bus_mismatch = 1;
    if (replay_cursor < native_count) {
        const bus_access* expected = &native_log[replay_cursor];
        snprintf(mismatch_text, sizeof mismatch_text, "interpreter write%d $%06X=%X where native did %s%d $%06X=%X",
                 (int)size * 8, a, value, kind_word(expected), expected->size * 8, expected->address,
                 expected->value);
    } else {
        snprintf(mismatch_text, sizeof mismatch_text, "interpreter write%d $%06X=%X after native's last access",
                 (int)size * 8, a, value);
    }
}

// --- public ---

void verify_clear() {
    verify_blocks = 0;
    verify_mismatches = 0;
    bus_mismatch = 0;
    mismatch_text[0] = '\0';
    native_log = nullptr;
    native_count = 0;
    replay_cursor = 0;
    interp_access_count = 0;
}

void verify_block(recompiled_routine routine) {
    uint64_t before = cpu_state.instruction_count;
    cpu_snapshot entry;
    exec_take_snapshot(&entry);

    bus_begin_recording();
    routine();
    native_count = (size_t)bus_end_recording(&native_log);
    // A log that ran out of memory cannot judge the block; the run is ending.
    if (!bus_recording_complete()) return;

    cpu_snapshot native;
    exec_take_snapshot(&native);
    int64_t native_cycles = cpu_state.cycles;
    uint64_t n = cpu_state.instruction_count - before;

    // Replay from the entry state; cycles, the instruction count and memory
    // keep what the native run made of them.
    exec_restore_snapshot(&entry);
    exec_state_to_interp();
    interp_set_irq(0);
    replay_cursor = 0;
    bus_mismatch = 0;
    interp_access_count = 0;
    replay_active = 1;
    uint64_t stepped = 0;
    while (stepped < n) {
        if (interp_is_stopped()) break;
        pc_ring[stepped % VERIFY_PC_RING] = interp_get_reg(INTERP_REG_PC);
        stepped += 1;
        interp_execute(1);  // the replay's cycles are not the machine's
    }
    replay_active = 0;
    exec_state_from_interp();
    cpu_snapshot interp;
    exec_take_snapshot(&interp);

    if (!bus_mismatch && replay_cursor != native_count) {
        bus_mismatch = 1;
        snprintf(mismatch_text, sizeof mismatch_text, "interpreter made %zu accesses, native %zu", replay_cursor,
                 native_count);
    }
    if (bus_mismatch || !snapshots_agree(&native, &interp)) {
        verify_report_mismatch(entry.pc, n, &native, &interp, stepped);
    }
    verify_blocks += 1;

    exec_restore_snapshot(&native);
    cpu_state.cycles = native_cycles;
}
