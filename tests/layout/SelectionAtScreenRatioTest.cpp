// Selecting on a screen of ratio 1.5 and 2 against the same at ratio 1. The outline and handle
// boxes: every one-pixel line is DeviceScale::Width(1) device pixels wide on each side, the
// boxes take their logical rectangles' cells, and the outline meets a selected picture where the
// page drew it, with no pixel of the background between. The press: every device pixel that
// shows a picture hits it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "ImageProcessing/Image.h"
#include "layout/BackgroundImageFrameItem.h"
#include "layout/LayoutItem.h"
#include "layout/LayoutManager.h"
#include "layout/LineItem.h"
#include "platform/gdi/DeviceScale.h"
#include "tests/layout/FakeLayoutServices.h"

namespace {

constexpr COLORREF kBlack = RGB(0, 0, 0);
constexpr COLORREF kWhite = RGB(255, 255, 255);
constexpr COLORREF kGrey = RGB(128, 128, 128);
constexpr COLORREF kPhoto = RGB(200, 30, 60);

// The image's own pixels, row by row.
struct Pixels {
  explicit Pixels(CImage& image) : w(image.GetWidth()), h(image.GetHeight()) {
    const DevicePixels scope(image.GetDC()->GetSafeHdc());
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) px.push_back(::GetPixel(image.GetDC()->GetSafeHdc(), x, y));
  }
  Pixels(int width, int height, COLORREF fill)
      : w(width), h(height), px(static_cast<size_t>(width) * height, fill) {}
  COLORREF At(int x, int y) const { return px[static_cast<size_t>(y) * w + x]; }
  void Fill(const RECT& r, COLORREF c) {
    for (int y = std::max<LONG>(r.top, 0); y < std::min<LONG>(r.bottom, h); ++y)
      for (int x = std::max<LONG>(r.left, 0); x < std::min<LONG>(r.right, w); ++x)
        px[static_cast<size_t>(y) * w + x] = c;
  }
  int w, h;
  std::vector<COLORREF> px;
};

RECT Grown(const RECT& r, int by) { return RECT{r.left - by, r.top - by, r.right + by, r.bottom + by}; }

TEST(SelectionAtScreenRatioTest, LinesAreAsWideOnEverySideAsAtRatioOne) {
  CLayoutItem item;
  const RECT rect{10, 10, 30, 26};
  item.SetRect(&rect);
  item.SetSelected(TRUE);
  item.SetHidden(FALSE);
  for (const double ratio : {1.0, 1.5, 2.0}) {
    SCOPED_TRACE(ratio);
    const gdi::DeviceScale scale(ratio);
    CImage target;
    ASSERT_TRUE(target.CreateAtRatio(50, 50, ratio));
    target.FillRect(0, 0, 50, 50, kGrey);
    item.DrawHandles(&target, nullptr, nullptr);
    // As at ratio 1, in the cells of the logical shapes: the outline a line wide just outside
    // the rectangle, then each box a line wide inside its rectangle, white within.
    const int w = scale.Width(1);
    Pixels want(scale.Edge(50), scale.Edge(50), kGrey);
    const RECT cells = scale.Rect(rect);
    want.Fill(Grown(cells, w), kBlack);
    want.Fill(cells, kGrey);
    for (int i = 0; i < 8; ++i) {
      const POINT p = item.GetHandlePoint(i, TRUE);
      const RECT box = scale.Rect(RECT{p.x - 3, p.y - 3, p.x + 3, p.y + 3});
      want.Fill(box, kBlack);
      want.Fill(Grown(box, -w), kWhite);
    }
    const Pixels got(target);
    ASSERT_EQ(got.w, want.w);
    int wrong = 0;
    for (int y = 0; y < got.h; ++y)
      for (int x = 0; x < got.w; ++x) wrong += got.At(x, y) != want.At(x, y);
    EXPECT_EQ(wrong, 0);
  }
}

// A page with one picture of a single colour at zoom, drawn on a target of ratio at origin as the
// view draws it; drawn: the device pixels that show the picture.
struct PictureOnPage {
  PictureOnPage(double ratio, float zoom, bool selected) {
    page.SetupPaper(3, 0, 0, 0, FALSE);
    picture = new CBackgroundImageFrameItem;
    const RECT r{333, 517, 1111, 1203};
    picture->SetRect(&r);
    picture->SetRotation(0);
    std::vector<BYTE> colour(40 * 30 * 4, 0);
    for (size_t i = 0; i < colour.size(); i += 4) {
      colour[i] = GetBValue(kPhoto);
      colour[i + 1] = GetGValue(kPhoto);
      colour[i + 2] = GetRValue(kPhoto);
    }
    ok = picture->GetImage()->SetFromBGRA(colour.data(), 40, 30, nullptr, nullptr, 0, FALSE) == 0;
    picture->SetHidden(FALSE);
    page.AddItem(0, picture);
    picture->SetSelected(selected ? TRUE : FALSE);
    page.SetZoomAll(zoom, FALSE);
    page.SetOrigin(&origin);
    ok = ok && target.CreateAtRatio(500, 600, ratio);
    if (!ok) return;
    target.FillRect(0, 0, 500, 600, kGrey);
    page.DrawAtZoom(&target, &origin);
    const Pixels got(target);
    drawn = RECT{got.w, got.h, -1, -1};
    for (int y = 0; y < got.h; ++y)
      for (int x = 0; x < got.w; ++x)
        if (got.At(x, y) == kPhoto)
          drawn = RECT{std::min<LONG>(drawn.left, x), std::min<LONG>(drawn.top, y),
                       std::max<LONG>(drawn.right, x + 1), std::max<LONG>(drawn.bottom, y + 1)};
    ok = drawn.right > drawn.left;
  }
  const POINT origin{7, 9};
  CLayoutManager page;
  CBackgroundImageFrameItem* picture = nullptr;
  CImage target;
  RECT drawn{};
  bool ok = false;
};

const double kRatios[] = {1.0, 1.5, 2.0};
const float kZooms[] = {0.1f, 0.13f, 0.23f, 0.37f};

TEST(SelectionAtScreenRatioTest, TheOutlineMeetsASelectedPictureOnEverySide) {
  for (const double ratio : kRatios)
    for (const float zoom : kZooms) {
      SCOPED_TRACE(testing::Message() << "ratio " << ratio << " zoom " << zoom);
      PictureOnPage shown(ratio, zoom, true);
      ASSERT_TRUE(shown.ok);
      const Pixels got(shown.target);
      const RECT& drawn = shown.drawn;
      const RECT ring = Grown(drawn, gdi::DeviceScale(ratio).Width(1));
      int gaps = 0;
      for (int y = ring.top; y < ring.bottom; ++y)
        for (int x = ring.left; x < ring.right; ++x) {
          const bool inside = x >= drawn.left && x < drawn.right && y >= drawn.top && y < drawn.bottom;
          if (!inside) gaps += got.At(x, y) != kBlack;
        }
      EXPECT_EQ(gaps, 0);
    }
}

// The logical pixel whose device pixels hold device pixel d.
int LogicalOf(const gdi::DeviceScale& scale, int d) {
  int x = static_cast<int>(d / scale.Ratio());
  while (scale.Edge(x + 1) <= d) ++x;
  while (scale.Edge(x) > d) --x;
  return x;
}

TEST(SelectionAtScreenRatioTest, APressOnAnyDevicePixelOfAPictureHitsIt) {
  for (const double ratio : kRatios)
    for (const float zoom : kZooms) {
      SCOPED_TRACE(testing::Message() << "ratio " << ratio << " zoom " << zoom);
      PictureOnPage shown(ratio, zoom, false);
      ASSERT_TRUE(shown.ok);
      FakeLayoutServices services;
      services.screenImage = &shown.target;
      services.scrollPosition = POINT{0, 0};
      const gdi::DeviceScale scale(ratio);
      const POINT printable = shown.page.GetPrintableOrigin(TRUE);
      const RECT& d = shown.drawn;
      // The outermost device rows and columns of the picture, and its middle.
      const POINT devicePixels[] = {{d.left, (d.top + d.bottom) / 2},  {d.right - 1, (d.top + d.bottom) / 2},
                                    {(d.left + d.right) / 2, d.top},   {(d.left + d.right) / 2, d.bottom - 1},
                                    {d.left, d.top},                   {d.right - 1, d.bottom - 1},
                                    {(d.left + d.right) / 2, (d.top + d.bottom) / 2}};
      for (const POINT p : devicePixels) {
        const POINT pt{LogicalOf(scale, p.x) - shown.origin.x - printable.x,
                       LogicalOf(scale, p.y) - shown.origin.y - printable.y};
        CLayoutItem* hit = nullptr;
        EXPECT_EQ(shown.page.HitTestItems(&pt, &hit), 1) << p.x << "," << p.y;
        EXPECT_EQ(hit, shown.picture) << p.x << "," << p.y;
      }
    }
}

// A thick line selected on the page, at every ratio and zoom: each end handle's box stands
// across the stroke where the page drew it, its middle on the stroke's middle (the handles'
// places across a thick line), not on an edge of it.
TEST(SelectionAtScreenRatioTest, AThickLinesEndHandlesStandOnTheMiddleOfItsStroke) {
  constexpr COLORREF kInk = RGB(20, 160, 40);
  const struct {
    const char* why;
    RECT rect;
    int width;  // dots
  } lines[] = {{"horizontal, 5 points", RECT{200, 500, 900, 500}, 25},
               {"vertical, 5 points", RECT{500, 200, 500, 900}, 25},
               {"horizontal, 12 points", RECT{200, 500, 900, 500}, 60}};
  for (const auto& l : lines)
    for (const double ratio : kRatios)
      for (const float zoom : kZooms) {
        SCOPED_TRACE(testing::Message() << l.why << ", ratio " << ratio << " zoom " << zoom);
        CLayoutManager page;
        page.SetupPaper(3, 0, 0, 0, FALSE);
        auto* line = new CLineItem;
        line->SetRect(&l.rect);
        line->SetWidth(l.width);
        line->SetColor(kInk);
        line->SetHidden(FALSE);
        page.AddItem(0, line);
        line->SetSelected(TRUE);
        page.SetZoomAll(zoom, FALSE);
        const POINT origin{7, 9};
        page.SetOrigin(&origin);
        CImage target;
        ASSERT_TRUE(target.CreateAtRatio(500, 600, ratio));
        target.FillRect(0, 0, 500, 600, kGrey);
        page.DrawAtZoom(&target, &origin);
        const Pixels got(target);
        const bool vertical = l.rect.left == l.rect.right;
        // Along the line's length u, across it v (device pixels).
        const auto at = [&](int u, int v) { return vertical ? got.At(v, u) : got.At(u, v); };
        const int length = vertical ? got.h : got.w;
        const int across = vertical ? got.w : got.h;
        RECT stroke{length, across, -1, -1};  // u from the start, v across
        for (int u = 0; u < length; ++u)
          for (int v = 0; v < across; ++v)
            if (at(u, v) == kInk)
              stroke = RECT{std::min<LONG>(stroke.left, u), std::min<LONG>(stroke.top, v),
                            std::max<LONG>(stroke.right, u + 1), std::max<LONG>(stroke.bottom, v + 1)};
        ASSERT_GT(stroke.right, stroke.left) << "no stroke drawn";
        // Each end's handle box: its black border near that end of the stroke, where the
        // handle stands (4 pixels beyond the end of the stroke's centre line).
        const gdi::DeviceScale scale(ratio);
        const int reach = scale.Edge(12);
        const struct {
          const char* end;
          int from, to;  // along the line
        } ends[] = {{"start", static_cast<int>(stroke.left) - reach, static_cast<int>(stroke.left) + reach},
                    {"end", static_cast<int>(stroke.right) - reach, static_cast<int>(stroke.right) + reach}};
        for (const auto& e : ends) {
          SCOPED_TRACE(e.end);
          int first = across, last = -1;
          for (int u = std::max(0, e.from); u < std::min(length, e.to); ++u)
            for (int v = std::max<int>(0, stroke.top - reach); v < std::min<int>(across, stroke.bottom + reach); ++v)
              if (at(u, v) == kBlack) {
                first = std::min(first, v);
                last = std::max(last, v);
              }
          ASSERT_GE(last, first) << "no handle at this end";
          const double strokeMiddle = (stroke.top + stroke.bottom) / 2.0;
          const double boxMiddle = (first + last + 1) / 2.0;
          // Within the roundings of the two: the handle's place is the logical one the box's
          // logical pixels blow up, the stroke's thickness is rounded from the device zoom.
          EXPECT_LE(std::abs(boxMiddle - strokeMiddle), 1.5 * ratio)
              << "stroke across " << stroke.top << ".." << stroke.bottom << ", handle across " << first << ".."
              << last + 1;
        }
      }
}

}  // namespace
