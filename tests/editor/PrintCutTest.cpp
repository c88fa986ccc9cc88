/*
 * Checks how a used range in a photo becomes the picture that is printed: a copy, a crop or an
 * enlargement. The first three tests try the decision, the size and the scaling of a range as
 * plain arithmetic. The later ones run WritePrintCut on files and compare what it wrote with the
 * source or with the gradient the source was made from.
 */
#include "app/PrintCut.h"

#include <gtest/gtest.h>

#include "tests/editor/PictureFixtures.h"

using namespace picturefixture;

// Both sides must reach 160 for a crop: 160 x 160 is cropped, while 300 x 159 is enlarged for its
// height alone. A range without area, such as 10,10 to 300,10, asks for a copy.
TEST(PrintCut, TheUsedRangeChoosesCopyCropOrEnlargement) {
  struct Case {
    const char* why;
    RECT used;
    int kind;
  };
  const Case cases[] = {
      {"empty", {0, 0, 0, 0}, kPrintCutCopy},
      {"no height", {10, 10, 300, 10}, kPrintCutCopy},
      {"160 square", {0, 0, 160, 160}, kPrintCutCrop},
      {"one side short", {0, 0, 300, 159}, kPrintCutEnlarge},
      {"both short", {0, 0, 100, 50}, kPrintCutEnlarge},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    EXPECT_EQ(ChoosePrintCut(c.used), c.kind);
  }
}

// The factor brings the shorter side to 160 and the longer side follows: 100 x 50 times 3.2 gives
// 320 x 160. A factor of 16 takes 255 to 4080, which fits, but 1000 to 16000, which fails.
TEST(PrintCut, EnlargedSizeCoversTheMinimumAndStopsAt4095) {
  struct Case {
    const char* why;
    RECT used;
    BOOL ok;
    SIZE size;
  };
  const Case cases[] = {
      {"100 x 50", {0, 0, 100, 50}, TRUE, {320, 160}},
      {"50 x 100", {7, 9, 57, 109}, TRUE, {160, 320}},
      {"300 x 100", {0, 0, 300, 100}, TRUE, {480, 160}},
      {"10 x 1000 would be 160 x 16000", {0, 0, 10, 1000}, FALSE, {0, 0}},
      {"10 x 255 is 160 x 4080", {0, 0, 10, 255}, TRUE, {160, 4080}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    SIZE size{0, 0};
    EXPECT_EQ(CalcEnlargedCutSize(c.used, &size), c.ok);
    if (c.ok) {
      EXPECT_EQ(size.cx, c.size.cx);
      EXPECT_EQ(size.cy, c.size.cy);
    }
  }
}

// Edges are rounded to the nearest pixel: at 4095 / 6000 = 0.6825 the top 3000 becomes 2047.5 and
// then 2048. At 0.1 the edges 100 and 101 both give 10, so the far one moves to 11 and the range
// does not become empty.
TEST(PrintCut, RangeTakenThroughTheLoadScaleStaysInsideThePicture) {
  struct Case {
    const char* why;
    RECT used;
    double scale;
    SIZE loaded;
    RECT expected;
  };
  const Case cases[] = {
      {"full size", {10, 20, 110, 70}, 1.0, {400, 300}, {10, 20, 110, 70}},
      {"reduced", {4000, 3000, 4100, 3050}, 4095.0 / 6000, {4095, 2730}, {2730, 2048, 2798, 2082}},
      {"a sliver keeps one pixel", {100, 100, 101, 101}, 0.1, {400, 300}, {10, 10, 11, 11}},
      {"clamped at the far edges", {390, 290, 500, 400}, 1.0, {400, 300}, {390, 290, 400, 300}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    const RECT r = ScaleRangeToLoaded(c.used, c.scale, c.loaded);
    EXPECT_EQ(r.left, c.expected.left);
    EXPECT_EQ(r.top, c.expected.top);
    EXPECT_EQ(r.right, c.expected.right);
    EXPECT_EQ(r.bottom, c.expected.bottom);
  }
}

TEST(PrintCut, WritesTheChosenPartOfTheWorkingCopy) {
  const int w = 400, h = 1200;
  const std::string work = WriteGradientJpeg("work.jpg", w, h);
  struct Case {
    const char* why;
    RECT used;
    BOOL ok;
    int width, height;  // 0: byte-identical copy
  };
  const Case cases[] = {
      {"empty range: a byte-identical copy", {0, 0, 0, 0}, TRUE, 0, 0},
      {"200 x 300: cut at its own size", {50, 400, 250, 700}, TRUE, 200, 300},
      {"100 x 50: enlarged to 320 x 160", {100, 600, 200, 650}, TRUE, 320, 160},
      {"10 x 1000 fails", {10, 100, 20, 1100}, FALSE, 0, 0},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    const std::string target = TestPath("cut" + std::to_string(n++) + ".jpg");
    ASSERT_EQ(WritePrintCut(work, target, c.used), c.ok);
    if (!c.ok) continue;
    if (c.width == 0) {
      EXPECT_EQ(Bytes(target), Bytes(work));
      continue;
    }
    const outsidereader::Rgb rgb = Decode(target);
    ASSERT_TRUE(rgb.ok);
    EXPECT_EQ(rgb.width, c.width);
    EXPECT_EQ(rgb.height, c.height);
    // The gradient is measured over the used range of the source, so a cut of the right size from
    // the wrong place is caught. The allowance leaves room for JPEG loss and scaling.
    EXPECT_LT(MeanDifferenceFromGradient(rgb, w, h, c.used.left, c.used.top, c.used.right,
                                         c.used.bottom),
              3.0);
  }
}

TEST(PrintCut, PhotoAbove4095PrintsThePartChosenInFullSizePixels) {
  const int w = 6000, h = 4000;
  const std::string work = WriteGradientJpeg("large.jpg", w, h);
  const RECT used{4000, 3000, 4100, 3050};
  const std::string target = TestPath("large-cut.jpg");
  ASSERT_TRUE(WritePrintCut(work, target, used));
  const outsidereader::Rgb rgb = Decode(target);
  ASSERT_TRUE(rgb.ok);
  EXPECT_EQ(rgb.width, 320);
  EXPECT_EQ(rgb.height, 160);
  EXPECT_LT(MeanDifferenceFromGradient(rgb, w, h, used.left, used.top, used.right, used.bottom),
            3.0);
}

TEST(PrintCut, AWorkingCopyThatIsNoJpegFails) {
  const std::string work = TestPath("broken.jpg");
  zuftest::WriteNativeFile(fs::ToNativePath(work), "not a picture");
  // The three calls take the three ways in turn: enlargement, crop and plain copy, the last with a
  // missing file.
  EXPECT_FALSE(WritePrintCut(work, TestPath("a.jpg"), RECT{0, 0, 100, 50}));
  EXPECT_FALSE(WritePrintCut(work, TestPath("b.jpg"), RECT{0, 0, 200, 200}));
  EXPECT_FALSE(WritePrintCut(TestPath("missing.jpg"), TestPath("c.jpg"), RECT{0, 0, 0, 0}));
}
