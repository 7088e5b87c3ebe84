// Placeholder until the interpreter kit lands.
#include "exec/m68k/m68k.h"

void interp_init() {}
void interp_set_cpu_type(int) {}
