// The system latch: write-only switches at the odd addresses of
// $3A0000-$3BFFFF. Address bits 1-3 pick the switch and bit 4 its setting (set
// when the bit is clear); the byte written does not matter. The latch keeps no
// state: each switch lives with the area it switches.
#include "bus/bus.h"
#include "bus/bus_internal.h"
#include "sound/sound.h"
#include "video/video.h"

constexpr uint32_t SETTING_CLEAR_BIT = 0x10;  // address bit 4 set: the switch is turned off

void io_system_latch_write(uint32_t address) {
    int on = (address & SETTING_CLEAR_BIT) ? 0 : 1;
    switch ((address >> 1) & 7) {
    case 1:  // $3A0003 system ROM vectors on page 0 / $3A0013 the program's own
        map_select_vectors(on);
        break;
    case 5:  // $3A000B system fix tiles and sound ROM / $3A001B the game's
        video_set_fix_source(on);
        sound_select_rom(on);
        break;
    case 6:  // $3A000D backup RAM locked / $3A001D writable
        map_set_backup_lock(on);
        break;
    case 7:  // $3A000F palette bank 1 / $3A001F bank 0
        palette_set_bank(on);
        break;
    default:  // 0, 2, 3, 4: not connected
        break;
    }
}
