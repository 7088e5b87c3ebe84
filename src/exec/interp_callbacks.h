// The ten memory callbacks through which the interpreter kit reaches the 68000
// address space, as inline definitions: the same page tables and bus entry
// points as the recompiled routines, or, while verification replays a native
// block, that block's log.
//
// They are inline so that the system's build of the kit (m68k.h includes this
// header when QUORVEL_KIT_SYSTEM_CALLBACKS is defined) expands the page-table
// fast path inside its handlers; as out-of-line functions the calls took most
// of a memory-bound instruction's time. Every user of the callbacks in the
// system sees these definitions. The fast paths are always expanded (GCC's
// growth limits would otherwise leave them as calls in the kit's large
// handler files), and everything else - the replay, null pages, a long across
// a page boundary - is one call of an out-of-line function, so that the
// handlers stay small and keep few registers across the rare call.
#pragma once

#include <cstdint>
#include <cstring>

#include "exec/cpu.h"

// Both are tested on every access: hidden, so that the program's exported
// symbols (it links with -rdynamic) do not cost an extra address load each.
[[gnu::visibility("hidden")]] extern int replay_active;  // the kit replays a native block; callbacks serve from its log

// The page that the last instruction fetch outside the fast path found (never
// null; a page of its own before the first).
[[gnu::visibility("hidden")]] extern const uint8_t* interp_fetch_page_hint;

// --- out of line: the replay, the bus entry points, page ends ---

// Not marked cold: GCC then judged whole direct paths of the kit's handlers
// cold for the conditional call on them and laid them out of line; the
// branches' own likelihoods keep these calls off the straight path.

[[gnu::noinline]] uint16_t interp_fetch16_slow(uint32_t address);
[[gnu::noinline]] uint16_t interp_read16_slow(uint32_t address);
[[gnu::noinline]] uint32_t interp_read32_slow(uint32_t address);
[[gnu::noinline]] uint8_t interp_read8_slow(uint32_t address);
[[gnu::noinline]] void interp_write16_slow(uint32_t address, uint32_t value);
[[gnu::noinline]] void interp_write32_slow(uint32_t address, uint32_t value);
[[gnu::noinline]] void interp_write8_slow(uint32_t address, uint32_t value);

// The offset of the last word of a page: a long there takes its two words
// from two pages.
constexpr uint32_t INTERP_PAGE_LAST_WORD = 0xFFFE;

// Big-endian words and longs in host memory (the host is little-endian x86-64).
[[gnu::always_inline]] inline uint16_t interp_host_load16(const uint8_t* p) {
    uint16_t v;
    memcpy(&v, p, 2);
    return __builtin_bswap16(v);
}

[[gnu::always_inline]] inline uint32_t interp_host_load32(const uint8_t* p) {
    uint32_t v;
    memcpy(&v, p, 4);
    return __builtin_bswap32(v);
}

[[gnu::always_inline]] inline void interp_host_store16(uint8_t* p, uint16_t value) {
    uint16_t v = __builtin_bswap16(value);
    memcpy(p, &v, 2);
}

[[gnu::always_inline]] inline void interp_host_store32(uint8_t* p, uint32_t value) {
    uint32_t v = __builtin_bswap32(value);
    memcpy(p, &v, 4);
}

// --- disassembler reads: always real memory, also during a replay ---

// Out of line (interp_callbacks.cpp): nothing fast is needed there, and so the
// kit's decoder and disassembler come out the same in both of its builds.
uint16_t interp_dasm_read16(uint32_t address);
uint32_t interp_dasm_read32(uint32_t address);

// --- instruction fetches: side-effect free while replaying ---

// The fast path reads the word through the remembered page when the page
// table still holds that page for the address, read at the time of the fetch
// as always: the same bytes as the table lookup gives. The load does not wait
// for the table entry (the compiler is kept from using the entry's register
// as the base), so the fetch no longer costs two dependent loads. It needs no
// test of the replay: a replay runs after recording has ended, when
// bus_fetch16 reads the same live page (and while recording, the live pages
// are all null and never match).
[[gnu::always_inline]] inline bool interp_fetch_page_matches(uint32_t a, const uint8_t*& base) {
    const uint8_t* hint = interp_fetch_page_hint;
    base = hint;
    asm("" : "+r"(base));
    return cpu_state.read_pages[a >> 16] == hint;
}

[[gnu::always_inline]] inline uint16_t interp_read_imm16(uint32_t address) {
    uint32_t a = address & 0xFFFFFE;
    const uint8_t* page;
    if (interp_fetch_page_matches(a, page)) [[likely]] return interp_host_load16(page + (a & 0xFFFF));
    return interp_fetch16_slow(address);
}

// Two words from one page need one lookup; across a page end, two fetches.
[[gnu::always_inline]] inline uint32_t interp_read_imm32(uint32_t address) {
    uint32_t a = address & 0xFFFFFE;
    const uint8_t* page;
    if (interp_fetch_page_matches(a, page) && (a & 0xFFFF) != INTERP_PAGE_LAST_WORD) [[likely]]
        return interp_host_load32(page + (a & 0xFFFF));
    uint32_t high = interp_read_imm16(address);
    return high << 16 | interp_read_imm16(address + 2);
}

// --- data accesses ---

// A long is two word accesses, high word first, each with its own lookup.
// When both words lie in one page that is not null, the second lookup would
// find the same pointer (a read or write of plain memory cannot change the
// tables), so one lookup and one four-byte host access do the same.

[[gnu::always_inline]] inline uint16_t interp_read16(uint32_t address) {
    uint32_t a = address & 0xFFFFFE;
    const uint8_t* page = cpu_state.read_pages[a >> 16];
    if (page && !replay_active) [[likely]] return interp_host_load16(page + (a & 0xFFFF));
    return interp_read16_slow(address);
}

[[gnu::always_inline]] inline uint32_t interp_read32(uint32_t address) {
    uint32_t a = address & 0xFFFFFE;
    const uint8_t* page = cpu_state.read_pages[a >> 16];
    if (page && (a & 0xFFFF) != INTERP_PAGE_LAST_WORD && !replay_active) [[likely]]
        return interp_host_load32(page + (a & 0xFFFF));
    return interp_read32_slow(address);
}

[[gnu::always_inline]] inline uint8_t interp_read8(uint32_t address) {
    uint32_t a = address & 0xFFFFFF;
    const uint8_t* page = cpu_state.read_pages[a >> 16];
    if (page && !replay_active) [[likely]] return page[a & 0xFFFF];
    return interp_read8_slow(address);
}

[[gnu::always_inline]] inline void interp_write16(uint32_t address, uint32_t value) {
    uint32_t a = address & 0xFFFFFE;
    uint8_t* page = cpu_state.write_pages[a >> 16];
    if (page && !replay_active) [[likely]] {
        interp_host_store16(page + (a & 0xFFFF), (uint16_t)value);
        return;
    }
    interp_write16_slow(address, value);
}

[[gnu::always_inline]] inline void interp_write32(uint32_t address, uint32_t value) {
    uint32_t a = address & 0xFFFFFE;
    uint8_t* page = cpu_state.write_pages[a >> 16];
    if (page && (a & 0xFFFF) != INTERP_PAGE_LAST_WORD && !replay_active) [[likely]] {
        interp_host_store32(page + (a & 0xFFFF), value);
        return;
    }
    interp_write32_slow(address, value);
}

[[gnu::always_inline]] inline void interp_write8(uint32_t address, uint32_t value) {
    uint32_t a = address & 0xFFFFFF;
    uint8_t* page = cpu_state.write_pages[a >> 16];
    if (page && !replay_active) [[likely]] {
        page[a & 0xFFFF] = (uint8_t)value;
        return;
    }
    interp_write8_slow(address, value);
}

// --- direct access for the kit's handlers ---

// The host bytes of `words` instruction words at `address` when the fetch
// fast path reads them all from the remembered page (all in one page), else
// null; the bytes are those interp_read_imm16 would return.
[[gnu::always_inline]] inline const uint8_t* interp_direct_fetch(uint32_t address, int words) {
    uint32_t a = address & 0xFFFFFE;
    const uint8_t* page;
    if (interp_fetch_page_matches(a, page) && (a & 0xFFFF) + 2 * (uint32_t)words <= INTERP_PAGE_LAST_WORD + 2) [[likely]]
        return page + (a & 0xFFFF);
    return nullptr;
}

// A word that interp_direct_fetch has found direct, with no access between.
[[gnu::always_inline]] inline uint16_t interp_direct_fetch_word(uint32_t address) {
    return interp_host_load16(interp_fetch_page_hint + (address & 0xFFFE));
}

// The host bytes of a data read or write of `size` bytes at `address` when its
// callback would make it on plain memory with one lookup (no replay, a long
// within one page), else null.
[[gnu::always_inline]] inline const uint8_t* interp_direct_read(uint32_t address, int size) {
    uint32_t a = size == 1 ? address & 0xFFFFFF : address & 0xFFFFFE;
    const uint8_t* page = cpu_state.read_pages[a >> 16];
    if (page && (size != 4 || (a & 0xFFFF) != INTERP_PAGE_LAST_WORD) && !replay_active) [[likely]]
        return page + (a & 0xFFFF);
    return nullptr;
}

[[gnu::always_inline]] inline uint8_t* interp_direct_write(uint32_t address, int size) {
    uint32_t a = size == 1 ? address & 0xFFFFFF : address & 0xFFFFFE;
    uint8_t* page = cpu_state.write_pages[a >> 16];
    if (page && (size != 4 || (a & 0xFFFF) != INTERP_PAGE_LAST_WORD) && !replay_active) [[likely]]
        return page + (a & 0xFFFF);
    return nullptr;
}
