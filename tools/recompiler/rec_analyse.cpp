// Analysis: which addresses are entry points, and how the code reachable from
// them is laid out into routines.
//
// Entry points start from the roots (vectors, entry stubs, the system ROM's
// call table, the miss list) and grow with every place where a routine hands
// control back with a constant PC: call continuations, loop heads of budget
// exits, the instruction after an SR write or after an instruction that may
// trap, branch and jump targets the routine does not translate, call targets,
// and the targets of PC-relative jump tables. The lowest entry point not yet
// served starts a routine, which translates everything reachable from it
// inside its region without leaving through a call, jump, return or SR
// write; a call's continuation counts as reachable, so a function's body and
// the code after each of its calls stay in one routine. Every entry point that
// lies in a routine's code becomes an entry of the first routine that
// translated it.
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>

#include "recompiler.h"

constexpr uint32_t VECTOR_FIRST_CODE = 1;   // vector 0 is the initial stack pointer
constexpr uint32_t VECTOR_COUNT = 64;       // reset, exceptions, interrupts, TRAPs
constexpr uint32_t GAME_ENTRY_STUBS[] = {0x000122, 0x000128, 0x00012E, 0x000134};
constexpr uint32_t SYSTEM_CALL_TABLE = 0xC00402;  // JMP abs.L instructions, 6 bytes apart
constexpr uint32_t SYSTEM_CALL_STRIDE = 6;
constexpr uint16_t JMP_ABSOLUTE_LONG = 0x4EF9;
constexpr int JUMP_TABLE_MAX_ENTRIES = 256;  // a table is cut here whatever its words hold
constexpr int MISS_LINE_BYTES = 64;

// --- state of one analysis ---

static std::set<uint32_t> entries;           // every entry point found so far
static std::set<uint32_t> unserved;          // entry points no routine accepts yet
static std::map<uint32_t, int> first_owner;  // code address -> first routine translating it
static std::vector<rec_routine>* routines;   // the routines built so far

// --- entry points ---

int recomp_entry_candidate(uint32_t address) {
    rec_instr ins;
    if (!recomp_decode(address, &ins)) return 0;
    return recomp_flow(ins) != FLOW_STOP;
}

// Makes an address an entry point when it can be one. One that lies in a
// routine already built becomes an entry of that routine at once.
static void add_entry(uint32_t address) {
    if (!recomp_entry_candidate(address) || !entries.insert(address).second) return;
    auto owner = first_owner.find(address);
    if (owner != first_owner.end()) (*routines)[owner->second].entries.push_back(address);
    else unserved.insert(address);
}

void recomp_image_roots(std::vector<uint32_t>* roots) {
    for (uint32_t v = VECTOR_FIRST_CODE; v < VECTOR_COUNT; v++) {
        roots->push_back((uint32_t)image_read16(PROGRAM_ROM_FIRST + 4 * v) << 16 |
                         image_read16(PROGRAM_ROM_FIRST + 4 * v + 2));
        roots->push_back((uint32_t)image_read16(SYSTEM_ROM_FIRST + 4 * v) << 16 |
                         image_read16(SYSTEM_ROM_FIRST + 4 * v + 2));
    }
    // The system ROM enters the game through JMP stubs at fixed places.
    for (uint32_t stub : GAME_ENTRY_STUBS) {
        rec_instr ins;
        if (recomp_decode(stub, &ins) && ins.in.op == OP_JMP) roots->push_back(stub);
    }
    // The game calls the system ROM through its table of JMP abs.L.
    for (uint32_t a = SYSTEM_CALL_TABLE; a + 6 <= SYSTEM_ROM_END && image_read16(a) == JMP_ABSOLUTE_LONG;
         a += SYSTEM_CALL_STRIDE)
        roots->push_back(a);
}

int recomp_read_miss_list(const char* path, std::vector<uint32_t>* addresses) {
    FILE* file = fopen(path, "r");
    if (!file) {
        fprintf(stderr, "error: cannot open %s\n", path);
        return -1;
    }
    char line[MISS_LINE_BYTES];
    int number = 0, result = 0;
    while (fgets(line, sizeof line, file)) {
        number++;
        size_t length = strlen(line);
        while (length && (line[length - 1] == '\n' || line[length - 1] == '\r' || line[length - 1] == ' '))
            line[--length] = '\0';
        if (length == 0) continue;
        char* end = nullptr;
        errno = 0;
        unsigned long value = strtoul(line, &end, 16);
        if (errno || end == line || *end != '\0' || value > 0xFFFFFFFFul) {
            fprintf(stderr, "error: %s:%d: not an address\n", path, number);
            result = -1;
            break;
        }
        addresses->push_back((uint32_t)value);
    }
    fclose(file);
    return result;
}

// --- jump tables ---

// The instruction of a routine's code that ends where `address` begins.
static const rec_instr* instruction_before(const std::map<uint32_t, rec_instr>& code, uint32_t address) {
    auto it = code.lower_bound(address);
    if (it == code.begin()) return nullptr;
    --it;
    return it->first + it->second.length == address ? &it->second : nullptr;
}

// The PC-relative jump table in front of a JMP or JSR d8(PC,Dn.W): the entry
// read with MOVE.W from d8(PC,Dx) or from d8(An,Dx) after LEA d16(PC),An. Each
// word of the table added to the jump's base is a target; the table ends at
// the first word that gives no possible entry point, where the lowest target
// found so far begins, or after JUMP_TABLE_MAX_ENTRIES words. A target missed
// here is interpreted and reported in the miss list.
static void add_jump_table_targets(const std::map<uint32_t, rec_instr>& code, const rec_instr& jump) {
    uint32_t ext = jump.src.value;
    int index_reg = (ext >> 12) & 15;
    if (index_reg >= 8 || (ext & 0x0800)) return;  // a data register, word index
    const rec_instr* load = instruction_before(code, jump.address);
    if (!load || load->in.op != OP_MOVE || load->in.size != 2 || load->dst.mode != EA_DREG ||
        load->dst.reg != index_reg)
        return;
    uint32_t table;
    if (load->src.mode == EA_PCINDEX) {
        table = load->src.base;
    } else if (load->src.mode == EA_INDEX) {
        const rec_instr* lea = instruction_before(code, load->address);
        if (!lea || lea->in.op != OP_LEA || lea->src.mode != EA_PCDISP || lea->dst.reg != load->src.reg) return;
        table = lea->src.value + (uint32_t)(int32_t)(int8_t)load->src.value;
    } else {
        return;
    }
    uint32_t limit = 0xFFFFFFFF;
    for (int k = 0; k < JUMP_TABLE_MAX_ENTRIES; k++) {
        uint32_t at = table + 2 * (uint32_t)k;
        if (at >= limit || !image_contains(at, 2)) break;
        uint32_t target = jump.src.base + (uint32_t)(int32_t)(int16_t)image_read16(at);
        if (image_region(target) != image_region(jump.address) || !recomp_entry_candidate(target)) break;
        add_entry(target);
        if (target > table && target < limit) limit = target;
    }
}

// --- layout ---

static int translatable_in(uint32_t address, int region, rec_instr* ins) {
    if (image_region(address) != region || !recomp_decode(address, ins)) return 0;
    return recomp_flow(*ins) != FLOW_STOP;
}

// The addresses an instruction leads to inside its routine's layout: the
// next instruction (a call's continuation included) and branch targets.
static void layout_successors(const rec_instr& ins, std::vector<uint32_t>* out) {
    uint32_t next = ins.address + ins.length;
    uint32_t target;
    switch (recomp_flow(ins)) {
    case FLOW_NEXT: case FLOW_MAY_TRAP: case FLOW_CALL: case FLOW_SR_WRITE:
        out->push_back(next);
        break;
    case FLOW_BRANCH: case FLOW_DBCC:
        out->push_back(next);
        if (recomp_constant_target(ins, &target)) out->push_back(target);
        break;
    case FLOW_BRA:
        if (recomp_constant_target(ins, &target)) out->push_back(target);
        break;
    default:
        break;
    }
}

// The entry points a routine's code creates where it hands control back.
static void add_exit_entries(const std::map<uint32_t, rec_instr>& code) {
    for (const auto& [address, ins] : code) {
        uint32_t next = address + ins.length;
        uint32_t target;
        int flow = recomp_flow(ins);
        switch (flow) {
        case FLOW_CALL:
        case FLOW_SR_WRITE:
        case FLOW_MAY_TRAP:
            // Where the callee's RTS, the dispatcher after an SR write, or an
            // exception handler's RTE comes back.
            add_entry(next);
            break;
        default:
            break;
        }
        if ((flow == FLOW_NEXT || flow == FLOW_MAY_TRAP || flow == FLOW_BRANCH || flow == FLOW_DBCC) &&
            !code.count(next))
            add_entry(next);  // the routine ends by continuing elsewhere
        if ((flow == FLOW_BRANCH || flow == FLOW_DBCC || flow == FLOW_BRA) && recomp_constant_target(ins, &target)) {
            // Outside: an exit target. Inside and backwards: a loop head where
            // a budget exit leaves.
            if (!code.count(target) || target <= address) add_entry(target);
        }
        if ((flow == FLOW_CALL || flow == FLOW_JUMP) && recomp_constant_target(ins, &target)) add_entry(target);
        if ((ins.in.op == OP_JMP || ins.in.op == OP_JSR) && ins.src.mode == EA_PCINDEX)
            add_jump_table_targets(code, ins);
    }
}

static void build_routine(uint32_t first, const analysis_options& options) {
    int region = image_region(first);
    std::map<uint32_t, rec_instr> code;
    std::deque<uint32_t> queue = {first};
    std::vector<uint32_t> successors;
    while (!queue.empty()) {
        uint32_t address = queue.front();
        queue.pop_front();
        if (code.count(address) || code.size() >= options.routine_instruction_limit) continue;
        rec_instr ins;
        if (!translatable_in(address, region, &ins)) continue;
        code[address] = ins;
        successors.clear();
        layout_successors(ins, &successors);
        for (uint32_t s : successors) queue.push_back(s);
    }

    int number = (int)routines->size();
    routines->push_back(rec_routine{});
    rec_routine& r = routines->back();
    r.region = region;
    for (const auto& [address, ins] : code) {
        r.index[address] = (int)r.code.size();
        r.code.push_back(ins);
        first_owner.emplace(address, number);
        if (unserved.erase(address)) r.entries.push_back(address);
    }
    add_exit_entries(code);
}

// --- public ---

void recomp_analyse(const std::vector<uint32_t>& roots, const analysis_options& options, translation* out) {
    entries.clear();
    unserved.clear();
    first_owner.clear();
    out->routines.clear();
    routines = &out->routines;
    for (uint32_t root : roots) add_entry(root);
    while (!unserved.empty()) {
        uint32_t first = *unserved.begin();
        build_routine(first, options);
        unserved.erase(first);  // served now; kept from looping should it not have been
    }

    out->entry_points.clear();
    out->instruction_count = 0;
    for (rec_routine& r : out->routines) {
        std::sort(r.entries.begin(), r.entries.end());
        out->entry_points.insert(r.entries.begin(), r.entries.end());
        out->instruction_count += r.code.size();
    }
    std::sort(out->routines.begin(), out->routines.end(),
              [](const rec_routine& a, const rec_routine& b) { return a.entries[0] < b.entries[0]; });
    routines = nullptr;
}
