// Recording stand-ins for the devices behind the bus slow paths.
#pragma once

#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

struct device_call {
    std::string device;   // the function called
    uint32_t address;
    uint32_t value;       // the value written or returned
    uint64_t logged;      // access-log records made before the call while recording, else 0
};

bool operator==(const device_call& a, const device_call& b);
void PrintTo(const device_call& call, std::ostream* out);

extern std::vector<device_call> device_calls;
extern int failed_stop_requests;  // run_request_stop(1) calls
extern uint16_t palette_words[0x1000];  // what palette_read returns, palette_write stores
constexpr uint16_t VREG_READ_VALUE = 0xC3A5;

// io_read8 returns this for an address, so the two halves of a word differ.
inline uint8_t io_read_value(uint32_t address) { return (uint8_t)(address ^ 0x5A); }

void reset_stand_ins();
