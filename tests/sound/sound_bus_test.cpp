// The sound processor's bus: command NMI edges, latches, bank select through
// the instruction that made the access, window mapping with ROM mirroring,
// RAM, and the "[audio] " lines of the 68000's side.
#include <algorithm>

#include "sound_test_support.h"

namespace {

class SoundBusTest : public testing::Test {
protected:
    sound_roms roms;
    void SetUp() override {
        set_audio_trace(nullptr);
        roms.system = halting_program();
        roms.game = halting_program();
        start_sound(roms);
    }
    void TearDown() override { set_audio_trace(nullptr); }
};

// Takes the NMI the Z80 would see (so the next one is counted afresh).
int take_nmi() {
    int pending = (sound_cpu.control & Z80_NMI_PENDING) ? 1 : 0;
    sound_cpu.control &= (uint8_t)~Z80_NMI_PENDING;
    return pending;
}

// --- NMI edges and latches ---

TEST_F(SoundBusTest, CommandNmiIsOnePerRisingEdgeOfEnabledAndPending) {
    enum step_kind { COMMAND, ENABLE, DISABLE, READ_COMMAND };
    struct step {
        step_kind kind;
        int nmi;   // NMI raised by this step
        int line;  // line level after it
    };
    struct scenario {
        const char* name;
        std::vector<step> steps;
    };
    const scenario scenarios[] = {
        {"command while disabled, then OUT ($08)",
         {{COMMAND, 0, 0}, {ENABLE, 1, 1}, {ENABLE, 0, 1}}},
        {"two commands before the read",
         {{ENABLE, 0, 0}, {COMMAND, 1, 1}, {COMMAND, 0, 1}, {READ_COMMAND, 0, 0}, {COMMAND, 1, 1}}},
        {"OUT ($18) lowers the line with a command pending",
         {{ENABLE, 0, 0}, {COMMAND, 1, 1}, {DISABLE, 0, 0}, {ENABLE, 1, 1}}},
        {"IN ($00) lowers the line; re-enabling raises nothing",
         {{ENABLE, 0, 0}, {COMMAND, 1, 1}, {READ_COMMAND, 0, 0}, {ENABLE, 0, 0}}},
    };
    for (const scenario& s : scenarios) {
        SCOPED_TRACE(s.name);
        start_sound(roms);
        uint8_t value = 0x10;
        for (const step& st : s.steps) {
            switch (st.kind) {
            case COMMAND: sound_write_command(value++); break;
            case ENABLE: snd_port_out(&sound_cpu, 0x08, 0); break;
            case DISABLE: snd_port_out(&sound_cpu, 0x18, 0); break;
            case READ_COMMAND: snd_port_in(&sound_cpu, 0x00); break;
            }
            EXPECT_EQ(take_nmi(), st.nmi);
            EXPECT_EQ(nmi_line, st.line);
        }
    }
}

TEST_F(SoundBusTest, LatchesBetweenThe68000AndTheZ80) {
    snd_port_out(&sound_cpu, 0x08, 0);
    sound_write_command(0x21);
    sound_write_command(0x42);  // overwrites the first
    EXPECT_EQ(snd_port_in(&sound_cpu, 0x00), 0x42);
    EXPECT_EQ(command_pending, 0);
    EXPECT_EQ(snd_port_in(&sound_cpu, 0x10), 0x42);  // the read keeps the latch; port & 0xF decodes
    snd_port_out(&sound_cpu, 0x00, 0x99);           // OUT ($00) clears it, whatever the value
    EXPECT_EQ(command_latch, 0);

    snd_port_out(&sound_cpu, 0x0C, 0x5A);
    EXPECT_EQ(sound_read_reply(), 0x5A);
    EXPECT_EQ(sound_read_reply(), 0x5A);  // reading has no effect

    // Ports without a function read 0 and ignore writes.
    for (uint8_t port : {0x01, 0x03, 0x0D, 0x0F, 0xFC}) {
        snd_port_out(&sound_cpu, port, 0x77);
        EXPECT_EQ(snd_port_in(&sound_cpu, port), 0) << (int)port;
    }
    EXPECT_EQ(reply_latch, 0x77);  // ...but $FC is port 12: the reply
}

TEST_F(SoundBusTest, ResetKeepsLatchesAndClearsTheRest) {
    snd_port_out(&sound_cpu, 0x08, 0);
    sound_write_command(0x33);
    snd_port_out(&sound_cpu, 0x0C, 0x44);
    snd_mem_write(0, 0xF900, 0x55);
    sound_banks[2] = 0x6000;
    sound_reset();
    EXPECT_EQ(command_latch, 0x33);
    EXPECT_EQ(reply_latch, 0x44);
    EXPECT_EQ(command_pending, 0);
    EXPECT_EQ(nmi_enabled, 0);
    EXPECT_EQ(nmi_line, 0);
    EXPECT_EQ(sound_ram[0x100], 0);
    EXPECT_EQ(sound_banks[2], 0xC000u);
    start_sound(roms);
    EXPECT_EQ(command_latch, 0);
    EXPECT_EQ(reply_latch, 0);
}

// --- bank select, by the real Z80 ---

TEST_F(SoundBusTest, BankSelectTakesTheHighPortByteFromTheInstruction) {
    const uint8_t program[] = {
        0x3E, 0x1E,        // LD A,$1E
        0xDB, 0x08,        // IN A,($08): window 0 = $1E x 2 KB
        0x01, 0x09, 0x03,  // LD BC,$0309
        0xED, 0x40,        // IN B,(C): window 1 = 3 x 4 KB
        0x3E, 0x05,        // LD A,$05
        0x01, 0x0A, 0x02,  // LD BC,$020A
        0xED, 0x78,        // IN A,(C): window 2 = B (2) x 8 KB, not A
        0x01, 0x0B, 0x07,  // LD BC,$070B
        0xED, 0xA2,        // INI: window 3 = 7 x 16 KB
        0x76,              // HALT
    };
    roms.game.assign(0x20000, 0);
    memcpy(roms.game.data(), program, sizeof program);
    start_sound(roms, 0);
    run_sound_to(400);
    EXPECT_EQ(sound_banks[0], 0xF000u);
    EXPECT_EQ(sound_banks[1], 0x3000u);
    EXPECT_EQ(sound_banks[2], 0x4000u);
    EXPECT_EQ(sound_banks[3], 0x1C000u);
    EXPECT_EQ(sound_cpu.A, 0);  // bank-select reads return 0
}

// --- memory map ---

uint8_t pattern(uint64_t offset) { return (uint8_t)(offset * 7 + (offset >> 8) * 13 + (offset >> 16) * 101); }

std::vector<uint8_t> patterned(size_t size) {
    std::vector<uint8_t> rom(size);
    for (size_t i = 0; i < size; i++) rom[i] = pattern(i);
    return rom;
}

TEST_F(SoundBusTest, WindowsMapBanksAndMirrorSmallRoms) {
    struct map_case {
        size_t rom_size;
        int window;
        uint32_t bank;  // value written by the bank select (units of the window)
        uint16_t address;
        uint64_t offset;  // expected ROM offset
    };
    const uint32_t unit[4] = {0x800, 0x1000, 0x2000, 0x4000};
    const map_case cases[] = {
        {0x20000, 3, 0x0A, 0x8000, 0x08000},  // 128 KB: 0x28000 folds to 0x08000
        {0x20000, 3, 0x02, 0xBFFF, 0x0BFFF},
        {0x20000, 2, 0x05, 0xC123, 0x0A123},
        {0x20000, 1, 0x1F, 0xEFFF, 0x1FFFF},
        {0x20000, 0, 0x1E, 0xF7FF, 0x0F7FF},
        {0x20000, 0, 0x40, 0xF000, 0x00000},  // 0x20000 is past the ROM: masked to 0
        {0x80000, 3, 0x1F, 0x8000, 0x3C000},  // 512 KB: the windows reach 256 KB only
        {0x18000, 3, 0x06, 0x8000, 0x10000},  // 96 KB: mask 0x17FFF
        {0x18000, 3, 0x05, 0xBFFF, 0x17FFF},
        {0x04000, 3, 0x00, 0x8005, 0x00005},  // 16 KB: the fixed window mirrors too
        {0x04000, 3, 0x00, 0x4005, 0x00005},
    };
    for (const map_case& c : cases) {
        SCOPED_TRACE(testing::Message() << "size " << c.rom_size << " address " << c.address);
        roms.game = patterned(c.rom_size);
        start_sound(roms, 0);
        sound_banks[c.window] = c.bank * unit[c.window];
        EXPECT_EQ(snd_mem_read(0, c.address), pattern(c.offset));
    }
}

TEST_F(SoundBusTest, SelectedRomAppliesToEveryWindowAtOnce) {
    roms.game = patterned(0x20000);
    roms.system.assign(0x20000, 0xA5);
    start_sound(roms, 1);
    EXPECT_EQ(snd_mem_read(0, 0x0100), 0xA5);
    EXPECT_EQ(snd_mem_read(0, 0x8100), 0xA5);
    sound_select_rom(0);
    EXPECT_EQ(snd_mem_read(0, 0x0100), pattern(0x0100));
    EXPECT_EQ(snd_mem_read(0, 0x8100), pattern(0x8100));
    EXPECT_EQ(sound_banks[3], 0x8000u);  // banks untouched
}

TEST_F(SoundBusTest, ShortAndEmptyRomsReadOpenBus) {
    roms.system = patterned(0x1000);  // a short "syssnd.bin"
    roms.game.clear();                // an empty game sound ROM
    start_sound(roms, 1);
    EXPECT_EQ(snd_mem_read(0, 0x0FFF), pattern(0x0FFF));
    EXPECT_EQ(snd_mem_read(0, 0x1000), 0xFF);
    EXPECT_EQ(snd_mem_read(0, 0x7FFF), 0xFF);
    sound_banks[3] = 0x4000 * 8;  // 0x20000 wraps to 0 in the 128 KB map
    EXPECT_EQ(snd_mem_read(0, 0x8001), pattern(0x0001));
    sound_select_rom(0);
    for (uint16_t address : {0x0000, 0x7FFF, 0x8000, 0xC000, 0xE000, 0xF7FF}) {
        EXPECT_EQ(snd_mem_read(0, address), 0xFF) << address;
    }
    // The Z80 runs on open bus: 0xFF is RST $38, so it keeps going.
    run_sound_to(1000);
    EXPECT_GE(sound_clock, 1000);
}

TEST_F(SoundBusTest, RamAtF800AndRomWritesDropped) {
    snd_mem_write(0, 0xFFFF, 0x12);
    snd_mem_write(0, 0xF800, 0x34);
    EXPECT_EQ(sound_ram[0x7FF], 0x12);
    EXPECT_EQ(snd_mem_read(0, 0xFFFF), 0x12);
    EXPECT_EQ(snd_mem_read(0, 0xF800), 0x34);
    uint8_t before = snd_mem_read(0, 0x7FFF);
    snd_mem_write(0, 0x7FFF, (uint8_t)~before);
    snd_mem_write(0, 0xF7FF, 0x00);
    EXPECT_EQ(snd_mem_read(0, 0x7FFF), before);
    EXPECT_EQ(roms.system[0x7FFF], before);
}

// --- the 68000's side: catch-up and traces ---

TEST_F(SoundBusTest, ExchangesBringTheZ80ToThe68000sTime) {
    cpu_state.cycles = 3000;
    sound_write_command(1);
    EXPECT_GE(sound_clock, 1000);
    cpu_state.cycles = 6000;
    sound_read_reply();
    EXPECT_GE(sound_clock, 2000);
    cpu_state.cycles = 9000;
    sound_select_rom(1);  // already selected: no catch-up
    EXPECT_LT(sound_clock, 3000);
    sound_select_rom(0);
    EXPECT_GE(sound_clock, 3000);
}

TEST_F(SoundBusTest, NothingRunsBeforeInitialisation) {
    sound_cpu = {};  // as at process start: no callbacks yet
    int64_t clock = sound_clock;
    cpu_state.cycles = 30000;
    sound_write_command(0x12);
    EXPECT_EQ(sound_read_reply(), reply_latch);
    EXPECT_EQ(sound_clock, clock);
    EXPECT_EQ(command_latch, 0x12);
}

TEST_F(SoundBusTest, TraceLinesOfCommandsAndRomSelect) {
    set_audio_trace("");  // set to anything, even empty, is on
    start_sound(roms);
    cpu_state.cycles = 2 * CYCLES_PER_FRAME + 5;
    testing::internal::CaptureStderr();
    sound_write_command(0x5A);
    sound_select_rom(1);  // no change: nothing printed
    sound_select_rom(0);
    sound_write_command(0x07);
    sound_select_rom(1);
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "[audio] cmd 5A frame 2 bios=1\n"
              "[audio] select cart frame 2\n"
              "[audio] cmd 07 frame 2 bios=0\n"
              "[audio] select BIOS frame 2\n");

    testing::internal::CaptureStderr();
    for (int i = 2; i < 400; i++) sound_write_command(0);
    std::string four_hundred = testing::internal::GetCapturedStderr();
    EXPECT_EQ(std::count(four_hundred.begin(), four_hundred.end(), '\n'), 398);
    testing::internal::CaptureStderr();
    sound_write_command(0x01);  // the 401st command
    sound_write_command(0x02);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
}

TEST_F(SoundBusTest, NoTraceWithoutTheVariable) {
    testing::internal::CaptureStderr();
    sound_write_command(0x5A);
    sound_select_rom(0);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
}

}  // namespace
