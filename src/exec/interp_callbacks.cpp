// The state of the interpreter kit's memory callbacks; the callbacks themselves
// are inline definitions in interp_callbacks.h.
#include "exec/interp_callbacks.h"

#include "exec/exec_internal.h"

int replay_active;
