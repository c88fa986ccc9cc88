#pragma once
// Fixed tables of the automatic photo correction: the switch and tuning defaults and the scene
// presets.
#include "filters/UCLvxBlock.h"

// Switch words a scene preset sets.
struct LvxPresetRow {
  int levels;
  int brightness;
  int colourBalance;
  int saturation;
  int sharpness;
  int fix[4];           // A, B, C, D
  int extraSaturation;  // -1: left as it is
};

extern const LvxPresetRow kLvxPresets[LVX_PRESET_COUNT];
extern const LvxSwitches kLvxDefaultSwitches;
// Words the defaults leave unset (7, 11, 15, 19, 23) are 0.
extern const std::int32_t kLvxDefaultTuning[LVXT_WORDS];
