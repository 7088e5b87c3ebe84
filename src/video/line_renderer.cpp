// One scanline of the picture: the backdrop, the sprites, then the fix layer,
// from the state of video RAM and the palette at the start of the scanline.
//
// The layers are composed as palette indexes and converted to colours once
// at the end, so that a pixel drawn over by several sprites costs no colour
// lookups for the layers below, and the layers can blend eight pixels at a
// time. The backdrop is palette entry 4,095, so an untouched pixel simply
// keeps that index.
#include <cstdint>

#include "app/app.h"
#include "video/video.h"
#include "video/video_internal.h"

constexpr int FIRST_VISIBLE_SCANLINE = 16;  // scanline of frame-buffer row 0

void video_render_line(int line, uint32_t* out) {
    alignas(16) uint16_t indexes[INDEX_LINE_LENGTH];
    for (int p = 0; p < INDEX_LINE_LENGTH; p++) indexes[p] = BACKDROP_ENTRY;
    int k = line + FIRST_VISIBLE_SCANLINE;
    video_draw_sprite_line(k, indexes);
    video_draw_fix_line(k, indexes);
    // One bank for the whole line: the one current when the line is drawn.
    const uint32_t* colours = palette_rgb[palette_bank];
    for (int p = 0; p < SCREEN_WIDTH; p += 4) {
        uint32_t first = colours[indexes[p]], second = colours[indexes[p + 1]];
        uint32_t third = colours[indexes[p + 2]], fourth = colours[indexes[p + 3]];
        out[p] = first;
        out[p + 1] = second;
        out[p + 2] = third;
        out[p + 3] = fourth;
    }
}
