// The YM2610 chip object: register map, status and flags, the two timers
// (run on the owner's clock through the interface) and frame generation.
#include "sound/ym2610/ym2610.h"

#include <cstring>

#include "sound/ym2610/ym2610_internal.h"

namespace {

// After a data write the chip is busy for 32 of its internal cycles (six
// chip clocks each).
constexpr uint32_t BUSY_CLOCKS = 32 * 6;
constexpr uint32_t TIMER_A = 0;
constexpr uint32_t TIMER_B = 1;
constexpr int32_t TIMER_STOP = -1;

// register 0x27
constexpr uint8_t MODE_LOAD_A = 0x01;
constexpr uint8_t MODE_LOAD_B = 0x02;
constexpr uint8_t MODE_ENABLE_A = 0x04;
constexpr uint8_t MODE_ENABLE_B = 0x08;
constexpr uint8_t MODE_RESET_A = 0x10;
constexpr uint8_t MODE_RESET_B = 0x20;
constexpr uint8_t STATUS_TIMER_A = 0x01;
constexpr uint8_t STATUS_TIMER_B = 0x02;
constexpr uint8_t STATUS_BUSY = 0x80;
constexpr uint8_t END_FLAG_ADPCM_B = 0x80;
constexpr uint8_t END_STATE_ADPCM_B = 0x40; // hidden: ADPCM-B's end state as last seen
constexpr uint8_t END_FLAGS = 0xBF;        // bits 0-5 ADPCM-A, bit 7 ADPCM-B
constexpr uint8_t READ_ID_REGISTER = 0xFF; // reads back the chip's ID through the data port
constexpr uint8_t CHIP_ID = 0x01;
constexpr uint8_t IO_PORT_READ = 0xFF;     // registers 0x0E/0x0F: the I/O ports are not wired
constexpr int32_t OUTPUT_MAX = 32767;      // FM and ADPCM are summed and clamped to 16 bits in the chip
constexpr int32_t OUTPUT_MIN = -32768;
constexpr uint8_t PAN_RESET = 0xC0;

} // namespace

ym2610::ym2610(ym_interface& intf_, uint8_t fm_channel_mask)
    : intf(intf_), channel_mask(fm_channel_mask), fidelity(2), address(0), address_bank(0), regs{}, mode(0),
      status(0), irq_state(0), end_flags(0), flag_mask(END_FLAGS), fm{}, ssg{}, adpcm_a{}, adpcm_b{} {
    intf.engine = this;
    // The state is cleared here without calling the owner, whose own
    // construction may not be complete yet; reset() also tells the owner.
    fm_reset(fm, channel_mask);
    ssg_reset(ssg);
    adpcm_a_reset(adpcm_a);
    adpcm_b_reset(adpcm_b);
    for (uint8_t reg = 0xB4; reg <= 0xB6; reg++) regs[0][reg] = regs[1][reg] = PAN_RESET;
}

// The address latch and the frame phases of the SSG and ADPCM-A outlive a
// reset, as the chip's own counters do.
void ym2610::reset() {
    std::memset(regs, 0, sizeof regs);
    for (uint8_t reg = 0xB4; reg <= 0xB6; reg++) regs[0][reg] = regs[1][reg] = PAN_RESET;
    mode = 0;
    status = 0;
    end_flags = 0;
    flag_mask = END_FLAGS;
    fm_reset(fm, channel_mask);
    ssg_reset(ssg);
    adpcm_a_reset(adpcm_a);
    adpcm_b_reset(adpcm_b);
    intf.ym_set_timer(TIMER_A, TIMER_STOP);
    intf.ym_set_timer(TIMER_B, TIMER_STOP);
    if (irq_state) {
        irq_state = 0;
        intf.ym_update_irq(false);
    }
}

// --- registers ---

void ym2610::write_bank0(uint8_t reg, uint8_t data) {
    regs[0][reg] = data;
    if (reg < SSG_REGISTERS) {
        ssg_write(ssg, reg, data);
        return;
    }
    if (reg < 0x10) return; // I/O ports: not wired
    if (reg < 0x1C) { // ADPCM-B
        adpcm_b_write(adpcm_b, reg, data);
        return;
    }
    // Any write of the FM engine's range (0x1D-0xFF) makes it look at the key bits again.
    if (reg > 0x1C) fm.modified = 1;
    switch (reg) {
    case 0x1C: // ADPCM flag control: a set bit clears its end flag and hides it until cleared
        flag_mask = static_cast<uint8_t>(~data & END_FLAGS);
        end_flags &= static_cast<uint8_t>(~(data & END_FLAGS));
        break;
    case 0x22: // LFO
        fm_write(fm, 0, reg, data);
        break;
    case 0x24: // timer A high 8 bits
    case 0x25: // timer A low 2 bits
    case 0x26: // timer B
        break; // read when the timer is (re)started
    case 0x27: // mode: channel-3 mode, timer reset/enable/load
        intf.ym_sync_mode_write(data);
        break;
    case 0x28: // key on/off
        fm_key_write(fm, data);
        break;
    default:
        if (reg >= 0x30) fm_write(fm, 0, reg, data);
        break;
    }
}

void ym2610::write_bank1(uint8_t reg, uint8_t data) {
    regs[1][reg] = data;
    if (reg < 0x30) {
        adpcm_a_write(adpcm_a, reg, data);
        return;
    }
    fm.modified = 1;
    fm_write(fm, 1, reg, data);
}

void ym2610::write(uint32_t offset, uint8_t data) {
    switch (offset & 3) {
    case 0: // address, bank 0
        address = data;
        address_bank = 0;
        break;
    case 1: // data, bank 0 (ignored while a bank-1 address is latched)
        if (address_bank != 0) break;
        write_bank0(address, data);
        intf.ym_set_busy_end(BUSY_CLOCKS);
        break;
    case 2: // address, bank 1
        address = data;
        address_bank = 1;
        break;
    case 3: // data, bank 1 (ignored while a bank-0 address is latched)
        if (address_bank != 1) break;
        write_bank1(address, data);
        intf.ym_set_busy_end(BUSY_CLOCKS);
        break;
    }
}

uint8_t ym2610::read(uint32_t offset) {
    switch (offset & 3) {
    case 0: // status: busy (7), timer B (1), timer A (0)
        return static_cast<uint8_t>((intf.ym_is_busy() ? STATUS_BUSY : 0) | status);
    case 1: // data: SSG registers, the I/O ports and the ID
        if (address_bank != 0) return 0;
        if (address < SSG_REGISTERS) return ssg_read(ssg, address);
        if (address < 0x10) return IO_PORT_READ;
        return address == READ_ID_REGISTER ? CHIP_ID : 0;
    case 2: // ADPCM end flags; an end hidden by register 0x1C shows once unhidden
        return end_flags & flag_mask;
    default:
        return 0;
    }
}

// --- timers and interrupts ---

static int32_t timer_a_clocks(const uint8_t* bank0) {
    uint32_t value = (static_cast<uint32_t>(bank0[0x24]) << 2) | (bank0[0x25] & 3);
    return static_cast<int32_t>((1024 - value) * YM_CLOCKS_PER_SAMPLE);
}

static int32_t timer_b_clocks(const uint8_t* bank0) {
    return static_cast<int32_t>((256u - bank0[0x26]) * YM_CLOCKS_PER_SAMPLE * YM_TIMER_B_PRESCALE);
}

void ym2610::engine_mode_write(uint8_t data) {
    uint8_t old = mode;
    mode = data;
    fm.modified = 1;
    if ((data >> 6) != fm.ch3_mode) fm_set_ch3_mode(fm, data >> 6);
    if (data & MODE_RESET_A) status &= static_cast<uint8_t>(~STATUS_TIMER_A);
    if (data & MODE_RESET_B) status &= static_cast<uint8_t>(~STATUS_TIMER_B);
    // A load bit starts its timer from the register value when it turns on
    // and stops it when it turns off; one that stays on leaves it running.
    if ((data ^ old) & MODE_LOAD_A) intf.ym_set_timer(TIMER_A, (data & MODE_LOAD_A) ? timer_a_clocks(regs[0]) : TIMER_STOP);
    if ((data ^ old) & MODE_LOAD_B) intf.ym_set_timer(TIMER_B, (data & MODE_LOAD_B) ? timer_b_clocks(regs[0]) : TIMER_STOP);
    intf.ym_sync_check_interrupts();
}

void ym2610::engine_check_interrupts() {
    uint8_t asserted = (status & (STATUS_TIMER_A | STATUS_TIMER_B)) ? 1 : 0;
    if (asserted == irq_state) return;
    irq_state = asserted;
    intf.ym_update_irq(asserted != 0);
}

// An overflow raises the timer's flag when its enable bit is set, keys the
// channel-3 operators in CSM mode (timer A) and reloads the timer. A timer
// the chip has stopped cannot overflow: a late report of one is ignored.
void ym2610::engine_timer_expired(uint32_t timer) {
    if (timer == TIMER_A) {
        if (!(mode & MODE_LOAD_A)) return;
        if (mode & MODE_ENABLE_A) status |= STATUS_TIMER_A;
        fm_csm_key_on(fm);
        intf.ym_set_timer(TIMER_A, timer_a_clocks(regs[0]));
    } else {
        if (!(mode & MODE_LOAD_B)) return;
        if (mode & MODE_ENABLE_B) status |= STATUS_TIMER_B;
        intf.ym_set_timer(TIMER_B, timer_b_clocks(regs[0]));
    }
    intf.ym_sync_check_interrupts();
}

// --- generation ---

void ym2610::set_fidelity(int value) { fidelity = value; }

uint32_t ym2610::sample_rate(uint32_t input_clock) const { return input_clock / YM_CLOCKS_PER_SAMPLE; }

static int32_t clamp_output(int32_t value) {
    return value > OUTPUT_MAX ? OUTPUT_MAX : (value < OUTPUT_MIN ? OUTPUT_MIN : value);
}

// ADPCM-B's end flag rises when the unit's end state turns on and falls
// when it turns off (a restart, a control write without start, a reset).
void ym2610::track_adpcm_b_end() {
    uint8_t state = adpcm_b.end_reached ? END_STATE_ADPCM_B : 0;
    if ((state ^ end_flags) & END_STATE_ADPCM_B)
        end_flags = static_cast<uint8_t>((end_flags & ~(END_STATE_ADPCM_B | END_FLAG_ADPCM_B)) | state | (state << 1));
}

void ym2610::generate(output* out, uint32_t frames) {
    for (uint32_t i = 0; i < frames; i++) {
        int32_t left = 0, right = 0;
        // ADPCM-A steps on the FM envelope clock, so that the two stay in
        // phase through resets, as on the chip.
        if (fm_generate(fm, left, right)) end_flags |= adpcm_a_clock(adpcm_a, intf);
        adpcm_b_clock(adpcm_b, intf);
        track_adpcm_b_end();
        left += adpcm_a.out_left;
        right += adpcm_a.out_right;
        adpcm_b_output(adpcm_b, left, right);
        out[i].data[0] = clamp_output(left);
        out[i].data[1] = clamp_output(right);
        out[i].data[2] = ssg_generate(ssg);
    }
}
