// The mask arithmetic on plain buffers, without a window: the level value, the shape buffers of
// the tools with their mirroring and drawing direction, the valid part on the picture and the
// combination in both modes.
#include <gtest/gtest.h>

#include <vector>

#include "CUtilFilter/CUtilFilter.h"
#include "picture/MaskComposition.h"
#include "platform/Geometry.h"

namespace {

using namespace maskcomposition;

// Records the blur's progress messages.
class ProgressRecorder : public Window {
 public:
  // Keeps the two numbers of each WM_FILTER_PROGRESS in order and ignores other messages, so an
  // empty list means that no blur reported progress.
  LRESULT SendMessage(UINT message, WPARAM wParam, LPARAM lParam) override {
    if (message == WM_FILTER_PROGRESS)
      events.push_back({static_cast<int>(wParam), static_cast<int>(lParam)});
    return 0;
  }
  std::vector<std::pair<int, int>> events;
};

// A width x height mask with guard rows and columns of 0xEE all around, to see writes outside.
struct GuardedMask {
  GuardedMask(int w, int h, BYTE fill) : width(w), height(h), stride(((w + 3) / 4) * 4) {
    // Eight guard bytes go on each side of a row, and one guard row before and after the picture.
    // A 30 x 20 mask has a stride of 32, so 22 rows of 32 + 16 = 48 bytes.
    bytes.assign(static_cast<std::size_t>(stride + 2 * kGuard) * (h + 2), 0xEE);
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) At(x, y) = fill;
  }
  static constexpr int kGuard = 8;
  // The address of At(0, height - 1), the bottom picture row. Code that gets it must step by
  // stride + 2 * kGuard, not by stride.
  BYTE* Mask() { return bytes.data() + (stride + 2 * kGuard) + kGuard; }
  // Rows bottom-up, each stride bytes, guards between them.
  BYTE& At(int x, int y) {
    // y counts from the top: with height 20, y 19 is stored row 1 and y 0 is stored row 20. Rows 0
    // and 21 are the guards, at y 20 and y -1.
    return bytes[static_cast<std::size_t>(stride + 2 * kGuard) * (height - y) + kGuard + x];
  }
  int width, height, stride;
  std::vector<BYTE> bytes;
};

// Applies a request as the view does, on a mask of stride bytes per row (no guards in between:
// the guarded mask uses a stride that includes them).
void Apply(GuardedMask& m, const ShapeRequest& request, int mode) {
  // Only the copy is normalized. BuildShape gets the corners as dragged, since their order tells
  // it the drawing direction, while the two rectangle functions get ordered edges.
  RECT n = request.rect;
  NormalizeRect(&n);
  const ShapeBuffer shape = BuildShape(request);
  Combine(m.Mask(), m.stride + 2 * GuardedMask::kGuard, m.height, shape,
          ValidPart(n, request.radius, m.width, m.height),
          ChangedRect(n, request.radius, m.width, m.height), mode);
}

int CountAtLeast(GuardedMask& m, BYTE v) {
  int n = 0;
  for (int y = 0; y < m.height; ++y)
    for (int x = 0; x < m.width; ++x) n += m.At(x, y) >= v;
  return n;
}

bool GuardsIntact(GuardedMask& m) {
  for (int y = -1; y <= m.height; ++y)
    for (int x = -GuardedMask::kGuard; x < m.stride + GuardedMask::kGuard; ++x) {
      if (y >= 0 && y < m.height && x >= 0 && x < m.width) continue;
      // A write to the padding of a picture row is let pass, as it belongs to no pixel. In the two
      // guard rows the same columns must still hold 0xEE.
      if (x >= m.width && x < m.stride && y >= 0 && y < m.height) continue;  // row padding
      const std::size_t i =
          static_cast<std::size_t>(m.stride + 2 * GuardedMask::kGuard) * (m.height - y) +
          GuardedMask::kGuard + x;
      if (m.bytes[i] != 0xEE) return false;
    }
  return true;
}

TEST(MaskCompositionTest, LevelValues) {
  const struct {
    int percentage;
    // The value is percentage * 255 / 100 cut down, not rounded: 30 gives 76.5 and so 76.
    int value;
  } cases[] = {{0, 0}, {1, 2}, {10, 25}, {30, 76}, {50, 127}, {70, 178}, {99, 252}, {100, 255}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.percentage);
    EXPECT_EQ(LevelValue(c.percentage), c.value);
  }
  EXPECT_EQ(LevelPercentage(false, 30, 0), 30);
  // Mode 1 takes the complement, 100 - 30 = 70. With the first argument true the 30 does not count
  // and the result is 100.
  EXPECT_EQ(LevelPercentage(false, 30, 1), 70);
  EXPECT_EQ(LevelPercentage(true, 30, 1), 100);
}

TEST(MaskCompositionTest, SmallRectangleKeepsItsMiddleOnceAndNeedsNoBlur) {
  ProgressRecorder progress;
  for (int radius : {0, 1}) {
    SCOPED_TRACE(radius);
    ShapeRequest request;
    // Right and bottom are exclusive, so 10 to 13 is three pixels and the area nine. Three is odd:
    // the middle row and column have no mirror partner and must appear just once.
    request.rect = RECT{10, 10, 13, 13};
    request.radius = radius;
    request.progressWindow = &progress;
    const ShapeBuffer shape = BuildShape(request);
    EXPECT_EQ(shape.Width(), 3 + 2 * radius);
    EXPECT_EQ(shape.Height(), 3 + 2 * radius);
    GuardedMask m(100, 100, 0);
    Apply(m, request, 0);
    EXPECT_EQ(CountAtLeast(m, 255), 9);
    // The same count at 1 as at 255 shows that no pixel holds a value in between, so radius 1
    // leaves the edge hard.
    EXPECT_EQ(CountAtLeast(m, 1), 9);
    for (int y = 10; y < 13; ++y)
      for (int x = 10; x < 13; ++x) EXPECT_EQ(m.At(x, y), 255) << x << "," << y;
  }
  EXPECT_TRUE(progress.events.empty());
}

TEST(MaskCompositionTest, SetAndCancelAtTheirLevels) {
  const struct {
    const char* why;
    int mode;
    int level;
    BYTE inside;  // the result over a mask of 100
  } cases[] = {
      {"set at 100: fully transparent", 0, 100, 255},
      {"set at 0: nothing changes", 0, 0, 100},
      {"cancel at 0: opaque", 1, 0, 0},
      {"cancel at 100: nothing changes", 1, 100, 100},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.why);
    ShapeRequest request;
    request.rect = RECT{5, 5, 15, 12};
    // Cancelling turns the level round before it becomes a value: cancel at 0 gives 100 percent
    // and 255, which takes the mask from 100 to 0, and cancel at 100 gives 0, which takes nothing
    // away.
    request.level = LevelValue(LevelPercentage(false, c.level, c.mode));
    GuardedMask m(30, 20, 100);
    Apply(m, request, c.mode);
    EXPECT_EQ(m.At(5, 5), c.inside);
    EXPECT_EQ(m.At(14, 11), c.inside);
    EXPECT_EQ(m.At(4, 5), 100);
    EXPECT_EQ(m.At(15, 11), 100);
  }
}

TEST(MaskCompositionTest, CancelAtThirtyLowersOnlyWhatLiesAbove) {
  ShapeRequest request;
  request.rect = RECT{0, 0, 16, 16};
  request.level = LevelValue(LevelPercentage(false, 30, 1));
  GuardedMask m(16, 16, 0);
  // The 256 pixels get the values 0 to 255, one each, so the whole range of a mask byte is tried.
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 16; ++x) m.At(x, y) = static_cast<BYTE>(x * 16 + y);
  Apply(m, request, 1);
  int wrong = 0;
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 16; ++x) {
      const int before = x * 16 + y;
      // Cancel at 30 works with 70 percent, value 178, and 255 - 178 = 77 is the ceiling: 200
      // drops to 77, 50 stays.
      const int expected = before > 77 ? 77 : before;
      wrong += m.At(x, y) != expected;
    }
  EXPECT_EQ(wrong, 0);
}

TEST(MaskCompositionTest, BlurredShapesStayInsideTheirPaddedRectangleAndThePicture) {
  {
    SCOPED_TRACE("(2,3)-(12,13), r 5");
    ProgressRecorder progress;
    ShapeRequest request;
    request.rect = RECT{2, 3, 12, 13};
    request.radius = 5;
    request.progressWindow = &progress;
    // Padding by 5 gives (-3,-2)-(17,18), and the picture's edge cuts left and top to 0.
    EXPECT_EQ(ChangedRect(request.rect, 5, 100, 100), (RECT{0, 0, 17, 18}));
    GuardedMask m(100, 100, 0);
    Apply(m, request, 0);
    int outside = 0, inside = 0;
    for (int y = 0; y < 100; ++y)
      for (int x = 0; x < 100; ++x) {
        if (x < 17 && y < 18)
          inside += m.At(x, y) != 0;
        else
          outside += m.At(x, y) != 0;
      }
    EXPECT_EQ(outside, 0);
    // The rectangle itself has 10 x 10 = 100 pixels, so a higher count means the blur spread past
    // its edges.
    EXPECT_GT(inside, 100);
    EXPECT_EQ(m.At(7, 8), 255);  // the middle stays fully set
    EXPECT_LT(m.At(2, 3), 255);  // the corner is softened
    EXPECT_TRUE(GuardsIntact(m));
    EXPECT_FALSE(progress.events.empty());
  }
  // With radius 20 the padded rectangles reach far off the 30 x 30 picture: the first spans -20 to
  // 25, the second 5 to 50, and the third already crosses the left and bottom edges before
  // padding.
  for (const RECT& corner : {RECT{0, 0, 5, 5}, RECT{25, 25, 30, 30}, RECT{-3, 26, 4, 33}}) {
    SCOPED_TRACE(testing::Message() << "r 20 at " << corner.left << "," << corner.top);
    ShapeRequest request;
    request.rect = corner;
    request.radius = 20;
    GuardedMask m(30, 30, 0);
    Apply(m, request, 0);
    EXPECT_TRUE(GuardsIntact(m));
    EXPECT_GT(CountAtLeast(m, 1), 0);
  }
}

TEST(MaskCompositionTest, QuarterEllipseHasItsRightAngleAtTheStartCorner) {
  const struct {
    const char* why;
    RECT drag;  // start corner first
    // These are pixels, not edges: a drag from x 40 to 10 covers pixels 10 to 39, so it starts at
    // 39 and ends at 10.
    POINT start, opposite;
  } cases[] = {
      {"right and down", {10, 10, 40, 30}, {10, 10}, {39, 29}},
      {"left and down", {40, 10, 10, 30}, {39, 10}, {10, 29}},
      {"right and up", {10, 30, 40, 10}, {10, 29}, {39, 10}},
      {"left and up", {40, 30, 10, 10}, {39, 29}, {10, 10}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.why);
    ShapeRequest request;
    request.tool = kQuarterEllipse;
    request.rect = c.drag;
    GuardedMask m(50, 40, 0);
    Apply(m, request, 0);
    EXPECT_EQ(m.At(c.start.x, c.start.y), 255);
    EXPECT_EQ(m.At(c.opposite.x, c.opposite.y), 0);
    // Both sides through the start corner are filled along their whole length but one pixel.
    const int dx = c.opposite.x > c.start.x ? 1 : -1, dy = c.opposite.y > c.start.y ? 1 : -1;
    // The rectangle is 30 x 20, so its far pixels lie 29 and 19 from the start; 28 and 18 are the
    // ones just before them.
    EXPECT_EQ(m.At(c.start.x + dx * 28, c.start.y), 255);
    EXPECT_EQ(m.At(c.start.x, c.start.y + dy * 18), 255);
    EXPECT_TRUE(GuardsIntact(m));
  }
}

// The filled length of mask row y.
int RowCount(GuardedMask& m, int y) {
  int n = 0;
  for (int x = 0; x < m.width; ++x) n += m.At(x, y) != 0;
  return n;
}

TEST(MaskCompositionTest, PolygonAndHeartAreNotUpsideDown) {
  {
    SCOPED_TRACE("a triangle with its apex at the top");
    ShapeRequest request;
    request.tool = kPolygon;
    request.rect = RECT{0, 0, 41, 41};
    request.points = {PackPoint({20, 0}), PackPoint({0, 40}), PackPoint({40, 40})};
    GuardedMask m(41, 41, 0);
    Apply(m, request, 0);
    // The triangle is about 3 pixels wide at row 3 and about 37 at row 37; upside down, the two
    // would change places.
    EXPECT_LT(RowCount(m, 3), RowCount(m, 37));
    EXPECT_LE(RowCount(m, 3), 6);
  }
  {
    SCOPED_TRACE("the heart: lobes above, the point below");
    ShapeRequest request;
    request.tool = kHeart;
    request.rect = RECT{0, 0, 60, 60};
    GuardedMask m(60, 60, 0);
    Apply(m, request, 0);
    EXPECT_GT(RowCount(m, 15), RowCount(m, 50));
    EXPECT_GT(RowCount(m, 50), 0);
    // Symmetric about the middle: the left half mirrored.
    int asymmetric = 0;
    // Column x is paired with 59 - x, so 29 with 30. Only set against unset is compared, not the
    // values.
    for (int y = 0; y < 60; ++y)
      for (int x = 0; x < 30; ++x) asymmetric += (m.At(x, y) != 0) != (m.At(59 - x, y) != 0);
    EXPECT_EQ(asymmetric, 0);
  }
}

TEST(MaskCompositionTest, BrushStrokesPaintRoundDotsOfTheirSize) {
  {
    SCOPED_TRACE("a one-pixel click paints one pixel");
    ShapeRequest request;
    request.tool = kFirstBrush;
    request.rect = RECT{9, 9, 11, 12};
    // The stroke runs from (10,10) to (10,11), but its end point is not painted, which leaves one
    // pixel.
    request.points = {PackPoint({10, 10}), PackPoint({10, 11})};
    GuardedMask m(20, 20, 0);
    Apply(m, request, 0);
    EXPECT_EQ(CountAtLeast(m, 1), 1);
    EXPECT_EQ(m.At(10, 10), 255);
  }
  {
    SCOPED_TRACE("a sixteen-pixel click paints a round dot");
    ShapeRequest request;
    request.tool = kLastBrush;
    request.rect = RECT{4, 4, 36, 36};
    request.points = {PackPoint({20, 20}), PackPoint({20, 20})};
    GuardedMask m(40, 40, 0);
    Apply(m, request, 0);
    EXPECT_EQ(m.At(20, 20), 255);
    // (13,20) lies 7 from the centre, within the radius of 8, while (13,13) lies about 9.9 away.
    EXPECT_EQ(m.At(13, 20), 255);
    EXPECT_EQ(m.At(13, 13), 0);  // a square dot would cover its corners
    EXPECT_GT(CountAtLeast(m, 255), 150);
  }
}

TEST(MaskCompositionTest, MirroringCopiesTheLeftAndTopHalves) {
  ShapeBuffer odd(5, 3);
  // The tens digit tells the source row and the units digit the source column, so a copied value
  // shows where it came from.
  for (int y = 0; y < 3; ++y)
    for (int x = 0; x < 5; ++x) odd.Row(y)[x] = static_cast<BYTE>(10 * y + x);
  odd.MirrorHorizontal();
  EXPECT_EQ(odd.At(4, 0), 0);
  EXPECT_EQ(odd.At(3, 1), 11);
  EXPECT_EQ(odd.At(2, 2), 22);  // the middle column stays
  odd.MirrorVertical();
  EXPECT_EQ(odd.At(4, 2), 0);
  EXPECT_EQ(odd.At(1, 1), 11);  // the middle row stays
  ShapeBuffer even(4, 2);
  for (int x = 0; x < 4; ++x) even.Row(0)[x] = static_cast<BYTE>(x + 1);
  // The row 1 2 3 4 becomes 1 2 2 1, and the vertical mirror then copies it to row 1, which was
  // never filled here.
  even.MirrorHorizontal();
  even.MirrorVertical();
  EXPECT_EQ(even.At(3, 0), 1);
  EXPECT_EQ(even.At(2, 0), 2);
  EXPECT_EQ(even.At(3, 1), 1);
}

}  // namespace
