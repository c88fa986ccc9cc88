/*
 * Checks the merge filter from its building blocks up to whole lines. The soft-light curve and
 * single blend-table entries come first, then the limits on mode and opacity, then the line and
 * pixel calls. For modes 0 to 10 the table is read as one byte per pair, at base * 256 + layer.
 * Mode 11 works differently: a colour is laid through the layer, with a weight per layer value and
 * a table of colour products.
 */
#include "filters/UCBlendTables.h"
#include "filters/UCFilterMerge.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

TEST(SoftLightCurve, FollowsItsFormula) {
  for (int i = 0; i < 256; ++i) {
    // Entry 254 is checked on its own below: the formula gives 254.4995, which rounds to 254,
    // while the table holds 255.
    if (i == 254) continue;
    const double v = i / 255.0;
    // The two branches meet at v = 0.25, where both give 0.5. Index 64 is the first on the
    // square-root side: 255 * sqrt(64 / 255) = 127.75, rounded to 128.
    const double f = v <= 0.25 ? ((16 * v - 12) * v + 4) * v : std::sqrt(v);
    ASSERT_EQ(SoftLightCurve[i], static_cast<int>(std::floor(255 * f + 0.5))) << i;
  }
  EXPECT_EQ(SoftLightCurve[254], 255);
  const int start[] = {0, 4, 8, 12, 15, 19, 22, 26, 29, 32};
  for (int i = 0; i < 10; ++i) EXPECT_EQ(SoftLightCurve[i], start[i]) << i;
  EXPECT_EQ(SoftLightCurve[64], 128);
  EXPECT_EQ(SoftLightCurve[128], 181);
  EXPECT_EQ(SoftLightCurve[252], 253);
  EXPECT_EQ(SoftLightCurve[253], 254);
  EXPECT_EQ(SoftLightCurve[255], 255);
}

struct BlendCase {
  int mode, opacity, base, layer, expected;
};

TEST(UCFilterMerge, BlendTableEntries) {
  // Results are mostly cut, not rounded: mode 4 gives 100 * 100 / 255 = 39.2, so 39, and mode 0 at
  // 33 percent gives 132 where the exact mix of 100 and 200 is 133. In mode 7 the layer picks the
  // half of the formula, so over base 0 the result steps from 0 at layer 128 to 2 at layer 129. In
  // mode 10 the base picks it.
  const BlendCase cases[] = {
      {0, 100, 10, 200, 200}, {0, 0, 10, 200, 10},   {0, 33, 255, 255, 254},
      {0, 50, 255, 255, 255}, {0, 33, 100, 200, 132}, {0, 25, 255, 255, 255},
      {1, 100, 10, 200, 190}, {1, 100, 200, 10, 190},
      {2, 100, 100, 0, 0},    {2, 100, 255, 0, 255},  {2, 100, 100, 200, 57}, {2, 100, 10, 20, 0},
      {3, 100, 100, 255, 255}, {3, 100, 100, 100, 164}, {3, 100, 200, 100, 255},
      {4, 100, 255, 128, 128}, {4, 100, 100, 100, 39},
      {5, 100, 10, 200, 10},  {6, 100, 10, 200, 200},
      {7, 100, 100, 100, 78}, {7, 100, 100, 200, 188}, {7, 100, 255, 255, 255},
      {7, 100, 0, 128, 0},    {7, 100, 0, 129, 2},
      {8, 100, 100, 50, 63},  {8, 100, 64, 200, 100}, {8, 100, 255, 255, 255},
      {8, 100, 0, 255, 0},
      {9, 100, 0, 77, 77},    {9, 100, 100, 100, 161},
      {10, 100, 100, 50, 39}, {10, 100, 200, 50, 166}, {10, 100, 200, 200, 231},
      {10, 100, 128, 0, 1},
  };
  for (const BlendCase& c : cases) {
    const UCFilterMerge merge(c.mode, c.opacity);
    ASSERT_NE(merge.GetTable(), nullptr);
    EXPECT_EQ(merge.GetTable()[c.base * 256 + c.layer], c.expected)
        << "mode " << c.mode << " opacity " << c.opacity << " base " << c.base << " layer "
        << c.layer;
  }
}

TEST(UCFilterMerge, EveryModeStaysBetweenBaseAndFormula) {
  // At opacity 0 every mode gives the base, at full opacity mode 0 gives the layer.
  for (int mode = 0; mode <= 10; ++mode) {
    const UCFilterMerge none(mode, 0);
    // The steps 5 and 3 both divide 255, so the sample includes the extreme values 0 and 255 on
    // each axis.
    for (int a = 0; a < 256; a += 5)
      for (int b = 0; b < 256; b += 3) ASSERT_EQ(none.GetTable()[a * 256 + b], a) << mode;
  }
  const UCFilterMerge full(0, 100);
  for (int a = 0; a < 256; ++a)
    for (int b = 0; b < 256; ++b) ASSERT_EQ(full.GetTable()[a * 256 + b], b);
}

TEST(UCFilterMerge, ModeAndOpacityAreClamped) {
  EXPECT_EQ(UCFilterMerge(-3, 50).GetMode(), 0);
  EXPECT_EQ(UCFilterMerge(14, 50).GetMode(), 11);
  EXPECT_EQ(UCFilterMerge(4, 150).GetOpacity(), 100);
  EXPECT_EQ(UCFilterMerge(4, -5).GetOpacity(), 0);
  // Comparing the whole tables shows that the opacity is limited before the table is built, not
  // just in what GetOpacity reports.
  const UCFilterMerge high(4, 150), full(4, 100);
  EXPECT_EQ(std::vector<std::uint8_t>(high.GetTable(), high.GetTable() + UCBM_TABLE_BYTES),
            std::vector<std::uint8_t>(full.GetTable(), full.GetTable() + UCBM_TABLE_BYTES));
}

TEST(UCFilterMerge, MergeLineUsesChannelOffsetsAndSteps) {
  // Source in blue, green, red, x order with a 4-byte step; destination red, green, blue, 3 bytes.
  const std::uint8_t src[8] = {10, 20, 30, 99, 200, 150, 100, 99};
  const std::uint8_t layer[2] = {255, 128};
  // The seventh byte lies past the two destination pixels and must keep its 77.
  std::uint8_t dst[7] = {1, 1, 1, 1, 1, 1, 77};
  const UCFilterMerge merge(4, 100);  // multiply
  // One layer byte serves all three channels of a pixel. Layer 255 leaves the first pixel as it
  // is, merely reordered to 30, 20, 10; layer 128 turns the red 100 of the second into 12800 / 255
  // = 50.
  merge.MergeLine(src, 2, 1, 0, 4, layer, dst, 0, 1, 2, 3, 2);
  const std::uint8_t expected[7] = {30, 20, 10, 100 * 128 / 255, 150 * 128 / 255,
                                    200 * 128 / 255, 77};
  for (int i = 0; i < 7; ++i) EXPECT_EQ(dst[i], expected[i]) << i;

  // In place, 4-byte pixels: the fourth byte is not written.
  std::uint8_t px[4] = {10, 20, 30, 99};
  const std::uint8_t zero = 0;
  UCFilterMerge(0, 100).MergeLine(px, 2, 1, 0, 4, &zero, px, 2, 1, 0, 4, 1);
  EXPECT_EQ(px[0], 0);
  EXPECT_EQ(px[1], 0);
  EXPECT_EQ(px[2], 0);
  EXPECT_EQ(px[3], 99);
}

TEST(UCFilterMerge, MergePixelTakesTheLowByteOfEachLayer) {
  const UCFilterMerge merge(6, 100);  // lighten
  std::uint8_t r = 10, g = 200, b = 50;
  // 0x180 counts as 0x80 = 128 and 0x2FF as 255. Lighten keeps the larger value, so green stays at
  // 200 over a layer of 100.
  merge.MergePixel(&r, &g, &b, 0x180, 100, 0x2FF);
  EXPECT_EQ(r, 128);
  EXPECT_EQ(g, 200);
  EXPECT_EQ(b, 255);
}

TEST(UCFilterMerge, ColourModeLaysTheColourThroughTheLayer) {
  const std::uint8_t colour[3] = {10, 200, 255};
  const UCFilterMerge merge(11, 100, colour);
  ASSERT_NE(merge.GetTable(), nullptr);
  // At full opacity the weight is 255 minus the layer value, so a dark layer lets the colour
  // through and a white one blocks it.
  EXPECT_EQ(merge.GetWeights()[0], 255);
  EXPECT_EQ(merge.GetWeights()[255], 0);
  EXPECT_EQ(merge.GetWeights()[55], 200);
  const UCProductRecord p = MergeProduct(merge.GetTable(), 3);
  EXPECT_EQ(p.value[0], 30);
  EXPECT_EQ(p.value[1], 600);
  EXPECT_EQ(p.value[2], 765);

  const std::uint8_t src[6] = {100, 100, 100, 7, 8, 9};  // red, green, blue
  const std::uint8_t layer[2] = {0, 255};
  std::uint8_t dst[6] = {};
  merge.MergeLine(src, 0, 1, 2, 3, layer, dst, 0, 1, 2, 3, 2);
  // The pixel has the share 256 - weight. With weight 255 red becomes (100 * 1 + 255 * 10) >> 8 =
  // 10; with weight 0 the pixel is multiplied by 256 and shifted back unchanged.
  EXPECT_EQ(dst[0], (100 + 255 * 10) >> 8);
  EXPECT_EQ(dst[1], (100 + 255 * 200) >> 8);
  EXPECT_EQ(dst[2], (100 + 255 * 255) >> 8);
  EXPECT_EQ(dst[3], 7);  // a white layer value leaves the pixel
  EXPECT_EQ(dst[4], 8);
  EXPECT_EQ(dst[5], 9);

  const UCFilterMerge half(11, 50, colour);
  // Half opacity scales the top weight to 255 * 50 / 100 = 127, rounded down.
  EXPECT_EQ(half.GetWeights()[0], 127);
  std::uint8_t r = 100, g = 100, b = 100;
  half.MergePixel(&r, &g, &b, 0, 0, 255);
  EXPECT_EQ(r, (100 * 129 + 127 * 10) >> 8);
  EXPECT_EQ(g, (100 * 129 + 127 * 200) >> 8);
  EXPECT_EQ(b, 100);

  const UCFilterMerge black(11, 100);  // no colour: black
  std::uint8_t k[3] = {200, 200, 200};
  black.MergeLine(k, 0, 1, 2, 3, layer, k, 0, 1, 2, 3, 1);
  // Black adds nothing, so just the share 1 of 256 of the old value is left, and 200 >> 8 is 0.
  EXPECT_EQ(k[0], 200 >> 8);
}

}  // namespace
