// State and helpers shared between the files of the bus area and its tests.
#pragma once

#include <cstdint>

#include "app/app.h"
#include "bus/bus.h"

// --- memory map (memory_map.cpp) ---
extern uint8_t work_ram[MAP_PAGE_SIZE];       // work RAM, mirrored through $100000-$1FFFFF
extern uint8_t backup_ram[MAP_PAGE_SIZE];     // backup RAM, mirrored through $D00000-$DFFFFF
extern uint8_t page0_overlay[MAP_PAGE_SIZE];  // program page 0 under the system ROM's 32 vectors

// --- access recorder (access_recorder.cpp) ---
extern int recording;                     // 1 between bus_begin_recording and bus_end_recording
extern page_table saved_read_pages;       // the real read map while recording
extern page_table saved_write_pages;      // the real write map while recording
extern uint64_t access_count;             // records of the current recording
extern uint64_t access_capacity;          // records allocated in the access log
extern uint64_t access_dropped;           // accesses of the current recording that found no room
extern int access_log_exhausted;          // 1 once the log could not grow

// The bus entry points' accesses while recording: served from the saved tables
// (or the slow path) and logged.
uint16_t bus_recorded_read16(uint32_t address);
uint8_t bus_recorded_read8(uint32_t address);
void bus_recorded_write16(uint32_t address, uint16_t value);
void bus_recorded_write8(uint32_t address, uint8_t value);

// --- I/O ports (io_ports.cpp, system_latch.cpp) ---
extern uint8_t io_inputs[INPUT_RECORD_SIZE];  // the frame's latched input record, active high
extern int system_type;                       // shown in bit 7 of $380000; start-up passes 1

// A byte write to an odd address of $3A0000-$3BFFFF.
void io_system_latch_write(uint32_t address);

// --- clock chip (clock_chip.cpp) ---
extern uint8_t rtc_command;          // 4-bit command register
extern uint8_t rtc_mode;             // command latched by the last strobe
extern uint64_t rtc_shift;           // 48-bit time shift register, bit 0 leaves first
extern int64_t rtc_tp_half_period;   // time-pulse half period in 68000 cycles
extern uint32_t rtc_clock_level;     // clock line of the last control write
extern uint32_t rtc_strobe_level;    // strobe line of the last control write

// Packs a calendar time into the chip's 48-bit layout.
uint64_t rtc_pack_time(int year, int month, int day, int weekday, int hour, int minute,
                       int second);
