// Wraps the reference model (compiled from the reference folder with its own
// warning settings) behind reference_chip.h.
#include "reference_chip.h"

#include "ymfm_opn.h"

namespace {

// Sample memory for both ADPCM units; the timers, busy state and IRQ output
// are left to the base class, which does nothing with them, as our system does.
class rom_interface : public ymfm::ymfm_interface {
public:
    explicit rom_interface(const std::vector<uint8_t>* rom_) : rom(rom_) {}
    uint8_t ymfm_external_read(ymfm::access_class type, uint32_t address) override {
        if (type != ymfm::ACCESS_ADPCM_A && type != ymfm::ACCESS_ADPCM_B) return 0;
        return address < rom->size() ? (*rom)[address] : 0;
    }

private:
    const std::vector<uint8_t>* rom;
};

} // namespace

struct reference_chip {
    explicit reference_chip(const std::vector<uint8_t>* rom) : intf(rom), chip(intf) {}
    rom_interface intf;
    ymfm::ym2610 chip;
};

reference_chip* reference_chip_create(const std::vector<uint8_t>* rom) {
    reference_chip* c = new reference_chip(rom);
    c->chip.set_fidelity(static_cast<ymfm::opn_fidelity>(2));
    c->chip.reset();
    return c;
}

void reference_chip_destroy(reference_chip* chip) { delete chip; }
void reference_chip_reset(reference_chip* chip) { chip->chip.reset(); }
void reference_chip_write(reference_chip* chip, uint32_t offset, uint8_t value) { chip->chip.write(offset, value); }
uint8_t reference_chip_read(reference_chip* chip, uint32_t offset) { return chip->chip.read(offset); }

void reference_chip_generate(reference_chip* chip, int32_t out[3]) {
    ymfm::ym2610::output_data frame;
    chip->chip.generate(&frame, 1);
    for (int i = 0; i < 3; i++) out[i] = frame.data[i];
}
