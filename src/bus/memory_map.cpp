// The 68000's address map as two page tables of 64 KB pages, and the three
// switches that change it while the game runs: the program bank register, the
// page-0 vector switch and the backup-RAM write lock.
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "bus/bus.h"
#include "bus/bus_internal.h"
#include "bus/program_mirror.h"

constexpr uint32_t VECTOR_TABLE_BYTES = 128;  // reset SP/PC .. level-7 autovector: 32 longs
constexpr uint32_t DEFAULT_BANK_FIRST = 0x2FFFF0;  // bank register block when none is configured
constexpr uint32_t DEFAULT_BANK_LAST = 0x2FFFFF;
constexpr uint32_t BANK_SELECT_MASK = 7;     // eight 1 MB banks

// Pages of the map's regions, first and last.
constexpr int PROGRAM_FIRST_PAGE = 0x00, PROGRAM_LAST_PAGE = 0x0F;
constexpr int WORK_RAM_FIRST_PAGE = 0x10, WORK_RAM_LAST_PAGE = 0x1F;
constexpr int BANKED_FIRST_PAGE = 0x20, BANKED_LAST_PAGE = 0x2F;
constexpr int SYSTEM_ROM_FIRST_PAGE = 0xC0, SYSTEM_ROM_LAST_PAGE = 0xCF;
constexpr int BACKUP_RAM_FIRST_PAGE = 0xD0, BACKUP_RAM_LAST_PAGE = 0xDF;

static map_config map_configuration;  // the configuration map_init was given
static const uint8_t* program;        // program region as mapped: the caller's, or a padded copy
static uint64_t program_size;         // its size, a whole number of pages
uint8_t work_ram[MAP_PAGE_SIZE];       // work RAM; survives resets
uint8_t backup_ram[MAP_PAGE_SIZE];     // backup RAM; survives resets
uint8_t page0_overlay[MAP_PAGE_SIZE];  // program page 0 with the system ROM's vectors on top

// --- tables ---

// While the recorder runs, the live tables are empty and the real map sits in
// its saved copies; every change goes there and becomes live when it ends.
static uint8_t** read_table() { return recording ? saved_read_pages : cpu_state.read_pages; }

static uint8_t** write_table() { return recording ? saved_write_pages : cpu_state.write_pages; }

// The tables hold writable pointers; ROM pages are only ever placed in the
// read table, so nothing writes through these.
static uint8_t* rom_page(const uint8_t* bytes) { return const_cast<uint8_t*>(bytes); }

// A region that does not end on a page boundary is mapped from a copy padded
// to whole pages. Null after a message when there is no memory for the copy.
static const uint8_t* page_aligned_program(const uint8_t* region, uint64_t size,
                                           uint64_t* mapped_size) {
    uint64_t padded = map_program_mapped_size(size);
    *mapped_size = padded;
    if (padded == size) return region;
    uint8_t* copy = (uint8_t*)malloc(padded);
    if (!copy) {
        fprintf(stderr, "error: out of memory for the program region\n");
        return nullptr;
    }
    memset(copy, PROGRAM_PADDING_BYTE, padded);
    if (size) memcpy(copy, region, size);
    return copy;
}

// --- public ---

void map_remap_banked_pages() {
    uint8_t** table = read_table();
    for (int page = BANKED_FIRST_PAGE; page <= BANKED_LAST_PAGE; page++) {
        uint64_t inside = (uint64_t)(page - BANKED_FIRST_PAGE) * MAP_PAGE_SIZE;
        table[page] = rom_page(program + map_window_offset(program_size, cpu_state.bank_offset, inside));
    }
}

void map_select_vectors(int system) {
    read_table()[0] = system ? page0_overlay : rom_page(program);
}

void map_set_backup_lock(int locked) {
    uint8_t* page = (!locked && map_configuration.has_backup_ram) ? backup_ram : nullptr;
    uint8_t** table = write_table();
    for (int n = BACKUP_RAM_FIRST_PAGE; n <= BACKUP_RAM_LAST_PAGE; n++) table[n] = page;
}

void map_bank_write(uint32_t address, uint16_t value) {
    uint32_t reg = map_configuration.bank_register;
    int accepted = reg ? (address == reg || address == reg + 1)
                       : (address >= DEFAULT_BANK_FIRST && address <= DEFAULT_BANK_LAST);
    if (!accepted || program_size <= PROGRAM_BANK_BYTES) return;
    cpu_state.bank_offset = (uint32_t)((value & BANK_SELECT_MASK) * PROGRAM_BANK_BYTES);
    map_remap_banked_pages();
}

void map_reset() {
    cpu_state.bank_offset = 0;
    map_remap_banked_pages();
    map_select_vectors(1);
    map_set_backup_lock(1);
}

int map_init(const map_config* config) {
    map_configuration = *config;
    program = page_aligned_program(config->program, config->program_size, &program_size);
    if (!program) return -1;
    uint8_t** reads = read_table();
    uint8_t** writes = write_table();
    for (int n = 0; n < MAP_PAGE_COUNT; n++) {
        reads[n] = nullptr;
        writes[n] = nullptr;
    }
    for (int n = PROGRAM_FIRST_PAGE; n <= PROGRAM_LAST_PAGE; n++)
        reads[n] = rom_page(program + map_fixed_area_offset(program_size, (uint64_t)n * MAP_PAGE_SIZE));
    for (int n = WORK_RAM_FIRST_PAGE; n <= WORK_RAM_LAST_PAGE; n++) {
        reads[n] = work_ram;
        writes[n] = work_ram;
    }
    // The 128 KB system ROM is two pages, repeated through $C00000-$CFFFFF.
    for (int n = SYSTEM_ROM_FIRST_PAGE; n <= SYSTEM_ROM_LAST_PAGE; n++)
        reads[n] = rom_page(config->system_rom + (n & 1) * MAP_PAGE_SIZE);
    if (config->has_backup_ram)
        for (int n = BACKUP_RAM_FIRST_PAGE; n <= BACKUP_RAM_LAST_PAGE; n++) reads[n] = backup_ram;
    memcpy(page0_overlay, program, MAP_PAGE_SIZE);
    memcpy(page0_overlay, config->system_rom, VECTOR_TABLE_BYTES);
    map_reset();
    return 0;
}
