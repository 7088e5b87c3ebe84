// The differential runner: both chips, frame by frame.
#include "differential.h"

#include <cstdio>
#include <memory>

#include "reference_chip.h"
#include "sound/ym2610/ym2610.h"

namespace {

// Our model's interface: sample memory only, as the system's.
struct rom_interface : ym_interface {
    // Points at the script's sample bytes without copying them, so it must be set before the chip
    // first reads and the script must outlive the chip.
    const std::vector<uint8_t>* rom = nullptr;
    uint8_t ym_external_read(uint32_t access_class, uint32_t address) override {
        if (access_class != YM_ACCESS_ADPCM_A && access_class != YM_ACCESS_ADPCM_B) return 0;
        // Past the end both chips' interfaces give 0, so a random sample address outside the
        // memory can't make them differ by itself.
        return address < rom->size() ? (*rom)[address] : 0;
    }
};

// Read-back ports compared after every frame: status, SSG data, ADPCM flags.
constexpr uint32_t READ_PORTS[] = {0, 1, 2};

std::string describe(const ym_script& script, uint32_t frame, const int32_t ours[3], const int32_t theirs[3],
                     const uint8_t our_reads[3], const uint8_t their_reads[3]) {
    char line[256];
    std::snprintf(line, sizeof line,
                  "%s: frame %u: ours L=%d R=%d SSG=%d status=%02X data=%02X flags=%02X, "
                  "reference L=%d R=%d SSG=%d status=%02X data=%02X flags=%02X",
                  script.name.c_str(), frame, ours[0], ours[1], ours[2], our_reads[0], our_reads[1], our_reads[2],
                  theirs[0], theirs[1], theirs[2], their_reads[0], their_reads[1], their_reads[2]);
    std::string text = line;
    // The last few writes before the frame, to find the cause quickly.
    int shown = 0;
    // Walks backwards from the newest write, so the lines come out latest first. The test runs
    // before the decrement, which lets the unsigned index stop cleanly at 0 and handles an empty
    // list.
    for (size_t i = script.writes.size(); i-- > 0 && shown < 6;) {
        const ym_script_write& w = script.writes[i];
        // Writes for later frames had not been applied yet. Those for this very frame had, so they
        // are listed.
        if (w.frame > frame) continue;
        if (w.offset == YM_SCRIPT_RESET)
            std::snprintf(line, sizeof line, "\n  reset before frame %u", w.frame);
        else
            std::snprintf(line, sizeof line, "\n  write before frame %u: port %u = %02X", w.frame, w.offset, w.value);
        text += line;
        shown++;
    }
    return text;
}

} // namespace

ym_script_builder::ym_script_builder(std::string name) { script.name = std::move(name); }

ym_script_builder& ym_script_builder::at(uint32_t frame) {
    // An earlier frame is ignored rather than obeyed, which keeps the writes sorted by frame as
    // ym_compare needs.
    if (frame > current) current = frame;
    return *this;
}

ym_script_builder& ym_script_builder::wait(uint32_t frames) {
    current += frames;
    return *this;
}

ym_script_builder& ym_script_builder::port(uint8_t offset, uint8_t value) {
    script.writes.push_back({current, offset, value});
    return *this;
}

ym_script_builder& ym_script_builder::reset() { return port(YM_SCRIPT_RESET, 0); }

// The register number must go first: the data write that follows lands in the register selected
// last.
ym_script_builder& ym_script_builder::w0(uint8_t reg, uint8_t value) { return port(0, reg).port(1, value); }
ym_script_builder& ym_script_builder::w1(uint8_t reg, uint8_t value) { return port(2, reg).port(3, value); }

ym_script_builder& ym_script_builder::rom(std::vector<uint8_t> bytes) {
    script.rom = std::move(bytes);
    return *this;
}

ym_script ym_script_builder::done(uint32_t tail) {
    // Frames run from 0 to frames - 1. With the current frame at 100 and a tail of 0, a write at
    // frame 100 is never applied, so a tail of at least 1 is needed to hear the last writes.
    script.frames = current + tail;
    return script;
}

ym_difference ym_compare(const ym_script& script) {
    rom_interface intf;
    intf.rom = &script.rom;
    auto ours = std::make_unique<ym2610>(intf);
    // Must match the fidelity set in reference_chip_create, or one frame would not cover the same
    // chip time on both sides.
    ours->set_fidelity(2);
    ours->reset();
    reference_chip* theirs = reference_chip_create(&script.rom);

    ym_difference result;
    size_t next_write = 0;
    for (uint32_t frame = 0; frame < script.frames; frame++) {
        // The index only moves forward, so each write is applied once, in list order. Writes at
        // frames 5, 5 and 9 give two before frame 5 is generated and one before frame 9.
        for (; next_write < script.writes.size() && script.writes[next_write].frame <= frame; next_write++) {
            const ym_script_write& w = script.writes[next_write];
            if (w.offset == YM_SCRIPT_RESET) {
                ours->reset();
                reference_chip_reset(theirs);
                // The reset marker is not a port, so it must not reach the write calls below.
                continue;
            }
            ours->write(w.offset, w.value);
            reference_chip_write(theirs, w.offset, w.value);
        }
        ym2610::output our_frame;
        ours->generate(&our_frame, 1);
        int32_t their_frame[3];
        reference_chip_generate(theirs, their_frame);
        uint8_t our_reads[3], their_reads[3];
        // Reads come after generating and in the same order on both chips, so any effect a read
        // has on later frames is shared.
        for (int i = 0; i < 3; i++) {
            our_reads[i] = ours->read(READ_PORTS[i]);
            their_reads[i] = reference_chip_read(theirs, READ_PORTS[i]);
        }
        bool same = true;
        for (int i = 0; i < 3; i++)
            same = same && our_frame.data[i] == their_frame[i] && our_reads[i] == their_reads[i];
        if (same) continue;
        // The old count is 0 only at the first difference, so the text is built once. The loop
        // still runs on to count every differing frame.
        if (result.differing_frames++ == 0)
            result.first = describe(script, frame, our_frame.data, their_frame, our_reads, their_reads);
    }
    reference_chip_destroy(theirs);
    return result;
}
