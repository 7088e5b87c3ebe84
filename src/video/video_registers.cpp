// The register side of the video controller: video RAM behind its address,
// data and modulo registers, the mode register, the raster line counter, the
// raster timer (level-2 interrupt), the vertical blank (level-1 interrupt)
// and the interrupt acknowledge. Eight word registers at $3C0000-$3C000E,
// repeated through $3C0000-$3DFFFF.
#include <cstdint>
#include <cstring>

#include "app/app.h"
#include "exec/cpu.h"
#include "exec/exec.h"
#include "video/video.h"
#include "video/video_internal.h"

constexpr int64_t NO_TIMER_EVENT = INT64_MAX;
constexpr uint32_t TIMER_RELOAD_STOP = 0xFFFFFFFF;  // every arming stops the timer
constexpr int64_t CYCLES_PER_TIMER_TICK = 2;
// The raster line field reads 0x100-0x1FF for lines 0-255 and 0xF8-0xFF for
// lines 256-263, the counter's values on the real chip.
constexpr int64_t LINE_FIELD_OFFSET = 0x100;
constexpr int64_t LINE_FIELD_LIMIT = 0x200;
constexpr int64_t LINE_FIELD_WRAP = 8;
constexpr int LINE_FIELD_SHIFT = 7;
constexpr uint8_t MODE_ANIM_DISABLE_BIT = 3;
constexpr uint8_t MODE_TIMER_CONTROL_MASK = 0xF0;

uint16_t vram[VRAM_WORDS];          // video RAM; see vram_index for what the registers reach
uint16_t vram_address;              // VRAM address register
uint16_t vram_modulo;               // added to the address after each data write
uint8_t anim_speed;                 // the counter steps every anim_speed + 1 vertical blanks
uint8_t anim_countdown;             // vertical blanks left before the next step
uint8_t anim_disabled;              // 1: the auto-animation counter is held
uint8_t anim_counter;               // auto-animation counter, wraps at 256
uint8_t timer_control;              // TIMER_* bits, stored as written
uint32_t timer_reload;              // raster-timer reload in 2-cycle ticks
int64_t next_timer_event = NO_TIMER_EVENT;  // cycle of the next expiry; NO_TIMER_EVENT: stopped

// --- raster timer ---

// A reload of R expires R + 1 ticks after the base cycle.
static void arm_timer_from(int64_t base_cycle) {
    if (timer_reload == TIMER_RELOAD_STOP) {
        next_timer_event = NO_TIMER_EVENT;
        return;
    }
    next_timer_event = base_cycle + CYCLES_PER_TIMER_TICK * (int64_t)timer_reload + CYCLES_PER_TIMER_TICK;
    exec_clamp_run_target(next_timer_event);
}

// --- registers ---

static uint16_t compose_mode_word() {
    int64_t line = (cpu_state.cycles - frame_start_cycle) / CYCLES_PER_LINE;
    int64_t field = line + LINE_FIELD_OFFSET < LINE_FIELD_LIMIT ? line + LINE_FIELD_OFFSET : line - LINE_FIELD_WRAP;
    return (uint16_t)(((uint64_t)field << LINE_FIELD_SHIFT) & 0xFFFF) | (anim_counter & 7);
}

static void write_vram_data(uint16_t value) {
    vram[vram_index(vram_address)] = value;
    // Stepping wraps within the low 15 bits and never changes bit 15.
    uint16_t stepped = (uint16_t)(vram_address + vram_modulo);
    vram_address = (uint16_t)((stepped & 0x7FFF) | (vram_address & VRAM_UPPER_BIT));
}

static void acknowledge_interrupts(uint16_t value) {
    uint8_t clear = 0;
    if (value & 1) clear |= IRQ_RESET;
    if (value & 2) clear |= IRQ_TIMER;
    if (value & 4) clear |= IRQ_VBLANK;
    cpu_state.pending_irq &= (uint8_t)~clear;
    exec_sync_irq();
}

uint16_t vreg_read(uint32_t address) {
    switch (address & 0x6) {
    case 0x0:  // $3C0000 and $3C0008: VRAM word at the address (R)
    case 0x2:  // $3C0002 and $3C000A: VRAM word at the address (R)
        return vram[vram_index(vram_address)];
    case 0x4:  // $3C0004 and $3C000C: VRAM modulo (R)
        return vram_modulo;
    default:   // $3C0006 and $3C000E: mode word with the raster line (R)
        return compose_mode_word();
    }
}

void vreg_write(uint32_t address, uint16_t value) {
    switch (address & 0xE) {
    case 0x0:  // $3C0000: VRAM address (W)
        vram_address = value;
        break;
    case 0x2:  // $3C0002: VRAM data, then the address steps by the modulo (W)
        write_vram_data(value);
        break;
    case 0x4:  // $3C0004: VRAM modulo (W)
        vram_modulo = value;
        break;
    case 0x6:  // $3C0006: mode: bits 8-15 anim speed, 4-7 timer control, 3 anim stop (W)
        anim_speed = (uint8_t)(value >> 8);
        anim_disabled = (value >> MODE_ANIM_DISABLE_BIT) & 1;
        timer_control = (uint8_t)(value & MODE_TIMER_CONTROL_MASK);
        break;
    case 0x8:  // $3C0008: timer reload, high word; does not arm (W)
        timer_reload = ((uint32_t)value << 16) | (timer_reload & 0xFFFF);
        break;
    case 0xA:  // $3C000A: timer reload, low word; arms when control bit 5 is set (W)
        timer_reload = (timer_reload & 0xFFFF0000) | value;
        if (timer_control & TIMER_ARM_ON_RELOAD) arm_timer_from(cpu_state.cycles);
        break;
    case 0xC:  // $3C000C: interrupt acknowledge: bit 0 reset, 1 timer, 2 vertical blank (W)
        acknowledge_interrupts(value);
        break;
    default:   // $3C000E: nothing
        break;
    }
}

void vreg_reset() {
    std::memset(vram, 0, sizeof vram);
    vram_address = 0;
    vram_modulo = 1;
    anim_speed = 0;
    anim_countdown = 0;
    anim_disabled = 0;
    anim_counter = 0;
    timer_control = 0;
    timer_reload = 0;
    next_timer_event = NO_TIMER_EVENT;
}

int64_t vreg_next_timer_event() { return next_timer_event; }

void vreg_timer_fire() {
    int64_t scheduled = next_timer_event;
    if (scheduled == NO_TIMER_EVENT) return;  // a stopped timer has nothing to expire
    next_timer_event = NO_TIMER_EVENT;
    if (timer_control & TIMER_IRQ_ENABLE) cpu_state.pending_irq |= IRQ_TIMER;
    // Re-arming from the scheduled cycle keeps a periodic timer from drifting
    // when an expiry is handled late.
    if (timer_control & TIMER_ARM_ON_EXPIRY) arm_timer_from(scheduled);
}

void vreg_vblank() {
    cpu_state.pending_irq |= IRQ_VBLANK;
    if (!anim_disabled) {
        if (anim_countdown != 0) {
            anim_countdown--;
        } else {
            anim_countdown = anim_speed;
            anim_counter++;
        }
    }
    if (timer_control & TIMER_ARM_ON_VBLANK) arm_timer_from(cpu_state.cycles);
}
