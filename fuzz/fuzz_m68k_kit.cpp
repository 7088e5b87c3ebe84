// The 68000 interpreter kit on random code, through the system's own memory
// callbacks and their direct page-table paths. The input gives the registers,
// the status register, the interrupt levels and the code; most of the address
// space is four 64 KB heap pages of RAM (each its own block, so that an access
// past a page's end is caught), the video registers and the palette are
// reached through the bus, and the upper half is partly open bus.
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "exec/cpu.h"
#include "exec/m68k/m68k.h"
#include "fuzz_support.h"
#include "video/video.h"
#include "video/video_internal.h"

static const uint32_t PAGE_BYTES = 0x10000;
static const int RAM_PAGES = 4;
static const uint32_t CODE_START = 0x1000;
static const uint32_t CODE_BYTES_MAX = 0x4000;
static const int RUNS = 4;              // interp_execute calls, each with its own interrupt level
static const int RUN_CYCLES_MAX = 2048;  // cycle budget of one call, at most

static uint8_t* ram_pages[RAM_PAGES];
static uint8_t* pristine_pages[RAM_PAGES];  // what every input starts from

static bool page_is_bus(int page) {
    if (page == 0x3C || page == 0x3D) return true;  // video registers
    if (page >= 0x40 && page <= 0x7F) return true;  // palette
    return page >= 0x80 && (page & 1) == 0;         // open bus
}

static void map_pages() {
    for (int page = 0; page < 256; page++) {
        uint8_t* ram = page_is_bus(page) ? nullptr : ram_pages[page % RAM_PAGES];
        cpu_state.read_pages[page] = ram;
        cpu_state.write_pages[page] = ram;
    }
}

static void make_pristine_pages() {
    uint32_t x = 0x12345678;
    for (int i = 0; i < RAM_PAGES; i++) {
        ram_pages[i] = (uint8_t*)malloc(PAGE_BYTES);
        pristine_pages[i] = (uint8_t*)malloc(PAGE_BYTES);
        for (uint32_t b = 0; b < PAGE_BYTES; b++) {
            x = x * 1103515245u + 12345u;
            pristine_pages[i][b] = (uint8_t)(x >> 24);
        }
    }
    // Every exception vector points into the code area.
    for (uint32_t v = 0; v < 256; v++) {
        uint32_t handler = CODE_START + ((v * 6) & 0x3FE);
        for (int k = 0; k < 4; k++) pristine_pages[0][v * 4 + k] = (uint8_t)(handler >> (24 - 8 * k));
    }
}

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    make_pristine_pages();
    interp_init();
    interp_set_cpu_type(INTERP_CPU_68000);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz_reader input{data, size};
    for (int i = 0; i < RAM_PAGES; i++) memcpy(ram_pages[i], pristine_pages[i], PAGE_BYTES);
    cpu_state = cpu_state_t{};
    map_pages();
    vreg_reset();
    palette_set_bank(0);

    interp_init();
    for (int r = 0; r < 16; r++) interp_set_reg(INTERP_REG_D0 + r, input.dword());
    interp_set_reg(INTERP_REG_SR, input.word());
    interp_set_reg(INTERP_REG_USP, input.dword());
    interp_set_reg(INTERP_REG_PC, CODE_START);
    interp_clear_stopped();
    uint8_t levels = input.byte();
    uint8_t budget = input.byte();

    size_t code_bytes = input.left() < CODE_BYTES_MAX ? input.left() : CODE_BYTES_MAX;
    memcpy(ram_pages[0] + CODE_START, input.rest(), code_bytes);

    for (int run = 0; run < RUNS; run++) {
        interp_set_irq((levels >> (2 * run)) & 3);
        int cycles = 1 + (budget * (run + 1)) % RUN_CYCLES_MAX;
        if (interp_execute(cycles) < 1) abort();
    }
    // The disassembler reads through the same pages.
    char text[128];
    uint32_t at = interp_get_reg(INTERP_REG_PC);
    for (int i = 0; i < 4; i++) {
        unsigned length = interp_disassemble(text, at, INTERP_CPU_68000);
        if (length < 2 || length > 10 || strlen(text) >= sizeof text) abort();
        at += length;
    }
    return 0;
}
