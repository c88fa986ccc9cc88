// Building the correction of the automatic photo correction: scene presets and special modes turn
// the switches into tuning values, and the statistics and tuning give the tone words and the 24
// curve tables.
#include "filters/UCF_LVX.h"

#include "filters/UCLvxInternal.h"
#include "filters/UCLvxMath.h"
#include "filters/UCLvxTables.h"
#include "filters/UCSpline.h"
#include "filters/UtilFilter.h"

#include <algorithm>
#include <climits>
#include <cstddef>
#include <cstring>

namespace {

// Index of the gray curve within a group of four; 1 to 3 are red, green and blue.
constexpr int kGray = 0;
constexpr int kIdentityKnots[5] = {0, 64, 128, 192, 255};

// The main switches' levels as tuning values; a level outside a table leaves its words alone.
// Contrast factor for the levels switch 0..7.
constexpr std::int32_t kContrastFactors[8] = {0, 0, 2, 4, 8, 16, 0, 0};
// Subject target and gamma for the brightness switch 0..5.
struct BrightnessTuning {
  std::int32_t subjectTarget;
  std::int32_t gamma;
};
// Only level 5 changes the gamma as well; a gamma of 100 makes ApplyGammaToMainCurves do nothing.
constexpr BrightnessTuning kBrightnessTunings[6] = {{128, 100}, {86, 100},  {102, 100},
                                                    {128, 100}, {153, 100}, {86, 70}};
// Colour balance factor for the colour balance switch 0..5.
constexpr std::int32_t kBalanceFactors[6] = {0, 4, 2, 4, 6, 4};
constexpr std::int32_t kSaturationTargets[6] = {0, 96, 112, 128, 144, 160};
constexpr std::int32_t kSharpenGains[6] = {0, 75, 150, 300, 400, 600};

// The table's entry for a switch level, or null when the level lies outside it.
template <typename T, std::size_t N>
const T* LevelEntry(const T (&table)[N], int level) {
  return level >= 0 && static_cast<std::size_t>(level) < N ? &table[level] : nullptr;
}

// Both excluded values stop the measuring, but they differ in the resets: 0 clears the tone words
// of its step, while LVX_PRESET_NONE keeps them, so that amounts set by hand are applied as they
// stand.
bool Active(int value) { return value != 0 && value != LVX_PRESET_NONE; }

}  // namespace

void LvxIdentity(std::uint8_t* table) {
  for (int i = 0; i < 256; ++i) table[i] = static_cast<std::uint8_t>(i);
}

namespace {

// Ordinates are bounded so that the 64-bit spline cannot overflow on amounts from a handed-in
// block; no analysis comes near the bound.
UCSpline MakeSpline(const int* xs, const int* ys, int count) {
  int bounded[UCSpline::kMaxKnots] = {};
  const int n = std::clamp(count, 0, UCSpline::kMaxKnots);
  for (int i = 0; i < n; ++i)
    bounded[i] = static_cast<int>(
        std::clamp<std::int64_t>(ys[i], -LVX_BLOCK_VALUE_LIMIT, LVX_BLOCK_VALUE_LIMIT));
  return UCSpline(xs, bounded, static_cast<short>(n));
}

}  // namespace

// Puts a further curve on top of what the table already does: an entry of 100 is replaced by the
// curve's value at 100. This is how contrast, brightness and balance add up in the main curves,
// and why the order of the calls matters.
void LvxApplyCurve(std::uint8_t* table, const int* xs, const int* ys, int count) {
  const UCSpline spline = MakeSpline(xs, ys, count);
  for (int i = 0; i < 256; ++i) table[i] = static_cast<std::uint8_t>(spline.Value8(table[i]));
}

// Unlike LvxApplyCurve, this ignores the old contents and writes the curve itself.
void LvxEvaluateCurve(std::uint8_t* table, const int* xs, const int* ys, int count) {
  const UCSpline spline = MakeSpline(xs, ys, count);
  for (int i = 0; i < 256; ++i) table[i] = static_cast<std::uint8_t>(spline.Value8(i));
}

void UCF_LVX::ResetFixAmounts() {
  // Just the first three fixes keep amounts in the tone words; BuildSelectiveFixes takes the
  // shifts of the other two from constants and tuning.
  const int words[3] = {LVXP_FIX_A, LVXP_FIX_B, LVXP_FIX_C};
  for (int f = 0; f < 3; ++f)
    if (m_switches.fix[f] != LVX_PRESET_NONE)
      for (int j = 0; j < 4; ++j) m_tone[words[f] + j] = 0;
}

void UCF_LVX::ResetMainTone(bool keepSaturation) {
  const LvxSwitches& sw = m_switches;
  std::int32_t* t = m_tone;
  if (sw.levels != LVX_PRESET_NONE) {
    t[LVXP_BLACK] = 0;
    t[LVXP_WHITE] = 255;
    // Slopes are counted in 255ths, so 255 is a factor of one and, with offset 0, leaves values
    // unchanged.
    t[LVXP_SLOPE] = 255;
    t[LVXP_OFFSET] = 0;
    t[LVXP_CONTRAST] = 0;
  }
  if (sw.brightness != LVX_PRESET_NONE) t[LVXP_BRIGHTNESS] = t[LVXP_TONE9] = 0;
  if (sw.colourBalance != LVX_PRESET_NONE)
    for (int i = 0; i < 3; ++i) t[LVXP_BALANCE + i] = t[LVXP_CHANNEL_OFFSET + i] = 0;
  // Preset 10 asks to keep these words, because ApplyPreset has already added its own share to one
  // of them before the build starts.
  if (sw.saturation != LVX_PRESET_NONE && !keepSaturation)
    for (int i = 0; i < 4; ++i) t[LVXP_SATURATION + i] = 0;
  if (sw.sharpness != LVX_PRESET_NONE) t[LVXP_SHARPEN] = t[LVXP_THRESHOLD] = t[LVXP_TONE113] = 0;
  ResetFixAmounts();
}

void UCF_LVX::ApplyPreset() {
  LvxSwitches& sw = m_switches;
  std::int32_t* U = m_tuning;
  std::int32_t* t = m_tone;
  // The order in this method decides who wins. Tone words are cleared first, then the preset row
  // sets the switches, the switch levels set the tuning, and the special mode comes last and may
  // override all of them.
  ResetMainTone(false);
  for (int set : {LVXP_KNOTS1, LVXP_KNOTS2}) {
    // Both knot sets become straight lines through five points, with the ordinates LVX_KNOT_Y
    // words behind the abscissas.
    for (int c = 0; c < 4; ++c)
      for (int k = 0; k < 5; ++k)
        t[set + 5 * c + k] = t[set + LVX_KNOT_Y + 5 * c + k] = kIdentityKnots[k];
    t[set + LVX_KNOT_COUNT] = 5;
  }

  if (sw.preset != LVX_PRESET_NONE) {
    // The preset row below fills the first four fixes only, so under a preset the fifth stays off.
    sw.fix[3] = sw.fix[4] = 0;
    if (sw.preset >= 0 && sw.preset < LVX_PRESET_COUNT) {
      const LvxPresetRow& row = kLvxPresets[sw.preset];
      sw.colourMode = 1;
      sw.levels = row.levels;
      sw.brightness = row.brightness;
      sw.colourBalance = row.colourBalance;
      sw.saturation = row.saturation;
      sw.sharpness = row.sharpness;
      for (int f = 0; f < 4; ++f) sw.fix[f] = row.fix[f];
      if (row.extraSaturation >= 0) sw.extraSaturation = row.extraSaturation;
      // At strength 5 this adds 10 to the second saturation word, and BuildSaturation adds the
      // measured amount on top.
      if (sw.preset == 10)
        t[LVXP_SATURATION + 1] = LvxClampTone(t[LVXP_SATURATION + 1] + 2LL * sw.strength);
    }
  }

  // Main switch levels to tuning values; values not listed leave the words alone.
  if (sw.levels != LVX_PRESET_NONE) U[LVXT_GAMMA] = 100;
  const std::int32_t* contrast = LevelEntry(kContrastFactors, sw.levels);
  if (contrast) U[LVXT_CONTRAST_FACTOR] = *contrast;
  // Black and white points set by hand are also mapped onto the full output range, hence the
  // second condition.
  if (contrast || sw.levels == LVX_PRESET_NONE) {
    U[LVXT_BLACK_TARGET] = 0;
    U[LVXT_WHITE_TARGET] = 255;
  }
  if (const BrightnessTuning* b = LevelEntry(kBrightnessTunings, sw.brightness)) {
    U[LVXT_SUBJECT_TARGET] = b->subjectTarget;
    U[LVXT_GAMMA] = b->gamma;
  }
  if (const std::int32_t* f = LevelEntry(kBalanceFactors, sw.colourBalance))
    U[LVXT_BALANCE_FACTOR] = *f;
  if (const std::int32_t* s = LevelEntry(kSaturationTargets, sw.saturation))
    U[LVXT_SATURATION_TARGET] = *s;
  if (const std::int32_t* g = LevelEntry(kSharpenGains, sw.sharpness)) U[LVXT_SHARPEN_GAIN] = *g;
  if (sw.sharpness == 10) U[LVXT_SHARPEN_GAIN] = 0;
  // Fills the red, green and blue words of a fix and leaves word 0, the one for the gray curve, as
  // it was.
  const auto set3 = [U](int word, int a, int b, int c) {
    U[word] = a;
    U[word + 1] = b;
    U[word + 2] = c;
  };
  if (sw.fix[0] == 4) set3(LVXT_FIX_A + 1, 0, 128, 0);
  if (sw.fix[1] == 4) set3(LVXT_FIX_B + 1, 0, 32, 128);
  if (sw.fix[2] == 4) set3(LVXT_FIX_C + 1, 243, 222, 218);
  if (sw.fix[3] == 4) set3(LVXT_FIX_D + 1, 192, 0, 4);
  if (sw.fix[4] == 4) set3(LVXT_FIX_E + 1, 16, -32, 0);

  ApplySpecialMode();

  // Checked again because a special mode may have written these words in the meantime: mode 508
  // sets an amount of 30, mode 520 a gain of 200.
  if (sw.sharpness == 10) {
    U[LVXT_SHARPEN_GAIN] = 0;
    t[LVXP_SHARPEN] = t[LVXP_THRESHOLD] = 0;
  }
}

void UCF_LVX::ApplySpecialMode() {
  // A mode can preset tone words as well as tuning. Those words survive into the build because
  // ResetCorrection skips the main reset while specialMode is not 0. Where a step also measures,
  // its result is added to them. Mode 0 and modes not listed change nothing.
  LvxSwitches& sw = m_switches;
  std::int32_t* U = m_tuning;
  std::int32_t* t = m_tone;
  const auto fixC = [&](int level, int r, int g, int b) {
    sw.fix[2] = level;
    U[LVXT_FIX_C + 1] = r;
    U[LVXT_FIX_C + 2] = g;
    U[LVXT_FIX_C + 3] = b;
  };
  // Output targets, contrast factor, subject target, colour balance factor, saturation target and
  // sharpening gain in one go.
  const auto tuning = [U](int contrast, int subject, int saturation, int gain) {
    U[LVXT_BLACK_TARGET] = 0;
    U[LVXT_WHITE_TARGET] = 255;
    U[LVXT_CONTRAST_FACTOR] = contrast;
    U[LVXT_SUBJECT_TARGET] = subject;
    U[LVXT_BALANCE_FACTOR] = 4;
    U[LVXT_SATURATION_TARGET] = saturation;
    U[LVXT_SHARPEN_GAIN] = gain;
  };
  switch (sw.specialMode) {
    case 1: fixC(2, 230, 172, 172); break;
    case 2: fixC(4, 243, 222, 218); break;
    case 3:
      sw.fix[0] = 2;
      U[LVXT_FIX_A + 1] = 0;
      U[LVXT_FIX_A + 2] = 192;
      U[LVXT_FIX_A + 3] = 20;
      break;
    case 4:
      sw.fix[1] = 2;
      U[LVXT_FIX_B + 1] = 0;
      U[LVXT_FIX_B + 2] = 32;
      U[LVXT_FIX_B + 3] = 128;
      break;
    case 5: sw.fix[3] = 2; break;
    case 6:
      sw.fix[3] = 4;
      U[LVXT_FIX_D + 1] = 192;
      U[LVXT_FIX_D + 2] = 0;
      U[LVXT_FIX_D + 3] = 4;
      break;
    case 7:
      // The balance words are in the order red, green, blue. They are starting values, to which
      // BuildColourBalanceCurves adds the measured difference when that switch is active.
      t[LVXP_BALANCE] = 0;
      t[LVXP_BALANCE + 1] = -4;
      t[LVXP_BALANCE + 2] = 0;
      break;
    case 8: t[LVXP_BALANCE + 2] = 10; break;
    case 9:
      t[LVXP_BALANCE] = 10;
      t[LVXP_BALANCE + 2] = -30;
      break;
    case 10:
      t[LVXP_BALANCE] = 30;
      t[LVXP_BALANCE + 2] = -10;
      break;
    case 11:
      t[LVXP_BALANCE] = -10;
      t[LVXP_BALANCE + 2] = 30;
      break;
    case 12:
      t[LVXP_BALANCE] = 20;
      t[LVXP_BALANCE + 1] = -20;
      break;
    case 50:
      // ApplyPreset has already turned levels into tuning when this runs, so the mode must write
      // the tuning itself. Its values also differ from the tables: saturation level 2 would give a
      // target of 112, here it is 96.
      sw.levels = 2;
      U[LVXT_BLACK_TARGET] = 0;
      U[LVXT_WHITE_TARGET] = 255;
      U[LVXT_CONTRAST_FACTOR] = 2;
      sw.colourBalance = 3;
      U[LVXT_BALANCE_FACTOR] = 4;
      sw.saturation = 2;
      U[LVXT_SATURATION_TARGET] = 96;
      sw.sharpness = 2;
      U[LVXT_SHARPEN_GAIN] = 75;
      fixC(2, 230, 172, 172);
      sw.brightness = 5;
      U[LVXT_SUBJECT_TARGET] = 128;
      break;
    case 51:
    case 52:
      // Here only the switches change, along with the skin fix and one balance word; the other
      // tuning words keep what ApplyPreset gave them.
      sw.colourBalance = 3;
      sw.levels = 2;
      sw.saturation = 2;
      sw.sharpness = 2;
      fixC(2, 230, 172, 172);
      if (sw.specialMode == 51)
        t[LVXP_BALANCE + 2] = 10;
      else
        t[LVXP_BALANCE] = 10;
      break;
    case 53:
      sw.colourBalance = 3;
      sw.levels = 2;
      sw.saturation = 2;
      sw.sharpness = 4;
      tuning(-5, 115, 96, 200);
      // A negative contrast factor turns the boost in BuildLevelCurves around, so flat pictures
      // become softer instead of stronger in contrast.
      break;
    case 54:
      sw.levels = 1;
      sw.colourBalance = 3;
      sw.saturation = 2;
      sw.sharpness = 2;
      tuning(-10, 128, 96, 75);
      break;
    case 500: sw.colourMode = 0; break;
    case 501:
      // With colour mode 0 the measured balance is skipped, but the channel offsets still act: the
      // ordinates of the red curve rise by 20 and those of the blue one drop by 25.
      sw.colourMode = 0;
      t[LVXP_CHANNEL_OFFSET] = 20;
      t[LVXP_CHANNEL_OFFSET + 1] = 0;
      t[LVXP_CHANNEL_OFFSET + 2] = -25;
      break;
    // On its own this moves the contrast knots to 48 and 208; a measured boost is added if the
    // levels are active.
    case 502: t[LVXP_CONTRAST] = 16; break;
    case 503: t[LVXP_BRIGHTNESS] = 15; break;
    case 504: t[LVXP_BRIGHTNESS] = 30; break;
    case 505: t[LVXP_BRIGHTNESS] = -15; break;
    case 506: t[LVXP_BRIGHTNESS] = -30; break;
    case 507:
      for (int i = 0; i < 4; ++i) t[LVXP_SATURATION + i] = 20;
      break;
    case 508: t[LVXP_SHARPEN] = 30; break;
    case 509:
      // Needed for the amounts below to last: ResetFixAmounts clears the words of each fix whose
      // switch is not LVX_PRESET_NONE, even in a special mode.
      sw.fix[2] = LVX_PRESET_NONE;
      t[LVXP_FIX_C + 1] = 10;
      t[LVXP_FIX_C + 2] = -5;
      t[LVXP_FIX_C + 3] = 0;
      break;
    case 520:
      U[LVXT_SHARPEN_GAIN] = 200;
      U[LVXT_SATURATION_TARGET] = 160;
      break;
    case 521: U[LVXT_SUBJECT_TARGET] = 128; break;
    case 522: U[LVXT_SUBJECT_TARGET] = 115; break;
    case 523: U[LVXT_SUBJECT_TARGET] = 90; break;
    case 524: U[LVXT_SUBJECT_TARGET] = 77; break;
    case 525: tuning(5, 90, 160, 200); break;
    case 526: tuning(-5, 115, 96, 75); break;
    case 961: {
      // Inverted custom curves for every channel.
      const int xs[3] = {0, 128, 255}, ys[3] = {255, 128, 0};
      for (int c = 0; c < 4; ++c)
        for (int k = 0; k < 3; ++k) {
          t[LVXP_KNOTS2 + 5 * c + k] = xs[k];
          t[LVXP_KNOTS2 + LVX_KNOT_Y + 5 * c + k] = ys[k];
        }
      // Three of the five knots are in use now, so the count must drop with them.
      t[LVXP_KNOTS2 + LVX_KNOT_COUNT] = 3;
      sw.levels = LVX_LEVELS_CUSTOM;
      break;
    }
    default: break;
  }
}

int UCF_LVX::BuildCorrection() {
  // The steps depend on this order. The level curves set the slope and offset that later steps
  // read, each curve step works on the result of the one before, and the fixes copy the main
  // curves, so these must be finished, gamma included. After a failure the remaining steps do not
  // run.
  ResetCorrection();
  if (!BuildLevelCurves()) return 1;
  if (!BuildBrightnessCurve()) return 1;
  BuildColourBalanceCurves();
  ApplyGammaToMainCurves();
  BuildSelectiveFixes();
  BuildSaturation();
  BuildSharpening();
  return 0;
}

void UCF_LVX::ResetCorrection() {
  const LvxSwitches& sw = m_switches;
  // The steps add to the tone words rather than setting them, so without this reset a second build
  // would apply the correction twice.
  if (sw.specialMode == 0) ResetMainTone(sw.preset == 10);
  ResetFixAmounts();
  // BuildLevelCurves rewrites the main group anyway; this matters for the five fix groups, which
  // keep the identity when their fix is off.
  if (sw.levels != LVX_PRESET_NONE && sw.colourBalance != LVX_PRESET_NONE)
    for (auto& group : m_tables)
      for (auto& table : group) LvxIdentity(table);
}

// Levels: the stretch of the black and white points into the main curves, then the contrast
// curve; false when the points leave no span.
bool UCF_LVX::BuildLevelCurves() {
  const LvxSwitches& sw = m_switches;
  const std::int32_t* S = m_statistics;
  const std::int32_t* U = m_tuning;
  std::int32_t* t = m_tone;
  const std::int64_t k = m_switches.strength;
  const bool fixC2 = m_switches.fix[2] == 2;
  const std::int64_t targetSpan =
      static_cast<std::int64_t>(U[LVXT_WHITE_TARGET]) - U[LVXT_BLACK_TARGET];
  if (Active(sw.levels)) {
    // Strength scales how far the points move in from 0 and 255. At strength 5, measured points 12
    // and 236 are used in full: slope 255 * 255 / 224 = 290, offset 290 * 12 / 255 = 13. Input 12
    // then gives 13 - 13 = 0, and 236 gives 268 - 13 = 255. Level 2 of the third fix uses a black
    // point of -5 instead, which lifts the shadows.
    const std::int64_t black = fixC2 ? -5 : S[LVXS_BLACK] * k / 5;
    const std::int64_t white = 255 - (255 - static_cast<std::int64_t>(S[LVXS_WHITE])) * k / 5;
    t[LVXP_BLACK] = LvxClampTone(black);
    t[LVXP_WHITE] = LvxClampTone(white);
    // The span is a divisor below, so it must be positive. The points go back to neutral before
    // the build gives up.
    if (white - black <= 0 || white - black >= 512) {
      t[LVXP_BLACK] = 0;
      t[LVXP_WHITE] = 255;
      return false;
    }
    t[LVXP_SLOPE] = LvxClampTone(targetSpan * 255 / (white - black));
    t[LVXP_OFFSET] = LvxClampTone(static_cast<std::int64_t>(t[LVXP_SLOPE]) * black / 255);
    // The spread as it will be after the stretch; below 64 the picture counts as flat. A spread of
    // 40 at slope 290 gives 45, the root of the missing 19 is 4, and factor 4 makes that a boost
    // of 4.
    const std::int64_t d = static_cast<std::int64_t>(S[LVXS_SPREAD]) * t[LVXP_SLOPE] / 255;
    if (d < 64) {
      const std::int64_t boost =
          static_cast<std::int64_t>(IntSqrt(LvxSqrtArgument(64 - d))) * U[LVXT_CONTRAST_FACTOR] / 4;
      t[LVXP_CONTRAST] = LvxClampTone(t[LVXP_CONTRAST] + boost * k / 5);
    }
  } else {
    const std::int64_t black = t[LVXP_BLACK], white = t[LVXP_WHITE];
    // Points set by hand may coincide, which would divide by zero.
    if (black == white) return false;
    t[LVXP_SLOPE] = LvxClampTone(targetSpan * 255 / (white - black));
    t[LVXP_OFFSET] = LvxClampTone(static_cast<std::int64_t>(t[LVXP_SLOPE]) * black / 255);
  }
  const std::int64_t slope = t[LVXP_SLOPE], offset = t[LVXP_OFFSET];

  for (int x = 0; x < 256; ++x) {
    const std::int64_t v = x * slope / 255 + U[LVXT_BLACK_TARGET] - offset;
    const auto entry = static_cast<std::uint8_t>(std::clamp<std::int64_t>(v, 0, 255));
    for (int c = 0; c < 4; ++c) m_tables[0][c][x] = entry;
  }

  if (const int a = t[LVXP_CONTRAST]; a != 0) {
    // A positive amount bends the curve into an S: with 4, the value 64 drops to 60 and 192 rises
    // to 196, while both ends stay put.
    const int xs[4] = {0, 64, 192, 255}, ys[4] = {0, 64 - a, 192 + a, 255};
    for (int c = 0; c < 4; ++c) LvxApplyCurve(m_tables[0][c], xs, ys, 4);
  }
  return true;
}

// Brightness of the main subject; false when the span or the spread is empty.
bool UCF_LVX::BuildBrightnessCurve() {
  const LvxSwitches& sw = m_switches;
  const std::int32_t* S = m_statistics;
  const std::int32_t* U = m_tuning;
  std::int32_t* t = m_tone;
  const std::int64_t k = m_switches.strength;
  const bool fixC2 = m_switches.fix[2] == 2;
  const std::int64_t targetSpan =
      static_cast<std::int64_t>(U[LVXT_WHITE_TARGET]) - U[LVXT_BLACK_TARGET];
  const std::int64_t slope = t[LVXP_SLOPE];
  const std::int64_t offset = t[LVXP_OFFSET];
  if (Active(sw.brightness)) {
    // The span between the measured points once more, not read from the tone words, because those
    // may have been set by hand when the levels are not active.
    const std::int64_t w = 255 - (255 - static_cast<std::int64_t>(S[LVXS_WHITE])) * k / 5 -
                           (fixC2 ? -5 : k * S[LVXS_BLACK] / 5);
    if (w <= 0) return false;
    const std::int64_t slope2 = targetSpan * 255 / w;
    // How far the subject, after the stretch, stays below its target. Subject 100 at slope 290
    // becomes 113, so with target 128 and offset 13 the gap is 28. Its root, taken from 4 * 28, is
    // 10; with q = 45 this gives 10 * 64 / 45 = 14.
    const std::int64_t h = U[LVXT_SUBJECT_TARGET] + offset - S[LVXS_SUBJECT] * slope / 255;
    const std::int64_t l = IntSqrt(LvxSqrtArgument(h > 0 ? 4 * h : -h));
    const std::int64_t q = slope2 * S[LVXS_SPREAD] / 255;
    // An image without spread has no usable scale for the amount, and q divides below.
    if (q == 0) return false;
    t[LVXP_BRIGHTNESS] = LvxClampTone(t[LVXP_BRIGHTNESS] + (l * 64 / q) * k / 5);
  }
  if (const int a = t[LVXP_BRIGHTNESS]; a != 0) {
    // Brightening bends the curve in the shadows and darkening in the lights, so the knot has room
    // to move: an amount of 14 takes 64 to 78.
    const int b = a > 0 ? 64 : 192;
    const int xs[3] = {0, b, 255},
              ys[3] = {0, static_cast<int>(LvxClampTone(std::int64_t{b} + a)), 255};
    for (int c = 0; c < 4; ++c) LvxApplyCurve(m_tables[0][c], xs, ys, 3);
  }
  return true;
}

// Colour balance from the near-gray samples, and the gray curve from the colour curves.
void UCF_LVX::BuildColourBalanceCurves() {
  const LvxSwitches& sw = m_switches;
  const std::int32_t* S = m_statistics;
  const std::int32_t* U = m_tuning;
  std::int32_t* t = m_tone;
  const std::int64_t k = m_switches.strength;
  const bool fixC2 = m_switches.fix[2] == 2;
  const std::int64_t slope = t[LVXP_SLOPE];
  if (Active(sw.colourBalance) && sw.colourMode == 1) {
    for (int i = 0; i < 3; ++i) {
      // The channel's distance from the gray mean, scaled by the slope. A gray mean of 130 against
      // a blue mean of 120 at slope 290 gives 2900 / 510 = 5, with factor 4 it becomes 4, and at
      // strength 5 it stays 4. Each division truncates, so a difference of 1 vanishes.
      const std::int64_t e =
          (((static_cast<std::int64_t>(S[LVXS_GRAY_MEAN]) - S[LVXS_GRAY_MEAN + 1 + i]) * slope /
            510) *
           U[LVXT_BALANCE_FACTOR] / 5) *
          k / 5;
      t[LVXP_BALANCE + i] = LvxClampTone(t[LVXP_BALANCE + i] + e);
    }
    // Level 1 replaces the measured red and blue values with fixed ones; green keeps its
    // measurement.
    if (sw.colourBalance == 1) {
      t[LVXP_BALANCE] = 4;
      t[LVXP_BALANCE + 2] = -2;
    }
    if (sw.colourBalance == 5) t[LVXP_BALANCE + 1] = 10;
    if (fixC2) t[LVXP_BALANCE + 1] = LvxClampTone(t[LVXP_BALANCE + 1] - 4LL);
  }
  for (int i = 0; i < 3; ++i) {
    // Runs even when nothing was measured, so that balance and offset words set by hand take
    // effect. The offset moves the whole curve, while the balance bends it at 192 only.
    const std::int64_t c = t[LVXP_BALANCE + i], o = t[LVXP_CHANNEL_OFFSET + i];
    const int xs[3] = {0, 192, 255};
    const int ys[3] = {static_cast<int>(o), static_cast<int>(LvxClampTone(192 + c + o)),
                       static_cast<int>(LvxClampTone(255 + o))};
    LvxApplyCurve(m_tables[0][1 + i], xs, ys, 3);
  }
  // Must follow the three colour curves, since it replaces the gray curve with their weighted
  // mean; the weights add up to 100.
  for (int x = 0; x < 256; ++x)
    m_tables[0][kGray][x] = static_cast<std::uint8_t>(
        (30 * m_tables[0][1][x] + 59 * m_tables[0][2][x] + 11 * m_tables[0][3][x]) / 100);
}

void UCF_LVX::ApplyGammaToMainCurves() {
  const std::int32_t* U = m_tuning;
  if (U[LVXT_GAMMA] != 100) {
    std::uint8_t gamma[256];
    // The percentage becomes a fixed-point number in which 2048 stands for 1.0: a gamma of 70
    // gives 1433.
    MakeGammaTable(static_cast<int>(std::clamp<std::int64_t>(
                       static_cast<std::int64_t>(U[LVXT_GAMMA]) * 2048 / 100, INT_MIN, INT_MAX)),
                   gamma);
    for (auto& table : m_tables[0])
      for (auto& entry : table) entry = gamma[entry];
  }
}

// The selective fixes, each made from the main curves into its own group.
void UCF_LVX::BuildSelectiveFixes() {
  const LvxSwitches& sw = m_switches;
  const std::int32_t* S = m_statistics;
  const std::int32_t* U = m_tuning;
  std::int32_t* t = m_tone;
  const std::int64_t k = m_switches.strength;
  // Ties a fix to its measured means, targets and amounts. The divisor damps the correction, and
  // the knot is the value at which its curve is bent.
  struct MeasuredFix {
    int statistics, tuning, tone, divisor, knot;
    bool active;
  };
  const MeasuredFix measured[3] = {
      {LVXS_GREEN, LVXT_FIX_A, LVXP_FIX_A, 8, 64,
       sw.preset == 3 || sw.preset == 6 || sw.fix[0] == 2 || sw.fix[0] == 4},
      {LVXS_SKY, LVXT_FIX_B, LVXP_FIX_B, 8, 192,
       sw.preset == 3 || sw.fix[1] == 2 || sw.fix[1] == 4},
      {LVXS_SKIN, LVXT_FIX_C, LVXP_FIX_C, 6, 192,
       sw.preset == 2 || sw.preset == 11 || sw.fix[2] == 2 || sw.fix[2] == 4},
  };
  for (int f = 0; f < 3; ++f) {
    // A fix that is off leaves its group of tables untouched.
    if (sw.fix[f] == 0) continue;
    const MeasuredFix& m = measured[f];
    for (int j = 0; j < 4; ++j) {
      if (m.active) {
        // Means from a handed-in block may lie outside the tables.
        const int value = m_tables[0][j][std::clamp(S[m.statistics + j], 0, 255)];
        // Target minus the value the main curves already give for the class mean. A skin target of
        // 243 against a corrected mean of 213 gives 30 / 6 = 5 at strength 5, so the knot moves
        // from 192 to 197. A fix that is not active skips this and uses the amounts already in the
        // tone words.
        const std::int64_t amount =
            (static_cast<std::int64_t>(U[m.tuning + j]) - value) / m.divisor * k / 5;
        t[m.tone + j] = LvxClampTone(t[m.tone + j] + amount);
      }
      // Starts from the finished main curve, so the group holds the whole correction and not just
      // the difference.
      std::memcpy(m_tables[1 + f][j], m_tables[0][j], 256);
      const int xs[3] = {0, m.knot, 255};
      const int ys[3] = {0, static_cast<int>(LvxClampTone(std::int64_t{m.knot} + t[m.tone + j])),
                         255};
      LvxApplyCurve(m_tables[1 + f][j], xs, ys, 3);
    }
  }
  // Shifts at the middle knot for gray, red, green and blue. Neither these nor the shifts of the
  // fifth fix depend on the strength or on measured values.
  const int shiftsD[4] = {0, 16, -8, -8};
  for (int f = 3; f < 5; ++f) {
    if (sw.fix[f] == 0) continue;
    const int knot = f == 3 ? 128 : 192;
    for (int j = 0; j < 4; ++j) {
      const std::int64_t shift = f == 3 ? shiftsD[j] : U[LVXT_FIX_E + j];
      std::memcpy(m_tables[1 + f][j], m_tables[0][j], 256);
      const int xs[3] = {0, knot, 255};
      const int ys[3] = {0, static_cast<int>(LvxClampTone(knot + shift)), 255};
      LvxApplyCurve(m_tables[1 + f][j], xs, ys, 3);
    }
  }
}

void UCF_LVX::BuildSaturation() {
  const LvxSwitches& sw = m_switches;
  const std::int32_t* S = m_statistics;
  const std::int32_t* U = m_tuning;
  std::int32_t* t = m_tone;
  const std::int64_t k = m_switches.strength;
  const std::int64_t slope = t[LVXP_SLOPE];
  if (Active(sw.saturation)) {
    // Half the distance from the mean saturation, as the stretch will leave it, to the target. A
    // mean of 80 at slope 290 becomes 90, so a target of 128 gives 19. A picture already above the
    // target is left alone, not made paler.
    std::int64_t c = (U[LVXT_SATURATION_TARGET] - ((S[LVXS_SATURATION] * slope) >> 8)) / 2;
    if (c < 0) c = 0;
    c = c * k / 5;
    // Added after the strength was applied, so it counts in full at each strength.
    const std::int64_t extra = sw.extraSaturation != 0 ? 10 : 0;
    for (int i = 0; i < 4; ++i)
      t[LVXP_SATURATION + i] = LvxClampTone(t[LVXP_SATURATION + i] + c + extra);
  }
}

void UCF_LVX::BuildSharpening() {
  const LvxSwitches& sw = m_switches;
  const std::int32_t* S = m_statistics;
  const std::int32_t* U = m_tuning;
  std::int32_t* t = m_tone;
  const std::int64_t k = m_switches.strength;
  const std::int64_t slope = t[LVXP_SLOPE];
  if (Active(sw.sharpness)) {
    // The mean edge step after the stretch. Soft edges divide the gain by less and so get more
    // sharpening: 20 at slope 290 becomes 22, and a gain of 300 gives 13. Without edges the amount
    // stays 0.
    const std::int64_t d = (S[LVXS_EDGE_STRENGTH] * slope) >> 8;
    const std::int64_t e = d > 0 ? U[LVXT_SHARPEN_GAIN] / d : 0;
    const std::int64_t q = (S[LVXS_EDGE_SHARE] * slope) >> 8;
    // The more of the picture consists of edges, the lower the threshold; it ends at 30, and
    // without edges it is 0.
    t[LVXP_THRESHOLD] = static_cast<std::int32_t>(
        std::clamp<std::int64_t>(q > 0 ? U[LVXT_THRESHOLD_GAIN] / q : 0, 0, 30));
    const std::int64_t side = std::min(m_desc.width, m_desc.height);
    // The amount grows with the shorter side: 13 stays 13 at 2,500 pixels and becomes 6 at 1,250.
    // The limit of 50 applies before the strength.
    const std::int64_t h = std::clamp<std::int64_t>(e * side / 2500, 0, 50);
    t[LVXP_SHARPEN] = LvxClampTone(t[LVXP_SHARPEN] + h * k / 5);
  }
  // Level 10 counts as active above, so its measured result has to be cleared again.
  if (sw.sharpness == 10) t[LVXP_SHARPEN] = t[LVXP_THRESHOLD] = 0;
}
