// Stand-ins for the map switches, video, sound, the watchdog kick and the
// 68000 state record, recording each call in order.
#include "stand_ins.h"

#include "app/app.h"
#include "bus/bus.h"
#include "exec/cpu.h"
#include "sound/sound.h"
#include "video/video.h"

// Each replaced function appends its name and argument to the one port_calls list, so a test can
// check both the calls and their order. The list grows until cleared, so reset_stand_ins has to
// run before a test's first access. The same reset returns cpu_state to its initial value.
cpu_state_t cpu_state;
std::vector<port_call> port_calls;

bool operator==(const port_call& a, const port_call& b) {
    return a.callee == b.callee && a.argument == b.argument;
}

// GoogleTest picks this up by argument-dependent lookup, so a failed comparison prints
// sound_select_rom(1), for example.
void PrintTo(const port_call& call, std::ostream* out) {
    *out << call.callee << "(" << call.argument << ")";
}

void reset_stand_ins() {
    port_calls.clear();
    cpu_state = cpu_state_t{};
}

void map_select_vectors(int system) { port_calls.push_back({"map_select_vectors", system}); }
void map_set_backup_lock(int locked) { port_calls.push_back({"map_set_backup_lock", locked}); }
void video_set_fix_source(int source) { port_calls.push_back({"video_set_fix_source", source}); }
void palette_set_bank(int bank) { port_calls.push_back({"palette_set_bank", bank}); }
void sound_select_rom(int select) { port_calls.push_back({"sound_select_rom", select}); }
void sound_write_command(uint8_t value) { port_calls.push_back({"sound_write_command", value}); }
// No byte argument, 0 to 255, can be mistaken for -1.
void run_watchdog_kick() { port_calls.push_back({"run_watchdog_kick", -1}); }

uint8_t sound_read_reply() {
    port_calls.push_back({"sound_read_reply", SOUND_REPLY});
    return SOUND_REPLY;
}
