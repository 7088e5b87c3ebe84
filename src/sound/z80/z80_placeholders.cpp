// Placeholder until the Z80 interpreter lands.
void z80_placeholder() {}
