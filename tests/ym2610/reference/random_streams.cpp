// Seeded random register streams: every unit alone and all together, with
// writes at random frames (several within one frame at times). Values are
// random over each register's whole range, with sample addresses mostly
// inside the shared sample memory so that the ADPCM units play something.
#include <cstdint>
#include <string>

#include "differential.h"

namespace {

enum unit_bits : uint32_t { UNIT_FM = 1, UNIT_SSG = 2, UNIT_ADPCM_A = 4, UNIT_ADPCM_B = 8, UNIT_ALL = 15 };

constexpr uint32_t STREAM_FRAMES = 20000;

class random_source {
public:
    explicit random_source(uint32_t seed) : state(seed * 2654435761u + 1) {}
    uint32_t next() { // xorshift32
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        return state;
    }
    uint32_t below(uint32_t n) { return next() % n; }
    uint8_t byte() { return static_cast<uint8_t>(next() >> 24); }
    bool chance(uint32_t percent) { return below(100) < percent; }

private:
    uint32_t state;
};

// A sample address (in 256-byte blocks) usually inside the sample memory.
uint16_t random_block(random_source& r) {
    uint32_t blocks = static_cast<uint32_t>(ym_sample_rom().size() / 256);
    return static_cast<uint16_t>(r.chance(90) ? r.below(blocks) : r.below(0x10000));
}

// FM: whole voices (carriers loud, attacks from instant to slow, SSG-EG
// now and then) and notes keyed on often, among single random writes over
// each register's whole range.
void fm_write(ym_script_builder& s, random_source& r) {
    static const uint8_t key_codes[4] = {1, 2, 5, 6};
    static const uint8_t carriers[8] = {0x8, 0x8, 0x8, 0x8, 0xA, 0xE, 0xE, 0xF}; // bit n: S(n+1)
    static const uint8_t operator_offset[4] = {0x0, 0x8, 0x4, 0xC};
    uint32_t channel = r.below(4);
    bool bank1 = channel >= 2;
    uint8_t slot = static_cast<uint8_t>(1 + (channel & 1));
    auto write = [&](uint8_t reg, uint8_t value) {
        if (bank1)
            s.w1(reg, value);
        else
            s.w0(reg, value);
    };
    uint32_t pick = r.below(100);
    if (pick < 25) { // keys: mostly all four on, at times off, or off and on again within the frame
        uint8_t code = key_codes[channel];
        uint32_t how = r.below(10);
        uint8_t operators = static_cast<uint8_t>(how < 5 ? 0xF : how < 8 ? 0x0 : r.below(16));
        if (how == 9) s.w0(0x28, code);
        s.w0(0x28, static_cast<uint8_t>(operators << 4 | code));
        return;
    }
    if (pick < 35) { // a whole voice and a pitch
        uint8_t algorithm = static_cast<uint8_t>(r.below(8));
        for (int op = 0; op < 4; op++) {
            uint8_t o = static_cast<uint8_t>(operator_offset[op] + slot);
            bool carrier = (carriers[algorithm] >> op) & 1;
            write(static_cast<uint8_t>(0x30 + o), r.byte());
            write(static_cast<uint8_t>(0x40 + o), static_cast<uint8_t>(carrier ? r.below(0x18) : r.below(0x50)));
            write(static_cast<uint8_t>(0x50 + o), static_cast<uint8_t>((r.byte() & 0xC0) | (12 + r.below(20))));
            write(static_cast<uint8_t>(0x60 + o), static_cast<uint8_t>((r.byte() & 0x80) | r.below(32)));
            write(static_cast<uint8_t>(0x70 + o), static_cast<uint8_t>(r.below(16)));
            write(static_cast<uint8_t>(0x80 + o), r.byte());
            write(static_cast<uint8_t>(0x90 + o), static_cast<uint8_t>(r.chance(15) ? 8 + r.below(8) : 0));
        }
        write(static_cast<uint8_t>(0xB0 + slot), static_cast<uint8_t>(r.below(8) << 3 | algorithm));
        write(static_cast<uint8_t>(0xB4 + slot), static_cast<uint8_t>((r.chance(80) ? 0xC0 : r.byte() & 0xC0) | (r.byte() & 0x37)));
        write(static_cast<uint8_t>(0xA4 + slot), r.byte() & 0x3F);
        write(static_cast<uint8_t>(0xA0 + slot), r.byte());
        return;
    }
    if (pick < 38) {
        s.w0(0x22, r.byte()); // LFO
        return;
    }
    if (pick < 40) {
        s.w0(0x27, static_cast<uint8_t>(r.byte() & 0xC0)); // channel-3 mode only
        return;
    }
    uint8_t reg;
    uint8_t channel_slot = static_cast<uint8_t>(r.chance(95) ? slot : 0);
    if (pick < 75) // operator registers 0x30-0x9F
        reg = static_cast<uint8_t>(0x30 + r.below(7) * 0x10 + r.below(4) * 4 + channel_slot);
    else if (pick < 88) { // F-number: high byte then low, or either alone
        uint8_t base = static_cast<uint8_t>(r.chance(80) ? 0xA0 : 0xA8);
        if (base == 0xA8) channel_slot = static_cast<uint8_t>(r.below(3)), bank1 = r.chance(10);
        if (r.chance(80)) write(static_cast<uint8_t>(base + 4 + channel_slot), r.byte() & 0x3F);
        reg = static_cast<uint8_t>(base + channel_slot);
    } else
        reg = static_cast<uint8_t>((r.chance(50) ? 0xB0 : 0xB4) + channel_slot);
    uint8_t value = r.byte();
    if ((reg & 0xF0) == 0x40 && r.chance(70)) value &= 0x3F; // total level: mostly audible
    write(reg, value);
}

void ssg_write(ym_script_builder& s, random_source& r) {
    uint8_t reg = static_cast<uint8_t>(r.below(14));
    uint8_t value = r.byte();
    if (reg == 7 && r.chance(60)) value &= 0xF8; // mostly tones on
    s.w0(reg, value);
}

void adpcm_a_write(ym_script_builder& s, random_source& r) {
    uint32_t pick = r.below(100);
    uint8_t channel = static_cast<uint8_t>(r.below(6));
    if (pick < 25) { // key on (or dump) of random channels
        s.w1(0x00, static_cast<uint8_t>(r.chance(80) ? r.below(64) : 0x80 | r.below(64)));
    } else if (pick < 35) {
        // total level: mostly loud, since the attenuations of channel and total level add up
        s.w1(0x01, static_cast<uint8_t>(r.chance(70) ? 0x3F - r.below(16) : r.byte()));
    } else if (pick < 55) {
        s.w1(static_cast<uint8_t>(0x08 + channel), r.byte()); // pan and level
    } else if (pick < 95) { // start and end of one channel
        uint16_t start = random_block(r);
        uint16_t end = static_cast<uint16_t>(r.chance(85) ? start + r.below(8) : random_block(r));
        s.w1(static_cast<uint8_t>(0x10 + channel), static_cast<uint8_t>(start));
        s.w1(static_cast<uint8_t>(0x18 + channel), static_cast<uint8_t>(start >> 8));
        s.w1(static_cast<uint8_t>(0x20 + channel), static_cast<uint8_t>(end));
        s.w1(static_cast<uint8_t>(0x28 + channel), static_cast<uint8_t>(end >> 8));
    } else {
        s.w0(0x1C, r.byte()); // flag mask and reset
    }
}

void adpcm_b_write(ym_script_builder& s, random_source& r) {
    uint32_t pick = r.below(100);
    if (pick < 25) {
        s.w0(0x10, static_cast<uint8_t>(r.chance(70) ? (r.chance(50) ? 0x80 : 0x90) : r.byte())); // control
    } else if (pick < 35) {
        s.w0(0x11, r.byte()); // pan
    } else if (pick < 60) { // start and end
        uint16_t start = random_block(r);
        uint16_t end = static_cast<uint16_t>(r.chance(85) ? start + r.below(8) : random_block(r));
        s.w0(0x12, static_cast<uint8_t>(start)).w0(0x13, static_cast<uint8_t>(start >> 8));
        s.w0(0x14, static_cast<uint8_t>(end)).w0(0x15, static_cast<uint8_t>(end >> 8));
    } else if (pick < 80) {
        s.w0(static_cast<uint8_t>(0x19 + r.below(2)), r.byte()); // delta-N
    } else if (pick < 92) {
        s.w0(0x1B, r.byte()); // level
    } else {
        s.w0(0x1C, r.byte());
    }
}

ym_script stream(const std::string& name, uint32_t seed, uint32_t units) {
    random_source r(seed);
    ym_script_builder s(name);
    s.rom(ym_sample_rom());
    while (s.now() < STREAM_FRAMES) {
        s.wait(r.chance(10) ? r.below(2000) : r.below(40));
        uint32_t count = 1 + r.below(r.chance(20) ? 8 : 2);
        for (uint32_t i = 0; i < count; i++) {
            uint32_t unit = 1u << r.below(4);
            if (!(units & unit)) continue;
            switch (unit) {
            case UNIT_FM: fm_write(s, r); break;
            case UNIT_SSG: ssg_write(s, r); break;
            case UNIT_ADPCM_A: adpcm_a_write(s, r); break;
            default: adpcm_b_write(s, r); break;
            }
        }
    }
    return s.done(2000);
}

} // namespace

std::vector<ym_script> ym_random_streams() {
    struct config {
        const char* name;
        uint32_t units;
        uint32_t seeds;
    };
    const config configs[] = {{"fm", UNIT_FM, 8},           {"ssg", UNIT_SSG, 4},
                              {"adpcm_a", UNIT_ADPCM_A, 4}, {"adpcm_b", UNIT_ADPCM_B, 4},
                              {"everything", UNIT_ALL, 8}};
    std::vector<ym_script> streams;
    for (const config& c : configs)
        for (uint32_t seed = 1; seed <= c.seeds; seed++)
            streams.push_back(stream(std::string("random_") + c.name + "_" + std::to_string(seed), seed, c.units));
    return streams;
}
