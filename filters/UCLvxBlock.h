#pragma once
// The records of the automatic photo correction and its analysis block: the block is handed out
// to callers, edited and handed back, so its byte layout is fixed (little-endian 32-bit words and
// byte tables at the offsets asserted below).
#include <cstddef>
#include <cstdint>

// Switches: 255 leaves a main correction as it is, 0 switches it off, other values are levels.
struct LvxSwitches {
  std::int32_t colourMode;       // 0: 1 colour, 0 monochrome
  std::int32_t preset;           // 1: scene preset 0..11, 255 none
  std::int32_t strength;         // 2: 0..5
  std::int32_t specialMode;      // 3
  std::int32_t levels;           // 4
  std::int32_t brightness;       // 5
  std::int32_t colourBalance;    // 6
  std::int32_t saturation;       // 7
  std::int32_t sharpness;        // 8: 10 = off without clearing
  std::int32_t extraSaturation;  // 9
  std::int32_t fix[5];           // 10..14: fixes A (green), B (sky), C (skin), D (red), E (bright)
  std::int32_t unused;           // 15
};
static_assert(sizeof(LvxSwitches) == 64);

constexpr int LVX_PRESET_NONE = 255;
constexpr int LVX_PRESET_COUNT = 12;
constexpr int LVX_MAX_STRENGTH = 5;
constexpr int LVX_LEVELS_CUSTOM = 30;  // the level switch value of the custom (inverted) curves

// Tuning record words.
enum LvxTuningWord : int {
  LVXT_BLACK_TARGET = 0,
  LVXT_WHITE_TARGET = 1,
  LVXT_LOW_CLIP = 2,
  LVXT_HIGH_CLIP = 3,
  LVXT_SUBJECT_TARGET = 4,
  LVXT_CONTRAST_FACTOR = 5,
  LVXT_BALANCE_FACTOR = 6,
  LVXT_FIX_A = 7,   // 7..10: luminance, red, green, blue targets
  LVXT_FIX_B = 11,  // 11..14
  LVXT_FIX_C = 15,  // 15..18
  LVXT_FIX_D = 19,  // 19..22: carried in the block only
  LVXT_FIX_E = 23,  // 23..26: luminance, red, green, blue shifts
  LVXT_SATURATION_TARGET = 27,
  LVXT_SHARPEN_GAIN = 28,
  LVXT_THRESHOLD_GAIN = 29,
  LVXT_GAMMA = 30,
  LVXT_WORDS = 31,
};

// Statistics record words.
enum LvxStatisticsWord : int {
  LVXS_BLACK = 0,   // 1..3 low levels of red, green, blue
  LVXS_WHITE = 4,   // 5..7 high levels of red, green, blue
  LVXS_MEAN_Y = 8,  // 9..11 means of red, green, blue
  LVXS_SPREAD = 12,
  LVXS_GRAY_MEAN = 13,  // near-gray channel mean; 14..16 near-gray means of red, green, blue
  LVXS_SUBJECT = 17,
  LVXS_ZONE_MEANS = 18,  // zones 1..13
  LVXS_GREEN = 31,       // Y, R, G, B means of each colour category
  LVXS_SKY = 35,
  LVXS_SKIN = 39,
  LVXS_RED = 43,
  LVXS_SATURATION = 47,
  LVXS_EDGE_STRENGTH = 48,
  LVXS_EDGE_SHARE = 49,
  LVXS_WORDS = 56,
};

// Tone parameter words; the 24 curve tables follow in the filter object.
enum LvxToneWord : int {
  LVXP_BLACK = 0,
  LVXP_WHITE = 1,
  LVXP_SLOPE = 2,
  LVXP_OFFSET = 3,
  LVXP_CONTRAST = 4,
  LVXP_BRIGHTNESS = 5,
  LVXP_BALANCE = 6,  // 6..8 red, green, blue
  LVXP_TONE9 = 9,
  LVXP_CHANNEL_OFFSET = 10,  // 10..12
  LVXP_FIX_A = 13,           // 13..16 gray, red, green, blue
  LVXP_FIX_B = 17,
  LVXP_FIX_C = 21,
  LVXP_KNOTS1 = 25,       // 25..44 abscissae, 45..64 ordinates, 65 count
  LVXP_KNOTS2 = 66,       // 66..85, 86..105, 106
  LVXP_SATURATION = 107,  // 107..110 overall, red, green, blue
  LVXP_SHARPEN = 111,
  LVXP_THRESHOLD = 112,
  LVXP_TONE113 = 113,
  LVXP_WORDS = 114,
};

// Offsets inside a knot set: four curves of five abscissae, then their ordinates, then the count.
constexpr int LVX_KNOT_Y = 20;
constexpr int LVX_KNOT_COUNT = 40;

constexpr int LVX_SUMMARY_WORDS = 30;

struct LvxAnalysisBlock {
  std::uint32_t histogram[4][256];  // Y, R, G, B
  std::int32_t samples;
  std::int32_t useStoredCurves;
  std::uint8_t curves[6][4][256];  // groups 0 (main) and 1..5 (fixes A..E); gray, R, G, B
  std::int32_t switchesEnabled;
  LvxSwitches switches;
  std::int32_t summary[LVX_SUMMARY_WORDS];  // words 0..15, 18..29, 16, 17
  std::int32_t sharpenRadius;
  std::int32_t kernelSet;
  std::uint8_t reserved1[60];
  std::int32_t correctedWanted;
  std::uint32_t reduced[4][128];
  std::uint32_t reducedCorrected[4][128];
  std::int32_t displayScale;
  std::int32_t statistics[LVXS_WORDS];
  std::int32_t tuning[LVXT_WORDS];
  std::int32_t memoryColourOn;
  std::int32_t memoryColour[10];
  std::int32_t failed;
  std::uint8_t reserved2[256];
  std::uint8_t customCurves[3][256];  // red, green, blue
};

constexpr int LVX_BLOCK_BYTES = 16028;
static_assert(sizeof(LvxAnalysisBlock) == LVX_BLOCK_BYTES);
static_assert(offsetof(LvxAnalysisBlock, samples) == 4096);
static_assert(offsetof(LvxAnalysisBlock, useStoredCurves) == 4100);
static_assert(offsetof(LvxAnalysisBlock, curves) == 4104);
static_assert(offsetof(LvxAnalysisBlock, switchesEnabled) == 10248);
static_assert(offsetof(LvxAnalysisBlock, switches) == 10252);
static_assert(offsetof(LvxAnalysisBlock, summary) == 10316);
static_assert(offsetof(LvxAnalysisBlock, sharpenRadius) == 10436);
static_assert(offsetof(LvxAnalysisBlock, kernelSet) == 10440);
static_assert(offsetof(LvxAnalysisBlock, reserved1) == 10444);
static_assert(offsetof(LvxAnalysisBlock, correctedWanted) == 10504);
static_assert(offsetof(LvxAnalysisBlock, reduced) == 10508);
static_assert(offsetof(LvxAnalysisBlock, reducedCorrected) == 12556);
static_assert(offsetof(LvxAnalysisBlock, displayScale) == 14604);
static_assert(offsetof(LvxAnalysisBlock, statistics) == 14608);
static_assert(offsetof(LvxAnalysisBlock, tuning) == 14832);
static_assert(offsetof(LvxAnalysisBlock, memoryColourOn) == 14956);
static_assert(offsetof(LvxAnalysisBlock, memoryColour) == 14960);
static_assert(offsetof(LvxAnalysisBlock, failed) == 15000);
static_assert(offsetof(LvxAnalysisBlock, reserved2) == 15004);
static_assert(offsetof(LvxAnalysisBlock, customCurves) == 15260);

// Sample counter words of the analysis (work buffer 3). The grid line buffer follows them.
enum LvxCounterWord : int {
  LVXC_SAMPLES = 0,
  LVXC_GRAY_BRIGHT = 1,
  LVXC_ZONES = 2,  // 2..15: zones 0..13
  LVXC_GREEN = 16,
  LVXC_SKY = 17,
  LVXC_SKIN = 18,
  LVXC_RED = 19,
  LVXC_SATURATED = 20,
  LVXC_EDGE = 21,
  LVXC_HIST_Y = 22,        // Y, R, G, B of every sample taken: 22, 278, 534, 790
  LVXC_HIST_ZONE = 1046,   // + 256 k: Y of zone k
  LVXC_HIST_GRAY = 4630,   // channel mean, R, G, B
  LVXC_HIST_GREEN = 5654,  // Y, R, G, B of each category
  LVXC_HIST_SKY = 6678,
  LVXC_HIST_SKIN = 7702,
  LVXC_HIST_RED = 8726,
  LVXC_HIST_SATURATION = 9750,  // 0..256, 512 words kept
  LVXC_HIST_EDGE = 10262,
  LVXC_HIST_HUE = 10518,  // 0..360
  LVXC_WORDS = 10879,
};
constexpr int LVX_COUNTER_BYTES = LVXC_WORDS * 4;  // 43,516
static_assert(LVX_COUNTER_BYTES == 43516);
