// Internals of the YM2610 model shared between its files and with its tests.
#pragma once

#include <array>
#include <cstdint>

#include "sound/ym2610/ym2610.h"

// --- timing ---
constexpr uint32_t YM_CLOCKS_PER_SAMPLE = 144;     // chip clocks per output frame
// The envelope generator runs every third sample, and ADPCM-A (clock / 432)
// plays on the same clock.
constexpr uint32_t YM_SAMPLES_PER_EG_CLOCK = 3;
constexpr uint32_t YM_TIMER_B_PRESCALE = 16;       // timer B counts every 16 samples

// --- tables (tables.cpp) ---
extern const std::array<uint16_t, 1024> fm_sine_log; // -log2(|sin|) x 256 over a full cycle, bit 15 = negative half
extern const std::array<uint16_t, 256> fm_exp_out; // operator magnitude for the fraction of an attenuation
extern const std::array<uint16_t, 8192> fm_level;  // operator magnitude for a whole attenuation
extern const uint8_t fm_detune_table[32][4];// detune in phase steps per key code and DT magnitude
extern const std::array<std::array<uint8_t, 8>, 64> fm_eg_increment;// envelope increments per rate over eight clocks
extern const std::array<uint8_t, 64> fm_eg_shift; // envelope clocks per increment step, as a shift
extern const uint8_t fm_lfo_period[8];      // frames per LFO step for each LFO rate (see tables.cpp)
extern const uint16_t ssg_amplitude[32];    // SSG channel amplitude per 5-bit volume
extern const int16_t adpcm_a_step_size[49]; // ADPCM-A step sizes
extern const int8_t adpcm_a_step_adjust[8]; // ADPCM-A step index change per nibble magnitude
struct adpcm_a_decode_entry {
    int16_t delta;      // change of the accumulator
    uint8_t next_index; // step index for the next nibble
};
extern const std::array<std::array<adpcm_a_decode_entry, 16>, 49> adpcm_a_decode; // per step index and nibble
extern const uint8_t adpcm_b_step_factor[8];// ADPCM-B step size factor / 64 per nibble magnitude

// --- FM engine (fm_engine.cpp, fm_envelope.cpp) ---
enum : uint8_t { FM_EG_ATTACK = 0, FM_EG_DECAY = 1, FM_EG_SUSTAIN = 2, FM_EG_RELEASE = 3 };
constexpr uint32_t FM_ENV_SILENT = 0x3FF;
constexpr uint32_t FM_ATT_SHIFT = 2;      // envelope units are four log-sine units
constexpr uint32_t FM_ATT_SILENT = FM_ENV_SILENT << FM_ATT_SHIFT;
// From this attenuation on an operator gives 0 whatever its phase: the
// exponent table's 13-bit magnitudes are shifted out entirely.
constexpr uint32_t FM_ATT_INAUDIBLE = 13 << 8;
constexpr uint32_t FM_PHASE_SHIFT = 12;   // the 20-bit phase counter sits in the top bits

void fm_reset(fm_state& fm, uint8_t channel_mask);
// Channel and operator registers 0x30-0xB6 of either bank, and the LFO (0x22).
void fm_write(fm_state& fm, uint32_t bank, uint8_t reg, uint8_t data);
// Register 0x28.
void fm_key_write(fm_state& fm, uint8_t data);
// Channel-3 mode bits of register 0x27.
void fm_set_ch3_mode(fm_state& fm, uint8_t ch3_mode);
// Timer A overflow in CSM mode: key on the four operators of channel 3.
void fm_csm_key_on(fm_state& fm);
// One frame of all existing channels, added to left and right.
// Returns true when the envelope clock (also ADPCM-A's) ticked in this sample.
bool fm_generate(fm_state& fm, int32_t& left, int32_t& right);

// Recomputes a channel's key codes, rates and phase steps after a pitch change.
void fm_update_channel(fm_state& fm, uint32_t channel);
// Envelope of one operator.
void fm_envelope_key(fm_operator& op, bool on);
void fm_envelope_update_rates(fm_operator& op);
void fm_envelope_update_attenuation(fm_operator& op);
// Chooses which envelope clocks the operator needs after a change of state, rate or SSG-EG.
void fm_envelope_select(fm_operator& op);
// The SSG-EG step that runs every frame; returns 1 while the operator still needs it.
uint8_t fm_envelope_ssg_eg_frame(fm_operator& op);
void fm_envelope_clock(fm_state& fm);

// --- SSG (ssg.cpp) ---
constexpr uint8_t SSG_REGISTERS = 0x0E;            // 0x0E and 0x0F (I/O ports) are not the SSG's
void ssg_reset(ssg_state& ssg);
// Registers 0x00-0x0D.
void ssg_write(ssg_state& ssg, uint8_t reg, uint8_t data);
// The register as written.
uint8_t ssg_read(const ssg_state& ssg, uint8_t reg);
// The SSG output of one frame.
int32_t ssg_generate(ssg_state& ssg);

// --- ADPCM-A (adpcm_a.cpp) ---
void adpcm_a_reset(adpcm_a_state& a);
// Registers 0x00-0x2F of bank 1; a key-off by dump does not raise a flag.
void adpcm_a_write(adpcm_a_state& a, uint8_t reg, uint8_t data);
// One step of the unit, at each envelope clock; returns the end flags
// (bits 0-5) raised now. The output sums are in a.out_left / a.out_right.
uint8_t adpcm_a_clock(adpcm_a_state& a, ym_interface& intf);

// --- ADPCM-B (adpcm_b.cpp) ---
void adpcm_b_reset(adpcm_b_state& b);
// Registers 0x10-0x1B of bank 0.
void adpcm_b_write(adpcm_b_state& b, uint8_t reg, uint8_t data);
// Advances one frame; b.end_reached tells whether the sample has ended.
void adpcm_b_clock(adpcm_b_state& b, ym_interface& intf);
// Adds the frame's output to left and right.
void adpcm_b_output(const adpcm_b_state& b, int32_t& left, int32_t& right);
