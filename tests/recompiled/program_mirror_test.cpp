// The program region's mirrors and padding as the game reads them through the
// memory map and as the recompiler reads its code image: both must show the
// same byte at every address, or routines would be made from bytes the game
// never runs.
#include <gtest/gtest.h>

#include <cstdint>
#include <utility>
#include <vector>

#include "bus/bus.h"
#include "bus/program_mirror.h"
#include "exec/cpu.h"
#include "recompiler.h"

namespace {

constexpr int64_t PADDING = -1;  // the expected byte is the padding, not a region byte

// A region byte that differs from its neighbours in other pages and banks
// and is never the padding byte.
uint8_t region_byte(uint64_t offset) { return (uint8_t)((offset ^ offset >> 8 ^ offset >> 15) & 0x7F); }

struct mirror_case {
    uint64_t program_size;
    uint32_t address;        // in the fixed area or the banked window (bank 0)
    int64_t region_offset;   // the region byte read there, or PADDING
};

const mirror_case CASES[] = {
    // three megabytes: the fixed area is the first, the window shows the second
    {0x300000, 0x000123, 0x000123},
    {0x300000, 0x0FFFFF, 0x0FFFFF},
    {0x300000, 0x200000, 0x100000},
    {0x300000, 0x2FFFFF, 0x1FFFFF},
    // a banked part of half a bank repeats inside the window
    {0x180000, 0x27FFFF, 0x17FFFF},
    {0x180000, 0x280001, 0x100001},
    // a banked part that ends inside a page: padded to the page, then repeated
    {0x1003E8, 0x2003E7, 0x1003E7},
    {0x1003E8, 0x2003E8, PADDING},
    {0x1003E8, 0x210005, 0x100005},
    // a region under a megabyte repeats through the fixed area, and the window
    // shows the same mirror
    {0x040000, 0x040000, 0x000000},
    {0x040000, 0x0C0011, 0x000011},
    {0x040000, 0x240201, 0x000201},
    // a short region that ends inside a page
    {0x0186A0, 0x01869F, 0x01869F},
    {0x0186A0, 0x0186A0, PADDING},
    {0x0186A0, 0x020010, 0x000010},
    {0x0186A0, 0x2386A1, PADDING},
    // no region at all: one page of padding everywhere
    {0x000000, 0x000100, PADDING},
    {0x000000, 0x2FFFFF, PADDING},
};

TEST(ProgramMirror, MapAndRecompilerImageReadTheSameBytes) {
    std::vector<uint8_t> system_rom(0x20000, 0x4E);
    for (const mirror_case& c : CASES) {
        std::vector<uint8_t> program(c.program_size);
        for (uint64_t i = 0; i < c.program_size; i++) program[i] = region_byte(i);
        uint8_t expected = c.region_offset == PADDING ? PROGRAM_PADDING_BYTE : region_byte((uint64_t)c.region_offset);

        cpu_state = cpu_state_t{};
        map_config config = {program.data(), c.program_size, system_rom.data(), 1, 0};
        map_init(&config);
        map_select_vectors(0);  // page 0 without the system vectors on top
        image_set(code_image{program.data(), c.program_size, system_rom.data()});

        const std::pair<const char*, uint8_t (*)(uint32_t)> readers[] = {{"map", cpu_read8}, {"image", image_read8}};
        for (const auto& [reader, read] : readers)
            EXPECT_EQ(read(c.address), expected)
                << std::hex << reader << ", region of $" << c.program_size << " bytes, at $" << c.address;
    }
}

}  // namespace
