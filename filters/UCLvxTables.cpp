#include "filters/UCLvxTables.h"

const LvxPresetRow kLvxPresets[LVX_PRESET_COUNT] = {
    // levels, brightness, colour balance, saturation, sharpness, fixes A..D, extra saturation
    {0, 0, 0, 0, 0, {0, 0, 0, 0}, -1},  // 0: everything off
    {3, 3, 3, 3, 3, {0, 0, 0, 0}, -1},  // 1
    {2, 4, 3, 2, 2, {0, 0, 2, 0}, -1},  // 2
    {4, 2, 3, 4, 4, {2, 2, 0, 0}, -1},  // 3
    {3, 0, 1, 3, 2, {0, 0, 0, 2}, 2},   // 4
    {3, 1, 0, 3, 3, {0, 0, 0, 0}, 2},   // 5
    {2, 4, 2, 4, 3, {2, 0, 0, 0}, -1},  // 6
    {4, 3, 2, 3, 5, {0, 0, 0, 0}, -1},  // 7
    {5, 3, 3, 4, 5, {0, 0, 0, 0}, -1},  // 8
    {2, 5, 3, 3, 3, {0, 0, 0, 0}, -1},  // 9
    {3, 3, 3, 4, 4, {0, 0, 0, 4}, -1},  // 10 (also raises the red saturation)
    {3, 4, 3, 3, 4, {0, 0, 2, 0}, -1},  // 11
};

// clang-format off
const LvxSwitches kLvxDefaultSwitches = {
    1,                // colour
    1,                // preset
    5,                // strength
    0,                // special mode
    3, 3, 3, 3, 3,    // levels, brightness, colour balance, saturation, sharpness
    0,                // extra saturation
    {0, 0, 0, 0, 0},  // fixes A..E
    0,
};

const std::int32_t kLvxDefaultTuning[LVXT_WORDS] = {
    0,   255,             // output black and white targets
    500, 200,             // clip divisors
    128,                  // subject target
    4,                    // contrast factor
    4,                    // colour balance factor
    0,   55,  192, 27,    // fix A
    0,   9,   32,  124,   // fix B
    0,   219, 191, 184,   // fix C
    0,   192, 0,   20,    // fix D
    0,   8,   -16, 0,     // fix E
    120,                  // saturation target
    200,                  // sharpening gain
    100,                  // threshold gain
    100,                  // gamma percent
};
// clang-format on
