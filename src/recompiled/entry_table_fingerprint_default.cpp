// The fingerprint of a program linked without generated routines. It sits in
// the core library alone in its file, so the linker takes it only when no
// generated entry table has defined the fingerprint already.
#include "recompiled/entry_table.h"

const rom_fingerprint entry_table_fingerprint = {0, 0, 0, 0};
