// Recording stand-ins for what the I/O ports call outside the bus area.
#pragma once

#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

struct port_call {
    std::string callee;  // the function called
    int64_t argument;    // its argument or result, -1 for none
};

bool operator==(const port_call& a, const port_call& b);
void PrintTo(const port_call& call, std::ostream* out);

extern std::vector<port_call> port_calls;
constexpr uint8_t SOUND_REPLY = 0x5C;  // what sound_read_reply answers

void reset_stand_ins();
