// The access recorder of verification: while it records, the live page tables
// are empty, so every access of the native block under test reaches the bus
// entry points, which perform it against the saved map or the devices and
// append it to the access log. Also the side-effect-free fetch that the
// interpreter's replay uses for its instruction stream.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "app/app.h"
#include "bus/bus.h"
#include "bus/bus_internal.h"

constexpr uint64_t FIRST_LOG_CAPACITY = 4096;  // records allocated on first use; doubles when full
constexpr uint8_t ACCESS_READ = 0;
constexpr uint8_t ACCESS_WRITE = 1;
constexpr uint16_t UNMAPPED_FETCH = 0xFFFF;

int recording;                  // 1 while a native block is being recorded
page_table saved_read_pages;    // the real read map while recording
page_table saved_write_pages;   // the real write map while recording
static bus_access* access_log;  // the records, in access order; grown, never freed
uint64_t access_count;          // records of the current recording
uint64_t access_capacity;       // records allocated: 0, 4,096, then doubling
uint64_t access_dropped;        // accesses of the current recording that found no room
int access_log_exhausted;       // 1 once the log could not grow; it keeps its size from then on

// --- log ---

// Verification cannot go on without room in its log, and judging a block by
// part of its accesses would report mismatches that are not there. A failed
// growth therefore leaves the blocks that do not fit unjudged and ends the
// run after the frame in progress, through its usual end, so that the output
// files are finished. 0 when the log has grown.
static int grow_access_log() {
    if (access_log_exhausted) return -1;
    const uint64_t most_records = SIZE_MAX / sizeof(bus_access);
    void* grown = nullptr;
    uint64_t capacity = access_capacity ? access_capacity * 2 : FIRST_LOG_CAPACITY;
    if (access_capacity <= most_records / 2) grown = realloc(access_log, capacity * sizeof(bus_access));
    if (!grown) {
        fprintf(stderr, "error: out of memory for the verification access log\n");
        access_log_exhausted = 1;
        run_request_stop(1);
        return -1;
    }
    access_log = (bus_access*)grown;
    access_capacity = capacity;
    return 0;
}

// --- recorded accesses ---

uint16_t bus_recorded_read16(uint32_t address) {
    const uint8_t* page = saved_read_pages[address >> 16];
    uint16_t value;
    if (page)
        value = (uint16_t)(page[address & 0xFFFF] << 8 | page[(address & 0xFFFF) + 1]);
    else
        value = bus_read16_slow(address);
    bus_log_access(ACCESS_READ, 2, address, value);
    return value;
}

uint8_t bus_recorded_read8(uint32_t address) {
    const uint8_t* page = saved_read_pages[address >> 16];
    uint8_t value = page ? page[address & 0xFFFF] : bus_read8_slow(address);
    bus_log_access(ACCESS_READ, 1, address, value);
    return value;
}

void bus_recorded_write16(uint32_t address, uint16_t value) {
    bus_log_access(ACCESS_WRITE, 2, address, value);
    uint8_t* page = saved_write_pages[address >> 16];
    if (page) {
        page[address & 0xFFFF] = (uint8_t)(value >> 8);
        page[(address & 0xFFFF) + 1] = (uint8_t)value;
        return;
    }
    bus_write16_slow(address, value);
}

void bus_recorded_write8(uint32_t address, uint8_t value) {
    bus_log_access(ACCESS_WRITE, 1, address, value);
    uint8_t* page = saved_write_pages[address >> 16];
    if (page) {
        page[address & 0xFFFF] = value;
        return;
    }
    bus_write8_slow(address, value);
}

// --- public ---

void bus_log_access(uint8_t kind, uint8_t size, uint32_t address, uint32_t value) {
    if (access_count == access_capacity && grow_access_log() != 0) {
        access_dropped += 1;
        return;
    }
    access_log[access_count++] = bus_access{kind, size, address, value};
}

void bus_begin_recording() {
    memcpy(saved_read_pages, cpu_state.read_pages, sizeof(page_table));
    memcpy(saved_write_pages, cpu_state.write_pages, sizeof(page_table));
    memset(cpu_state.read_pages, 0, sizeof(page_table));
    memset(cpu_state.write_pages, 0, sizeof(page_table));
    access_count = 0;
    access_dropped = 0;
    recording = 1;
}

uint64_t bus_end_recording(const bus_access** log) {
    recording = 0;
    // The saved tables carry any switch the block made meanwhile.
    memcpy(cpu_state.read_pages, saved_read_pages, sizeof(page_table));
    memcpy(cpu_state.write_pages, saved_write_pages, sizeof(page_table));
    if (log) *log = access_log;
    return access_count;
}

int bus_recording_complete() { return access_dropped == 0; }

uint16_t bus_fetch16(uint32_t address) {
    uint32_t a = address & 0xFFFFFE;
    const uint8_t* page = recording ? saved_read_pages[a >> 16] : cpu_state.read_pages[a >> 16];
    if (page) return (uint16_t)(page[a & 0xFFFF] << 8 | page[(a & 0xFFFF) + 1]);
    // No decoder is asked: fetching from a device must not disturb it.
    return UNMAPPED_FETCH;
}
