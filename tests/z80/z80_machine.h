// A bare Z80 on 64 KB of flat RAM with a port log, for the core's tests.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <vector>

#include "sound/z80/z80_internal.h"

struct z80_port_access {
    uint8_t port;
    uint8_t value;
    uint8_t b;    // B at the moment of the access (the high byte of the address)
    uint16_t pc;  // PC as the callback sees it
    bool operator==(const z80_port_access&) const = default;
};

class Z80Machine : public ::testing::Test {
protected:
    z80_state z;
    uint8_t memory[0x10000];
    std::vector<uint16_t> memory_writes;  // addresses, in order
    std::vector<z80_port_access> port_writes;
    std::vector<z80_port_access> port_reads;
    uint8_t port_input = 0xFF;  // what every port read returns

    void SetUp() override {
        memset(memory, 0, sizeof memory);
        memset(&z, 0, sizeof z);
        memory_writes.clear();
        port_writes.clear();
        port_reads.clear();
        port_input = 0xFF;
        z80_init(&z);
        z.read_byte = read_memory;
        z.write_byte = write_memory;
        z.port_in = read_port;
        z.port_out = write_port;
        z.callback_context = reinterpret_cast<uint64_t>(this);
    }

    void load(uint16_t address, std::initializer_list<uint8_t> bytes) {
        for (uint8_t b : bytes) memory[address++] = b;
    }

    // Runs one step and returns the T-states it took.
    uint32_t step() {
        uint32_t before = z.t_states;
        z80_step(&z);
        return z.t_states - before;
    }

    // R increments made by one step (low 7 bits).
    int step_r_increments() {
        uint8_t before = z.R;
        z80_step(&z);
        return (z.R - before) & 0x7F;
    }

    uint8_t f() const { return z80_get_f(&z); }
    uint16_t stacked_word() const { return uint16_t(memory[uint16_t(z.SP + 1)] << 8 | memory[z.SP]); }

private:
    static Z80Machine* self(uint64_t context) { return reinterpret_cast<Z80Machine*>(context); }
    static uint8_t read_memory(uint64_t context, uint16_t address) { return self(context)->memory[address]; }
    static void write_memory(uint64_t context, uint16_t address, uint8_t value) {
        self(context)->memory[address] = value;
        self(context)->memory_writes.push_back(address);
    }
    static uint8_t read_port(z80_state* state, uint8_t port) {
        Z80Machine* m = self(state->callback_context);
        m->port_reads.push_back({port, m->port_input, state->B, state->PC});
        return m->port_input;
    }
    static void write_port(z80_state* state, uint8_t port, uint8_t value) {
        self(state->callback_context)->port_writes.push_back({port, value, state->B, state->PC});
    }
};
