// What the Z80 sees outside itself, apart from the chip's registers: its
// memory map (fixed ROM, four banked ROM windows, 2 KB of RAM), the choice of
// the system's or the game's sound ROM, the command and reply latches with the
// command NMI, and the bank-select ports.
#include <cstdio>

#include "sound/sound_internal.h"

constexpr uint8_t OPEN_BUS = 0xFF;             // what a read past the loaded ROM gives
constexpr uint32_t BANK_OFFSET_LIMIT = 0x3FFFF; // the windows reach at most 256 KB
constexpr uint8_t OPCODE_IN_A_N = 0xDB;        // IN A,(n): the port's high byte is A
constexpr uint8_t NMI_DISABLE_BIT = 0x10;      // OUT ($18) disables, OUT ($08) enables
constexpr uint32_t COMMAND_TRACE_LIMIT = 400;

// Reset values of the banked windows: each starts at its own address.
static const uint32_t BANK_RESET[4] = {0xF000, 0xE000, 0xC000, 0x8000};
// Size of each window, and so the unit of its bank number.
static const uint32_t BANK_UNIT[4] = {0x800, 0x1000, 0x2000, 0x4000};

// The active ROM as the map addresses it, recomputed whenever the selection
// or the images change: `mapped` is the size that offsets wrap at, `loaded`
// how many bytes really exist behind it. Power-of-two sizes (the usual case,
// and always the system ROM) wrap with a mask instead of a division, since
// every Z80 fetch comes through here.
struct active_rom {
    const uint8_t* data;
    uint64_t mapped;
    uint64_t loaded;
    uint64_t wrap_mask;   // mapped - 1 for a power of two, else 0
    uint32_t bank_mask;   // what a bank offset keeps: (mapped - 1) within 256 KB
};

const uint8_t* sound_game_rom;       // the game's sound program ROM
uint64_t sound_game_rom_size;        // its loaded size (0 reads as open bus)
const uint8_t* sound_system_rom;     // the system sound program ROM
uint64_t sound_system_rom_loaded;    // how much of the system ROM's 128 KB the file held
int sound_rom_select = 1;            // the system ROM is mapped at power-on
uint8_t sound_ram[SOUND_RAM_SIZE];   // $F800-$FFFF
uint32_t sound_banks[4];             // window offsets: [0] $F000, [1] $E000, [2] $C000, [3] $8000
uint8_t command_latch;               // last command byte from the 68000
uint8_t reply_latch;                 // last reply byte from the Z80
int command_pending;                 // set by a command, cleared by the Z80's IN ($00)
int nmi_enabled;                     // OUT ($08) / OUT ($18)
int nmi_line;                        // (enabled and pending), as last computed
uint32_t command_trace_count;        // commands counted by the trace; never reset
static active_rom active;            // the ROM that every read goes through

// --- the active ROM ---

static void choose_active_rom() {
    if (sound_rom_select) active = {sound_system_rom, SYSTEM_SOUND_ROM_SIZE, sound_system_rom_loaded, 0, 0};
    else active = {sound_game_rom, sound_game_rom_size, sound_game_rom_size, 0, 0};
    if (active.data == nullptr) active.loaded = 0;
    if (active.mapped != 0) {
        bool power_of_two = (active.mapped & (active.mapped - 1)) == 0;
        active.wrap_mask = power_of_two ? active.mapped - 1 : 0;
        active.bank_mask = (uint32_t)((active.mapped - 1) & BANK_OFFSET_LIMIT);
    }
}

static uint8_t read_rom_offset(uint64_t offset) {
    // An empty ROM must not reach the modulo; a short system ROM must not be
    // read past its end.
    if (active.wrap_mask != 0) offset &= active.wrap_mask;
    else if (active.mapped != 0) offset %= active.mapped;
    else return OPEN_BUS;
    if (offset >= active.loaded) return OPEN_BUS;
    return active.data[offset];
}

static uint8_t read_banked_window(int window, uint16_t address, uint32_t window_mask) {
    return read_rom_offset((address & window_mask) + (sound_banks[window] & active.bank_mask));
}

// --- bank select ---

// IN from ports 8-11 selects a bank. The port's high address byte carries the
// bank number; the callback only gets the low byte, so the instruction just
// executed tells where the high byte came from: A for IN A,(n), B for
// IN r,(C) and the block inputs, whose port address is BC.
static void select_bank(z80_state* state, int window) {
    uint8_t opcode = snd_mem_read(0, (uint16_t)(state->PC - 2));
    uint8_t value = opcode == OPCODE_IN_A_N ? state->A : state->B;
    sound_banks[window] = value * BANK_UNIT[window];
}

// --- the Z80's callbacks ---

uint8_t snd_mem_read(uint64_t, uint16_t address) {
    if (address < 0x8000) return read_rom_offset(address);               // fixed ROM
    if (address < 0xC000) return read_banked_window(3, address, 0x3FFF);  // 16 KB window
    if (address < 0xE000) return read_banked_window(2, address, 0x1FFF);  // 8 KB window
    if (address < 0xF000) return read_banked_window(1, address, 0x0FFF);  // 4 KB window
    if (address < 0xF800) return read_banked_window(0, address, 0x07FF);  // 2 KB window
    return sound_ram[address & (SOUND_RAM_SIZE - 1)];                     // work RAM
}

void snd_mem_write(uint64_t, uint16_t address, uint8_t value) {
    // Only the RAM takes writes; the ROM windows ignore them.
    if (address >= 0xF800) sound_ram[address & (SOUND_RAM_SIZE - 1)] = value;
}

uint8_t snd_port_in(z80_state* state, uint8_t port) {
    switch (port & 0xF) {
    case 0x0:  // command latch (R); reading acknowledges the command
        command_pending = 0;
        sound_update_nmi();
        return command_latch;
    case 0x4: case 0x5: case 0x6: case 0x7:  // chip status and data (R)
        return ym_port_in(port & 3);
    case 0x8: case 0x9: case 0xA: case 0xB:  // bank select of windows 0-3 (R)
        select_bank(state, port & 3);
        return 0;
    default:  // 1-3, 12-15: nothing
        return 0;
    }
}

void snd_port_out(z80_state*, uint8_t port, uint8_t value) {
    switch (port & 0xF) {
    case 0x0:  // clear the command latch (W)
        command_latch = 0;
        break;
    case 0x4: case 0x5: case 0x6: case 0x7:  // chip address and data (W)
        ym_port_out(port & 3, value);
        break;
    case 0x8:  // command NMI enable (W): bit 4 of the port address clear = enabled
        nmi_enabled = (port & NMI_DISABLE_BIT) == 0;
        sound_update_nmi();
        break;
    case 0xC:  // reply to the 68000 (W)
        reply_latch = value;
        break;
    default:  // 1-3, 9-11, 13-15: nothing
        break;
    }
}

// --- the NMI line ---

// One NMI per rising edge of (enabled and pending), not one per command.
void sound_update_nmi() {
    if (nmi_enabled && command_pending) {
        if (!nmi_line) z80_pulse_nmi(&sound_cpu);
        nmi_line = 1;
    } else {
        nmi_line = 0;
    }
}

// --- set-up and reset ---

void sound_bus_set_roms(const uint8_t* game_rom, uint64_t game_rom_size,
                        const uint8_t* system_rom, uint64_t system_rom_size) {
    sound_game_rom = game_rom;
    sound_game_rom_size = game_rom ? game_rom_size : 0;
    sound_system_rom = system_rom;
    sound_system_rom_loaded = system_rom ? system_rom_size : 0;
    choose_active_rom();
    command_latch = 0;
    reply_latch = 0;
}

void sound_bus_reset() {
    for (uint8_t& byte : sound_ram) byte = 0;
    for (int window = 0; window < 4; window++) sound_banks[window] = BANK_RESET[window];
    nmi_enabled = 0;
    command_pending = 0;
    nmi_line = 0;
}

// --- the 68000's side ---

void sound_write_command(uint8_t value) {
    sound_run_z80();
    command_pending = 1;
    command_latch = value;
    sound_update_nmi();
    if (sound_trace) {
        uint32_t seen = command_trace_count;
        if (command_trace_count != UINT32_MAX) command_trace_count++;  // never wraps back to printing
        if (seen < COMMAND_TRACE_LIMIT) {
            fprintf(stderr, "[audio] cmd %02X frame %lld bios=%d\n", value,
                    (long long)sound_trace_frame(), sound_rom_select);
        }
    }
}

uint8_t sound_read_reply() {
    sound_run_z80();
    return reply_latch;
}

void sound_select_rom(int select) {
    if (select == sound_rom_select) return;
    sound_run_z80();
    if (sound_trace) {
        fprintf(stderr, "[audio] select %s frame %lld\n", select ? "BIOS" : "cart",
                (long long)sound_trace_frame());
    }
    sound_rom_select = select;
    choose_active_rom();
}
