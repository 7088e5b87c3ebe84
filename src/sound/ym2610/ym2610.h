// YM2610 (OPNB) sound chip model: four FM channels of four operators, three
// SSG square-wave channels, six ADPCM-A channels and one ADPCM-B channel.
//
// The model knows nothing of the machine around it. It reaches the outside
// only through a ym_interface that its owner derives from: sample bytes are
// read through ym_external_read, the chip's timers run on the owner's clock
// through ym_set_timer / engine_timer_expired, and the IRQ output is reported
// through ym_update_irq.
//
// One output frame is one chip sample period of 144 chip clocks (55,555 Hz at
// 8 MHz) and carries three values: FM + ADPCM left, FM + ADPCM right and the
// SSG (mono). A full-volume FM carrier peaks at +-4,084, a full-scale
// ADPCM-A sample at full volume at +15,352/-15,360 and an ADPCM-B one at
// +-16,319; FM and ADPCM are summed and clamped to 16 bits inside the chip.
// The SSG output is unipolar, as the chip's is: three channels at full
// volume reach 32,764.
#pragma once

#include <cstdint>

#include "sound/ym2610/ym2610_state.h"

// Access classes of the external memory operations.
constexpr uint32_t YM_ACCESS_ADPCM_A = 1;
constexpr uint32_t YM_ACCESS_ADPCM_B = 2;

// The chip's side of the interface: what the owner may call back into.
class ym_engine_callbacks {
public:
    // Applies a write of the mode register 0x27 (timer load, enable and
    // flag-reset bits, channel-3 mode).
    virtual void engine_mode_write(uint8_t data) = 0;
    // Re-evaluates the IRQ output; reports a change through ym_update_irq.
    virtual void engine_check_interrupts() = 0;
    // Timer 0 (A) or 1 (B) has run out on the owner's clock.
    virtual void engine_timer_expired(uint32_t timer) = 0;

protected:
    ~ym_engine_callbacks() = default;
};

// The owner's side. The virtual operations keep this order.
class ym_interface {
public:
    virtual ~ym_interface() = default;
    // A write of the mode register 0x27; by default applied at once.
    virtual void ym_sync_mode_write(uint8_t data) {
        if (engine != nullptr) engine->engine_mode_write(data);
    }
    // The IRQ state may have changed; by default re-evaluated at once.
    virtual void ym_sync_check_interrupts() {
        if (engine != nullptr) engine->engine_check_interrupts();
    }
    // Starts timer 0 (A) or 1 (B) to run out after the given chip clocks,
    // or stops it (-1). When it runs out, call engine->engine_timer_expired.
    virtual void ym_set_timer(uint32_t timer, int32_t duration_in_clocks) {
        (void)timer;
        (void)duration_in_clocks;
    }
    // The chip is busy for the given chip clocks after a data write.
    virtual void ym_set_busy_end(uint32_t clocks) { (void)clocks; }
    virtual bool ym_is_busy() { return false; }
    // The IRQ output changed.
    virtual void ym_update_irq(bool asserted) { (void)asserted; }
    // Reads one byte of sample memory (YM_ACCESS_ADPCM_A or _B, 24-bit address).
    virtual uint8_t ym_external_read(uint32_t access_class, uint32_t address) {
        (void)access_class;
        (void)address;
        return 0;
    }
    virtual void ym_external_write(uint32_t access_class, uint32_t address, uint8_t data) {
        (void)access_class;
        (void)address;
        (void)data;
    }

    // Set by the chip when it is constructed.
    ym_engine_callbacks* engine = nullptr;
};

class ym2610 final : public ym_engine_callbacks {
public:
    // One generated frame.
    struct output {
        int32_t data[3]; // FM + ADPCM left, FM + ADPCM right, SSG
    };

    // fm_channel_mask selects which of the FM engine's six channel slots
    // exist; the YM2610 has four (slots 1, 2, 4 and 5).
    explicit ym2610(ym_interface& intf, uint8_t fm_channel_mask = 0x36);
    ym2610(const ym2610&) = delete;
    ym2610& operator=(const ym2610&) = delete;
    ~ym2610() = default;

    // All registers, channels, timers and flags to their power-on state.
    void reset();
    // Offset 0/2: address of bank 0/1; offset 1/3: data to the addressed register.
    void write(uint32_t offset, uint8_t data);
    // Offset 0: status (bit 7 busy, bit 1 timer B, bit 0 timer A); 1: the
    // addressed SSG register as written (0xFF for the I/O ports 0x0E/0x0F,
    // 1 for the ID register 0xFF, else 0); 2: ADPCM end flags (bits 0-5
    // ADPCM-A channels, bit 7 ADPCM-B) that register 0x1C lets through; 3: 0.
    uint8_t read(uint32_t offset);

    // Kept for the owner's sake: every setting makes one frame per 144
    // clocks with the SSG averaged over the frame's span (the system asks
    // for 2; a finer rate is not offered).
    void set_fidelity(int fidelity);
    // Output frames per second for a chip clock: one per 144 clocks.
    uint32_t sample_rate(uint32_t input_clock) const;

    void generate(output* out, uint32_t frames = 1);

    void engine_mode_write(uint8_t data) override;
    void engine_check_interrupts() override;
    void engine_timer_expired(uint32_t timer) override;

private:
    void write_bank0(uint8_t reg, uint8_t data);
    void write_bank1(uint8_t reg, uint8_t data);
    void track_adpcm_b_end();

    ym_interface& intf;      // the owner
    uint8_t channel_mask;    // existing FM channels
    int fidelity;            // see set_fidelity
    uint8_t address;         // latched register address
    uint8_t address_bank;    // bank of the latched address (0 or 1)
    uint8_t regs[2][256];    // every register as last written, per bank
    uint8_t mode;            // register 0x27 as last applied
    uint8_t status;          // timer flags: bit 0 A, bit 1 B
    uint8_t irq_state;       // IRQ output as last reported
    uint8_t end_flags;       // ADPCM end flags (bit 6: ADPCM-B's end state as last seen)
    uint8_t flag_mask;       // end flags register 0x1C lets through
    fm_state fm;
    ssg_state ssg;
    adpcm_a_state adpcm_a;
    adpcm_b_state adpcm_b;
};
