// Placeholder until the YM2610 model lands.
void ym2610_placeholder() {}
