// The sound subsystem in time: set-up and reset, and the lazy catch-up of the
// Z80 to the 68000's present. Nothing runs on its own schedule: the Z80 is
// brought to cycles / 3 whenever the 68000 talks to it and at the end of each
// frame, and the timers follow every Z80 step.
#include <cstdlib>

#include "exec/cpu.h"
#include "sound/sound_internal.h"

z80_state sound_cpu;             // the sound processor
int64_t sound_clock;             // T-states run so far (4 MHz)
int64_t generated_frames;        // sample-clock index of the next frame to make
int sound_trace;                 // VK_AUDIO_TRACE was present at start-up
int64_t irq_entry_count;         // trace: steps that landed on the IRQ entry
int64_t nmi_entry_count;         // trace: steps that landed on the NMI entry
int64_t last_traced_frame = -1;  // trace: frame of the last periodic line

int64_t sound_trace_frame() { return cpu_state.cycles / CYCLES_PER_FRAME; }

// The part of set-up that every machine reset repeats: processor, bus state,
// chip mirror and timers, and both clocks moved to the present.
static void reset_processor_and_clocks() {
    z80_init(&sound_cpu);
    sound_cpu.read_byte = snd_mem_read;
    sound_cpu.write_byte = snd_mem_write;
    sound_cpu.port_in = snd_port_in;
    sound_cpu.port_out = snd_port_out;
    sound_bus_reset();
    ym_mirror = {};
    sound_cpu.t_states = 0;
    ym_timers_reset();
    sound_clock = cpu_state.cycles / CYCLES_PER_T_STATE;
    ym_reset();
    // No frames stand for the time before now.
    generated_frames = sound_clock / T_STATES_PER_SAMPLE;
}

int sound_init(const uint8_t* game_rom, uint64_t game_rom_size, const uint8_t* system_rom,
               uint64_t system_rom_size, const uint8_t* const sample_roms[8],
               const uint64_t sample_sizes[8], int sample_count) {
    sound_trace = getenv("VK_AUDIO_TRACE") != nullptr;
    ym_create(sample_roms, sample_sizes, sample_count);
    sound_bus_set_roms(game_rom, game_rom_size, system_rom, system_rom_size);
    reset_processor_and_clocks();
    return 0;
}

void sound_reset() { reset_processor_and_clocks(); }

void sound_run_z80() {
    // Before sound_init the processor has no callbacks: there is nothing to run.
    if (sound_cpu.read_byte == nullptr) return;
    int64_t target = cpu_state.cycles / CYCLES_PER_T_STATE;
    while (sound_clock < target) {
        // The timers' IRQ is a level, sampled before every instruction.
        if (ym_irq_level()) sound_cpu.control |= Z80_INT_PENDING;
        else sound_cpu.control &= (uint8_t)~Z80_INT_PENDING;
        uint16_t pc_before = sound_cpu.PC;
        uint32_t t_before = sound_cpu.t_states;
        z80_step(&sound_cpu);
        if (sound_cpu.PC != pc_before) {
            if (sound_cpu.PC == Z80_IRQ_ENTRY) irq_entry_count++;
            else if (sound_cpu.PC == Z80_NMI_ENTRY) nmi_entry_count++;
        }
        // The counter is 32 bits and may wrap; the difference stays right.
        sound_clock += (uint32_t)(sound_cpu.t_states - t_before);
        ym_timers_catch_up();
    }
}
