// Internals of the sound subsystem, shared between its files and its tests:
// the sound processor's bus state, the chip's register mirror and timers, the
// clocks and the sample ring.
#pragma once

#include <cstdint>

#include "app/app.h"
#include "sound/sound.h"
#include "sound/z80/z80.h"

// --- clocks and sizes ---
// CYCLES_PER_FRAME, the 68000 cycles of one video frame, is the frame
// schedule's own (app/app.h).
constexpr int64_t CYCLES_PER_T_STATE = 3;          // 12 MHz 68000, 4 MHz Z80
constexpr int64_t T_STATES_PER_SAMPLE = 72;        // one chip sample: 144 clocks at 8 MHz
constexpr uint64_t SYSTEM_SOUND_ROM_SIZE = 131072; // the system sound ROM is always mapped as 128 KB
constexpr uint32_t SOUND_RAM_SIZE = 2048;
constexpr uint64_t SAMPLE_RING_FRAMES = 16384;
constexpr int SAMPLE_ROMS_MAX = 8;
constexpr uint16_t Z80_IRQ_ENTRY = 0x0038;         // IM 1 entry
constexpr uint16_t Z80_NMI_ENTRY = 0x0066;

// --- sound-processor bus (sound_bus.cpp) ---
extern const uint8_t* sound_game_rom;         // the game's sound program ROM as loaded
extern uint64_t sound_game_rom_size;
extern const uint8_t* sound_system_rom;       // "syssnd.bin", mapped as 128 KB
extern uint64_t sound_system_rom_loaded;      // bytes actually loaded; reads past them give 0xFF
extern int sound_rom_select;                  // 1 = system ROM mapped, 0 = the game's; set through sound_select_rom
extern uint8_t sound_ram[SOUND_RAM_SIZE];     // the Z80's work RAM at $F800
extern uint32_t sound_banks[4];               // ROM offsets of the windows at $F000, $E000, $C000, $8000
extern uint8_t command_latch;                 // last command from the 68000
extern uint8_t reply_latch;                   // last reply from the Z80
extern int command_pending;                   // a command waits for the Z80's read of port 0
extern int nmi_enabled;                       // the Z80 program allows command NMIs
extern int nmi_line;                          // level of the NMI line as last computed
extern uint32_t command_trace_count;          // commands seen while tracing

// Stores the ROM images (start-up only).
void sound_bus_set_roms(const uint8_t* game_rom, uint64_t game_rom_size,
                        const uint8_t* system_rom, uint64_t system_rom_size);
// RAM, banks and the NMI state back to their reset values; the latches stay.
void sound_bus_reset();
void sound_update_nmi();
uint8_t snd_mem_read(uint64_t context, uint16_t address);
void snd_mem_write(uint64_t context, uint16_t address, uint8_t value);
uint8_t snd_port_in(z80_state* state, uint8_t port);
void snd_port_out(z80_state* state, uint8_t port, uint8_t value);

// --- the FM/ADPCM chip (varakon_ym.cpp) and its timers (chip_timers.cpp) ---
struct ym_mirror_t {
    uint8_t address_latch[2];     // last byte written to port 4 (bank 0) and port 6 (bank 1)
    uint8_t registers[2][256];    // last byte written to each register of each bank
    uint8_t ym_timer_control;     // last value written to bank-0 register 0x27
    uint8_t timer_status;         // bit 0 timer A overflowed, bit 1 timer B; read at port 4
};
extern ym_mirror_t ym_mirror;
extern int64_t timer_a_deadline;  // sound clock of timer A's next overflow; INT64_MAX = stopped
extern int64_t timer_b_deadline;
extern int64_t ym_write_count;    // bank-0 data writes (trace only)
extern int64_t ym_key_count;      // bank-0 writes to the key-on register 0x28 (trace only)

// One output frame of the chip: FM and ADPCM left, right, and the SSG.
struct ym_frame {
    int32_t fm_left;
    int32_t fm_right;
    int32_t ssg;
};

void ym_create(const uint8_t* const roms[], const uint64_t sizes[], int count);
void ym_reset();
void ym_write(int offset, uint8_t value);
uint8_t ym_read(int offset);
// Asks the model for one output frame; returns 0 (and leaves out alone) while no chip exists.
int ym_generate_frame(ym_frame* out);
// The sample-ROM read that the model makes through its interface (0 without a chip).
uint8_t ym_sample_read(uint32_t access_class, uint32_t address);
void ym_mirror_write(int offset, uint8_t value);
// The Z80's accesses to ports 4-7 (offset = port & 3).
void ym_port_out(int offset, uint8_t value);
uint8_t ym_port_in(int offset);

// Timers (chip_timers.cpp).
void ym_timers_reset();
void ym_timer_control_write(uint8_t value);
void ym_timers_catch_up();
// 1 while an enabled timer flag is up: the Z80's IRQ input.
int ym_irq_level();

// --- timing, generation and the ring (sound_timing.cpp, sample_ring.cpp) ---
struct sample_ring_t {
    int16_t frames[SAMPLE_RING_FRAMES][2];  // stereo frames, left first
    uint64_t ring_read;                     // index of the oldest frame
    uint64_t ring_count;                    // frames held
};
extern sample_ring_t sample_ring;
extern z80_state sound_cpu;         // the sound processor
extern int64_t sound_clock;         // T-states the Z80 has run to
extern int64_t generated_frames;    // sample-clock index of the next frame to generate
extern int sound_trace;             // VK_AUDIO_TRACE was set at start-up
extern int64_t irq_entry_count;     // steps that entered $0038 (trace only)
extern int64_t nmi_entry_count;     // steps that entered $0066 (trace only)
extern int64_t last_traced_frame;   // frame of the last periodic trace line

// The frame number of the traces: the 68000 cycle counter in whole frames.
int64_t sound_trace_frame();
// One side of the mix: FM/ADPCM at 98 % plus SSG at 84 %, clamped to 16 bits.
int16_t ym_mix_sample(int32_t fm, int32_t ssg);
void ym_generate_mix(int16_t (*destination)[2], uint64_t count);
