// The 68000's address space: the page-table memory map and its switches, the
// bus entry points with their slow paths and the access recorder, the I/O ports
// with the input latch and the system latch, and the clock chip.
#pragma once

#include <cstdint>

#include "exec/cpu.h"

// --- memory map ---

struct map_config {
    const uint8_t* program;   // program region, big-endian 68000 words
    uint64_t program_size;    // its size in bytes
    const uint8_t* system_rom;  // 128 KB system program ROM, already big-endian
    uint32_t has_backup_ram;  // 0 or 1
    uint32_t bank_register;   // 68000 address of the bank register; 0 = $2FFFF0-$2FFFFF
};

int map_init(const map_config* config);  // 0, or -1 after a message
void map_reset();
void map_select_vectors(int system);
void map_set_backup_lock(int locked);
void map_bank_write(uint32_t address, uint16_t value);
void map_remap_banked_pages();

// --- bus entry points (declared with the paged accessors in exec/cpu.h) ---

uint16_t bus_read16_slow(uint32_t address);
uint8_t bus_read8_slow(uint32_t address);
void bus_write16_slow(uint32_t address, uint16_t value);
void bus_write8_slow(uint32_t address, uint8_t value);

// One record of the verification access log.
struct bus_access {
    uint8_t kind;      // 0 read, 1 write
    uint8_t size;      // bytes: 1 or 2
    uint32_t address;  // 24-bit address as the caller passed it
    uint32_t value;    // the byte or word, zero-extended
};

void bus_begin_recording();
uint64_t bus_end_recording(const bus_access** log);
// 1 when the last recording's log holds every access it made; 0 when the log
// could not grow (the run is then ending).
int bus_recording_complete();
void bus_log_access(uint8_t kind, uint8_t size, uint32_t address, uint32_t value);
uint16_t bus_fetch16(uint32_t address);

// --- I/O ports ---

uint8_t io_read8(uint32_t address);
void io_write8(uint32_t address, uint8_t value);
void io_init(int system_type);
void io_set_inputs(const uint8_t* input_record);

// --- clock chip ---

void rtc_reset();
void rtc_control_write(uint8_t value);
int rtc_time_pulse_level();
int rtc_data_out_level();
uint64_t rtc_current_time();
