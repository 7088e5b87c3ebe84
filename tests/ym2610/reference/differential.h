// Differential test of our YM2610 model against the reference model: a
// script of register writes, each applied before a given output frame, runs
// through both chips one frame per call (as the sound subsystem asks), and
// every frame's three outputs and the read-back of the status, SSG data and
// ADPCM end-flag ports must be the same.
#pragma once

#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

// One port write (offset 0-3 as the chip's write) before output frame `frame`,
// or a reset of both chips (offset YM_SCRIPT_RESET), as a machine reset does.
constexpr uint8_t YM_SCRIPT_RESET = 0xFF;
struct ym_script_write {
    uint32_t frame;
    uint8_t offset;
    uint8_t value;
};

struct ym_script {
    std::string name;                  // a C identifier: it names the test
    std::vector<ym_script_write> writes; // in the order they are applied
    uint32_t frames = 0;               // output frames to compare
    std::vector<uint8_t> rom;          // sample memory of both ADPCM units
};

// Test output names a script, not its bytes.
inline void PrintTo(const ym_script& script, std::ostream* os) { *os << script.name; }

// Builds a script in time order: writes go to the current frame.
class ym_script_builder {
public:
    explicit ym_script_builder(std::string name);
    ym_script_builder& at(uint32_t frame);   // current frame = frame (never backwards)
    ym_script_builder& wait(uint32_t frames); // current frame += frames
    ym_script_builder& w0(uint8_t reg, uint8_t value); // bank 0 register (ports 4, 5)
    ym_script_builder& w1(uint8_t reg, uint8_t value); // bank 1 register (ports 6, 7)
    ym_script_builder& port(uint8_t offset, uint8_t value); // one raw port write
    ym_script_builder& reset();                             // both chips to their reset state
    ym_script_builder& rom(std::vector<uint8_t> bytes);
    uint32_t now() const { return current; }
    // The script, comparing frames up to the current frame plus `tail`.
    ym_script done(uint32_t tail);

private:
    ym_script script;
    uint32_t current = 0;
};

// What the two chips did differently; empty `first` when they agree.
struct ym_difference {
    std::string first;       // description of the first differing frame
    uint32_t differing_frames = 0;
};

ym_difference ym_compare(const ym_script& script);

// Scripts of each unit (one file each) and the seeded random streams.
std::vector<ym_script> ym_fm_scripts();
std::vector<ym_script> ym_ssg_scripts();
std::vector<ym_script> ym_adpcm_scripts();
std::vector<ym_script> ym_chip_scripts(); // the units together: clamp, resets
std::vector<ym_script> ym_random_streams();

// Shared sample memory for the ADPCM scripts and streams: our encoder's
// output for a few test signals (silence, tones, full-scale square waves,
// noise) and raw random bytes, on 256-byte blocks. `sample_blocks` gives the
// first block and block count of each.
struct ym_sample_block {
    const char* what;
    uint16_t first_block;
    uint16_t blocks;
    bool adpcm_b; // encoded for ADPCM-B (else ADPCM-A, or raw bytes)
};
const std::vector<uint8_t>& ym_sample_rom();
const std::vector<ym_sample_block>& ym_sample_blocks();
// The block of that name (the first block when there is none).
const ym_sample_block& ym_sample_named(const char* what);
