/*
 * Checks the built-in cursors: their size, pixels and hot spots, the table from hit codes to
 * cursor ids, and the lifetime of the installed provider. Pixel checks read the AND mask and the
 * colour bitmap of each cursor directly. A provider can be asked for a cursor itself, while
 * LoadCursorById goes through the one that was installed with SetCursorProvider.
 */
#include <gtest/gtest.h>

#include "layout/LayoutCursors.h"
#include "platform/gdi/Bitmap.h"

namespace {

// Pixels of each kind in a cursor: black (AND 0, colour 0), white (AND 0, colour white) and
// transparent (AND 1).
struct Census {
  int black = 0, white = 0, clear = 0;
};

Census Count(const Cursor& cursor) {
  Census c;
  for (int y = 0; y < cursor.Height(); ++y)
    for (int x = 0; x < cursor.Width(); ++x) {
      // The mask is asked first because a set AND bit counts as transparent whatever the colour
      // is; the top byte of the colour is ignored.
      if (cursor.Mask()->RawPixel(x, y)) ++c.clear;
      else if (cursor.Colour()->RawPixel(x, y) & 0xFFFFFF) ++c.white;
      else ++c.black;
    }
  return c;
}

TEST(LayoutCursorsTest, ProviderHoldsOneFigureForEachIdFrom304To313) {
  LayoutCursorProvider provider;
  for (int id = 304; id <= 313; ++id) {
    SCOPED_TRACE(id);
    HCURSOR cursor = provider.LoadCursorResource(id);
    ASSERT_NE(cursor, nullptr);
    EXPECT_EQ(cursor->ResourceId(), id);
    EXPECT_EQ(cursor->Width(), 32);
    EXPECT_EQ(cursor->Height(), 32);
    const POINT hot = cursor->HotSpot();
    EXPECT_TRUE(hot.x >= 0 && hot.x < 32 && hot.y >= 0 && hot.y < 32);
    const Census c = Count(*cursor);
    EXPECT_GT(c.black, 20);
    EXPECT_GT(c.white, c.black / 2);  // an edge keeps it visible on dark pages
    EXPECT_GT(c.clear, 32 * 32 / 2);
    // A second request gives the same object, so callers share the cursor that the provider holds.
    EXPECT_EQ(provider.LoadCursorResource(id), cursor);
  }
  for (int id : {0, 303, 314, 1})
    EXPECT_EQ(provider.LoadCursorResource(id), nullptr) << id;
}

TEST(LayoutCursorsTest, ItemCursorsHaveTheirHotSpotInTheMiddleOfTheArrows) {
  LayoutCursorProvider provider;
  for (int id = 309; id <= 313; ++id) {
    const Cursor* cursor = provider.LoadCursorResource(id);
    ASSERT_NE(cursor, nullptr);
    EXPECT_EQ(cursor->HotSpot(), (POINT{15, 15})) << id;
    // The hot spot lies on the figure itself.
    EXPECT_EQ(cursor->Mask()->RawPixel(15, 15), 0u) << id;
  }
  // The two diagonals are mirror images of each other, and so are the two straight arrows.
  const Cursor* a = provider.LoadCursorResource(kCursorSizeNWSE);
  const Cursor* b = provider.LoadCursorResource(kCursorSizeNESW);
  const Cursor* ns = provider.LoadCursorResource(kCursorSizeNS);
  const Cursor* we = provider.LoadCursorResource(kCursorSizeWE);
  // The figures are centred on pixel 15 of a 32-pixel square, so they use 0 to 30 and mirror x to
  // 30 - x. Column 31 has no partner and is left out.
  int mirrorDiffers = 0, turnDiffers = 0;
  for (int y = 0; y < 32; ++y)
    for (int x = 0; x < 31; ++x) {
      mirrorDiffers += a->Mask()->RawPixel(x, y) != b->Mask()->RawPixel(30 - x, y);
      // Swapping x and y turns one straight arrow into the other; row 31 is skipped for the same
      // reason as the column.
      if (y < 31) turnDiffers += ns->Mask()->RawPixel(x, y) != we->Mask()->RawPixel(y, x);
    }
  EXPECT_EQ(mirrorDiffers, 0);
  EXPECT_EQ(turnDiffers, 0);
}

TEST(LayoutCursorsTest, HitCodesMapToTheItemCursors) {
  // The index is the hit code. Both ends of the table are 0, as is -1 below, so codes outside 1 to
  // 9 give no cursor.
  const int want[] = {0, 309, 312, 310, 313, 311, 311, 313, 310, 312, 0};
  for (int hit = 0; hit <= 10; ++hit) EXPECT_EQ(CursorIdForHitCode(hit), want[hit]) << hit;
  EXPECT_EQ(CursorIdForHitCode(-1), 0);
}

TEST(LayoutCursorsTest, AnInstalledProviderRemovesItselfWhenItGoes) {
  {
    // The inner block ends the provider's life while it is still installed. Its destructor has to
    // clear the shared pointer, or the lookups below would reach a destroyed object.
    LayoutCursorProvider provider;
    SetCursorProvider(&provider);
    ASSERT_NE(LoadCursorById(kCursorMove), nullptr);
  }
  EXPECT_EQ(GetCursorProvider(), nullptr);
  EXPECT_EQ(LoadCursorById(kCursorMove), nullptr);
}

}  // namespace
