// The chip's two timers, run on the sound clock instead of inside the chip
// model: timer A counts (1024 - TA) sample periods, timer B (256 - TB) times 16
// sample periods. Their overflow flags are what the Z80 reads at port 4, and
// with their enable bits they drive the Z80's IRQ input as a level.
#include <climits>
#include <cstdio>

#include "sound/sound_internal.h"

constexpr int64_t TIMER_A_UNIT = T_STATES_PER_SAMPLE;       // 72 T-states per count
constexpr int64_t TIMER_B_UNIT = 16 * T_STATES_PER_SAMPLE;  // 1,152 T-states per count
constexpr int64_t TIMER_STOPPED = INT64_MAX;

constexpr uint8_t REG_TIMER_A_HIGH = 0x24;  // TA bits 9-2
constexpr uint8_t REG_TIMER_A_LOW = 0x25;   // TA bits 1-0
constexpr uint8_t REG_TIMER_B = 0x26;

// Bits of register 0x27 and of the status byte.
constexpr uint8_t CTRL_LOAD_A = 0x01;
constexpr uint8_t CTRL_LOAD_B = 0x02;
constexpr uint8_t CTRL_ENABLE_A = 0x04;
constexpr uint8_t CTRL_ENABLE_B = 0x08;
constexpr uint8_t CTRL_RESET_A = 0x10;
constexpr uint8_t CTRL_RESET_B = 0x20;
constexpr uint8_t STATUS_A = 0x01;
constexpr uint8_t STATUS_B = 0x02;

int64_t timer_a_deadline = TIMER_STOPPED;  // sound clock of timer A's next overflow
int64_t timer_b_deadline = TIMER_STOPPED;  // sound clock of timer B's next overflow

// --- periods from the mirrored registers ---

static int64_t timer_a_period() {
    const uint8_t* bank0 = ym_mirror.registers[0];
    int64_t ta = bank0[REG_TIMER_A_HIGH] << 2 | (bank0[REG_TIMER_A_LOW] & 3);
    return (1024 - ta) * TIMER_A_UNIT;
}

static int64_t timer_b_period() {
    return (256 - (int64_t)ym_mirror.registers[0][REG_TIMER_B]) * TIMER_B_UNIT;
}

// --- public operations ---

void ym_timers_reset() {
    timer_a_deadline = TIMER_STOPPED;
    timer_b_deadline = TIMER_STOPPED;
}

// Register 0x27 of bank 0. A load bit that goes from 0 to 1 starts its timer
// with the period of this moment; one that stays set leaves the running timer
// alone, so a new TA or TB only counts from the next overflow on.
void ym_timer_control_write(uint8_t value) {
    uint8_t old = ym_mirror.ym_timer_control;
    if (sound_trace) {
        const uint8_t* bank0 = ym_mirror.registers[0];
        fprintf(stderr,
                "[ym] f=%lld timer ctrl %02X ctrl=%02X status=%02X ta=%02X%02X tb=%02X clock=%lld "
                "da=%lld db=%lld\n",
                (long long)sound_trace_frame(), value, old, ym_mirror.timer_status,
                bank0[REG_TIMER_A_LOW], bank0[REG_TIMER_A_HIGH], bank0[REG_TIMER_B],
                (long long)sound_clock, (long long)timer_a_deadline, (long long)timer_b_deadline);
    }
    if ((value & CTRL_LOAD_A) && !(old & CTRL_LOAD_A)) timer_a_deadline = sound_clock + timer_a_period();
    if ((value & CTRL_LOAD_B) && !(old & CTRL_LOAD_B)) timer_b_deadline = sound_clock + timer_b_period();
    if (!(value & CTRL_LOAD_A)) timer_a_deadline = TIMER_STOPPED;
    if (!(value & CTRL_LOAD_B)) timer_b_deadline = TIMER_STOPPED;
    if (value & CTRL_RESET_A) ym_mirror.timer_status &= (uint8_t)~STATUS_A;
    if (value & CTRL_RESET_B) ym_mirror.timer_status &= (uint8_t)~STATUS_B;
    ym_mirror.ym_timer_control = value;
}

// Each deadline advances from the previous one, so overflows repeat without
// drift; several overflows missed at once set the flag once.
void ym_timers_catch_up() {
    while (sound_clock >= timer_a_deadline) {
        timer_a_deadline += timer_a_period();
        ym_mirror.timer_status |= STATUS_A;
    }
    while (sound_clock >= timer_b_deadline) {
        timer_b_deadline += timer_b_period();
        ym_mirror.timer_status |= STATUS_B;
    }
}

int ym_irq_level() {
    uint8_t status = ym_mirror.timer_status;
    uint8_t control = ym_mirror.ym_timer_control;
    return ((status & STATUS_A) && (control & CTRL_ENABLE_A)) ||
           ((status & STATUS_B) && (control & CTRL_ENABLE_B));
}
