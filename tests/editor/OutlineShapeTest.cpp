// The outline shapes: the compiled-in resources, their checked header, the scaling and the
// polygon drawn on a real image.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "ImageProcessing/Image.h"
#include "foundation/Check.h"
#include "picture/ShapeResources.h"
#include "picture/TransparencyPictureView.h"
#include "platform/gdi/DeviceContext.h"
#include "platform/gdi/GdiObject.h"

namespace {

// Joins two bytes low byte first, as unsigned, and only then makes them signed: 0x5C 0x01 gives
// 348, 0xFF 0xFF gives -1. The caller must keep offset + 1 inside the data.
int Int16At(const ShapeResource& r, int offset) {
  return static_cast<int16_t>(static_cast<uint16_t>(r.data[offset] | (r.data[offset + 1] << 8)));
}

// Reads the raw layout without ReadShapeHeader, so the tests have a second reading to compare
// with. The count stands at offset 2 and each point takes four bytes from offset 4, x before y:
// point 1 is at 8 and 10.
std::vector<POINT> PointsOf(const ShapeResource& r) {
  std::vector<POINT> points;
  for (int i = 0; i < Int16At(r, 2); ++i) points.push_back({Int16At(r, 4 + 4 * i), Int16At(r, 6 + 4 * i)});
  return points;
}

// Scales a whole resource into a rectangle, with a factor of its own for each axis. The id must be
// one the table holds, because the found pointer is used at once.
std::vector<POINT> Scaled(int id, int left, int top, int right, int bottom) {
  const ShapeResource* r = FindShapeResource(id);
  int grid = 0, count = 0;
  ReadShapeHeader(r->data, r->size, &grid, &count);
  const double sx = static_cast<double>(right - left) / grid;
  const double sy = static_cast<double>(bottom - top) / grid;
  std::vector<POINT> points;
  for (int i = 0; i < count; ++i) points.push_back(ScaledShapePoint(r->data, i, sx, sy, left, top));
  return points;
}

TEST(OutlineShapeTest, EveryResourceHasItsGridCountExtentsAndFirstPoints) {
  const struct {
    const char* why;
    int id, grid, count, xMin, xMax, yMin, yMax;
    std::vector<POINT> first;
  } cases[] = {
      {"star", 3001, 348, 10, 0, 348, 10, 339,
       {{0, 137}, {133, 137}, {174, 10}, {215, 137}, {348, 137}, {240, 213}, {281, 339}, {174, 261},
        {67, 339}, {108, 213}}},
      {"spade", 3004, 3397, 94, 0, 3397, 3, 3393, {{1702, 3}, {1655, 11}, {1513, 195}}},
      {"heart", 3003, 460, 150, 0, 459, 0, 421, {{103, 0}, {93, 1}, {84, 3}}},
      {"diamond", 3005, 4445, 4, 794, 3651, 0, 4445, {{2219, 0}, {794, 2223}, {2219, 4445}, {3651, 2223}}},
      {"club", 3006, 2117, 75, 0, 2117, 73, 2044, {{952, 81}, {897, 100}, {855, 114}}},
      {"burst, drawn by no tool", 3002, 2441, 32, 0, 2441, 0, 2441, {{1214, 0}, {1072, 512}, {755, 98}}},
  };
  // A resource added without a row here fails the test.
  EXPECT_EQ(kShapeResourceCount, static_cast<int>(std::size(cases)));
  for (const auto& c : cases) {
    SCOPED_TRACE(c.why);
    const ShapeResource* r = FindShapeResource(c.id);
    ASSERT_NE(r, nullptr);
    // Fatal, because the reads below need the four header bytes.
    ASSERT_GE(r->size, 4);
    EXPECT_EQ(Int16At(*r, 0), c.grid);
    EXPECT_EQ(Int16At(*r, 2), c.count);
    // Four header bytes and four for each point: the star's 10 points make 44.
    EXPECT_EQ(r->size, 4 + 4 * c.count);
    int grid = 0, count = 0;
    EXPECT_NO_THROW(ReadShapeHeader(r->data, r->size, &grid, &count));
    EXPECT_EQ(grid, c.grid);
    EXPECT_EQ(count, c.count);
    const std::vector<POINT> points = PointsOf(*r);
    // No coordinate may be negative, so -1 as the starting maximum gives way to the first valid
    // point.
    int xMin = std::numeric_limits<int>::max(), xMax = -1, yMin = xMin, yMax = -1;
    for (const POINT& p : points) {
      // The grid value itself is a valid coordinate: the star reaches x 348 on a grid of 348.
      EXPECT_TRUE(p.x >= 0 && p.x <= c.grid && p.y >= 0 && p.y <= c.grid) << p.x << "," << p.y;
      xMin = std::min<int>(xMin, p.x), xMax = std::max<int>(xMax, p.x);
      yMin = std::min<int>(yMin, p.y), yMax = std::max<int>(yMax, p.y);
    }
    EXPECT_EQ(xMin, c.xMin);
    EXPECT_EQ(xMax, c.xMax);
    EXPECT_EQ(yMin, c.yMin);
    EXPECT_EQ(yMax, c.yMax);
    for (size_t i = 0; i < c.first.size(); ++i) EXPECT_EQ(points[i], c.first[i]) << "point " << i;
    // The mask mirrors the left half, so the outline must (nearly) mirror itself about the
    // middle of its extent: every mirrored point lies close to some point of the outline.
    const double middle = (c.xMin + c.xMax) / 2.0;
    for (const POINT& p : points) {
      double nearest = std::numeric_limits<double>::max();
      // Mirroring turns x into 2 * middle - x. The star's middle is 174, so its point (133, 137)
      // mirrors to (215, 137), which is a point of the outline, at distance 0.
      for (const POINT& q : points) nearest = std::min(nearest, std::hypot(2 * middle - p.x - q.x, p.y - q.y));
      // The tolerance grows with the grid: 13.92 units for the star's 348.
      EXPECT_LE(nearest, 0.04 * c.grid) << p.x << "," << p.y;
    }
  }
}

// The ids do not follow the order of the kinds (spade is kind 1 but 3004, heart kind 2 but 3003),
// so the id cannot be computed from the kind. A kind outside 0 to 4 gives 0.
TEST(OutlineShapeTest, KindsSelectTheirResources) {
  const struct {
    const char* why;
    int kind, id;
  } cases[] = {
      {"star", 0, 3001},   {"spade", 1, 3004},       {"heart", 2, 3003}, {"diamond", 3, 3005},
      {"club", 4, 3006},   {"below the kinds", -1, 0}, {"above the kinds", 5, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.why);
    EXPECT_EQ(ShapeResourceIdOfKind(c.kind), c.id);
    if (c.id) {
      EXPECT_NE(FindShapeResource(c.id), nullptr);
    }
  }
  EXPECT_EQ(FindShapeResource(3000), nullptr);
}

TEST(OutlineShapeTest, HeaderRefusesEveryMalformedSize) {
  // grid 100, two points
  const unsigned char good[] = {100, 0, 2, 0, 1, 0, 2, 0, 3, 0, 4, 0};
  const unsigned char noPoints[] = {100, 0, 0, 0};
  // The count reads as -1 when taken as signed, and it must be refused as such.
  const unsigned char negative[] = {100, 0, 0xFF, 0xFF, 1, 0, 2, 0};
  // The size is right for one point, so the grid alone is the reason to refuse.
  const unsigned char zeroGrid[] = {0, 0, 1, 0, 1, 0, 2, 0};
  const struct {
    const char* why;
    const unsigned char* data;
    int size;
    bool ok;
  } cases[] = {
      {"exactly 4 + 4 N", good, 12, true},
      {"one byte short of the last point", good, 11, false},
      {"a byte after the last point", good, 13, false},
      {"one point fewer than counted", good, 8, false},
      {"shorter than the header", good, 3, false},
      {"no bytes", nullptr, 0, false},
      {"no points", noPoints, 4, false},
      {"a negative count", negative, 8, false},
      {"a zero grid would divide by zero", zeroGrid, 8, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.why);
    // No case holds -7, so finding it again after a failure shows that the outputs were left
    // unwritten.
    int grid = -7, count = -7;
    if (c.ok) {
      EXPECT_NO_THROW(ReadShapeHeader(c.data, c.size, &grid, &count));
      EXPECT_EQ(grid, 100);
      EXPECT_EQ(count, 2);
    } else {
      try {
        ReadShapeHeader(c.data, c.size, &grid, &count);
        ADD_FAILURE() << "no failure";
      } catch (enumErrorID e) {
        EXPECT_EQ(e, EID_NO_RESOURCE);
      }
      EXPECT_EQ(grid, -7);
      EXPECT_EQ(count, -7);
    }
  }
}

// The diamond's left vertex (794, 2223) on its grid of 4445 becomes 17.86 and 50.01 in a 100
// square, and floors to (17, 50). Rounding to nearest would give 18 and fail.
TEST(OutlineShapeTest, PointsAreScaledFirstThenFloored) {
  const struct {
    const char* why;
    int id, left, top, right, bottom;
    std::vector<POINT> points;
  } cases[] = {
      {"diamond in a 100 square", 3005, 0, 0, 100, 100, {{49, 0}, {17, 50}, {49, 100}, {82, 50}}},
      {"diamond moved by the rectangle's corner", 3005, 20, 30, 120, 130,
       {{69, 30}, {37, 80}, {69, 130}, {102, 80}}},
      {"zero width puts every point on the left edge", 3005, 7, 0, 7, 100,
       {{7, 0}, {7, 50}, {7, 100}, {7, 50}}},
      {"stretched independently: twice as wide", 3005, 0, 0, 200, 100,
       {{99, 0}, {35, 50}, {99, 100}, {164, 50}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.why);
    EXPECT_EQ(Scaled(c.id, c.left, c.top, c.right, c.bottom), c.points);
  }
  // The grid's own coordinate reaches the exclusive edge only where the division is exact: for
  // the star (G 348) in a 51-wide box, 348 * (51 / 348) falls just short of 51.
  const std::vector<POINT> star = Scaled(3001, 0, 0, 51, 348);
  EXPECT_EQ(star[4].x, static_cast<LONG>(std::floor(348 * (51.0 / 348))));
  EXPECT_EQ(star[4].x, 50);
  // Here the factor is exactly 1, so the same tip lands on 348, the edge itself.
  EXPECT_EQ(Scaled(3001, 0, 0, 348, 348)[4].x, 348);
}

// Gives each test a grey image with a black pen and a white brush selected, so a pixel's colour
// tells its origin: black is outline, white is filling, grey is untouched.
class OutlineDrawing : public ::testing::Test {
 protected:
  static constexpr COLORREF kGrey = RGB(128, 128, 128);
  void SetUp() override {
    ASSERT_TRUE(image.Create(140, 140));
    image.FillRect(0, 0, 140, 140, kGrey);
    // What is kept is the pen selected before, not the new one; TearDown needs it to swap back.
    // The brush is handled alike.
    pen = image.SelectObject(CreatePen(PS_SOLID, 1, RGB(0, 0, 0)));
    brush = image.SelectObject(CreateSolidBrush(RGB(255, 255, 255)));
  }
  void TearDown() override {
    // Selecting the earlier object back returns the one made in SetUp, which is then no longer in
    // use by the image and can be deleted.
    DeleteObject(image.SelectObject(pen));
    DeleteObject(image.SelectObject(brush));
  }
  COLORREF At(int x, int y) { return ::GetPixel(image.GetDC()->GetSafeHdc(), x, y); }

  CImage image;
  HGDIOBJ pen = nullptr;
  HGDIOBJ brush = nullptr;
};

// The vertices are those of the scaling test for the same 100 square. The grey probes at x 15 and
// 84 stand two pixels outside the vertices at 17 and 82.
TEST_F(OutlineDrawing, DiamondIsOutlinedAndFilledInItsRectangle) {
  EXPECT_EQ(CTransparencyPictureView::DrawOutlineShape(3, &image, 0, 0, 100, 100), 1);
  const struct {
    const char* why;
    int x, y;
    COLORREF colour;
  } cases[] = {
      {"top vertex", 49, 0, RGB(0, 0, 0)},       {"left vertex", 17, 50, RGB(0, 0, 0)},
      {"right vertex", 82, 50, RGB(0, 0, 0)},    {"inside, filled white", 49, 50, RGB(255, 255, 255)},
      {"left of the left vertex", 15, 50, kGrey}, {"right of the right vertex", 84, 50, kGrey},
      {"outside the corner", 5, 5, kGrey},        {"beyond the rectangle", 120, 120, kGrey},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.why);
    EXPECT_EQ(At(c.x, c.y), c.colour);
  }
}

TEST_F(OutlineDrawing, EveryKindDrawsInsideItsRectangleOnly) {
  for (int kind = 0; kind <= 4; ++kind) {
    SCOPED_TRACE(kind);
    // Repainted for each kind, or the pixels of the shape before would be counted again.
    image.FillRect(0, 0, 140, 140, kGrey);
    EXPECT_EQ(CTransparencyPictureView::DrawOutlineShape(kind, &image, 20, 30, 120, 110), 1);
    int changed = 0, outside = 0;
    for (int y = 0; y < 140; ++y)
      for (int x = 0; x < 140; ++x) {
        if (At(x, y) == kGrey) continue;
        ++changed;
        // The right and bottom coordinates count as inside, since a point at the grid's own
        // coordinate can land on them.
        if (x < 20 || x > 120 || y < 30 || y > 110) ++outside;
      }
    // The box has 8000 pixels, so an eighth of them must change; a bare outline or a stray line is
    // not enough.
    EXPECT_GT(changed, 1000) << "a shape covers a good part of its 100 x 80 box";
    EXPECT_EQ(outside, 0);
    EXPECT_EQ(At(70, 70), RGB(255, 255, 255)) << "the middle is filled";
  }
}

// With left equal to right the horizontal factor is 0, so every point falls on column 30 while the
// heights still spread. Something must still be drawn there.
TEST_F(OutlineDrawing, ZeroWidthDrawsOnTheLeftEdgeWithoutFailing) {
  EXPECT_EQ(CTransparencyPictureView::DrawOutlineShape(0, &image, 30, 10, 30, 110), 1);
  int onEdge = 0;
  for (int y = 0; y < 140; ++y)
    for (int x = 0; x < 140; ++x) {
      if (At(x, y) == kGrey) continue;
      EXPECT_EQ(x, 30) << "y " << y;
      ++onEdge;
    }
  EXPECT_GT(onEdge, 0);
}

// The row without an image uses the valid kind 0, so the missing image alone causes the failure.
// Both causes give the same error.
TEST_F(OutlineDrawing, UnknownKindsAndMissingImagesFail) {
  const struct {
    const char* why;
    int kind;
    bool withImage;
  } cases[] = {{"kind -1", -1, true}, {"kind 5, the burst has no kind", 5, true}, {"no image", 0, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.why);
    try {
      CTransparencyPictureView::DrawOutlineShape(c.kind, c.withImage ? &image : nullptr, 0, 0, 50, 50);
      ADD_FAILURE() << "no failure";
    } catch (enumErrorID e) {
      EXPECT_EQ(e, EID_NO_RESOURCE);
    }
  }
  // This pixel lies inside the rectangle asked for, so a shape begun before the failure could show
  // here.
  EXPECT_EQ(At(10, 10), kGrey);
}

}  // namespace
