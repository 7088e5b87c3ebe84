// The one game this program runs: its names and the layout of its ROM files.
#include "app/app.h"

const game_description bwbrawl3_description = {
    "bwbrawl3",                                    // set_name
    "Brasswind Brawl 3 - Embers over Harrowgate",  // title
    0x300000,                                      // program_size: 3 MB
    {
        // the fixed first megabyte, stored as little-endian words
        {"417-p1.p1", 0, 0x000000, 0x100000, 1},
        // the banked part, two 1 MB banks, little-endian words
        {"417-sp2.sp2", 0, 0x100000, 0x200000, 1},
    },
    0x1400000,  // sprite_size: 20 MB
    {
        {"417-c1.c1", "417-c2.c2"},
        {"417-c3.c3", "417-c4.c4"},
        {"417-c5.c5", "417-c6.c6"},
    },
    "417-s1.s1",                             // fix_file
    "417-m1.m1",                             // sound_file
    {"417-v1.v1", "417-v2.v2", "417-v3.v3"},  // sample_files
    0,                                       // fix_bank_type
    0,                                       // bank_register: the default window
};
