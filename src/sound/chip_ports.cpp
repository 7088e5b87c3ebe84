// The Z80's ports 4-7 to the chip, and the mirror of what it wrote there. The
// mirror answers the reads that the chip model cannot (the timer flags at
// port 4, the addressed register at port 5) and feeds the timers.
#include "sound/sound_internal.h"

constexpr uint8_t REG_TIMER_CONTROL = 0x27;
constexpr uint8_t REG_KEY_ON = 0x28;

ym_mirror_t ym_mirror;   // what the Z80 wrote to the chip; zeroed at init and reset
int64_t ym_write_count;  // bank-0 data writes since start; never reset
int64_t ym_key_count;    // of them, writes to the key-on register

void ym_mirror_write(int offset, uint8_t value) {
    int bank = offset >> 1;
    if ((offset & 1) == 0) {
        ym_mirror.address_latch[bank] = value;
        return;
    }
    uint8_t reg = ym_mirror.address_latch[bank];
    ym_mirror.registers[bank][reg] = value;
    if (bank != 0) return;  // bank 1 holds no timer or key register
    ym_write_count++;
    if (reg == REG_KEY_ON) ym_key_count++;
    else if (reg == REG_TIMER_CONTROL) ym_timer_control_write(value);
}

// Every write first makes the samples up to now with the chip as it was, so
// that the change is heard from this moment on.
void ym_port_out(int offset, uint8_t value) {
    ym_timers_catch_up();
    ym_mirror_write(offset, value);
    sound_generate_to_now();
    ym_write(offset, value);
}

uint8_t ym_port_in(int offset) {
    ym_timers_catch_up();
    switch (offset) {
    case 0:  // port 4: timer flags; the busy bit (7) never reads set
        return ym_mirror.timer_status;
    case 1:  // port 5: the bank-0 register that port 4 last addressed
        return ym_mirror.registers[0][ym_mirror.address_latch[0]];
    default:  // ports 6 and 7: the model's ADPCM status, made current first
        sound_generate_to_now();
        return ym_read(offset);
    }
}
