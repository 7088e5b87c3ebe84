// An empty entry table: with no routines the whole game runs in the interpreter.
// The generator's own table replaces this file once it produces routines.
#include "recompiled/entry_table.h"

const entry_table_entry entry_table[1] = {{0, nullptr}};
const uint64_t entry_table_count = 0;
