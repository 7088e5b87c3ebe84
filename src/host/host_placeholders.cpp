// Placeholder until the host layer lands: headless, nothing written.
#include "host/host.h"

int host_init(const char*, int, int, int, const char*) { return 0; }
bool host_frame(const uint32_t*, uint8_t*) { return true; }
void host_output_audio(const int16_t (*)[2], size_t) {}
void host_set_mute() {}
void host_shutdown() {}
int wav_open(const char*) { return 0; }
int png_write(const char*, const uint32_t*, int, int) { return 0; }
void crash_report_install() {}
