/*
 * Checks cursors built from two one-bit planes by drawing one on a coloured surface and reading
 * back its pixels, hot spot and refusals of bad arguments. The same strip cursor then backs a
 * provider that records each id asked of it, which shows when a load by id reaches the installed
 * provider.
 */
#include <gtest/gtest.h>

#include <vector>

#include "platform/gdi/Cursor.h"
#include "tests/gdi/GdiTestUtil.h"

namespace {

// A 16 x 2 cursor: row 0 black, white, clear, inverted in runs of four; row 1 all clear.
HCURSOR MakeStrip() {
  // The AND bit picks keep or clear and the XOR bit is then applied: pixels 4 to 7 have AND 0, XOR
  // 1, so white; pixels 12 to 15 have 1 and 1, so inverted.
  const BYTE andPlane[] = {0x00, 0xFF, 0xFF, 0xFF};  // 2 bytes a row
  const BYTE xorPlane[] = {0x0F, 0x0F, 0x00, 0x00};
  return CreateCursor(3, 1, 16, 2, andPlane, xorPlane);
}

TEST(CursorTest, PlanesGiveBlackWhiteClearAndInvertedPixels) {
  HCURSOR cursor = MakeStrip();
  ASSERT_NE(cursor, nullptr);
  EXPECT_EQ(cursor->HotSpot(), (POINT{3, 1}));
  EXPECT_EQ(cursor->ResourceId(), 0);
  zuftest::Surface surface(16, 2, RGB(10, 20, 30));
  ASSERT_TRUE(DrawIconEx(surface.dc, 0, 0, cursor, 0, 0, 0, nullptr, DI_NORMAL));
  for (int x = 0; x < 4; ++x) EXPECT_EQ(surface.At(x, 0), RGB(0, 0, 0)) << x;
  for (int x = 4; x < 8; ++x) EXPECT_EQ(surface.At(x, 0), RGB(255, 255, 255)) << x;
  for (int x = 8; x < 12; ++x) EXPECT_EQ(surface.At(x, 0), RGB(10, 20, 30)) << x;
  // Inverted from the background: 255 - 10, 255 - 20, 255 - 30.
  for (int x = 12; x < 16; ++x) EXPECT_EQ(surface.At(x, 0), RGB(245, 235, 225)) << x;
  for (int x = 0; x < 16; ++x) EXPECT_EQ(surface.At(x, 1), RGB(10, 20, 30)) << x;
  ICONINFO info;
  ASSERT_TRUE(GetIconInfo(cursor, &info));
  EXPECT_FALSE(info.fIcon);
  EXPECT_EQ(info.xHotspot, 3u);
  EXPECT_EQ(info.yHotspot, 1u);
  // GetIconInfo hands its caller both bitmaps to delete.
  DeleteObject(info.hbmColor);
  DeleteObject(info.hbmMask);
  EXPECT_TRUE(DestroyCursor(cursor));
}

TEST(CursorTest, BadArgumentsMakeNoCursor) {
  const BYTE plane[4] = {};
  EXPECT_EQ(CreateCursor(0, 0, 0, 2, plane, plane), nullptr);
  EXPECT_EQ(CreateCursor(16, 0, 16, 2, plane, plane), nullptr);  // hot spot outside
  EXPECT_EQ(CreateCursor(0, -1, 16, 2, plane, plane), nullptr);
  EXPECT_EQ(CreateCursor(0, 0, 16, 2, nullptr, plane), nullptr);
  EXPECT_FALSE(DestroyCursor(nullptr));
}

class OneCursor : public CursorProvider {
 public:
  // The provider owns the cursor, so a loaded handle is good only while the provider lives.
  OneCursor() : cursor_(MakeStrip()) { cursor_->SetResourceId(42); }
  ~OneCursor() override { DestroyCursor(cursor_); }
  HCURSOR LoadCursorResource(int id) override {
    asked.push_back(id);
    return id == 42 ? cursor_ : nullptr;
  }
  std::vector<int> asked;

 private:
  HCURSOR cursor_;
};

TEST(CursorTest, LoadByIdAsksTheInstalledProvider) {
  EXPECT_EQ(LoadCursorById(42), nullptr);  // none installed
  OneCursor provider;
  SetCursorProvider(&provider);
  EXPECT_EQ(LoadCursorById(42)->ResourceId(), 42);
  EXPECT_EQ(LoadCursorById(7), nullptr);
  EXPECT_EQ(LoadCursorById(0), nullptr);  // id 0 never reaches the provider
  // The refused 7 is recorded too; the load before installation is not.
  EXPECT_EQ(provider.asked, (std::vector<int>{42, 7}));
  // Uninstalled before the local provider is destroyed, so no pointer to it is left behind.
  SetCursorProvider(nullptr);
}

}  // namespace
