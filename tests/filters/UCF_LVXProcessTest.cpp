/*
 * Runs the picture correction filter through its UtilFilter host and checks both the pixels and
 * the analysis block that steers them. A run first needs a block, either measured by Analyze or
 * written by the test and passed in with Give. Process then turns its switches and statistics into
 * tuning words, curves and amounts, stores them in the host's block and maps the pixels. The tests
 * read that block back to compare the derived numbers with ones worked by hand. Since it can be
 * edited in place between the steps, several tests change a switch there just before processing.
 */
#include "FilterTestSupport.h"

#include "filters/UCF_LVX.h"
#include "filters/UCLvxBlock.h"
#include "filters/UCLvxTables.h"
#include "filters/UtilFilter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <vector>

using namespace filtertest;

namespace {

constexpr int kLvx = 11;

// A smooth colour picture with every tone: red across, green down, blue along the diagonal.
Image Picture(int width, int height, int format = UCPF_BGR24) {
  // The divisors width - 1 and height - 1 make the last column and row reach exactly 255, so both
  // sizes must be at least 2. Blue is the mean of red and inverted green: 127 in the top left
  // corner, 255 in the top right, 0 in the bottom left.
  Image image(width, height, format);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x)
      SetRgb(image, x, y,
             {x * 255 / (width - 1), y * 255 / (height - 1),
              (x * 255 / (width - 1) + 255 - y * 255 / (height - 1)) / 2});
  return image;
}

bool SameRgb(const Image& a, const Image& b) {
  for (int y = 0; y < a.height; ++y)
    for (int x = 0; x < a.width; ++x) {
      const RgbPixel p = GetRgb(a, x, y), q = GetRgb(b, x, y);
      if (p.r != q.r || p.g != q.g || p.b != q.b) return false;
    }
  return true;
}

// A block as a caller could write it: defaults, a plausible set of statistics, no analysis run.
LvxAnalysisBlock BaseBlock() {
  LvxAnalysisBlock b;
  std::memset(&b, 0, sizeof b);
  b.switchesEnabled = 1;
  b.switches = kLvxDefaultSwitches;
  std::memcpy(b.tuning, kLvxDefaultTuning, sizeof b.tuning);
  b.sharpenRadius = 12;
  b.kernelSet = 1;
  // The worked examples in the tests rest on these numbers: black 20 and white 200 are 180 apart,
  // and red, green and blue means of 110, 120 and 130 around the gray mean 120 form a cast of 10
  // levels.
  b.statistics[LVXS_BLACK] = 20;
  b.statistics[LVXS_WHITE] = 200;
  b.statistics[LVXS_SPREAD] = 100;
  b.statistics[LVXS_SUBJECT] = 100;
  b.statistics[LVXS_GRAY_MEAN] = 120;
  b.statistics[LVXS_GRAY_MEAN + 1] = 110;
  b.statistics[LVXS_GRAY_MEAN + 2] = 120;
  b.statistics[LVXS_GRAY_MEAN + 3] = 130;
  b.statistics[LVXS_SATURATION] = 60;
  b.statistics[LVXS_EDGE_STRENGTH] = 20;
  b.statistics[LVXS_EDGE_SHARE] = 30;
  for (int ch = 0; ch < 4; ++ch) b.statistics[LVXS_SKIN + ch] = 150 + 10 * ch;
  return b;
}

// Only the named corrections on; preset none.
LvxAnalysisBlock Manual(std::function<void(LvxSwitches&)> on) {
  LvxAnalysisBlock b = BaseBlock();
  LvxSwitches& s = b.switches;
  // With this preset Process keeps the switches as written instead of filling in a preset's row.
  // The callback runs last, so it can override what is set here; strength and the fixes keep their
  // defaults.
  s.preset = LVX_PRESET_NONE;
  s.levels = s.brightness = s.colourBalance = s.saturation = s.sharpness = 0;
  on(s);
  return b;
}

// One picture pair with its own host. The host is given addresses of members, so a run should stay
// where it was built. Being declared last, the host is destroyed before the images, descriptors
// and parameters it was given.
struct LvxRun {
  explicit LvxRun(const Image& source)
      : src(source), dst(source.width, source.height, source.format) {
    s = src.Desc();
    d = dst.Desc();
    host = std::make_unique<UtilFilter>(&s, &d, kLvx, 56, params);
  }
  int Analyze() { return host->Execute(nullptr, UCM_ANALYZE, 0); }
  // Tests hand in temporaries and call Process after these are gone, so they rely on the host
  // keeping a copy of its own.
  int Give(const LvxAnalysisBlock& block) {
    UCAnalysisData pair{static_cast<int>(sizeof block), const_cast<LvxAnalysisBlock*>(&block)};
    return host->SetAnalysisData(reinterpret_cast<std::intptr_t>(&pair));
  }
  // Returns the host's own block, so writes through the pointer reach the next Process. The tests
  // dereference the result unchecked, so Analyze or Give must have succeeded before.
  LvxAnalysisBlock* Block() {
    UCAnalysisData data;
    if (host->GetAnalysisData(reinterpret_cast<std::intptr_t>(&data)) != UCR_SUCCESS)
      return nullptr;
    return static_cast<LvxAnalysisBlock*>(data.data);
  }
  int Process(int bandLines = 0) { return host->Execute(nullptr, UCM_PROCESS, bandLines); }

  Image src, dst;
  UCImageDesc s, d;
  int params[14] = {};
  std::unique_ptr<UtilFilter> host;
};

}  // namespace

TEST(LvxProcess, PresetZeroLeavesTheImage) {
  for (int format : {UCPF_RGB24, UCPF_BGR24, UCPF_BGRX32, UCPF_XRGB32}) {
    LvxRun run(Picture(120, 90, format));
    ASSERT_EQ(run.Analyze(), UCR_SUCCESS);
    run.Block()->switches.preset = 0;
    ASSERT_EQ(run.Process(), UCR_SUCCESS) << format;
    EXPECT_TRUE(SameRgb(run.src, run.dst)) << format;
    // The preset switched every main correction off in the block.
    const LvxSwitches& s = run.Block()->switches;
    EXPECT_EQ(s.levels + s.brightness + s.colourBalance + s.saturation + s.sharpness, 0);
  }
  // Preset none with every switch off keeps the switches and the image too.
  Image noise(40, 30, UCPF_BGR24);
  FillNoise(noise, 3);
  LvxRun run(noise);
  ASSERT_EQ(run.Give(Manual([](LvxSwitches&) {})), UCR_SUCCESS);
  ASSERT_EQ(run.Process(), UCR_SUCCESS);
  EXPECT_TRUE(SameRgb(run.src, run.dst));
  EXPECT_EQ(run.Block()->switches.preset, LVX_PRESET_NONE);
}

TEST(LvxProcess, DefaultCorrectionChangesThePicture) {
  LvxRun run(Picture(120, 90));
  ASSERT_EQ(run.Analyze(), UCR_SUCCESS);
  ASSERT_EQ(run.Process(), UCR_SUCCESS);
  EXPECT_FALSE(SameRgb(run.src, run.dst));
  // Both passes in one run give the same.
  LvxRun both(Picture(120, 90));
  ASSERT_EQ(both.host->Execute(nullptr, UCM_BOTH, 0), UCR_SUCCESS);
  EXPECT_EQ(both.dst.bytes, run.dst.bytes);
}

TEST(LvxProcess, MonochromeModeGivesGray) {
  LvxRun run(Picture(120, 90));
  ASSERT_EQ(run.Analyze(), UCR_SUCCESS);
  run.Block()->switches.specialMode = 500;
  ASSERT_EQ(run.Process(), UCR_SUCCESS);
  for (int y = 0; y < run.dst.height; ++y)
    for (int x = 0; x < run.dst.width; ++x) {
      const RgbPixel p = GetRgb(run.dst, x, y);
      ASSERT_EQ(p.r, p.g) << x << "," << y;
      ASSERT_EQ(p.g, p.b) << x << "," << y;
    }
}

TEST(LvxProcess, TintedMonochrome) {
  LvxRun run(Picture(120, 90));
  ASSERT_EQ(run.Analyze(), UCR_SUCCESS);
  run.Block()->switches.specialMode = 501;
  ASSERT_EQ(run.Process(), UCR_SUCCESS);
  // Means are compared because clipping narrows the gap in single pixels: a dark one cannot take
  // the full -25. The limits 15 and 20 therefore lie below the full offsets of 20 and 25.
  long long r = 0, g = 0, b = 0;
  for (int y = 0; y < run.dst.height; ++y)
    for (int x = 0; x < run.dst.width; ++x) {
      const RgbPixel p = GetRgb(run.dst, x, y);
      r += p.r;
      g += p.g;
      b += p.b;
    }
  const long long n = 120 * 90;
  EXPECT_GE((r - g) / n, 15);  // channel offsets 20, 0, -25
  EXPECT_GE((g - b) / n, 20);
}

TEST(LvxProcess, InvertedCustomCurves) {
  LvxRun run(Picture(120, 90));
  ASSERT_EQ(run.Analyze(), UCR_SUCCESS);
  run.Block()->switches.specialMode = 961;
  ASSERT_EQ(run.Process(), UCR_SUCCESS);
  const LvxAnalysisBlock* block = run.Block();
  EXPECT_EQ(block->switches.levels, 30);
  for (int ch = 0; ch < 3; ++ch) {
    EXPECT_EQ(block->customCurves[ch][0], 255);
    EXPECT_EQ(block->customCurves[ch][255], 0);
    for (int i = 1; i < 256; ++i)
      EXPECT_LE(block->customCurves[ch][i], block->customCurves[ch][i - 1]);
    EXPECT_NEAR(block->customCurves[ch][128], 127, 1);
  }
  // Red rises across the picture; after the inversion it falls.
  long long left = 0, right = 0;
  for (int y = 0; y < 90; ++y) {
    for (int x = 0; x < 20; ++x) left += GetRgb(run.dst, x, y).r;
    for (int x = 100; x < 120; ++x) right += GetRgb(run.dst, x, y).r;
  }
  // Each side sums 90 * 20 = 1800 pixels, so the left must be brighter by more than 100 levels on
  // average. In the source the right side is the brighter one, by about 214.
  EXPECT_GT(left, right + 90 * 20 * 100);
}

TEST(LvxProcess, LevelsThatCannotBeComputedFallBackToIdentity) {
  Image noise(40, 30, UCPF_BGR24);
  FillNoise(noise, 5);
  LvxRun run(noise);
  LvxAnalysisBlock block = BaseBlock();  // default preset 1: levels, fixes off, sharpening on
  block.statistics[LVXS_BLACK] = -300;
  block.statistics[LVXS_WHITE] = 300;  // white - black = 600
  ASSERT_EQ(run.Give(block), UCR_SUCCESS);
  ASSERT_EQ(run.Process(), UCR_SUCCESS);
  EXPECT_TRUE(SameRgb(run.src, run.dst));
  const LvxAnalysisBlock* after = run.Block();
  // The fallback covers more than the levels: preset 1 also asks for brightness, balance,
  // saturation and sharpening, yet the radius goes from 12 to 0 and the picture stays as it was.
  EXPECT_EQ(after->sharpenRadius, 0);
  for (int c = 1; c < 4; ++c)
    for (int i = 0; i < 256; ++i) ASSERT_EQ(after->curves[0][c][i], i);
  for (int f = 0; f < 5; ++f) EXPECT_EQ(after->switches.fix[f], 0);
}

TEST(LvxProcess, LevelCurveAndContrast) {
  LvxRun run(Picture(60, 40));
  ASSERT_EQ(run.Give(Manual([](LvxSwitches& s) { s.levels = 3; })), UCR_SUCCESS);
  ASSERT_EQ(run.Process(), UCR_SUCCESS);
  // The curve takes the black point to 0 and the white point to 255: 20 gives 28 - 28 = 0 and 200
  // gives 283 - 28 = 255. Inputs beyond them are clamped.
  const LvxAnalysisBlock* block = run.Block();
  // Black 20, white 200 at strength 5: slope 65,025 div 180 = 361, offset 361 * 20 div 255 = 28.
  for (int c = 0; c < 4; ++c)
    for (int x = 0; x < 256; ++x)
      ASSERT_EQ(block->curves[0][c][x], std::clamp(x * 361 / 255 - 28, 0, 255)) << c << " " << x;
  EXPECT_EQ(block->summary[0], 20);  // black point
  EXPECT_EQ(block->summary[1], 55);  // 255 - white point
  EXPECT_EQ(block->summary[2], 0);   // spread 100: no contrast boost

  // A narrow spread: d = 20 * 361 div 255 = 28 < 64, boost sqrt(36) * 4 div 4 = 6.
  LvxAnalysisBlock narrow = Manual([](LvxSwitches& s) { s.levels = 3; });
  narrow.statistics[LVXS_SPREAD] = 20;
  ASSERT_EQ(run.Give(narrow), UCR_SUCCESS);
  ASSERT_EQ(run.Process(), UCR_SUCCESS);
  EXPECT_EQ(run.Block()->summary[2], 6);
  // Strength 2 of 5: black 20 * 2 div 5 = 8, white 255 - 55 * 2 div 5 = 233.
  narrow.switches.strength = 2;
  ASSERT_EQ(run.Give(narrow), UCR_SUCCESS);
  ASSERT_EQ(run.Process(), UCR_SUCCESS);
  EXPECT_EQ(run.Block()->summary[0], 8);
  // White is stored as its distance from 255, here 255 - 233 = 22. A lower strength moves both end
  // points towards no change.
  EXPECT_EQ(run.Block()->summary[1], 22);
}

TEST(LvxProcess, AmountsFromTheStatistics) {
  LvxRun run(Picture(500, 300));
  ASSERT_EQ(run.Give(Manual([](LvxSwitches& s) {
    s.levels = s.brightness = s.colourBalance = s.saturation = s.sharpness = 3;
  })),
            UCR_SUCCESS);
  ASSERT_EQ(run.Process(), UCR_SUCCESS);
  // The slope 361 from the black and white points enters these amounts, so a change to the level
  // step shifts the results below. The 141 is the subject statistic carried through it, 100 * 361
  // div 255, and h is what it lacks to reach the target 128 after the offset 28 is taken off.
  const LvxAnalysisBlock* block = run.Block();
  // Brightness: w = 180, slope' = 361, h = 128 + 28 - 141 = 15, sqrt(60) = 7, q = 141:
  // 7 * 64 div 141 = 3.
  EXPECT_EQ(block->summary[3], 3);
  EXPECT_EQ(block->summary[4], 3);
  // Colour balance: (120 - 110) * 361 div 510 = 7, * 4 div 5 = 5; blue the opposite.
  EXPECT_EQ(block->summary[5], 5);
  EXPECT_EQ(block->summary[6], 0);
  // Division cuts towards zero, so blue mirrors red: -10 * 361 div 510 = -7 and -7 * 4 div 5 = -5.
  EXPECT_EQ(block->summary[7], -5);
  // Saturation: (128 - (60 * 361 >> 8)) div 2 = 22 for all four amounts.
  for (int i = 12; i < 16; ++i) EXPECT_EQ(block->summary[i], 22) << i;
  // Sharpening: d = 28, e = 300 div 28 = 10, q = 42, threshold 100 div 42 = 2,
  // amount 10 * 300 div 2500 = 1. The block keeps these two words last.
  EXPECT_EQ(block->summary[28], 1);
  EXPECT_EQ(block->summary[29], 2);
  // The tuning the switches chose.
  EXPECT_EQ(block->tuning[LVXT_CONTRAST_FACTOR], 4);
  EXPECT_EQ(block->tuning[LVXT_SUBJECT_TARGET], 128);
  EXPECT_EQ(block->tuning[LVXT_SATURATION_TARGET], 128);
  EXPECT_EQ(block->tuning[LVXT_SHARPEN_GAIN], 300);
  // The inner unsharp mask got radius 12, amount 4 x 1, threshold 2, the sparse kernels.
  const int* params = static_cast<const int*>(run.host->GetParameters());
  EXPECT_EQ(params[0], 12);
  EXPECT_EQ(params[1], 4);
  EXPECT_EQ(params[2], 2);
  EXPECT_EQ(params[3], 1);
}

TEST(LvxProcess, PresetsSetTheSwitches) {
  const struct {
    int preset;
    int levels, brightness, balance, saturation, sharpness, a, b, c, d, extra;
  } rows[] = {
      {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},  {1, 3, 3, 3, 3, 3, 0, 0, 0, 0, 0},
      {2, 2, 4, 3, 2, 2, 0, 0, 2, 0, 0},  {3, 4, 2, 3, 4, 4, 2, 2, 0, 0, 0},
      {4, 3, 0, 1, 3, 2, 0, 0, 0, 2, 2},  {5, 3, 1, 0, 3, 3, 0, 0, 0, 0, 2},
      {6, 2, 4, 2, 4, 3, 2, 0, 0, 0, 0},  {7, 4, 3, 2, 3, 5, 0, 0, 0, 0, 0},
      {8, 5, 3, 3, 4, 5, 0, 0, 0, 0, 0},  {9, 2, 5, 3, 3, 3, 0, 0, 0, 0, 0},
      {10, 3, 3, 3, 4, 4, 0, 0, 0, 4, 0}, {11, 3, 4, 3, 3, 4, 0, 0, 2, 0, 0},
  };
  // One run serves all rows because each Give replaces the block, so no switch from an earlier
  // preset carries over.
  LvxRun run(Picture(60, 40));
  for (const auto& r : rows) {
    LvxAnalysisBlock block = BaseBlock();
    block.switches.preset = r.preset;
    block.switches.fix[4] = 2;  // any preset clears fix E
    ASSERT_EQ(run.Give(block), UCR_SUCCESS);
    ASSERT_EQ(run.Process(), UCR_SUCCESS) << r.preset;
    const LvxSwitches& s = run.Block()->switches;
    EXPECT_EQ(s.levels, r.levels) << r.preset;
    EXPECT_EQ(s.brightness, r.brightness) << r.preset;
    EXPECT_EQ(s.colourBalance, r.balance) << r.preset;
    EXPECT_EQ(s.saturation, r.saturation) << r.preset;
    EXPECT_EQ(s.sharpness, r.sharpness) << r.preset;
    EXPECT_EQ(s.fix[0], r.a) << r.preset;
    EXPECT_EQ(s.fix[1], r.b) << r.preset;
    EXPECT_EQ(s.fix[2], r.c) << r.preset;
    EXPECT_EQ(s.fix[3], r.d) << r.preset;
    EXPECT_EQ(s.fix[4], 0) << r.preset;
    EXPECT_EQ(s.extraSaturation, r.extra) << r.preset;
  }
  // Preset 10 adds twice the strength to the red saturation amount.
  LvxAnalysisBlock ten = BaseBlock();
  ten.switches.preset = 10;
  ASSERT_EQ(run.Give(ten), UCR_SUCCESS);
  ASSERT_EQ(run.Process(), UCR_SUCCESS);
  const std::int32_t* summary = run.Block()->summary;
  // Both words are 22 in AmountsFromTheStatistics, where no preset acts, so the gap shows the
  // addition alone: 2 * 5 at strength 5.
  EXPECT_EQ(summary[13] - summary[12], 10);
}

TEST(LvxProcess, PresetNoneKeepsTheSwitchesAndDisabledSwitchesLeaveAll) {
  LvxRun run(Picture(60, 40));
  LvxAnalysisBlock block = Manual([](LvxSwitches& s) {
    s.levels = 2;
    s.saturation = 5;
    s.fix[3] = 4;
  });
  ASSERT_EQ(run.Give(block), UCR_SUCCESS);
  ASSERT_EQ(run.Process(), UCR_SUCCESS);
  const LvxAnalysisBlock* after = run.Block();
  EXPECT_EQ(after->switches.levels, 2);
  EXPECT_EQ(after->switches.saturation, 5);
  EXPECT_EQ(after->switches.fix[3], 4);
  EXPECT_EQ(after->tuning[LVXT_SATURATION_TARGET], 160);
  EXPECT_EQ(after->tuning[LVXT_FIX_D + 3], 4);

  block = BaseBlock();
  block.switchesEnabled = 0;
  ASSERT_EQ(run.Give(block), UCR_SUCCESS);
  ASSERT_EQ(run.Process(), UCR_SUCCESS);
  const LvxSwitches& s = run.Block()->switches;
  for (int v : {s.preset, s.levels, s.brightness, s.colourBalance, s.saturation, s.sharpness})
    EXPECT_EQ(v, 255);
}

// Each mode starts from the same default block, so differences between the cases come from the
// mode. The checks read what Process left in the host's block, not what was given in.
TEST(LvxProcess, SpecialModesSetSwitchesAndTuning) {
  const struct {
    int mode;
    std::function<void(const LvxAnalysisBlock&)> check;
  } cases[] = {
      {1,
       [](const LvxAnalysisBlock& b) {
         EXPECT_EQ(b.switches.fix[2], 2);
         EXPECT_EQ(b.tuning[LVXT_FIX_C + 1], 230);
         EXPECT_EQ(b.tuning[LVXT_FIX_C + 3], 172);
         EXPECT_EQ(b.summary[0], -5);  // fix C at 2 moves the black point
       }},
      {6,
       [](const LvxAnalysisBlock& b) {
         EXPECT_EQ(b.switches.fix[3], 4);
         EXPECT_EQ(b.tuning[LVXT_FIX_D + 3], 4);
       }},
      {50,
       [](const LvxAnalysisBlock& b) {
         EXPECT_EQ(b.switches.levels, 2);
         EXPECT_EQ(b.switches.brightness, 5);
         EXPECT_EQ(b.tuning[LVXT_CONTRAST_FACTOR], 2);
         EXPECT_EQ(b.tuning[LVXT_SATURATION_TARGET], 96);
         EXPECT_EQ(b.tuning[LVXT_SHARPEN_GAIN], 75);
         EXPECT_EQ(b.tuning[LVXT_SUBJECT_TARGET], 128);
       }},
      {53,
       [](const LvxAnalysisBlock& b) {
         EXPECT_EQ(b.switches.sharpness, 4);
         EXPECT_EQ(b.tuning[LVXT_CONTRAST_FACTOR], -5);
         EXPECT_EQ(b.tuning[LVXT_SUBJECT_TARGET], 115);
         EXPECT_EQ(b.tuning[LVXT_SHARPEN_GAIN], 200);
       }},
      {502, [](const LvxAnalysisBlock& b) { EXPECT_GE(b.summary[2], 16); }},
      {506, [](const LvxAnalysisBlock& b) { EXPECT_LE(b.summary[3], -30 + 20); }},
      {508, [](const LvxAnalysisBlock& b) { EXPECT_GE(b.summary[28], 30); }},
      {509,
       [](const LvxAnalysisBlock& b) {
         EXPECT_EQ(b.switches.fix[2], 255);
         EXPECT_EQ(b.summary[25], 10);  // fix C red amount: summary word 27, block word 25
       }},
      {524, [](const LvxAnalysisBlock& b) { EXPECT_EQ(b.tuning[LVXT_SUBJECT_TARGET], 77); }},
      {526,
       [](const LvxAnalysisBlock& b) {
         EXPECT_EQ(b.tuning[LVXT_CONTRAST_FACTOR], -5);
         EXPECT_EQ(b.tuning[LVXT_SHARPEN_GAIN], 75);
       }},
  };
  LvxRun run(Picture(60, 40));
  for (const auto& c : cases) {
    LvxAnalysisBlock block = BaseBlock();
    block.switches.specialMode = c.mode;
    ASSERT_EQ(run.Give(block), UCR_SUCCESS);
    ASSERT_EQ(run.Process(), UCR_SUCCESS) << c.mode;
    // The checks run inside lambdas, whose failure messages do not name the mode; the trace adds
    // it.
    SCOPED_TRACE(c.mode);
    c.check(*run.Block());
  }
}

TEST(LvxProcess, FixesBlendThePixels) {
  Image noise(32, 16, UCPF_BGR24);
  FillNoise(noise, 9);
  // Fix D at 4: blend towards the red-lifted table by the red value.
  {
    LvxRun run(noise);
    ASSERT_EQ(run.Give(Manual([](LvxSwitches& s) { s.fix[3] = 4; })), UCR_SUCCESS);
    ASSERT_EQ(run.Process(), UCR_SUCCESS);
    const LvxAnalysisBlock* b = run.Block();
    // Table 0 is the main correction and fix f uses table 1 + f, so fix[3] owns table 4. The
    // second index is 1 to 3 for red, green and blue.
    EXPECT_EQ(b->curves[4][1][128], 144);
    EXPECT_EQ(b->curves[4][2][128], 120);
    EXPECT_EQ(b->curves[4][3][128], 120);
    for (int y = 0; y < noise.height; ++y)
      for (int x = 0; x < noise.width; ++x) {
        const RgbPixel in = GetRgb(noise, x, y), out = GetRgb(run.dst, x, y);
        const int v[3] = {in.r, in.g, in.b}, o[3] = {out.r, out.g, out.b};
        // Red is the weight, out of 256, for all three channels. A red of 128 gives (128 * 128 +
        // 128 * 144) >> 8 = 136, halfway to the table's 144.
        const int P = in.r;
        for (int c = 0; c < 3; ++c) {
          const int expected =
              P >= 1 ? ((256 - P) * v[c] + P * b->curves[4][1 + c][v[c]]) >> 8 : v[c];
          ASSERT_EQ(o[c], expected) << x << "," << y << " channel " << c;
        }
      }
  }
  // Fix C at 2: amounts from the skin means, blend by how far 2R - G - B lies from 128.
  {
    LvxRun run(noise);
    ASSERT_EQ(run.Give(Manual([](LvxSwitches& s) { s.fix[2] = 2; })), UCR_SUCCESS);
    ASSERT_EQ(run.Process(), UCR_SUCCESS);
    const LvxAnalysisBlock* b = run.Block();
    // Skin means 150, 160, 170, 180 against the targets 0, 219, 191, 184, div 6.
    const int amounts[4] = {-25, 9, 3, 0};
    // Worked out, cutting towards zero: (0 - 150) div 6 = -25, (219 - 160) div 6 = 9, (191 - 170)
    // div 6 = 3 and (184 - 180) div 6 = 0.
    for (int j = 0; j < 4; ++j) EXPECT_EQ(b->summary[24 + j], amounts[j]) << j;
    for (int y = 0; y < noise.height; ++y)
      for (int x = 0; x < noise.width; ++x) {
        const RgbPixel in = GetRgb(noise, x, y), out = GetRgb(run.dst, x, y);
        const int v[3] = {in.r, in.g, in.b}, o[3] = {out.r, out.g, out.b};
        // P can run from -510 to 510, but only 1 to 255 is blended, so grays, with P = 0, and
        // strong reds, with P from 256 up, keep their values.
        const int P = 2 * in.r - in.b - in.g;
        for (int c = 0; c < 3; ++c) {
          int expected = v[c];
          if (P > 0 && P < 256) {
            // The table's weight 128 - Q peaks at P = 128 and falls to 1 at P = 1 and P = 255. The
            // two weights add up to 128, hence the shift by 7; P = 64 gives an even mix.
            const int Q = std::abs(128 - P);
            expected = (v[c] * Q + b->curves[3][1 + c][v[c]] * (128 - Q)) >> 7;
          }
          ASSERT_EQ(o[c], expected) << x << "," << y << " channel " << c;
        }
      }
    // Fixes A to D that are off get identity tables in the block.
    for (int f : {0, 1, 3})
      for (int c = 1; c < 4; ++c) EXPECT_EQ(b->curves[1 + f][c][77], 77);
  }
}

TEST(LvxProcess, FailuresBeforeProcessing) {
  LvxRun run(Picture(60, 40));
  EXPECT_EQ(run.Process(), UCR_NO_ANALYSIS_DATA);
  LvxAnalysisBlock block = BaseBlock();
  // Give accepts a block marked as failed; the refusal comes from Process.
  block.failed = 1;
  ASSERT_EQ(run.Give(block), UCR_SUCCESS);
  EXPECT_EQ(run.Process(), UCR_ANALYSIS_DATA_USED);
  // A block edited in place after it was handed out is checked again.
  for (int bad : {12, 100, -3}) {
    // A fresh block each round replaces the one with the rejected preset. The value 12 is the
    // first above the preset rows 0 to 11.
    ASSERT_EQ(run.Give(BaseBlock()), UCR_SUCCESS);
    run.Block()->switches.preset = bad;
    EXPECT_EQ(run.Process(), UCR_BAD_ARGUMENT) << bad;
  }
  ASSERT_EQ(run.Give(BaseBlock()), UCR_SUCCESS);
  run.Block()->switches.strength = 6;
  EXPECT_EQ(run.Process(), UCR_BAD_ARGUMENT);
  // None of the refused runs may have written output. The check needs a new Image to start with
  // zero bytes.
  for (std::uint8_t v : run.dst.bytes) ASSERT_EQ(v, 0);
  // Processing commands without preparation have no inner filter.
  UCF_LVX lvx(run.host.get());
  EXPECT_EQ(lvx.Command(UCC_BEGIN_PROCESS, 0), UCR_NO_INNER_FILTER);
  EXPECT_EQ(lvx.Command(UCC_PROCESS_STRIP, 0), UCR_NO_INNER_FILTER);
}

TEST(LvxProcess, HostileBlockValuesStayBounded) {
  Image noise(40, 30, UCPF_BGR24);
  FillNoise(noise, 11);
  LvxRun run(noise);
  LvxAnalysisBlock block = BaseBlock();
  // Even and odd words get opposite extremes, so the difference between two neighbours does not
  // fit in an int. The tuning uses a pattern of three, which pairs the extremes in other ways.
  for (int i = 0; i < LVXS_WORDS; ++i) block.statistics[i] = i % 2 ? INT_MAX : INT_MIN;
  for (int i = 0; i < LVXT_WORDS; ++i) block.tuning[i] = i % 3 ? INT_MIN : INT_MAX;
  for (int i = 0; i < LVX_SUMMARY_WORDS; ++i) block.summary[i] = i % 2 ? INT_MIN : INT_MAX;
  block.sharpenRadius = INT_MAX;
  block.kernelSet = -7;
  for (int mode : {0, 1, 501, 961}) {
    for (int preset : {1, 3, 10, 255}) {
      block.switches.specialMode = mode;
      block.switches.preset = preset;
      block.switches.fix[4] = 4;
      // Results go to the host's copy, so the local block keeps its extremes for all 16 pairs of
      // mode and preset. Only the return code is checked.
      ASSERT_EQ(run.Give(block), UCR_SUCCESS);
      EXPECT_EQ(run.Process(), UCR_SUCCESS) << mode << " " << preset;
    }
  }
}

TEST(LvxProcess, BandsOverlapAndPushMatchTheWholeRun) {
  LvxRun whole(Picture(90, 70));
  ASSERT_EQ(whole.Analyze(), UCR_SUCCESS);
  ASSERT_EQ(whole.Process(), UCR_SUCCESS);
  // Taken after Process, so the copy already holds derived switches and curves. Preparing from it
  // again must give the same bytes, so preparation may not pile its changes on top of earlier
  // ones.
  const LvxAnalysisBlock saved = *whole.Block();

  LvxRun banded(Picture(90, 70));
  ASSERT_EQ(banded.Give(saved), UCR_SUCCESS);
  // 70 lines in bands of 9 make seven full bands and a last one of 7 lines.
  ASSERT_EQ(banded.Process(9), UCR_SUCCESS);
  EXPECT_EQ(banded.dst.bytes, whole.dst.bytes);

  // The overlap follows the block's sharpening radius.
  for (const auto& [radius, overlap] : {std::pair{30, 4}, {12, 2}, {5, 1}, {99, 4}, {-4, 1}}) {
    LvxAnalysisBlock block = saved;
    block.sharpenRadius = radius;
    LvxRun push(Picture(90, 70));
    ASSERT_EQ(push.Give(block), UCR_SUCCESS);
    int lines = 0, left = 0;
    // BeginProcess reports how many input lines the first strip needs beyond its output lines.
    // Radii out of range are bounded: 99 asks for 4 lines like 30, and -4 still asks for 1.
    ASSERT_EQ(push.host->BeginProcess(&lines, &left), UCR_SUCCESS);
    EXPECT_EQ(lines, overlap) << radius;
    push.host->EndProcess();
  }

  // Push interface: strips of 10 output lines, the first with the overlap.
  LvxRun push(Picture(90, 70));
  ASSERT_EQ(push.Give(saved), UCR_SUCCESS);
  int overlap = 0, left = 0;
  ASSERT_EQ(push.host->BeginProcess(&overlap, &left), UCR_SUCCESS);
  int fed = 0;
  for (int out = 0; out < 70; out += 10) {
    UCImageDesc s = push.src.Desc(), d = push.dst.Desc();
    // Input stays ahead of output by the overlap until the picture ends. With an overlap of 2 the
    // first strip takes 12 lines, the next five take 10 each and the last one the remaining 8.
    const int lines = std::min(out == 0 ? 10 + overlap : 10, 70 - fed);
    s.pixels = push.src.Row(fed);
    s.height = lines;
    d.pixels = push.dst.Row(out);
    d.height = 10;
    ASSERT_EQ(push.host->ProcessStrip(lines > 0 ? &s : nullptr, &d, &left), UCR_SUCCESS) << out;
    fed += lines;
  }
  ASSERT_EQ(push.host->EndProcess(), UCR_SUCCESS);
  EXPECT_EQ(push.dst.bytes, whole.dst.bytes);
}

TEST(LvxProcess, NewMemoryColourStage) {
  LvxRun plain(Picture(60, 40));
  ASSERT_EQ(plain.Analyze(), UCR_SUCCESS);
  // Copied before Process, so all three runs prepare from the same measured block.
  const LvxAnalysisBlock saved = *plain.Block();
  ASSERT_EQ(plain.Process(), UCR_SUCCESS);

  // A stage that cannot be prepared (no change asked) is dropped silently.
  LvxRun dropped(Picture(60, 40));
  LvxAnalysisBlock block = saved;
  block.memoryColourOn = 1;
  ASSERT_EQ(dropped.Give(block), UCR_SUCCESS);
  ASSERT_EQ(dropped.Process(), UCR_SUCCESS);
  EXPECT_EQ(dropped.dst.bytes, plain.dst.bytes);

  // Value -50 percent over every hue, saturation and value darkens the picture; the ten words
  // went to parameter words 4 to 13.
  LvxRun darker(Picture(60, 40));
  // The third word is the change in value; the pairs after it are the limits, 0 to 359 for hue and
  // 0 to 100 for saturation and value. The stage is still switched on from the run before.
  const std::int32_t words[10] = {0, 0, -50, 0, 359, 0, 100, 0, 100, 0};
  std::memcpy(block.memoryColour, words, sizeof words);
  ASSERT_EQ(darker.Give(block), UCR_SUCCESS);
  ASSERT_EQ(darker.Process(), UCR_SUCCESS);
  long long before = 0, after = 0;
  for (std::size_t i = 0; i < plain.dst.bytes.size(); ++i) {
    before += plain.dst.bytes[i];
    after += darker.dst.bytes[i];
  }
  EXPECT_LT(after, before * 9 / 10);
  const int* params = static_cast<const int*>(darker.host->GetParameters());
  for (int i = 0; i < 10; ++i) EXPECT_EQ(params[4 + i], words[i]);
}

TEST(LvxProcess, CorrectedHistograms) {
  LvxRun run(Picture(60, 40));
  ASSERT_EQ(run.Analyze(), UCR_SUCCESS);
  LvxAnalysisBlock* block = run.Block();
  EXPECT_EQ(block->reducedCorrected[0][10], 0u);
  block->correctedWanted = 1;
  block->switches.preset = 0;  // identity curves: the corrected histograms are the measured ones
  ASSERT_EQ(run.Process(), UCR_SUCCESS);
  block = run.Block();
  EXPECT_EQ(std::memcmp(block->reducedCorrected, block->reduced, sizeof block->reduced), 0);
  // Two empty tables would match as well, so the measured histogram must be shown to hold counts.
  std::uint64_t total = 0;
  for (int k = 0; k < 128; ++k) total += block->reduced[1][k];
  EXPECT_GT(total, 0u);

  // Monochrome: every corrected histogram is the Y histogram carried through its table.
  block->switches.preset = 0;
  // The request in correctedWanted is not repeated, so the test relies on it lasting into a second
  // Process of the same block.
  block->switches.specialMode = 500;
  ASSERT_EQ(run.Process(), UCR_SUCCESS);
  block = run.Block();
  for (int ch = 1; ch < 4; ++ch)
    EXPECT_EQ(std::memcmp(block->reducedCorrected[ch], block->reduced[0], sizeof block->reduced[0]),
              0);
}
