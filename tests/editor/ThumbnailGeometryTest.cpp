/*
 * Checks the arithmetic behind page thumbnails, with tables of literal inputs and expected
 * results. One part fits a page into a canvas whose long side is 160 pixels and returns canvas,
 * page rectangle and scale together; the other picks the rotation drawn for a frame from its shape
 * and the page orientation. Both are called as plain functions, so no document or window is set
 * up.
 */
#include "app/ThumbnailGeometry.h"

#include <gtest/gtest.h>

TEST(ThumbnailGeometry, LongSideIs160AndShortSideIsFlooredInIntegers) {
  struct Case {
    const char* why;
    LONG w, h;
    SIZE canvas;
    RECT page;
  };
  // The canvas's short side never drops below 80, and the page is centred in it. For 2976 x 8418
  // the page is 2976 * 160 / 8418 = 56 wide, so it starts at (80 - 56) / 2 = 12 and ends at 68.
  const Case cases[] = {
      {"A4 portrait", 2976, 4209, {113, 160}, {0, 0, 113, 160}},
      {"A4 landscape", 4209, 2976, {160, 113}, {0, 0, 160, 113}},
      {"panoramic: narrow page centred on 80", 2976, 8418, {80, 160}, {12, 0, 68, 160}},
      // 1077 x (160.0 / 1077) is just below 160 in double precision.
      {"square page whose floating product falls short", 1077, 1077, {160, 160}, {0, 0, 160, 160}},
      {"very wide page", 16000, 100, {160, 80}, {0, 39, 160, 40}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    ThumbnailGeometry g;
    ASSERT_TRUE(CalcThumbnailGeometry(c.w, c.h, &g));
    EXPECT_EQ(g.canvas.cx, c.canvas.cx);
    EXPECT_EQ(g.canvas.cy, c.canvas.cy);
    EXPECT_EQ(g.page.left, c.page.left);
    EXPECT_EQ(g.page.top, c.page.top);
    EXPECT_EQ(g.page.right, c.page.right);
    EXPECT_EQ(g.page.bottom, c.page.bottom);
    EXPECT_DOUBLE_EQ(g.scale, 160.0 / (c.w > c.h ? c.w : c.h));
  }
}

TEST(ThumbnailGeometry, APageWithoutExtentFails) {
  ThumbnailGeometry g;
  EXPECT_FALSE(CalcThumbnailGeometry(0, 4209, &g));
  EXPECT_FALSE(CalcThumbnailGeometry(2976, -1, &g));
  EXPECT_FALSE(CalcThumbnailGeometry(2976, 4209, nullptr));
}

TEST(ThumbnailGeometry, StandInRotationOfAutomaticFrames) {
  const RECT wide{0, 0, 300, 200};
  const RECT tall{0, 0, 200, 300};
  struct Case {
    const char* why;
    int rotation, orientation;
    BOOL camera;
    RECT frame;
    int drawn;
  };
  // Rotation 4 depends on the frame: a portrait page turns a wide frame by 1, a landscape page
  // turns a tall one by 3.
  const Case cases[] = {
      {"fixed rotation kept", 2, 0, FALSE, wide, 2},
      {"portrait, wide frame", 4, 0, FALSE, wide, 1},
      {"portrait, tall frame", 4, 0, FALSE, tall, 0},
      {"landscape, tall frame", 4, 1, FALSE, tall, 3},
      {"landscape, wide frame", 4, 1, FALSE, wide, 0},
      {"camera frame set", 4, 0, TRUE, wide, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    EXPECT_EQ(ResolveStandInRotation(c.rotation, c.orientation, c.camera, c.frame), c.drawn);
  }
}
