/*
 * Checks how CLayoutManager gets a page's size, margins and printable area, and how it draws the
 * paper, the grid and the shading outside a print area. The first tests compare plain numbers. The
 * drawing tests paint into a small image, then compare it with an Expected image built by hand,
 * look for ink or read single pixels. Camera pages take their state from a FakeLayoutServices
 * whose fields change between draws, and a target that has been painted is made afresh before the
 * next draw.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "ImageProcessing/Image.h"
#include "layout/LayoutManager.h"
#include "layout/LineItem.h"
#include "tests/layout/FakeLayoutServices.h"
#include "tests/layout/LayoutTestSupport.h"

using layouttest::At;
using layouttest::Expected;
using layouttest::InkBounds;
using layouttest::MakeTarget;

namespace {

constexpr COLORREF kWhite = RGB(255, 255, 255);
constexpr COLORREF kBlack = RGB(0, 0, 0);
// The ground under drawn paper, so that pixels left alone differ from the white sheet.
constexpr COLORREF kGrey = RGB(128, 128, 128);
// A COLORREF is laid out as 0x00bbggrr, so this is red 200, green 200, blue 220.
constexpr COLORREF kBleed = 0xDCC8C8;
constexpr COLORREF kGrid = 0xE1E1E1;

// Writes the dimensions and margins directly, so no paper id is involved and a test can use a page
// of a few hundred dots. For a landscape page the caller passes the dimensions already turned, as
// in 1023 x 703 with orientation 1.
void SetPage(CLayoutManager* page, PaperDimensions d, PaperMargins m, int orientation = 0) {
  page->m_dimensions = d;
  page->m_margins = m;
  page->SetOrientation(orientation);
}

// The roll length replaces the long side, less one dot: 3000 gives 2999, as the height in portrait
// and as the width in landscape. Lengths outside 500 to 15840 count as 500, so 499 and 15841 both
// give 499. An id without a row gives 0 x 0.
TEST(PaperTest, PaperRowsWithOrientationAndTheRollRule) {
  struct Case {
    const char* why;
    int paper, direction, roll;
    PaperDimensions want;
  } cases[] = {
      {"A4 landscape", 3, 1, 0, {4209, 2976}},
      {"A4 portrait ignores the roll", 3, 0, 3000, {2976, 4209}},
      {"HAGAKI", 0, 0, 0, {1417, 2097}},
      {"10x12, the last row", 24, 0, 0, {3600, 4320}},
      {"RA4 roll 3000", 8, 0, 3000, {2976, 2999}},
      {"RA4 roll 499", 8, 0, 499, {2976, 499}},
      {"RA4 roll 15841", 8, 0, 15841, {2976, 499}},
      {"RA4 roll 500", 8, 0, 500, {2976, 499}},
      {"RA4 roll 15840", 8, 0, 15840, {2976, 15839}},
      {"R89 landscape roll", 6, 1, 1000, {999, 1261}},
      {"row 11 has no key but a size", 11, 0, 2000, {1440, 1999}},
      {"id 25", 25, 0, 0, {0, 0}},
      {"id -1", -1, 1, 0, {0, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    EXPECT_EQ(CLayoutManager::LookupPaperDimensions(c.paper, c.direction, c.roll), c.want);
  }
  EXPECT_EQ(GetPaperKeyName(11), nullptr);
  EXPECT_STREQ(GetPaperKeyName(22), "BUSINESSCARD1");
  // Case counts in a key name, and -1 means that no paper matches.
  EXPECT_EQ(FindPaperByKeyName("RA4"), 8);
  EXPECT_EQ(FindPaperByKeyName("ra4"), -1);
}

// The first pair of margins lies along the height, the second along the width. In landscape the
// pairs change places, so the 198 of kind 1 moves from the second field to the fourth. A kind
// outside the table gives zero margins.
TEST(PaperTest, MarginKindsWithTheLandscapeMapping) {
  EXPECT_EQ(CLayoutManager::LookupMargins(1, 0), (PaperMargins{42, 198, 42, 42}));
  EXPECT_EQ(CLayoutManager::LookupMargins(1, 1), (PaperMargins{42, 42, 42, 198}));
  EXPECT_EQ(CLayoutManager::LookupMargins(2, 1), (PaperMargins{-36, -36, -42, -72}));
  EXPECT_EQ(CLayoutManager::LookupMargins(6, 0), (PaperMargins{-36, -50, -26, -26}));
  EXPECT_EQ(CLayoutManager::LookupMargins(7, 0), (PaperMargins{}));
  EXPECT_EQ(CLayoutManager::LookupMargins(-1, 1), (PaperMargins{}));
}

// A refused call must leave the stored value alone, which is why 7 and 3000 are read back after
// the refusals. Row 11 is refused although the lookup knows its size.
TEST(PaperTest, SettersRefuseWhatNoPageCanHold) {
  CLayoutManager page;
  EXPECT_TRUE(page.SetPaperSize(7));
  EXPECT_FALSE(page.SetPaperSize(11));
  EXPECT_FALSE(page.SetPaperSize(25));
  EXPECT_FALSE(page.SetPaperSize(-1));
  EXPECT_EQ(page.m_nPaperSize, 7);
  EXPECT_TRUE(page.SetRollPaperLength(3000));
  EXPECT_FALSE(page.SetRollPaperLength(100));  // a roll paper keeps the old length
  EXPECT_FALSE(page.SetRollPaperLength(15841));
  EXPECT_EQ(page.m_nRollPaperLength, 3000);
  // The paper has to change before the length does, since the current paper decides whether a
  // length of 100 is refused or replaced.
  EXPECT_TRUE(page.SetPaperSize(3));
  EXPECT_TRUE(page.SetRollPaperLength(100));  // any other paper stores 500
  EXPECT_EQ(page.m_nRollPaperLength, 500);
  EXPECT_TRUE(page.SetPaperMargin(6));
  EXPECT_FALSE(page.SetPaperMargin(7));
  EXPECT_EQ(page.m_nPaperMargin, 6);
}

TEST(PaperTest, PrintableAreaExtentAndOrigin) {
  // In portrait the area within the margins loses 3 dots at the left and top and 7 at the right
  // and bottom: 2976 - 84 = 2892, less 7 is 2885; 4209 - 84 = 4125, less 7 is 4118.
  const PaperDimensions a4 = CLayoutManager::LookupPaperDimensions(3, 0, 0);
  EXPECT_EQ(CLayoutManager::CalcPrintableRect(a4, 0, CLayoutManager::LookupMargins(0, 0)),
            (RECT{3, 3, 2885, 4118}));
  // The insets turn with the page, now 7 at the top and 3 at the bottom: 3969 - 7 = 3962 and 2892
  // - 3 = 2889.
  const PaperDimensions a4Wide = CLayoutManager::LookupPaperDimensions(3, 1, 0);
  EXPECT_EQ(CLayoutManager::CalcPrintableRect(a4Wide, 1, CLayoutManager::LookupMargins(1, 1)),
            (RECT{3, 7, 3962, 2889}));  // W 3969, H 2892

  CLayoutManager page;
  // Negative margins enlarge the page: 2976 + 36 + 36 = 3048 and 4209 + 42 + 72 = 4323. The
  // printable rectangle is then the whole extent, without insets.
  SetPage(&page, a4, CLayoutManager::LookupMargins(2, 0));
  EXPECT_FALSE(page.IsBordered());
  EXPECT_EQ(page.GetPageExtent(), (SIZE{3048, 4323}));
  EXPECT_EQ(page.GetPrintableRect(), (RECT{0, 0, 3048, 4323}));
  EXPECT_EQ(page.GetPrintableOrigin(FALSE), (POINT{0, 0}));

  SetPage(&page, a4, CLayoutManager::LookupMargins(3, 0));  // roll: wider, no taller
  EXPECT_FALSE(page.IsBordered());
  EXPECT_EQ(page.GetPageExtent(), (SIZE{2976 + 72, 4209}));

  SetPage(&page, a4, CLayoutManager::LookupMargins(1, 0));
  EXPECT_TRUE(page.IsBordered());
  EXPECT_EQ(page.GetPageExtent(), (SIZE{2976, 4209}));
  EXPECT_EQ(page.GetPrintableOrigin(FALSE), (POINT{42, 42}));
  page.SetZoom(0.45f);
  EXPECT_EQ(page.GetPrintableOrigin(TRUE), (POINT{19, 19}));  // 18.8999996
}

// A stroke extends right or down from the line's coordinate, so its last dot is 500 + 25 - 1 = 524
// or 300 + 11 - 1 = 310. The box ending at 305 would win over the horizontal line if only its 300
// counted.
TEST(PaperTest, ItemsRightAndBottomCountTheLineStroke) {
  CLayoutManager page;
  EXPECT_EQ(page.GetItemsRight(), 0);
  EXPECT_EQ(page.GetItemsBottom(), 0);
  auto vertical = std::make_unique<CLineItem>();
  const RECT v{500, 10, 500, 200};
  vertical->SetRect(&v);
  vertical->SetWidth(25);
  auto horizontal = std::make_unique<CLineItem>();
  const RECT h{10, 300, 400, 300};
  horizontal->SetRect(&h);
  horizontal->SetWidth(11);
  auto box = std::make_unique<CLayoutItem>();
  const RECT b{0, 0, 450, 305};
  box->SetRect(&b);
  page.m_itemList.push_back(std::move(vertical));
  page.m_itemList.push_back(std::move(horizontal));
  page.m_itemList.push_back(std::move(box));
  EXPECT_EQ(page.GetItemsRight(), 524);
  EXPECT_EQ(page.GetItemsBottom(), 310);
}

TEST(PaperTest, BorderedPaperIsWhiteWithTheOutlinedPrintableArea) {
  CLayoutManager page;
  SetPage(&page, PaperDimensions{200, 160}, PaperMargins{10, 10, 10, 10});
  CImage target;
  MakeTarget(&target, 220, 180, kGrey);
  const POINT origin{5, 5};
  page.DrawPaper(&target, TRUE, &origin);
  Expected want(220, 180, kGrey);
  want.Fill(RECT{5, 5, 205, 165}, kWhite);
  // Printable (3, 3, 173, 133), moved by the margins (10, 10) and the origin, grown by 1.
  want.Rectangle(RECT{17, 17, 189, 149}, kBlack, kWhite);
  EXPECT_TRUE(want.Matches(target));

  // FALSE leaves out the outline of the printable area; the sheet itself is drawn as before.
  MakeTarget(&target, 220, 180, kGrey);
  page.DrawPaper(&target, FALSE, &origin);
  Expected plain(220, 180, kGrey);
  plain.Fill(RECT{5, 5, 205, 165}, kWhite);
  EXPECT_TRUE(plain.Matches(target));
}

TEST(PaperTest, BorderlessPaperLiesWhiteInsideTheShadedBleed) {
  CLayoutManager page;
  SetPage(&page, CLayoutManager::LookupPaperDimensions(3, 0, 0), CLayoutManager::LookupMargins(2, 0));
  page.SetZoom(0.1f);
  CImage target;
  MakeTarget(&target, 310, 440, kGrey);
  const POINT origin{2, 3};
  page.DrawPaper(&target, TRUE, &origin);
  Expected want(310, 440, kGrey);
  // Extent 3048 x 4323 -> (0, 0, 305, 432); paper (36, 42, 3012, 4251) -> (4, 4, 301, 425).
  want.Rectangle(RECT{1, 2, 308, 436}, kBlack, kBleed);
  // The paper's left edge 36 scales to 3.6, rounds to 4 and lands at 4 + 2 = 6 with the origin.
  // The outline above lies one pixel outside the moved extent (2, 3, 307, 435).
  want.Fill(RECT{6, 7, 303, 428}, kWhite);
  EXPECT_TRUE(want.Matches(target));
}

TEST(PaperTest, GridLinesEverySixtyFourDotsAtLeast) {
  CLayoutManager page;
  SetPage(&page, PaperDimensions{300, 200}, PaperMargins{});
  // The width 10 is raised to 64, while the height 100 is kept. A line that would fall on the far
  // edge, as at y = 200, is not drawn.
  page.m_nGridWidth = 10;
  page.m_nGridHeight = 100;
  CImage target;
  MakeTarget(&target, 320, 220, kWhite);
  page.DrawGrid(&target, nullptr);
  EXPECT_EQ(InkBounds(target, kWhite), (RECT{}));  // the grid is off
  page.m_bShowGrid = TRUE;
  const POINT origin{4, 6};
  page.DrawGrid(&target, &origin);
  Expected want(320, 220, kWhite);
  for (int x : {0, 64, 128, 192, 256}) want.Fill(RECT{4 + x, 6, 5 + x, 206}, kGrid);
  for (int y : {0, 100}) want.Fill(RECT{4, 6 + y, 304, 7 + y}, kGrid);
  EXPECT_TRUE(want.Matches(target));
}

TEST(PaperTest, GridStopsAtTheFirstLineReachingTheScaledFarEdge) {
  CLayoutManager page;
  // Bordered: the printable area (3, 3, 250, 64) moved by the margins is (13, 13, 260, 74).
  SetPage(&page, PaperDimensions{277, 91}, PaperMargins{10, 10, 10, 10});
  page.m_bShowGrid = TRUE;
  page.SetZoom(0.1f);
  CImage target;
  MakeTarget(&target, 40, 20, kWhite);
  page.DrawGrid(&target, nullptr);
  // x = 13, 77, 141, 205 at 0.1 -> 1, 8, 14, 21; 269 lies beyond 260. y = 13 only. The lines
  // run to the scaled far edges 26 and 7.
  Expected want(40, 20, kWhite);
  // Each line is scaled and rounded by itself, so the gaps differ: 7, 6 and 7 pixels.
  for (int x : {1, 8, 14, 21}) want.Fill(RECT{x, 1, x + 1, 7}, kGrid);
  want.Fill(RECT{1, 1, 26, 2}, kGrid);
  EXPECT_TRUE(want.Matches(target));

  // 13 + 3 x 64 = 205 lies left of the right edge 206, but both scale to 21: left out.
  SetPage(&page, PaperDimensions{223, 91}, PaperMargins{10, 10, 10, 10});
  MakeTarget(&target, 40, 20, kWhite);
  page.DrawGrid(&target, nullptr);
  Expected shorter(40, 20, kWhite);
  for (int x : {1, 8, 14}) shorter.Fill(RECT{x, 1, x + 1, 7}, kGrid);
  shorter.Fill(RECT{1, 1, 21, 2}, kGrid);
  EXPECT_TRUE(shorter.Matches(target));
}

TEST(PaperTest, CameraPagesDrawNoGrid) {
  FakeLayoutServices services;
  services.dscFrame = TRUE;
  CLayoutManager page;
  SetPage(&page, PaperDimensions{100, 100}, PaperMargins{});
  // Switched on, so that only the camera flag can keep the grid away.
  page.m_bShowGrid = TRUE;
  CImage target;
  MakeTarget(&target, 100, 100, kWhite);
  page.DrawGrid(&target, nullptr);
  EXPECT_EQ(InkBounds(target, kWhite), (RECT{}));
}

TEST(PaperTest, CameraPaperOutlinesThePageOrTheBorderedPrintArea) {
  FakeLayoutServices services;
  services.dscFrame = TRUE;
  services.printAreaMode = 1;
  CLayoutManager page;
  SetPage(&page, PaperDimensions{703, 1023}, PaperMargins{});
  page.SetZoom(0.1f);
  CImage target;
  MakeTarget(&target, 80, 110, kGrey);
  page.DrawPaper(&target, TRUE, nullptr);
  Expected whole(80, 110, kGrey);
  // The page scales to 70 x 102. The outline lies one pixel outside it, so its left and top sides
  // fall off the image.
  whole.Rectangle(RECT{-1, -1, 71, 103}, kBlack, kWhite);
  EXPECT_TRUE(whole.Matches(target));

  // Print area 3 (3.5x5 with border): s = 704 / 1188, kind-0 margins 42 -> 25 dots.
  services.printAreaMode = 3;
  services.hasEntry = true;
  services.entry = PrintAreaEntry{17, 0, 1188, 1728, 1166, 1706, 5, 5, 697, 1017, 5, 5, 697, 1017};
  MakeTarget(&target, 80, 110, kGrey);
  page.DrawPaper(&target, TRUE, nullptr);
  // The margin of 25 around (5, 5, 697, 1017) gives the rectangle named below. Its left and top
  // scale to -2 and are cut at the image's edge; no black outline is expected.
  Expected bordered(80, 110, kGrey);
  bordered.Fill(RECT{0, 0, 72, 104}, kWhite);  // (-20, -20, 722, 1042) at 0.1
  EXPECT_TRUE(bordered.Matches(target));

  // Only the margin kind changes, so it alone switches the drawing back to the image of mode 1.
  services.entry.marginKind = 2;  // a borderless print area shows the whole page
  MakeTarget(&target, 80, 110, kGrey);
  page.DrawPaper(&target, TRUE, nullptr);
  EXPECT_TRUE(whole.Matches(target));
}

TEST(PaperTest, PrintAreaShadingCoversThePageOutsideTheArea) {
  FakeLayoutServices services;
  CLayoutManager page;
  SetPage(&page, PaperDimensions{100, 120}, PaperMargins{});
  CImage target;
  MakeTarget(&target, 110, 130, kWhite);
  page.DrawPrintAreaOverlay(&target, nullptr);
  EXPECT_EQ(InkBounds(target, kWhite), (RECT{}));  // not a camera document

  services.dscFrame = TRUE;
  services.printAreaMode = 1;
  services.hasAreaRect = true;
  services.areaRect = RECT{10, 20, 60, 90};
  // The sum 3 + 4 is odd on purpose of the check below: a pattern counted from the page's corner
  // instead of the image's would come out inverted.
  const POINT origin{3, 4};
  page.DrawPrintAreaOverlay(&target, &origin);
  Expected want(110, 130, kWhite);
  for (int y = 0; y < 120; ++y)
    for (int x = 0; x < 100; ++x) {
      const bool inArea = x >= 10 && x < 60 && y >= 20 && y < 90;
      // Page pixel (0, 0) lands on (3, 4), whose sum 7 is odd, and turns black; (1, 0) gives 8 and
      // stays white. The area's right and bottom edges are exclusive, so column 60 and row 90 are
      // shaded again.
      if (!inArea && ((x + 3 + y + 4) & 1)) want.Set(x + 3, y + 4, kBlack);
    }
  EXPECT_TRUE(want.Matches(target));
  EXPECT_NE(std::find(services.calls.begin(), services.calls.end(), "GetPrintAreaRect(1)"),
            services.calls.end());

  // Mode 0 draws nothing, though the camera flag and the area are still set.
  services.printAreaMode = 0;
  MakeTarget(&target, 110, 130, kWhite);
  page.DrawPrintAreaOverlay(&target, nullptr);
  EXPECT_EQ(InkBounds(target, kWhite), (RECT{}));
}

TEST(PaperTest, PrintAreaShadingTurnsTheEntryForALandscapePage) {
  FakeLayoutServices services;
  services.dscFrame = TRUE;
  services.printAreaMode = 2;
  services.hasEntry = true;
  // The last four numbers are the area on the upright page, (21, 31, 681, 975). Turned, the old
  // top 31 becomes the left, and the new top and bottom are counted back from the height: 703 -
  // 681 = 22 and 703 - 21 = 682.
  services.entry = PrintAreaEntry{17, 2, 1342, 1952, 1333, 1915, 2, 9, 700, 1013, 21, 31, 681, 975};
  CLayoutManager page;
  SetPage(&page, PaperDimensions{1023, 703}, PaperMargins{}, 1);
  CImage target;
  MakeTarget(&target, 1023, 703, kWhite);
  page.DrawPrintAreaOverlay(&target, nullptr);
  // The area becomes (31, 22, 975, 682): nothing shaded inside, every odd pixel outside.
  EXPECT_EQ(At(target, 31, 22), kWhite);
  // For the points tested inside the area x + y is odd, so they would be black if the shading
  // reached them.
  EXPECT_EQ(At(target, 974, 681), kWhite);
  EXPECT_EQ(At(target, 32, 23), kWhite);
  // The next four points lie just beyond the left, top, right and bottom edges, each with an odd
  // sum, such as 30 + 23 = 53.
  EXPECT_EQ(At(target, 30, 23), kBlack);
  EXPECT_EQ(At(target, 32, 21), kBlack);
  EXPECT_EQ(At(target, 975, 680), kBlack);
  EXPECT_EQ(At(target, 974, 683), kBlack);
  EXPECT_EQ(At(target, 31, 21), kWhite);  // even: the half-tone leaves it
  services.hasEntry = false;              // a failed lookup draws nothing
  MakeTarget(&target, 1023, 703, kWhite);
  page.DrawPrintAreaOverlay(&target, nullptr);
  EXPECT_EQ(InkBounds(target, kWhite), (RECT{}));
}

}  // namespace
