// One scanline of the picture: the backdrop, the sprites, then the fix layer,
// from the state of video RAM and the palette at the start of the scanline.
#include <cstdint>

#include "app/app.h"
#include "video/video.h"
#include "video/video_internal.h"

constexpr int FIRST_VISIBLE_SCANLINE = 16;  // scanline of frame-buffer row 0

void video_render_line(int line, uint32_t* out) {
    uint32_t backdrop = palette_rgb[palette_bank][BACKDROP_ENTRY];
    for (int p = 0; p < SCREEN_WIDTH; p++) out[p] = backdrop;
    int k = line + FIRST_VISIBLE_SCANLINE;
    video_draw_sprite_line(k, out);
    video_draw_fix_line(k, out);
}
