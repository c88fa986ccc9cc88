// Drawing of picture items: placements, turns, the automatic rotation and the mask blend.
#include <gtest/gtest.h>

#include <vector>

#include "layout/BackgroundImageFrameItem.h"
#include "tests/layout/LayoutTestSupport.h"
#include "tests/layout/PictureTestSupport.h"

using layouttest::At;
using layouttest::InkBounds;
using layouttest::MakeTarget;
using picturetest::OpenFrame;

namespace {

// The drawing tests give an item a synthetic preview whose colours encode the source column and
// row, draw it on a target filled with one colour, and decode target pixels to learn which part of
// the picture landed where. The bounds of the pixels that differ from the fill show the area
// painted. The remaining tests check the turned previews, the rotation an item settles on and its
// setters directly. Previews are set in memory, so no picture file or working copy takes part.
constexpr COLORREF kFill = RGB(10, 200, 10);  // never a colour of the test pictures

// The picture column a target pixel was taken from (see picturetest::Pixels).
int SourceX(COLORREF c) { return GetGValue(c) * 256 + GetBValue(c); }
// Red is a single byte, so rows wrap: row 297 reads as 297 - 256 = 41.
int SourceY(COLORREF c) { return GetRValue(c); }

// Sets only the preview pixels; a test that needs a picture size or preview scale sets it itself.
// A failed assertion here leaves this helper, not the calling test.
void GivePreview(CImageFrameItem* item, int w, int h, BYTE alpha = 0) {
  const std::vector<BYTE> pixels = picturetest::Pixels(w, h, alpha);
  ASSERT_EQ(item->GetImage()->SetFromBGRA(pixels.data(), w, h, nullptr, nullptr, 0, FALSE), 0);
}

// Placement 0 covers the rectangle and 1 fits the picture inside it. Rotation 0 to 3 counts
// quarter turns and 4 is automatic. The item is also shown, so a test that wants it hidden must
// hide it after this call.
void Place(CImageFrameItem* item, RECT r, int placement, int rotation) {
  item->SetRect(&r);
  item->SetPlacement(placement);
  item->SetRotation(rotation);
  item->SetHidden(FALSE);
}

// Covering uses the smaller of the two ratios, min(400/100, 300/100) = 3, so 300 of the 400
// columns are used and (400 - 300) / 2 = 50 are cut off at each side.
TEST(ImageFrameItemDrawTest, CoverTakesTheMiddleOfAWiderUsedPart) {
  OpenFrame frame;
  GivePreview(&frame, 400, 300);
  Place(&frame, RECT{0, 0, 100, 100}, 0, 0);
  CImage target;
  MakeTarget(&target, 100, 100, kFill);
  ASSERT_TRUE(frame.Draw(&target, 1.0f, nullptr, TRUE));
  // Source (50, 0, 350, 300): three source pixels for each target pixel.
  EXPECT_EQ(InkBounds(target, kFill), (RECT{0, 0, 100, 100}));
  // Target column x may sample any source column from 50 + 3x to 52 + 3x: 50 to 52 for column 0,
  // 347 to 349 for column 99. An unpainted pixel would decode as column 200 * 256 + 10 = 51210 and
  // fail the upper bounds.
  EXPECT_GE(SourceX(At(target, 0, 50)), 50);
  EXPECT_LT(SourceX(At(target, 0, 50)), 53);
  EXPECT_GE(SourceX(At(target, 99, 50)), 347);
  EXPECT_LT(SourceX(At(target, 99, 50)), 350);
  EXPECT_LT(SourceY(At(target, 50, 0)), 3);
  EXPECT_GE(SourceY(At(target, 50, 99)), 297 - 256);  // rows are counted modulo 256
  EXPECT_LT(SourceY(At(target, 50, 99)), 300 - 256);
}

TEST(ImageFrameItemDrawTest, InsideFitsTheWholeUsedPartWithMarginsAboveAndBelow) {
  OpenFrame frame;
  GivePreview(&frame, 400, 300);
  Place(&frame, RECT{0, 0, 100, 100}, 1, 0);
  CImage target;
  MakeTarget(&target, 100, 100, kFill);
  ASSERT_TRUE(frame.Draw(&target, 1.0f, nullptr, TRUE));
  // Fitting uses the larger ratio, 400/100 = 4, so 300 rows become 75. The 25 spare rows put the
  // edges at 12.5 and 87.5, which are expected rounded outwards to 12 and 88.
  EXPECT_EQ(InkBounds(target, kFill), (RECT{0, 12, 100, 88}));
  EXPECT_LT(SourceX(At(target, 0, 50)), 4);
  EXPECT_GE(SourceX(At(target, 99, 50)), 396);
}

TEST(ImageFrameItemDrawTest, UsedRangeIsTakenInPreviewPixels) {
  OpenFrame frame;
  GivePreview(&frame, 400, 300);
  // The used range is in pixels of the full picture and has to be multiplied by this scale before
  // it can index the preview. Without that step, column 0 would sample from preview column 200
  // instead of 100.
  frame.m_previewScale = 0.5;  // the picture itself is 800 x 600
  const RECT used{200, 0, 400, 200};  // preview (100, 0, 200, 100)
  frame.SetUsedRange(&used);
  Place(&frame, RECT{0, 0, 50, 50}, 0, 0);
  CImage target;
  MakeTarget(&target, 50, 50, kFill);
  ASSERT_TRUE(frame.Draw(&target, 1.0f, nullptr, TRUE));
  EXPECT_GE(SourceX(At(target, 0, 0)), 100);
  EXPECT_LT(SourceX(At(target, 0, 0)), 102);
  // The 100 x 100 preview part fills 50 x 50, two pixels to one, so target column 49 samples
  // column 198 or 199 and row 49 samples row 98 or 99.
  EXPECT_GE(SourceX(At(target, 49, 49)), 198);
  EXPECT_GE(SourceY(At(target, 49, 49)), 98);
}

// In a picture of w x h, one turn moves (x, y) to (h - 1 - y, x). With 4 x 2, (3, 1) goes to (0,
// 3). A picture this small lets single corners tell a clockwise turn from a counter-clockwise one
// or a mirror image.
TEST(ImageFrameItemDrawTest, AQuarterTurnIsClockwiseOnScreen) {
  OpenFrame frame;
  GivePreview(&frame, 4, 2);
  ASSERT_TRUE(frame.PrepareRotatedImage(1, FALSE));
  CImage* turned = frame.GetImage90();
  ASSERT_EQ(turned->GetWidth(), 2);
  ASSERT_EQ(turned->GetHeight(), 4);
  // The picture's top-left pixel goes to the top-right corner, its bottom-left to the top-left.
  EXPECT_EQ(At(*turned, 1, 0), At(*frame.GetImage(), 0, 0));
  EXPECT_EQ(At(*turned, 0, 0), At(*frame.GetImage(), 0, 1));
  EXPECT_EQ(At(*turned, 0, 3), At(*frame.GetImage(), 3, 1));

  ASSERT_TRUE(frame.PrepareRotatedImage(2, FALSE));
  // A half turn moves (0, 0) to the opposite corner (3, 1); three quarter turns move it to the
  // bottom-left, (0, 3).
  EXPECT_EQ(At(*frame.GetImage180(), 3, 1), At(*frame.GetImage(), 0, 0));
  ASSERT_TRUE(frame.PrepareRotatedImage(3, FALSE));
  EXPECT_EQ(At(*frame.GetImage270(), 0, 3), At(*frame.GetImage(), 0, 0));
  EXPECT_TRUE(frame.PrepareRotatedImage(0, FALSE));
  EXPECT_TRUE(frame.PrepareRotatedImage(4, FALSE));
}

TEST(ImageFrameItemDrawTest, DrawingTurnedBuildsTheTurnedPreviewOnDemand) {
  OpenFrame frame;
  GivePreview(&frame, 800, 600);
  Place(&frame, RECT{0, 0, 60, 80}, 0, 1);
  CImage target;
  MakeTarget(&target, 60, 80, kFill);
  // Shows that the turned preview does not exist yet, so the sizes checked below come from the
  // drawing itself.
  ASSERT_FALSE(frame.GetImage90()->IsValid());
  ASSERT_TRUE(frame.Draw(&target, 1.0f, nullptr, TRUE));
  EXPECT_EQ(frame.GetImage90()->GetWidth(), 600);
  EXPECT_EQ(frame.GetImage90()->GetHeight(), 800);
  // The picture's left column now runs along the top edge.
  EXPECT_LT(SourceX(At(target, 30, 0)), 12);
}

// A portrait page turns by 1 and only when one shape is upright and the other lies flat. A
// landscape page turns by 3 and also does so when the frame is square.
TEST(ImageFrameItemDrawTest, AutomaticRotationFollowsTheShapes) {
  struct Case {
    const char* why;
    int orientation;
    RECT frame;
    RECT used;
    int expected;
  } cases[] = {
      {"portrait page, landscape frame, portrait picture", 0, {0, 0, 200, 100}, {0, 0, 300, 400}, 1},
      {"portrait page, same shapes", 0, {0, 0, 200, 100}, {0, 0, 400, 300}, 0},
      {"portrait page, a square frame never turns", 0, {0, 0, 100, 100}, {0, 0, 300, 400}, 0},
      {"landscape page, same shapes", 1, {0, 0, 200, 100}, {0, 0, 400, 300}, 0},
      {"landscape page, shapes differ", 1, {0, 0, 200, 100}, {0, 0, 300, 400}, 3},
      {"landscape page, every tie turns", 1, {0, 0, 100, 100}, {0, 0, 300, 400}, 3},
      {"an empty range takes the picture size", 0, {0, 0, 100, 200}, {0, 0, 0, 0}, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    OpenFrame frame;
    // Used only by the case with the empty range: 800 x 600 lies flat while that frame is upright,
    // so the answer is 1.
    frame.m_imageSize = SIZE{800, 600};
    frame.SetOrientation(c.orientation);
    frame.SetRect(&c.frame);
    frame.SetUsedRange(&c.used);
    frame.SetRotation(4);
    EXPECT_EQ(frame.EffectiveRotation(), c.expected);
  }
  // A code past 4 resolves to -1 rather than falling back to an upright picture.
  OpenFrame odd;
  odd.SetRotation(5);
  EXPECT_EQ(odd.EffectiveRotation(), -1);
  CImage target;
  MakeTarget(&target, 10, 10, kFill);
  EXPECT_FALSE(odd.Draw(&target, 1.0f, nullptr, TRUE));
}

TEST(ImageFrameItemDrawTest, RotationPictureCodeAndUsedRangeSetters) {
  OpenFrame frame;
  // Indexed by the rotation before the call. The four fixed turns form a ring, while automatic, 4,
  // stays automatic in both directions.
  const int forward[5] = {1, 2, 3, 0, 4};
  const int back[5] = {3, 0, 1, 2, 4};
  for (int r = 0; r <= 4; ++r) {
    frame.SetRotation(r);
    // The qualified name calls the base class version even if a derived class overrides it.
    frame.CImageFrameItem::Rotate90(TRUE);
    EXPECT_EQ(frame.GetRotation(), forward[r]) << r;
    frame.SetRotation(r);
    frame.CImageFrameItem::Rotate90(FALSE);
    EXPECT_EQ(frame.GetRotation(), back[r]) << r;
  }
  // Codes above the range are held at the highest one, 4.
  frame.SetPictureCode(7);
  EXPECT_EQ(frame.GetPictureCode(), 4);
  // Left and right, and top and bottom, are given swapped; the setter must put them in order.
  const RECT reversed{50, 60, 10, 20};
  frame.SetUsedRange(&reversed);
  EXPECT_EQ(frame.GetUsedRange(), (RECT{10, 20, 50, 60}));
}

TEST(ImageFrameItemDrawTest, OnlyABackgroundBlendsThroughItsMask) {
  CBackgroundImageFrameItem background;
  OpenFrame frame;
  // The casts give both pointers one type, which the braced list needs in order to be deduced.
  for (CImageFrameItem* item : {static_cast<CImageFrameItem*>(&background),
                                static_cast<CImageFrameItem*>(&frame)}) {
    GivePreview(item, 40, 40, 255);  // fully transparent
    Place(item, RECT{0, 0, 40, 40}, 0, 0);
  }
  CImage a, b;
  MakeTarget(&a, 40, 40, kFill);
  MakeTarget(&b, 40, 40, kFill);
  EXPECT_TRUE(background.Draw(&a, 1.0f, nullptr, TRUE));
  // An empty rectangle means no pixel differs from the fill. The frame gets the same pixels but
  // ignores the fourth byte, so it paints its whole rectangle.
  EXPECT_EQ(InkBounds(a, kFill), (RECT{}));
  EXPECT_TRUE(frame.Draw(&b, 1.0f, nullptr, TRUE));
  EXPECT_EQ(InkBounds(b, kFill), (RECT{0, 0, 40, 40}));
}

TEST(ImageFrameItemDrawTest, HiddenOrOffTargetDrawsNothing) {
  CBackgroundImageFrameItem item;
  GivePreview(&item, 40, 40);
  Place(&item, RECT{0, 0, 40, 40}, 0, 0);
  item.SetHidden(TRUE);
  CImage target;
  MakeTarget(&target, 40, 40, kFill);
  EXPECT_FALSE(item.Draw(&target, 1.0f, nullptr, FALSE));
  EXPECT_EQ(InkBounds(target, kFill), (RECT{}));
  // Shown again, so that the next draw paints nothing because of its position alone.
  item.SetHidden(FALSE);
  const RECT away{100, 100, 140, 140};
  item.SetRect(&away);
  EXPECT_TRUE(item.Draw(&target, 1.0f, nullptr, FALSE));  // a background answers TRUE
  EXPECT_EQ(InkBounds(target, kFill), (RECT{}));
  // A background takes no other placement than covering: the request for 1 leaves it at 0.
  item.SetPlacement(1);
  EXPECT_EQ(item.GetPlacement(), 0);
}

}  // namespace
