/*
 * Checks string items both by their calculations and by the pixels they draw. Shape gives an item
 * a rectangle, text, font and red text colour, MakeTarget prepares a white image, and Draw paints
 * the item into it. InkBounds, BoundsOf and InkRuns then turn the pixels into boxes and runs that
 * can be compared. The key colour, the work box and the shadow displacement are checked on their
 * own from tables of cases, without an image. Each test makes its own items and images, so no
 * state passes from one to the next.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "ImageProcessing/Image.h"
#include "layout/StringItem.h"
#include "tests/common/LogFonts.h"
#include "tests/layout/LayoutTestSupport.h"

using layouttest::At;
using layouttest::InkBounds;
using layouttest::MakeTarget;

namespace {

// White is both the fill of the targets and the colour that counts as no ink, so a test that
// measures ink must draw in other colours.
constexpr COLORREF kWhite = RGB(255, 255, 255);
constexpr COLORREF kBlack = RGB(0, 0, 0);
constexpr COLORREF kRed = RGB(255, 0, 0);
constexpr COLORREF kBlue = RGB(0, 0, 255);

using zuftest::JapaneseLogFont;

// Clears the hidden flag because Draw refuses a hidden item when its last argument is FALSE.
// Direction, writing mode, shadow and background are left alone, so an item shaped a second time
// keeps them.
void Shape(CStringItem* item, RECT r, const std::string& text, const char* face = "IPAGothic",
           LONG height = -16) {
  item->SetRect(&r);
  item->SetHidden(FALSE);
  item->SetText(text);
  const LOGFONT lf = JapaneseLogFont(face, height);
  item->SetLogFont(&lf);
  item->SetTextColor(kRed);
}

// Bounds of the pixels of one colour (all zero when none).
RECT BoundsOf(CImage& image, COLORREF colour) {
  // Starts inside out, with left and top at the image size and right and bottom at -1, so the
  // first match sets all four sides. Right and bottom are exclusive: a single pixel at (5, 7)
  // gives {5, 7, 6, 8}. Colours must match exactly, so blended edge pixels would not be counted.
  RECT r{image.GetWidth(), image.GetHeight(), -1, -1};
  for (int y = 0; y < image.GetHeight(); ++y)
    for (int x = 0; x < image.GetWidth(); ++x)
      if (At(image, x, y) == colour) {
        r.left = std::min<LONG>(r.left, x);
        r.top = std::min<LONG>(r.top, y);
        r.right = std::max<LONG>(r.right, x + 1);
        r.bottom = std::max<LONG>(r.bottom, y + 1);
      }
  // A match makes right at least 1, so a negative value means that the colour was not found.
  return r.right < 0 ? RECT{} : r;
}

// Row ranges [first, last) of x0..x1 that hold ink.
std::vector<std::pair<int, int>> InkRuns(CImage& image, int x0, int x1, bool rows) {
  // With rows set, each row is searched between x0 and x1. Without it the axes change places:
  // columns are scanned, and x0 and x1 limit the rows.
  std::vector<std::pair<int, int>> runs;
  const int n = rows ? image.GetHeight() : image.GetWidth();
  bool in = false;
  // Runs one step past the last row or column, where ink stays false, so a run that reaches the
  // edge of the image is closed as well.
  for (int a = 0; a <= n; ++a) {
    bool ink = false;
    // The a < n test keeps the extra step from reading outside the image, and !ink ends the search
    // at the first inked pixel.
    for (int b = x0; a < n && b < x1 && !ink; ++b)
      ink = (rows ? At(image, b, a) : At(image, a, b)) != kWhite;
    // A run opens empty and gets its end at the first blank position after it: ink in rows 3 to 5
    // becomes {3, 6}.
    if (ink && !in) runs.push_back({a, a});
    if (in && !ink) runs.back().second = a;
    in = ink;
  }
  return runs;
}

// Pins down the state of an item before anything is set. Other tests rely on these defaults, such
// as direction 0 and the shadow and background being off.
TEST(StringItemTest, NewItemAndFontAccess) {
  CStringItem item;
  EXPECT_EQ(item.GetText(), "");
  EXPECT_EQ(item.GetTextColor(), kBlack);
  EXPECT_EQ(item.GetBackColor(), kWhite);
  EXPECT_EQ(item.GetShadowOffset(), (POINT{0, 0}));
  EXPECT_FALSE(item.HasShadow());
  EXPECT_FALSE(item.HasBackground());
  EXPECT_FALSE(item.IsVerticalWriting());
  EXPECT_EQ(item.GetDirection(), 0);
  LOGFONT lf = JapaneseLogFont("IPAMincho", -30);
  EXPECT_TRUE(item.SetLogFont(&lf));
  // A null pointer is refused both ways, and the font read afterwards must still be the one set
  // before the refused call.
  EXPECT_FALSE(item.SetLogFont(nullptr));
  EXPECT_FALSE(item.GetLogFont(nullptr));
  LOGFONT out;
  EXPECT_TRUE(item.GetLogFont(&out));
  EXPECT_EQ(out.lfHeight, -30);
  EXPECT_STREQ(out.lfFaceName, "IPAMincho");
}

// Forward adds one and backward subtracts one, wrapping within 0 to 3. Values outside that range
// must stay as they are: plain modulo arithmetic would turn 7 into (7 + 1) % 4 = 0, but the table
// expects 7.
TEST(StringItemTest, Rotate90StepsModuloFourAndLeavesStrangeDirections) {
  struct Case {
    int from;
    BOOL forward;
    int to;
  } cases[] = {{3, TRUE, 0}, {0, FALSE, 3}, {1, TRUE, 2}, {2, FALSE, 1}, {7, TRUE, 7}, {-1, FALSE, -1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.from);
    CStringItem item;
    item.SetDirection(c.from);
    item.Rotate90(c.forward);
    EXPECT_EQ(item.GetDirection(), c.to);
  }
}

// The expected key is the first of white, black and middle grey that is neither the text nor the
// shadow colour. Two colours can rule out at most two candidates, so the third is enough.
TEST(StringItemTest, KeyColourAvoidsTheTextAndShadowColours) {
  struct Case {
    const char* why;
    COLORREF text, shadow, key;
  } cases[] = {
      {"ordinary colours", kRed, kBlue, kWhite},
      {"white text", kWhite, kRed, kBlack},
      {"white shadow", kRed, kWhite, kBlack},
      {"white text, black shadow", kWhite, kBlack, RGB(128, 128, 128)},
      {"black text, white shadow", kBlack, kWhite, RGB(128, 128, 128)},
      {"black text and shadow", kBlack, kBlack, kWhite},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    CStringItem item;
    item.SetTextColor(c.text);
    item.SetShadowColor(c.shadow);  // takes part with the shadow off
    EXPECT_EQ(item.GetKeyColor(), c.key);
  }
}

TEST(StringItemTest, WorkBoxKeepsSidesBetween160And4095) {
  struct Case {
    const char* why;
    int w, h;
    BOOL forExport;
    BOOL ok;
    SIZE box;
    double scale;
  } cases[] = {
      {"small: cover 160", 100, 50, FALSE, TRUE, {320, 160}, 3.2},
      {"small, export", 100, 50, TRUE, TRUE, {320, 160}, 3.2},
      {"thin and tall: cover too large", 60, 4000, FALSE, TRUE, {60, 4000}, 1.0},
      {"thin and tall, export", 60, 4000, TRUE, FALSE, {}, 0},
      {"long: contain 4095", 5000, 100, FALSE, TRUE, {4095, 82}, 0.819},
      {"long, export", 5000, 100, TRUE, FALSE, {}, 0},
      {"middle sizes stay", 400, 300, TRUE, TRUE, {400, 300}, 1.0},
      {"no extent", 0, 300, FALSE, FALSE, {}, 0},
      {"negative extent", 100, -5, TRUE, FALSE, {}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    // Starts from values that no successful case yields, so an output left unwritten is noticed.
    SIZE box{-1, -1};
    double scale = -1;
    EXPECT_EQ(CStringItem::CalcWorkBox(c.w, c.h, c.forExport, &box, &scale), c.ok);
    // After a refusal the outputs are not looked at; the table only carries fillers there.
    if (!c.ok) continue;
    EXPECT_EQ(box, c.box);
    EXPECT_NEAR(scale, c.scale, 1e-9);
  }
}

// A clockwise turn maps the offset (x, y) to (-y, x), so (3, 4) becomes (-4, 3); vertical writing
// turns it one step back, so clockwise with vertical writing is (3, 4) again. The shift is the
// opposite of whatever part of the shadow points out past the corner where the lines start. Upside
// down the lines start at the bottom right, so a shadow of (10, 0) shifts the text by (-10, 0).
TEST(StringItemTest, ShadowTurnsWithDirectionAndWriting) {
  struct Case {
    const char* why;
    POINT offset;
    int direction;
    BOOL vertical;
    POINT shadow, shift;
  } cases[] = {
      {"normal", {3, 4}, 0, FALSE, {3, 4}, {0, 0}},
      {"normal, up-left", {-3, -4}, 0, FALSE, {-3, -4}, {3, 4}},
      {"clockwise", {3, 4}, 1, FALSE, {-4, 3}, {0, 0}},
      {"upside down, right", {10, 0}, 2, FALSE, {-10, 0}, {0, 0}},
      {"upside down, left", {-10, 0}, 2, FALSE, {10, 0}, {-10, 0}},
      {"counter-clockwise", {3, 4}, 3, FALSE, {4, -3}, {0, 0}},
      {"counter-clockwise, past the start", {-3, -4}, 3, FALSE, {-4, 3}, {4, -3}},
      {"vertical writing, normal", {3, 4}, 0, TRUE, {4, -3}, {0, 3}},
      {"vertical writing, clockwise", {3, 4}, 1, TRUE, {3, 4}, {-3, 0}},
      {"vertical writing, upside down", {3, 4}, 2, TRUE, {-4, 3}, {0, -3}},
      {"vertical writing, counter-clockwise", {3, 4}, 3, TRUE, {-3, -4}, {3, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    CStringItem item;
    item.SetShadow(TRUE);
    item.SetShadowOffset(c.offset);
    item.SetDirection(c.direction);
    item.SetVerticalWriting(c.vertical);
    // The odd start values show that both points are written even when they come out as zero.
    POINT shadow{99, 99}, shift{99, 99};
    item.CalcShadowDisplacement(&shadow, &shift);
    EXPECT_EQ(shadow, c.shadow);
    EXPECT_EQ(shift, c.shift);
    // With the shadow off, the offset is still stored in the item but must have no effect on
    // either point.
    item.SetShadow(FALSE);
    item.CalcShadowDisplacement(&shadow, &shift);
    EXPECT_EQ(shadow, (POINT{0, 0}));
    EXPECT_EQ(shift, (POINT{0, 0}));
  }
}

// The item is 400 x 400, so each quadrant measures 200 x 200 and the whole text has to fit into
// the one at its start corner. A wrong turn or a wrong anchor puts ink in another quadrant.
TEST(StringItemTest, EachDirectionStartsInItsCornerAndStaysInsideTheItem) {
  const RECT r{20, 10, 420, 410};
  struct Case {
    const char* why;
    int direction;
    const char* face;
    RECT quadrant;  // the quarter of the item where the lines start
  } cases[] = {
      {"normal", 0, "IPAGothic", {20, 10, 220, 210}},
      {"clockwise", 1, "IPAGothic", {220, 10, 420, 210}},
      {"upside down", 2, "IPAMincho", {220, 210, 420, 410}},
      {"counter-clockwise", 3, "IPAPGothic", {20, 210, 220, 410}},
      {"vertical face, clockwise", 1, "@IPAGothic", {220, 10, 420, 210}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    CStringItem item;
    // The lines have different lengths and the text is short enough to stay within one quadrant in
    // both axes.
    Shape(&item, r, "日本語\r\n写真", c.face);
    item.SetDirection(c.direction);
    CImage target;
    MakeTarget(&target, 440, 420, kWhite);
    ASSERT_TRUE(item.Draw(&target, 1.0f, nullptr, FALSE));
    const RECT ink = InkBounds(target, kWhite);
    // Both boxes are equal only if no other colour reaches beyond the red pixels, which would
    // happen if the key colour or a border of the work image were copied to the target.
    EXPECT_EQ(BoundsOf(target, kRed), ink) << "only the text colour is drawn";
    EXPECT_GE(ink.left, c.quadrant.left);
    EXPECT_GE(ink.top, c.quadrant.top);
    EXPECT_LE(ink.right, c.quadrant.right);
    EXPECT_LE(ink.bottom, c.quadrant.bottom);
    // Three characters of 60 dots: the first line is well over 100 dots long.
    const bool along = c.direction == 1 || c.direction == 3;
    // For directions 1 and 3 the lines run down or up the image, so their length is the height of
    // the ink.
    EXPECT_GT(along ? ink.bottom - ink.top : ink.right - ink.left, 100);
  }
}

TEST(StringItemTest, VerticalFaceWritesTopToBottomWithUprightGlyphs) {
  // Three horizontal bars: the "@" face stacks them flat down a column, a horizontal face
  // turned clockwise lays them on their side as tall bars.
  CStringItem item;
  Shape(&item, RECT{0, 0, 300, 300}, "一一一", "@IPAGothic", -20);
  item.SetVerticalWriting(TRUE);
  item.SetDirection(1);
  CImage target;
  MakeTarget(&target, 300, 300, kWhite);
  ASSERT_TRUE(item.Draw(&target, 1.0f, nullptr, FALSE));
  const RECT ink = InkBounds(target, kWhite);
  // Splits the column of glyphs into its bars by looking for blank rows between them.
  const auto runs = InkRuns(target, ink.left, ink.right, true);
  ASSERT_EQ(runs.size(), 3u);
  for (size_t i = 0; i < runs.size(); ++i) {
    SCOPED_TRACE(i);
    // Compares width with height rather than with fixed sizes, so the check holds for whatever dot
    // size the font gets.
    EXPECT_GT(ink.right - ink.left, 3 * (runs[i].second - runs[i].first)) << "each bar lies flat";
    if (i) {
      EXPECT_GT(runs[i].first, runs[i - 1].second);
    }
  }

  // Only the face changes here; vertical writing and direction 1 remain from the first half. The
  // target is made anew so that the first drawing does not count as ink.
  Shape(&item, RECT{0, 0, 300, 300}, "一一一", "IPAGothic", -20);
  MakeTarget(&target, 300, 300, kWhite);
  ASSERT_TRUE(item.Draw(&target, 1.0f, nullptr, FALSE));
  const RECT side = InkBounds(target, kWhite);
  const auto turned = InkRuns(target, side.left, side.right, true);
  ASSERT_FALSE(turned.empty());
  // The number of runs is left open, since neighbouring bars on their side may touch. Each run
  // must still be more than three times as tall as the ink is wide.
  for (const auto& run : turned) EXPECT_GT(run.second - run.first, 3 * (side.right - side.left));
}

TEST(StringItemTest, ShadowFallsBesideTheTextAndShiftsItOnlyPastTheStartCorner) {
  const RECT r{0, 0, 400, 200};
  // Draws the same text upside down with a chosen shadow. An ASSERT that fails in here leaves only
  // the lambda, and the test goes on with the image as it is.
  auto render = [&](BOOL shadow, POINT offset, CImage* target) {
    CStringItem item;
    Shape(&item, r, "写真 Photo");
    item.SetDirection(2);
    item.SetShadow(shadow);
    item.SetShadowOffset(offset);
    item.SetShadowColor(kBlue);
    MakeTarget(target, 420, 220, kWhite);
    ASSERT_TRUE(item.Draw(target, 1.0f, nullptr, FALSE));
  };
  CImage plain, right, left;
  // The drawing without a shadow gives the reference box against which both shadow cases are
  // measured.
  render(FALSE, POINT{}, &plain);
  const RECT text = BoundsOf(plain, kRed);
  ASSERT_GT(text.right, text.left);

  // In direction 2 the offset (10, 0) turns into (-10, 0). This points away from the start corner
  // at the bottom right, so the text stays and the shadow shows 10 pixels to its left.
  render(TRUE, POINT{10, 0}, &right);
  EXPECT_EQ(BoundsOf(right, kRed), text) << "the text does not move";
  const RECT shadow = BoundsOf(right, kBlue);
  EXPECT_EQ(shadow.left, text.left - 10);
  EXPECT_EQ(shadow.top, text.top);

  // Here the shadow turns to the right, past the start corner, so text and shadow both move 10 to
  // the left. The shadow ends up where the text stood without one.
  render(TRUE, POINT{-10, 0}, &left);
  RECT moved = text;
  moved.left -= 10;
  moved.right -= 10;
  EXPECT_EQ(BoundsOf(left, kRed), moved) << "the text moves 10 left";
  // Only the right edge is compared, because the text lies over part of the shadow.
  EXPECT_EQ(BoundsOf(left, kBlue).right, text.right) << "the shadow takes the text's place";
}

TEST(StringItemTest, EmptyLinesKeepTheirSlot) {
  CImage gap, full;
  // Both texts have three lines, but the middle one of the first is empty. The full image supplies
  // the positions of the slots, so no line height is written into the test.
  for (auto [text, target] : {std::pair{"日\r\n\r\n日", &gap}, std::pair{"日\r\n日\r\n日", &full}}) {
    CStringItem item;
    Shape(&item, RECT{0, 0, 200, 300}, text);
    MakeTarget(target, 200, 300, kWhite);
    ASSERT_TRUE(item.Draw(target, 1.0f, nullptr, FALSE));
  }
  const auto gapRuns = InkRuns(gap, 0, 200, true);
  const auto fullRuns = InkRuns(full, 0, 200, true);
  // The counts are asserted because the lines below index into the runs. If the empty line were
  // skipped, the second run of the first image would match the second slot, not the third.
  ASSERT_EQ(gapRuns.size(), 2u);
  ASSERT_EQ(fullRuns.size(), 3u);
  EXPECT_EQ(gapRuns[0], fullRuns[0]);
  EXPECT_EQ(gapRuns[1], fullRuns[2]) << "the third line stays in the third slot";
}

TEST(StringItemTest, AnOverlongLineIsCutByTheItemsEdge) {
  // Solid squares: the character after the last one that fits is drawn and cut at the edge.
  CStringItem item;
  // Sixteen full squares are far wider than the 200 pixels of the item. The target reaches to 260,
  // so the cut at 210 comes from the item and not from the border of the image.
  Shape(&item, RECT{10, 10, 210, 110}, "■■■■■■■■■■■■■■■■", "IPAGothic", -16);
  CImage target;
  MakeTarget(&target, 260, 130, kWhite);
  ASSERT_TRUE(item.Draw(&target, 1.0f, nullptr, FALSE));
  const RECT ink = InkBounds(target, kWhite);
  // Equality matters here: leaving out the square that does not fit whole would end the ink before
  // the edge, and a missing clip would let it run past.
  EXPECT_EQ(ink.right, 210);
  EXPECT_GE(ink.left, 10);
  // The same cut at a quarter of the size.
  CImage small;
  // Again larger than the scaled item, whose right edge at 210 * 0.25 = 52.5 lies well within the
  // 70 pixels.
  MakeTarget(&small, 70, 40, kWhite);
  ASSERT_TRUE(item.Draw(&small, 0.25f, nullptr, FALSE));
  EXPECT_EQ(InkBounds(small, kWhite).right, 53);  // 52.5 rounded: the scaled right edge
}

TEST(StringItemTest, DrawingNeedsVisibilityAndATarget) {
  CStringItem item;
  Shape(&item, RECT{10, 10, 110, 60}, "text");
  item.SetBackground(TRUE);
  item.SetBackColor(kBlue);
  CImage target;
  MakeTarget(&target, 80, 80, kWhite);
  item.SetHidden(TRUE);
  // A refused call must also leave the image untouched, which the empty ink box confirms.
  EXPECT_FALSE(item.Draw(&target, 1.0f, nullptr, FALSE));
  EXPECT_EQ(InkBounds(target, kWhite), (RECT{}));
  // TRUE as the last argument draws the item although it is hidden.
  EXPECT_TRUE(item.Draw(&target, 1.0f, nullptr, TRUE));
  // The item reaches to x = 110 but the image ends at 80, so the right side of the box is 80 while
  // the other three are the item's own.
  EXPECT_EQ(BoundsOf(target, kBlue), (RECT{10, 10, 80, 60})) << "the background fills the visible part";
  const POINT away{200, 200};
  // The last argument is TRUE, so being hidden is not the reason for the refusal: with this point,
  // no part of the item falls on the 80 x 80 target.
  EXPECT_FALSE(item.Draw(&target, 1.0f, &away, TRUE));
  // An image that was not created has no pixels to draw on, and Draw reports that by returning
  // FALSE.
  CImage empty;
  EXPECT_FALSE(item.Draw(&empty, 1.0f, nullptr, TRUE));
}

// Fields are set to values that a new item does not have, so one that CopyFrom misses shows its
// default in the copy. The rectangle and the name belong to the base part and must come along too.
TEST(StringItemTest, CopyFromTakesEveryField) {
  CStringItem source;
  Shape(&source, RECT{1, 2, 300, 400}, "a\r\nb", "@IPAMincho", 12);
  source.SetShadowOffset(POINT{5, -6});
  source.SetShadowColor(kBlue);
  source.SetShadow(TRUE);
  source.SetBackColor(RGB(1, 2, 3));
  source.SetBackground(TRUE);
  source.SetVerticalWriting(TRUE);
  source.SetDirection(2);
  source.m_name = "name";
  CStringItem copy;
  // The result is the address of the receiving item, not of the source.
  EXPECT_EQ(copy.CopyFrom(source), &copy);
  EXPECT_EQ(copy.GetText(), "a\r\nb");
  LOGFONT lf;
  copy.GetLogFont(&lf);
  EXPECT_STREQ(lf.lfFaceName, "@IPAMincho");
  EXPECT_EQ(lf.lfHeight, 12);
  EXPECT_EQ(copy.GetTextColor(), kRed);
  EXPECT_EQ(copy.GetShadowOffset(), (POINT{5, -6}));
  EXPECT_EQ(copy.GetShadowColor(), kBlue);
  EXPECT_TRUE(copy.HasShadow());
  EXPECT_EQ(copy.GetBackColor(), RGB(1, 2, 3));
  EXPECT_TRUE(copy.HasBackground());
  EXPECT_TRUE(copy.IsVerticalWriting());
  EXPECT_EQ(copy.GetDirection(), 2);
  EXPECT_EQ(copy.GetRect(FALSE), (RECT{1, 2, 300, 400}));
  EXPECT_EQ(copy.m_name, "name");
}

}  // namespace
