// Constant tables of the YM2610 model. The FM tables are the chip's own
// log-sine and exponent ROMs (quarter-wave log-sine in 1/256 octave steps,
// 2^x fraction in 1/1024), from which an operator output is formed as
// 2^-(logsin + attenuation); the rest are the chip's documented rate, detune
// and step tables.
#include <array>

#include "sound/ym2610/ym2610_internal.h"

namespace {

// round(-log2(sin((2i + 1) pi / 1024)) x 256): attenuation of a quarter sine.
constexpr uint16_t QUARTER_SINE_LOG[256] = {
    2137, 1731, 1543, 1419, 1326, 1252, 1190, 1137, 1091, 1050, 1013,  979,  949,  920,  894,  869,
     846,  825,  804,  785,  767,  749,  732,  717,  701,  687,  672,  659,  646,  633,  621,  609,
     598,  587,  576,  566,  556,  546,  536,  527,  518,  509,  501,  492,  484,  476,  468,  461,
     453,  446,  439,  432,  425,  418,  411,  405,  399,  392,  386,  380,  375,  369,  363,  358,
     352,  347,  341,  336,  331,  326,  321,  316,  311,  307,  302,  297,  293,  289,  284,  280,
     276,  271,  267,  263,  259,  255,  251,  248,  244,  240,  236,  233,  229,  226,  222,  219,
     215,  212,  209,  205,  202,  199,  196,  193,  190,  187,  184,  181,  178,  175,  172,  169,
     167,  164,  161,  159,  156,  153,  151,  148,  146,  143,  141,  138,  136,  134,  131,  129,
     127,  125,  122,  120,  118,  116,  114,  112,  110,  108,  106,  104,  102,  100,   98,   96,
      94,   92,   91,   89,   87,   85,   83,   82,   80,   78,   77,   75,   74,   72,   70,   69,
      67,   66,   64,   63,   62,   60,   59,   57,   56,   55,   53,   52,   51,   49,   48,   47,
      46,   45,   43,   42,   41,   40,   39,   38,   37,   36,   35,   34,   33,   32,   31,   30,
      29,   28,   27,   26,   25,   24,   23,   23,   22,   21,   20,   20,   19,   18,   17,   17,
      16,   15,   15,   14,   13,   13,   12,   12,   11,   10,   10,    9,    9,    8,    8,    7,
       7,    7,    6,    6,    5,    5,    5,    4,    4,    4,    3,    3,    3,    2,    2,    2,
       2,    1,    1,    1,    1,    1,    1,    1,    0,    0,    0,    0,    0,    0,    0,    0,
};

// round((2^(i / 256) - 1) x 1024): fraction of the exponent.
constexpr uint16_t EXP_FRACTION[256] = {
       0,    3,    6,    8,   11,   14,   17,   20,   22,   25,   28,   31,   34,   37,   40,   42,
      45,   48,   51,   54,   57,   60,   63,   66,   69,   72,   75,   78,   81,   84,   87,   90,
      93,   96,   99,  102,  105,  108,  111,  114,  117,  120,  123,  126,  130,  133,  136,  139,
     142,  145,  148,  152,  155,  158,  161,  164,  168,  171,  174,  177,  181,  184,  187,  190,
     194,  197,  200,  204,  207,  210,  214,  217,  220,  224,  227,  231,  234,  237,  241,  244,
     248,  251,  255,  258,  262,  265,  268,  272,  276,  279,  283,  286,  290,  293,  297,  300,
     304,  308,  311,  315,  318,  322,  326,  329,  333,  337,  340,  344,  348,  352,  355,  359,
     363,  367,  370,  374,  378,  382,  385,  389,  393,  397,  401,  405,  409,  412,  416,  420,
     424,  428,  432,  436,  440,  444,  448,  452,  456,  460,  464,  468,  472,  476,  480,  484,
     488,  492,  496,  501,  505,  509,  513,  517,  521,  526,  530,  534,  538,  542,  547,  551,
     555,  560,  564,  568,  572,  577,  581,  585,  590,  594,  599,  603,  607,  612,  616,  621,
     625,  630,  634,  639,  643,  648,  652,  657,  661,  666,  670,  675,  680,  684,  689,  693,
     698,  703,  708,  712,  717,  722,  726,  731,  736,  741,  745,  750,  755,  760,  765,  770,
     774,  779,  784,  789,  794,  799,  804,  809,  814,  819,  824,  829,  834,  839,  844,  849,
     854,  859,  864,  869,  874,  880,  885,  890,  895,  900,  906,  911,  916,  921,  927,  932,
     937,  942,  948,  953,  959,  964,  969,  975,  980,  986,  991,  996, 1002, 1007, 1013, 1018,
};

// Increments over eight envelope clocks for the four rates of an octave.
constexpr uint8_t EG_PATTERN_SLOW[4][8] = {
    {0, 1, 0, 1, 0, 1, 0, 1},
    {0, 1, 0, 1, 1, 1, 0, 1},
    {0, 1, 1, 1, 0, 1, 1, 1},
    {0, 1, 1, 1, 1, 1, 1, 1},
};
constexpr uint8_t EG_PATTERN_FAST[4][8] = {
    {1, 1, 1, 1, 1, 1, 1, 1},
    {1, 1, 1, 2, 1, 1, 1, 2},
    {1, 2, 1, 2, 1, 2, 1, 2},
    {1, 2, 2, 2, 1, 2, 2, 2},
};


// The quarter table mirrored into a full cycle; the second half is negative.
constexpr std::array<uint16_t, 1024> build_sine_log() {
    std::array<uint16_t, 1024> table{};
    for (uint32_t i = 0; i < 1024; i++) {
        uint32_t quarter = i & 0xFF;
        if (i & 0x100) quarter ^= 0xFF; // second and fourth quarters run backwards
        uint32_t negative = (i & 0x200) ? 0x8000 : 0;
        table[i] = static_cast<uint16_t>(QUARTER_SINE_LOG[quarter] | negative);
    }
    return table;
}

// The operator output has 13 bits of magnitude: (1 + fraction) x 4096 shifted
// right by the whole part of the attenuation. Indexed by the attenuation's
// fraction, so the fraction table is read backwards.
constexpr std::array<uint16_t, 256> build_exp_out() {
    std::array<uint16_t, 256> table{};
    for (uint32_t i = 0; i < 256; i++)
        table[i] = static_cast<uint16_t>((EXP_FRACTION[i ^ 0xFF] + 1024) << 2);
    return table;
}

// Rates 0 and 1 never move. Below rate 8 there are only two patterns:
// rates 2-5 move on every other clock, 6 and 7 on three clocks of four.
// From 8 to 47 the slow patterns apply once every 2^shift envelope clocks;
// from 48 on at every clock, doubling every four rates; 60-63 step by 8.
constexpr std::array<std::array<uint8_t, 8>, 64> build_eg_increment() {
    std::array<std::array<uint8_t, 8>, 64> table{};
    for (uint32_t rate = 2; rate < 64; rate++) {
        for (uint32_t i = 0; i < 8; i++) {
            if (rate < 8)
                table[rate][i] = EG_PATTERN_SLOW[rate < 6 ? 0 : 2][i];
            else if (rate < 48)
                table[rate][i] = EG_PATTERN_SLOW[rate & 3][i];
            else if (rate < 60)
                table[rate][i] = static_cast<uint8_t>(EG_PATTERN_FAST[rate & 3][i] << ((rate - 48) >> 2));
            else
                table[rate][i] = 8;
        }
    }
    return table;
}

// The exponent table with the shift applied: the operator magnitude for a
// whole attenuation (log-sine plus envelope, at most 2137 + 0x3FF x 4 + 126 x 4).
constexpr std::array<uint16_t, 8192> build_level(const std::array<uint16_t, 256>& exp_out) {
    std::array<uint16_t, 8192> table{};
    for (uint32_t i = 0; i < 8192; i++) table[i] = static_cast<uint16_t>(exp_out[i & 0xFF] >> (i >> 8));
    return table;
}

constexpr std::array<uint8_t, 64> build_eg_shift() {
    std::array<uint8_t, 64> table{};
    for (uint32_t rate = 0; rate < 64; rate++) table[rate] = static_cast<uint8_t>(rate < 44 ? 11 - (rate >> 2) : 0);
    return table;
}

} // namespace

constexpr std::array<uint16_t, 1024> fm_sine_log = build_sine_log();
constexpr std::array<uint16_t, 256> fm_exp_out = build_exp_out();
constexpr std::array<uint16_t, 8192> fm_level = build_level(fm_exp_out);
constexpr std::array<std::array<uint8_t, 8>, 64> fm_eg_increment = build_eg_increment();
constexpr std::array<uint8_t, 64> fm_eg_shift = build_eg_shift();

// Detune in phase steps (before the multiple) by key code and DT magnitude 0-3.
constexpr uint8_t fm_detune_table[32][4] = {
    {0, 0, 1, 2},  {0, 0, 1, 2},  {0, 0, 1, 2},  {0, 0, 1, 2},
    {0, 1, 2, 2},  {0, 1, 2, 3},  {0, 1, 2, 3},  {0, 1, 2, 3},
    {0, 1, 2, 4},  {0, 1, 3, 4},  {0, 1, 3, 4},  {0, 1, 3, 5},
    {0, 2, 4, 5},  {0, 2, 4, 6},  {0, 2, 4, 6},  {0, 2, 5, 7},
    {0, 2, 5, 8},  {0, 3, 6, 8},  {0, 3, 6, 9},  {0, 3, 7, 10},
    {0, 4, 8, 11}, {0, 4, 8, 12}, {0, 4, 9, 13}, {0, 5, 10, 14},
    {0, 5, 11, 16},{0, 6, 12, 17},{0, 6, 13, 19},{0, 7, 14, 20},
    {0, 8, 16, 22},{0, 8, 16, 22},{0, 8, 16, 22},{0, 8, 16, 22},
};

// Frames per LFO step (128 steps per LFO cycle) for each LFO rate; the
// chip's counter makes every step after the first one frame shorter than
// this, so the rates are 4.02, 5.64, 6.11, 6.48, 7.00, 9.86, 54.3 and 86.8 Hz
// at 8 MHz.
constexpr uint8_t fm_lfo_period[8] = {109, 78, 72, 68, 63, 45, 9, 6};

// SSG channel amplitude per 5-bit volume (a fixed level L uses 2L + 1, 0
// for L = 0); the chip's measured curve, 0 being silence.
constexpr uint16_t ssg_amplitude[32] = {
        0,    32,    78,   141,   178,   222,   262,   306,   369,   441,   509,   585,   701,   836,   965,  1112,
     1334,  1595,  1853,  2146,  2576,  3081,  3576,  4135,  5000,  6006,  7023,  8155,  9963, 11976, 14132, 16382,
};

// ADPCM-A step sizes and their adaptation by the nibble's magnitude.
constexpr int16_t adpcm_a_step_size[49] = {
    16,  17,  19,  21,  23,  25,  28,  31,  34,  37,  41,  45,  50,  55,  60,  66,  73,
    80,  88,  97,  107, 118, 130, 143, 157, 173, 190, 209, 230, 253, 279, 307, 337, 371,
    408, 449, 494, 544, 598, 658, 724, 796, 876, 963, 1060, 1166, 1282, 1411, 1552,
};
constexpr int8_t adpcm_a_step_adjust[8] = {-1, -1, -1, -1, 2, 5, 7, 9};

// The step table unrolled per nibble: the signed change of the accumulator,
// (2m + 1) x step / 8, and the next step index.
constexpr std::array<std::array<adpcm_a_decode_entry, 16>, 49> build_adpcm_a_decode() {
    std::array<std::array<adpcm_a_decode_entry, 16>, 49> table{};
    for (int32_t index = 0; index < 49; index++) {
        for (uint32_t nibble = 0; nibble < 16; nibble++) {
            int32_t delta = ((2 * static_cast<int32_t>(nibble & 7) + 1) * adpcm_a_step_size[index]) >> 3;
            int32_t next = index + adpcm_a_step_adjust[nibble & 7];
            table[index][nibble].delta = static_cast<int16_t>((nibble & 8) ? -delta : delta);
            table[index][nibble].next_index = static_cast<uint8_t>(next < 0 ? 0 : (next > 48 ? 48 : next));
        }
    }
    return table;
}
constexpr std::array<std::array<adpcm_a_decode_entry, 16>, 49> adpcm_a_decode = build_adpcm_a_decode();

// ADPCM-B step size change x 64 per nibble magnitude (0.9, 1.2, 1.6, 2.0, 2.4).
constexpr uint8_t adpcm_b_step_factor[8] = {57, 57, 57, 57, 77, 102, 128, 153};
