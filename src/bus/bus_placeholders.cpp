// Placeholder until the memory map, bus, I/O ports and clock chip land.
#include "bus/bus.h"

cpu_state_t cpu_state;

uint16_t cpu_compose_sr() { return 0; }
int cpu_highest_pending_level() { return 0; }
void cpu_reset() {}
void cpu_take_exception(uint32_t, uint32_t) {}
void cpu_write_sr(uint16_t) {}
uint32_t cpu_read32(uint32_t) { return 0; }
void cpu_write32(uint32_t, uint32_t) {}

// All ones matches the open-bus value of the slow paths.
uint16_t bus_read16_unpaged(uint32_t) { return 0xFFFF; }
uint8_t bus_read8_unpaged(uint32_t) { return 0xFF; }
void bus_write16_unpaged(uint32_t, uint16_t) {}
void bus_write8_unpaged(uint32_t, uint8_t) {}
void map_init(const map_config*) {}
void map_reset() {}
void io_init(int) {}
void io_set_inputs(const uint8_t*) {}
uint16_t bus_fetch16(uint32_t) { return 0xFFFF; }
void bus_begin_recording() {}
// Stores null with the zero count, so no stale records are walked; log itself must be non-null.
uint64_t bus_end_recording(const bus_access** log) {
    *log = nullptr;
    return 0;
}
