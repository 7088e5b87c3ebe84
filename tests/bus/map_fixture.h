// A freshly built memory map over a program region and a system ROM whose
// bytes differ from page to page, so that a wrong mapping reads wrong values.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "bus/bus.h"
#include "bus/bus_internal.h"

// Fills a program region and a system ROM with computed bytes, clears RAM and CPU state, then runs
// map_init and io_init before each test. A test can call build_map again for another size or bank
// register. Expected values come straight from the two buffers, bypassing the map under test.
constexpr uint64_t MEGABYTE = 0x100000;
constexpr uint64_t SYSTEM_ROM_SIZE = 0x20000;

// At each multiple of 0x10000 the first term is 0 modulo 256, so the page term tells pages apart:
// offset 0 gives 1, offset 0x10000 gives 14.
inline uint8_t program_pattern(uint64_t offset) {
    return (uint8_t)(offset * 7 + (offset >> 16) * 13 + 1);
}

inline uint8_t system_pattern(uint64_t offset) {
    return (uint8_t)(offset * 5 + (offset >> 16) * 29 + 3);
}

class MapFixture : public ::testing::Test {
protected:
    std::vector<uint8_t> program;
    std::vector<uint8_t> system_rom;

    void SetUp() override { build_map(3 * MEGABYTE); }

    void build_map(uint64_t program_size, uint32_t bank_register = 0) {
        if (recording) bus_end_recording(nullptr);
        program.resize(program_size);
        for (uint64_t i = 0; i < program_size; i++) program[i] = program_pattern(i);
        system_rom.resize(SYSTEM_ROM_SIZE);
        for (uint64_t i = 0; i < SYSTEM_ROM_SIZE; i++) system_rom[i] = system_pattern(i);
        memset(work_ram, 0, sizeof(work_ram));
        memset(backup_ram, 0, sizeof(backup_ram));
        cpu_state = cpu_state_t{};
        // data() is taken after both resizes, since resizing can move the storage.
        map_config config = {program.data(), program_size, system_rom.data(), 1, bank_register};
        map_init(&config);
        io_init(1);
    }

    uint16_t program_word(uint64_t offset) const {
        return (uint16_t)(program[offset] << 8 | program[offset + 1]);
    }

    uint16_t system_word(uint64_t offset) const {
        return (uint16_t)(system_rom[offset] << 8 | system_rom[offset + 1]);
    }
};
