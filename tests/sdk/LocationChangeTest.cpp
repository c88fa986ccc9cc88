// Mapping layout coordinates to the two output targets.
#include "sdk/LocationChange.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstring>

namespace {

// Checks how layout points, rectangles, pen widths and placement attributes are carried over to
// the two output targets. The helpers build a paper header and a scale record by value, and Map
// wraps the pointer-style MapPoint call so that results can be compared in one expression. A test
// constructs LocationChange from a header, sets a scale on a target and then looks at the mapped
// values. Scale is held per target and stays until the next SetScale, so the order of the steps
// inside a test matters.
ZUFLayoutHeader Paper(const char* name, int height, int width, int m2 = 0, int m3 = 0, bool autoHeight = false) {
  ZUFLayoutHeader h;
  std::strcpy(h.paperName, name);
  h.paperHeight = height;
  h.paperWidth = width;
  // Only these two margins can be set here; the landscape test sees their sum, 42 + 42 = 84, taken
  // off the paper width.
  h.margins[2] = m2;
  h.margins[3] = m3;
  h.hasAutoHeight = autoHeight ? 1 : 0;
  // The base for factor and resolution: a 720 target gives factor 2, and factor 0.5 gives 180.
  h.resolution = 360.0;
  return h;
}

// Height comes before width, as in Paper, while the offsets go x before y.
ZUFScaleRecord Record(BYTE mode, double resolution, double factor, int height = 0, int width = 0,
                      BYTE landscape = 0, int x = 0, int y = 0) {
  ZUFScaleRecord r;
  r.mode = mode;
  r.resolution = resolution;
  r.factor = factor;
  r.height = height;
  r.width = width;
  r.landscape = landscape;
  r.xOffset = x;
  r.yOffset = y;
  return r;
}

POINT Map(const LocationChange& l, int target, LONG x, LONG y) {
  const POINT in{x, y};
  POINT out;
  l.MapPoint(target, &in, &out);
  return out;
}

TEST(LocationChange, ScaleModes) {
  LocationChange l(Paper("A4", 4209, 2976));
  ZUFScaleRecord s;
  // Read before any SetScale, so these are the starting values: one to one, at the paper's own
  // size.
  l.GetScale(0, &s);
  EXPECT_EQ(s.mode, ZUFScaleRecord::kOneToOne);
  EXPECT_EQ(s.height, 4209);
  EXPECT_EQ(s.width, 2976);
  EXPECT_EQ(s.factor, 1.0);

  // The factor of 0.0 is ignored in this mode; it is worked out as 720 / 360 = 2, which doubles
  // 4209 x 2976 to 8418 x 5952.
  ZUFScaleRecord r = Record(ZUFScaleRecord::kByResolution, 720.0, 0.0);
  EXPECT_EQ(l.SetScale(0, &r), 0);
  EXPECT_EQ(l.GetFactor(0), 2.0);
  l.GetScale(0, &s);
  EXPECT_EQ(s.height, 8418);
  EXPECT_EQ(s.width, 5952);
  EXPECT_EQ(Map(l, 0, 10, 21), (POINT{20, 42}));
  EXPECT_EQ(l.GetFactor(1), 1.0);  // the other target is untouched

  r = Record(ZUFScaleRecord::kByFactor, 0.0, 0.5);
  l.SetScale(7, &r);  // any target but 0 is target 1
  l.GetScale(1, &s);
  EXPECT_EQ(s.resolution, 180.0);
  EXPECT_EQ(s.height, 2104);  // 2104.5 cut toward zero
  EXPECT_EQ(l.TargetIndex(7), 1);
  EXPECT_EQ(l.TargetIndex(0), 0);

  // Fit to a size: each axis to its own side.
  r = Record(ZUFScaleRecord::kFitSize, 0.0, 0.0, 2104, 1000, 0, 5, 7);
  l.SetScale(1, &r);
  l.GetScale(1, &s);
  // The reported factor is the height's, although x is scaled by 1000 / 2976.
  EXPECT_DOUBLE_EQ(s.factor, 2104.0 / 4209.0);
  EXPECT_EQ(Map(l, 1, 2976, 4209), (POINT{1000 + 5, 2104 + 7}));
  // Fractions are cut: 33.6 becomes 33 and 49.99 becomes 49, so the point lands on (38, 56) once
  // the offsets are in.
  EXPECT_EQ(Map(l, 1, 100, 100), (POINT{static_cast<LONG>(1000.0 * 100 / 2976) + 5, static_cast<LONG>(2104.0 * 100 / 4209) + 7}));

  // Drops the fitted scale and replaces the offsets 5 and 7 as well.
  r = Record(ZUFScaleRecord::kOneToOne, 0.0, 0.0, 0, 0, 0, 3, 4);
  l.SetScale(1, &r);
  EXPECT_EQ(Map(l, 1, 10, 20), (POINT{13, 24}));

  // Another mode keeps the scale and takes only offsets, orientation and mode.
  const double before = l.GetFactor(0);
  // The 1.0 and 9.0 differ from the factor of 2 held since the first SetScale, so taking either
  // over would show.
  r = Record(9, 1.0, 9.0, 0, 0, 1, 8, 8);
  l.SetScale(0, &r);
  l.GetScale(0, &s);
  EXPECT_EQ(s.factor, before);
  EXPECT_EQ(s.mode, 9);
  EXPECT_EQ(s.xOffset, 8);
  EXPECT_EQ(s.landscape, 1);
}

TEST(LocationChange, LandscapeAndRoll) {
  LocationChange l(Paper("A4", 4209, 2976, 42, 42));
  ZUFScaleRecord r = Record(ZUFScaleRecord::kOneToOne, 0, 0, 0, 0, 1);
  l.SetScale(0, &r);
  // Turned, the layout's y becomes the output x, and the output y runs backwards from 2976 - 84 =
  // 2892 by the layout's x.
  EXPECT_EQ(Map(l, 0, 0, 0), (POINT{0, 2976 - 84}));
  EXPECT_EQ(Map(l, 0, 10, 30), (POINT{30, 2976 - 84 - 10}));
  RECT out;
  const RECT in{0, 0, 100, 50};
  l.MapRect(0, &in, &out);
  // The layout's right edge, 100, turns into the top at 2792 and its left edge into the bottom at
  // 2892, so top stays the smaller value.
  EXPECT_EQ(out, (RECT{0, 2976 - 84 - 100, 50, 2976 - 84}));

  // A roll layout takes one factor from the width and scales both axes by it.
  LocationChange roll(Paper("R89", 0, 1261, 0, 0, true));
  EXPECT_TRUE(roll.IsRollLayout());
  // The width decides: 2522 / 1261 = 2. The height of 5000 has no effect.
  r = Record(ZUFScaleRecord::kFitSize, 0, 0, 5000, 2522);
  roll.SetScale(1, &r);
  EXPECT_EQ(roll.GetFactor(1), 2.0);
  EXPECT_EQ(Map(roll, 1, 10, 300), (POINT{20, 600}));
  ZUFScaleRecord s;
  roll.GetScale(1, &s);
  EXPECT_EQ(s.resolution, 720.0);

  // Paper without a height never divides by it, roll layout or not.
  LocationChange rollNoAuto(Paper("R89", 0, 1261));
  EXPECT_FALSE(rollNoAuto.IsRollLayout());
  // Still the 2522-wide record from above.
  rollNoAuto.SetScale(1, &r);
  EXPECT_EQ(rollNoAuto.GetFactor(1), 2.0);
  EXPECT_EQ(Map(rollNoAuto, 1, 10, 300), (POINT{20, 600}));
  // The auto-height flag does not make a roll of paper that has a height.
  EXPECT_FALSE(LocationChange(Paper("A4", 4209, 2976, 0, 0, true)).IsRollLayout());
}

TEST(LocationChange, WidthsAndExtremes) {
  LocationChange l(Paper("A4", 4209, 2976));
  ZUFScaleRecord r = Record(ZUFScaleRecord::kByFactor, 0, 0.3);
  l.SetScale(0, &r);
  int w = 0;
  l.MapWidth(0, 1, &w);
  EXPECT_EQ(w, 1);  // 0.3 rounds to 0, raised to 1
  // Widths round to the nearest unit, unlike points, which are cut.
  l.MapWidth(0, 5, &w);
  EXPECT_EQ(w, 2);  // 1.5 rounds up
  l.MapWidth(0, 3, &w);
  EXPECT_EQ(w, 1);  // 0.9

  // Products far outside the integer range must stop at its ends and not wrap; even the height,
  // 4209 * 1e6, is past INT_MAX.
  r = Record(ZUFScaleRecord::kByFactor, 0, 1e6, 0, 0, 0, INT_MAX, INT_MIN);
  l.SetScale(1, &r);
  EXPECT_EQ(Map(l, 1, INT_MAX, INT_MIN), (POINT{INT_MAX, INT_MIN}));
  ZUFScaleRecord s;
  l.GetScale(1, &s);
  EXPECT_EQ(s.height, INT_MAX);
}

TEST(LocationChange, TurningThenUnturningRestoresEveryValue) {
  LocationChange l(Paper("A4", 4209, 2976));
  ZUFScaleRecord r = Record(ZUFScaleRecord::kOneToOne, 0, 0, 0, 0, 1);
  l.SetScale(1, &r);
  // Indexed by the alignment before turning. The centre, 4, stays put and the corners go round 0,
  // 2, 8, 6, 0.
  const BYTE turnedAlignment[9] = {2, 5, 8, 1, 4, 7, 0, 3, 6};
  for (BYTE rotation = 0; rotation <= 4; ++rotation) {
    for (BYTE fit = 0; fit <= 2; ++fit) {
      for (BYTE alignment = 0; alignment <= 8; ++alignment) {
        const ZUFAttributes a{rotation, fit, alignment};
        ZUFAttributes turned, back, portrait;
        l.TurnAttributes(1, &a, &turned);
        l.UnturnAttributes(1, &turned, &back);
        EXPECT_EQ(back, a);
        // Rotation steps back by one, so 0 becomes 3 and 1 becomes 0; 4 lies outside that cycle
        // and is kept.
        EXPECT_EQ(turned.rotation, rotation == 4 ? 4 : (rotation + 3) % 4);
        EXPECT_EQ(turned.fit, fit);
        EXPECT_EQ(turned.alignment, turnedAlignment[alignment]);
        // Target 0 never got a landscape scale, so its attributes pass through unchanged.
        l.TurnAttributes(0, &a, &portrait);
        EXPECT_EQ(portrait, a);
      }
    }
  }
}

}  // namespace
