// Execution-core state shared between its own files and its tests.
#pragma once

#include <cstdint>

extern int interp_only;    // the whole run is interpreted
extern int verify_mode;    // every native call is verified
extern int interp_live;    // the interpreter kit holds the processor state
extern int replay_active;  // the kit replays a native block; callbacks serve from its log
