// Stand-ins for the video registers, the palette and the I/O ports: each call
// is recorded with the number of access-log records made before it. Requests
// to end the run early, which only an exhausted access log makes, are counted.
#include "stand_ins.h"

#include <cstring>

#include "app/app.h"
#include "bus/bus.h"
#include "bus/bus_internal.h"
#include "video/video.h"

std::vector<device_call> device_calls;
int failed_stop_requests;
uint16_t palette_words[0x1000];

bool operator==(const device_call& a, const device_call& b) {
    return a.device == b.device && a.address == b.address && a.value == b.value &&
           a.logged == b.logged;
}

void PrintTo(const device_call& call, std::ostream* out) {
    *out << call.device << "($" << std::hex << call.address << ", $" << call.value << ") after "
         << std::dec << call.logged << " records";
}

void reset_stand_ins() {
    device_calls.clear();
    failed_stop_requests = 0;
    memset(palette_words, 0, sizeof(palette_words));
}

static void record(const char* device, uint32_t address, uint32_t value) {
    device_calls.push_back({device, address, value, recording ? access_count : 0});
}

uint16_t vreg_read(uint32_t address) {
    record("vreg_read", address, VREG_READ_VALUE);
    return VREG_READ_VALUE;
}

void vreg_write(uint32_t address, uint16_t value) { record("vreg_write", address, value); }

uint16_t palette_read(uint32_t address) {
    uint16_t value = palette_words[(address >> 1) & 0xFFF];
    record("palette_read", address, value);
    return value;
}

void palette_write(uint32_t address, uint16_t value) {
    palette_words[(address >> 1) & 0xFFF] = value;
    record("palette_write", address, value);
}

uint8_t io_read8(uint32_t address) {
    record("io_read8", address, io_read_value(address));
    return io_read_value(address);
}

void io_write8(uint32_t address, uint8_t value) { record("io_write8", address, value); }

void run_request_stop(int failed) {
    if (failed) failed_stop_requests += 1;
}
