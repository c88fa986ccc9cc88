// The picture editors' shared viewport on a real scroll area, headless: bars shown exactly when
// the zoomed picture is wider or taller than the client, origin from the bars or a centring
// offset, client <-> picture round trips at every zoom, the automatic-scroll steps against the
// bars' ends, and bars set from the viewport never reaching the area as a scroll.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

#include <QAbstractScrollArea>
#include <QScrollBar>
#include <QWidget>

#include "picture/RangeGeometry.h"
#include "picture/ScrolledPictureViewport.h"
#include "platform/Geometry.h"

namespace {

// Counts the scrolls that reach the area while the viewport is not setting its bars.
class Area : public QAbstractScrollArea {
 public:
  Area() {
    resize(300, 200);
    show();
  }
  ScrolledPictureViewport view{this, new QWidget};
  int scrolls = 0;

 protected:
  void scrollContentsBy(int, int) override {
    if (!view.IsSettingBars()) ++scrolls;
  }
};

// There and back a coordinate lands on or before where it started, by less than the number of
// its own pixels that share one pixel on the other side (1: it comes back exactly).
void ExpectRoundTrip(LONG from, LONG back, LONG shared, const char* what) {
  EXPECT_LE(back, from) << what;
  EXPECT_LT(from - back, shared) << what;
}

struct ZoomCase {
  int width, height, zoom;
  POINT scrollTo;
};

class ScrolledPictureViewportZoom : public ::testing::TestWithParam<ZoomCase> {};

TEST_P(ScrolledPictureViewportZoom, BarsOriginAndMappingAgree) {
  const ZoomCase c = GetParam();
  Area area;
  ScrolledPictureViewport& view = area.view;
  view.SetPictureSize(c.width, c.height);
  view.SetZoom(c.zoom);
  view.UpdateScrollBars();
  view.ScrollTo(c.scrollTo.x, c.scrollTo.y);
  const QSize client = view.ClientSize();
  ASSERT_GT(client.width(), 0);
  ASSERT_GT(client.height(), 0);

  struct Axis {
    Qt::Orientation bar;
    int extent, clientExtent;
    LONG origin, offset, asked;
    const QScrollBar* qbar;
  };
  const Axis axes[] = {
      {Qt::Horizontal, c.width, client.width(), view.GetOrigin().x, view.GetOffset().x,
       c.scrollTo.x, area.horizontalScrollBar()},
      {Qt::Vertical, c.height, client.height(), view.GetOrigin().y, view.GetOffset().y,
       c.scrollTo.y, area.verticalScrollBar()},
  };
  for (const Axis& a : axes) {
    const LONG scaled = rangeview::ScaleUp(a.extent, c.zoom);
    const rangeview::ScrollBarState& bar = view.GetBar(a.bar);
    EXPECT_EQ(bar.shown, a.clientExtent < scaled);
    EXPECT_EQ(a.qbar->isVisibleTo(&area), bar.shown);
    if (bar.shown) {
      EXPECT_EQ(a.qbar->maximum(), bar.LastPosition());
      EXPECT_EQ(a.origin, std::clamp<LONG>(a.asked, 0, bar.LastPosition()));
      EXPECT_EQ(a.origin, a.qbar->value());
      EXPECT_EQ(a.offset, 0);
    } else {
      // Centred: the margins on both sides differ by at most one pixel.
      EXPECT_EQ(a.origin, 0);
      const LONG rest = a.clientExtent - scaled - a.offset;
      EXPECT_GE(a.offset, 0);
      EXPECT_LE(std::labs(rest - a.offset), 1);
    }
  }

  const LONG picturesPerClient = c.zoom < 100 ? (100 + c.zoom - 1) / c.zoom : 1;
  const LONG clientsPerPicture = c.zoom > 100 ? c.zoom / 100 : 1;

  // The shown area is the visible rectangle, zoomed, at the offset: in the client but for the
  // part of a last pixel that is cut at its edge.
  const RECT visible = view.GetVisibleRect();
  const RECT shown = view.GetShownArea();
  EXPECT_EQ(visible.left, view.GetOrigin().x);
  EXPECT_EQ(visible.top, view.GetOrigin().y);
  EXPECT_LE(visible.right, c.width);
  EXPECT_LE(visible.bottom, c.height);
  EXPECT_EQ(shown.left, view.GetOffset().x);
  EXPECT_EQ(shown.top, view.GetOffset().y);
  EXPECT_LT(shown.right - client.width(), clientsPerPicture);
  EXPECT_LT(shown.bottom - client.height(), clientsPerPicture);
  const RECT clip = view.GetPictureClip();
  EXPECT_EQ(clip.left, shown.left);
  EXPECT_GE(clip.right, shown.right);

  // The origin's picture pixel is at the offset; corners and a middle point come back.
  const POINT corner = view.PictureToClient(view.GetOrigin());
  EXPECT_EQ(corner.x, view.GetOffset().x);
  EXPECT_EQ(corner.y, view.GetOffset().y);
  // Corners and the middle of a rectangle, there and back, on each side of the mapping.
  const auto toClient = [&](POINT p) { return view.PictureToClient(p); };
  const auto toPicture = [&](POINT p) { return view.ClientToPicture(p); };
  struct Trip {
    RECT from;
    bool fromPicture;
    LONG shared;
  };
  const Trip trips[] = {{visible, true, picturesPerClient}, {shown, false, clientsPerPicture}};
  for (const Trip& t : trips) {
    const RECT& r = t.from;
    const POINT points[] = {{r.left, r.top},
                            {(r.left + r.right) / 2, (r.top + r.bottom) / 2},
                            {r.right - 1, r.bottom - 1}};
    for (const POINT p : points) {
      const POINT back = t.fromPicture ? toPicture(toClient(p)) : toClient(toPicture(p));
      ExpectRoundTrip(p.x, back.x, t.shared, t.fromPicture ? "picture x" : "client x");
      ExpectRoundTrip(p.y, back.y, t.shared, t.fromPicture ? "picture y" : "client y");
    }
  }
  // A picture rectangle covers every client pixel of its pixels: rounded outwards.
  const RECT pixel{visible.left, visible.top, visible.left + 1, visible.top + 1};
  const RECT onClient = view.PictureToClient(pixel);
  EXPECT_EQ(RectWidth(onClient), rangeview::ScaleUp(1, c.zoom));
  EXPECT_EQ(RectHeight(onClient), rangeview::ScaleUp(1, c.zoom));
  EXPECT_EQ(area.scrolls, 0) << "bars set from the viewport reached the area";
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ScrolledPictureViewportZoom,
    ::testing::Values(ZoomCase{1000, 600, 100, {120, 80}},   // both bars, scrolled inside
                      ZoomCase{1000, 600, 400, {5000, 5000}},  // both bars, clamped at the end
                      ZoomCase{1000, 600, 10, {50, 50}},       // smaller: centred, no bars
                      ZoomCase{120, 900, 200, {0, 333}},       // tall: one bar
                      ZoomCase{1000, 190, 100, {-40, 7}},      // the one bar brings the other
                      ZoomCase{801, 533, 800, {399, 266}},     // the largest step
                      ZoomCase{293, 47, 50, {1, 1}}));         // odd sizes below the client

TEST(ScrolledPictureViewport, StepOriginStopsAtTheBarsEnds) {
  Area area;
  ScrolledPictureViewport& view = area.view;
  view.SetPictureSize(2000, 150);  // horizontal bar only
  view.UpdateScrollBars();
  ASSERT_TRUE(view.IsScrolling(Qt::Horizontal));
  ASSERT_FALSE(view.IsScrolling(Qt::Vertical));
  const int last = view.GetBar(Qt::Horizontal).LastPosition();

  struct Step {
    POINT start;
    int dx, dy;
    int bits;
    LONG x;
  };
  const Step steps[] = {
      {{0, 0}, -1, 0, 0, 0},  // at the start already
      {{0, 0}, 1, 0, ScrolledPictureViewport::kScrolledRight, 10},
      {{4, 0}, -1, 0, ScrolledPictureViewport::kScrolledLeft, 0},  // not past the start
      {{last - 3, 0}, 1, 0, ScrolledPictureViewport::kScrolledRight, last},  // not past the end
      {{last, 0}, 1, 0, 0, last},
      {{50, 0}, 0, 1, 0, 50},  // no vertical bar to move
      {{50, 0}, 1, -1, ScrolledPictureViewport::kScrolledRight, 60},
  };
  for (const Step& s : steps) {
    view.ScrollTo(s.start.x, s.start.y);
    view.KeepOrigin();
    EXPECT_EQ(view.StepOrigin(s.dx, s.dy, 10), s.bits) << s.start.x << " " << s.dx;
    EXPECT_EQ(view.GetOrigin().x, s.x);
    EXPECT_EQ(view.GetOrigin().y, 0);
    EXPECT_EQ(view.GetPreviousOrigin().x, s.start.x) << "the step keeps the previous origin";
    EXPECT_EQ(area.horizontalScrollBar()->value(), s.x);
  }
  EXPECT_EQ(area.scrolls, 0);

  // The user's own scroll reaches the area, and the origin follows only when taken.
  area.horizontalScrollBar()->setValue(30);
  EXPECT_EQ(area.scrolls, 1);
  EXPECT_EQ(view.GetOrigin().x, 60);
  view.TakeOrigin(Qt::Horizontal);
  EXPECT_EQ(view.GetOrigin().x, 30);
}

TEST(ScrolledPictureViewport, ResetForgetsZoomOriginAndBars) {
  Area area;
  ScrolledPictureViewport& view = area.view;
  view.SetPictureSize(2000, 2000);
  view.SetZoom(200);
  view.UpdateScrollBars();
  view.ScrollTo(100, 200);
  view.Reset();
  EXPECT_EQ(view.GetZoom(), 100);
  EXPECT_EQ(view.GetOrigin().x, 0);
  EXPECT_EQ(view.GetOrigin().y, 0);
  EXPECT_EQ(view.GetPreviousOrigin().x, 0);
  EXPECT_EQ(view.GetOffset().y, 0);
  EXPECT_FALSE(view.IsScrolling(Qt::Horizontal));
  EXPECT_FALSE(view.IsScrolling(Qt::Vertical));
}

}  // namespace
