// Placeholder until the video controller lands.
#include <cstdint>

#include "video/video.h"

// Satisfies the video interface without keeping state: writes, interrupts and drawing are dropped,
// reads give constants.
uint16_t vreg_read(uint32_t) { return 0xFFFF; }
void vreg_write(uint32_t, uint16_t) {}
void vreg_reset() {}
// The latest possible cycle, which stands for a stopped timer.
int64_t vreg_next_timer_event() { return INT64_MAX; }
void vreg_timer_fire() {}
void vreg_vblank() {}
uint16_t palette_read(uint32_t) { return 0; }
void palette_write(uint32_t, uint16_t) {}
void palette_set_bank(int) {}
// Succeeds without touching its arguments or allocating, so video_free has nothing to release.
int video_init(const uint8_t*, uint64_t, const uint8_t*, uint64_t, const uint8_t*, uint64_t,
               const uint8_t*, uint64_t, uint32_t) {
    return 0;
}
void video_set_fix_source(int) {}
void video_free() {}
// The output line keeps its previous contents.
void video_render_line(int, uint32_t*) {}
