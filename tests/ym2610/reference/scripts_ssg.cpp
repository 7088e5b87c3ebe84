// Register scripts for the SSG unit.
#include "differential.h"

namespace {

// Channel A's tone at a fixed volume.
ym_script tone_a() {
    ym_script_builder s("ssg_tone_a");
    s.w0(0x00, 0x1C).w0(0x01, 0x01).w0(0x07, 0x3E).w0(0x08, 0x0F);
    return s.done(3000);
}

} // namespace

std::vector<ym_script> ym_ssg_scripts() { return {tone_a()}; }
