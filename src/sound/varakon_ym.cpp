// The connection of our YM2610 model to the system: the interface object
// that the model calls back into (above all for the ADPCM sample bytes), and
// the thin wrappers the rest of the subsystem drives the model through. The
// chip's timers, busy state and IRQ output are not used: the system runs the
// timers itself on the sound clock (chip_timers.cpp).
#include <cstdio>
#include <new>

#include "sound/sound_internal.h"
#include "sound/ym2610/ym2610.h"

// Bits 1, 2, 4 and 5: the YM2610's four FM channels among the six of the
// model's FM engine.
constexpr uint8_t YM2610_FM_CHANNELS = 0x36;
// At this fidelity one output frame is one chip sample period (72 T-states).
constexpr int YM_FIDELITY = 2;
constexpr uint32_t YM_CLOCK = 8000000;

class varakon_ym : public ym_interface {
public:
    ym2610 model;                             // the chip
    const uint8_t* rom[SAMPLE_ROMS_MAX];      // sample ROMs, in the game description's order
    uint64_t rom_size[SAMPLE_ROMS_MAX];
    int32_t rom_count;                        // 0-8

    varakon_ym() : model(*this, YM2610_FM_CHANNELS), rom{}, rom_size{}, rom_count(0) {}
    ~varakon_ym() override = default;

    // Slots 1 and 2: handed straight back to the model's engine, as the
    // model's own defaults do; the timer load and reset bits it sees there
    // come back to slots 3 and 2, which keep the model's timers silent.
    void ym_sync_mode_write(uint8_t data) override { engine->engine_mode_write(data); }
    void ym_sync_check_interrupts() override { engine->engine_check_interrupts(); }
    // Slots 3-6: the model's timers never run, it is never busy, and its IRQ
    // output is not wired.
    void ym_set_timer(uint32_t, int32_t) override {}
    void ym_set_busy_end(uint32_t) override {}
    bool ym_is_busy() override { return false; }
    void ym_update_irq(bool) override {}

    // Slot 7: ADPCM-A and ADPCM-B alike read one address space made of the
    // sample ROMs laid end to end; past the end reads 0.
    uint8_t ym_external_read(uint32_t access_class, uint32_t address) override {
        if (access_class != YM_ACCESS_ADPCM_A && access_class != YM_ACCESS_ADPCM_B) return 0;
        uint64_t offset = address;
        for (int32_t i = 0; i < rom_count; i++) {
            if (offset < rom_size[i]) return rom[i][offset];
            offset -= rom_size[i];
        }
        return 0;
    }
    // Slot 8: nothing external is writable.
    void ym_external_write(uint32_t, uint32_t, uint8_t) override {}
};

static varakon_ym* chip;  // created by the first ym_create, never freed

// --- wrappers ---

void ym_create(const uint8_t* const roms[], const uint64_t sizes[], int count) {
    if (!chip) chip = new (std::nothrow) varakon_ym();
    if (!chip) {
        fprintf(stderr, "warning: no memory for the sound chip; running without sound\n");
        return;
    }
    chip->rom_count = 0;
    for (int i = 0; i < SAMPLE_ROMS_MAX; i++) {
        chip->rom[i] = nullptr;
        chip->rom_size[i] = 0;
    }
    int kept = count < SAMPLE_ROMS_MAX ? count : SAMPLE_ROMS_MAX;
    for (int i = 0; i < kept; i++) {
        // A missing image counts as an empty ROM, so the address space stays in order.
        chip->rom[i] = roms[i];
        chip->rom_size[i] = roms[i] ? sizes[i] : 0;
    }
    chip->rom_count = kept > 0 ? kept : 0;
    chip->model.set_fidelity(YM_FIDELITY);
    chip->model.sample_rate(YM_CLOCK);
    chip->model.reset();
}

void ym_reset() {
    if (chip) chip->model.reset();
}

void ym_write(int offset, uint8_t value) {
    if (chip) chip->model.write((uint32_t)offset, value);
}

uint8_t ym_read(int offset) {
    if (!chip) return 0;
    return chip->model.read((uint32_t)offset);
}

int ym_generate_frame(ym_frame* out) {
    if (!chip) return 0;
    ym2610::output output;
    chip->model.generate(&output, 1);
    out->fm_left = output.data[0];
    out->fm_right = output.data[1];
    out->ssg = output.data[2];
    return 1;
}

uint8_t ym_sample_read(uint32_t access_class, uint32_t address) {
    if (!chip) return 0;
    ym_interface* as_interface = chip;  // through the model's view of the object
    return as_interface->ym_external_read(access_class, address);
}

