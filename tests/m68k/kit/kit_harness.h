// The kit's test machine: a flat 16 MB memory behind the ten callbacks, with a
// log of every data access the kit makes, as the callback saw it.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <vector>

#include "exec/m68k/m68k.h"

struct bus_call {
    char kind;         // 'r' read, 'w' write
    int width;         // callback width in bytes: 1, 2 or 4
    uint32_t address;  // as the kit passed it
    uint32_t value;    // written value, or the value read
    bool operator==(const bus_call&) const = default;
};

extern std::vector<bus_call> bus_log;
// Called after every logged access (for interp_end_timeslice from a callback).
extern std::function<void(const bus_call&)> on_bus_call;

void poke16(uint32_t address, uint16_t value);
uint16_t peek16(uint32_t address);
void poke32(uint32_t address, uint32_t value);
uint32_t peek32(uint32_t address);
uint8_t peek8(uint32_t address);
void poke8(uint32_t address, uint8_t value);
// Stores words from an address on.
void load_words(uint32_t address, std::initializer_list<uint16_t> words);

constexpr uint32_t TEST_CODE = 0x001000;     // where test programs start
constexpr uint32_t TEST_STACK = 0x010000;    // supervisor stack top
constexpr uint32_t TEST_HANDLER = 0x002000;  // every vector points here

// Clears memory and the log, points every vector at TEST_HANDLER and puts the
// kit at TEST_CODE in supervisor state with mask 7 and all registers 0.
class KitTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;
    // Loads a program at TEST_CODE and runs one instruction; returns its cycles.
    int step(std::initializer_list<uint16_t> program);
};
