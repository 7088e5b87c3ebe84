// Register scripts for the FM unit.
#include "differential.h"

namespace {

// Channel 1, algorithm 7, S1 alone audible at full level: a plain sine.
ym_script sine_algorithm_7() {
    ym_script_builder s("fm_sine_algorithm_7");
    s.w0(0xB1, 0x07).w0(0xB5, 0xC0);
    const uint8_t operator_offset[4] = {0x0, 0x8, 0x4, 0xC};
    for (int op = 0; op < 4; op++) {
        uint8_t o = static_cast<uint8_t>(operator_offset[op] + 1);
        s.w0(static_cast<uint8_t>(0x30 + o), 0x01);
        s.w0(static_cast<uint8_t>(0x40 + o), op == 0 ? 0x00 : 0x7F);
        s.w0(static_cast<uint8_t>(0x50 + o), 0x1F);
        s.w0(static_cast<uint8_t>(0x80 + o), 0x0F);
    }
    s.w0(0xA5, 0x22).w0(0xA1, 0x6A);
    s.w0(0x28, 0xF1).wait(2000).w0(0x28, 0x01);
    return s.done(1000);
}

} // namespace

std::vector<ym_script> ym_fm_scripts() { return {sine_algorithm_7()}; }
