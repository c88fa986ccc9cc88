// The print-size export of string items, read back with the EFF reader.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>
#include <sys/stat.h>

#include "ImageProcessing/EFFFile.h"
#include "ImageProcessing/ImageFile.h"
#include "foundation/MemoryBlock.h"
#include "layout/StringItem.h"
#include "platform/Fs.h"
#include "tests/common/TempFolder.h"

namespace {

constexpr COLORREF kWhite = RGB(255, 255, 255);
constexpr COLORREF kBlack = RGB(0, 0, 0);
constexpr COLORREF kRed = RGB(255, 0, 0);

struct Picture {
  int width = 0, height = 0;
  BYTE* pixels = nullptr;
  BYTE* mask = nullptr;
  ~Picture() {
    if (pixels) FreeVirtualMemory(pixels);
    if (mask) FreeVirtualMemory(mask);
  }
};

std::string NativePath(const char* name) { return zuftest::TempFolder() + "/" + name; }

bool Exists(const std::string& native) {
  struct stat st;
  return ::stat(native.c_str(), &st) == 0;
}

void ReadBack(const std::string& native, Picture* out) {
  CEFFFile file;
  int size[2] = {0, 0};
  ASSERT_EQ(file.ReadRaw(fs::FromNativePath(native), &out->pixels, &out->mask, size, nullptr), IMG_OK);
  out->width = size[0];
  out->height = size[1];
}

void Shape(CStringItem* item, RECT r, COLORREF text, COLORREF shadow) {
  item->SetRect(&r);
  item->SetText("写真の文字\r\nPhoto");
  LOGFONT lf;
  lf.lfHeight = -10;
  lf.lfWeight = FW_NORMAL;
  lf.lfCharSet = SHIFTJIS_CHARSET;
  std::strcpy(lf.lfFaceName, "IPAGothic");
  item->SetLogFont(&lf);
  item->SetTextColor(text);
  item->SetShadowColor(shadow);
}

TEST(StringItemExportTest, CanvasSizeFollowsTheWorkBoxOrFails) {
  struct Case {
    const char* why;
    RECT rect;
    bool ok;
    int width, height;
  } cases[] = {
      {"small item covers 160", {0, 0, 100, 50}, true, 320, 160},
      {"thin and tall: cover beyond 4095", {0, 0, 60, 4000}, false, 0, 0},
      {"long and low: contain below 160", {0, 0, 5000, 100}, false, 0, 0},
      {"middle size at 1:1", {30, 40, 430, 240}, true, 400, 200},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    const std::string native = NativePath("size.eff");
    std::remove(native.c_str());
    CStringItem item;
    Shape(&item, c.rect, kBlack, kBlack);
    EXPECT_EQ(item.ExportImage(fs::FromNativePath(native)) != FALSE, c.ok);
    EXPECT_EQ(Exists(native), c.ok) << "a refused export writes no file";
    if (!c.ok) continue;
    Picture picture;
    ReadBack(native, &picture);
    EXPECT_EQ(picture.width, c.width);
    EXPECT_EQ(picture.height, c.height);
  }
}

TEST(StringItemExportTest, WithoutBackgroundTheKeyColourIsTransparent) {
  struct Case {
    const char* why;
    COLORREF text, shadow, key;
  } cases[] = {
      {"white text, black shadow colour, shadow off", kWhite, kBlack, RGB(128, 128, 128)},
      {"black text and shadow", kBlack, kBlack, kWhite},
      {"red text", kRed, kBlack, kWhite},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    CStringItem item;
    Shape(&item, RECT{0, 0, 400, 200}, c.text, c.shadow);
    const std::string native = NativePath("key.eff");
    ASSERT_TRUE(item.ExportImage(fs::FromNativePath(native)));
    Picture p;
    ReadBack(native, &p);
    ASSERT_NE(p.mask, nullptr);
    // The picture is lossy: transparent pixels hold the key within a small error, and only
    // the glyphs are opaque.
    long transparent = 0, opaque = 0, far = 0;
    const long n = static_cast<long>(p.width) * p.height;
    for (long i = 0; i < n; ++i) {
      const BYTE m = p.mask[i];
      if (m >= 240) {
        ++transparent;
        const BYTE* px = p.pixels + 4 * i;
        const int want[3] = {GetBValue(c.key), GetGValue(c.key), GetRValue(c.key)};
        for (int k = 0; k < 3; ++k) far += std::abs(px[k] - want[k]) > 48;
      } else if (m <= 15) {
        ++opaque;
      }
    }
    EXPECT_GT(transparent, n * 8 / 10);
    EXPECT_GT(opaque, 200) << "the glyphs are opaque";
    EXPECT_LT(far, n / 200) << "transparent pixels hold the key colour";
  }
}

TEST(StringItemExportTest, WithBackgroundEverythingIsOpaque) {
  CStringItem item;
  Shape(&item, RECT{0, 0, 400, 200}, kBlack, kBlack);
  item.SetBackground(TRUE);
  item.SetBackColor(RGB(0, 0, 200));
  const std::string native = NativePath("back.eff");
  ASSERT_TRUE(item.ExportImage(fs::FromNativePath(native)));
  Picture p;
  ReadBack(native, &p);
  const long n = static_cast<long>(p.width) * p.height;
  long blue = 0;
  for (long i = 0; i < n; ++i) {
    if (p.mask) {
      ASSERT_LT(p.mask[i], 16) << i;
    }
    blue += p.pixels[4 * i] > 150 && p.pixels[4 * i + 2] < 60;
  }
  EXPECT_GT(blue, n * 8 / 10);
}

TEST(StringItemExportTest, LinesAreDrawnWholeAndTurnedIntoTheirCells) {
  // One long line at 1:1 in each direction; its ink starts in the corner of the direction and
  // reaches the canvas edge it runs to.
  struct Case {
    int direction;
    bool left, top;  // the start corner
  } cases[] = {{0, true, true}, {1, false, true}, {2, false, false}, {3, true, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.direction);
    CStringItem item;
    Shape(&item, RECT{0, 0, 300, 300}, kBlack, kBlack);
    item.SetText("■■■■■■■■■■■■■■■■■■■■");  // 20 x 37.5 dots: longer than the item
    item.SetDirection(c.direction);
    const std::string native = NativePath("turn.eff");
    ASSERT_TRUE(item.ExportImage(fs::FromNativePath(native)));
    Picture p;
    ReadBack(native, &p);
    ASSERT_EQ(p.width, 300);
    // Ink bounds of the opaque pixels, rows from the top (the planes are bottom-up).
    int l = p.width, t = p.height, r = -1, b = -1;
    for (int y = 0; y < p.height; ++y)
      for (int x = 0; x < p.width; ++x)
        if (p.mask[(p.height - 1 - y) * p.width + x] < 128) {
          l = std::min(l, x), t = std::min(t, y), r = std::max(r, x + 1), b = std::max(b, y + 1);
        }
    ASSERT_GE(r, 0);
    // The line runs from its start corner to the far edge (each less a glyph's side bearing)
    // and stays within one line pitch across.
    const int start[4] = {l, t, 300 - r, 300 - b};
    const int far[4] = {300 - r, 300 - b, l, t};
    EXPECT_LT(start[c.direction], 8);
    EXPECT_LT(far[c.direction], 8);
    const bool along = c.direction == 1 || c.direction == 3;
    EXPECT_LT(along ? r - l : b - t, 60);
    if (along) {
      EXPECT_LT(c.left ? l : 300 - r, 10);
    } else {
      EXPECT_LT(c.top ? t : 300 - b, 10);
    }
  }
}

// The shadow lies as far from the text in the printed picture as the editor shows it: its
// offset is in page dots, and the picture has s1 pixels a dot.
TEST(StringItemExportTest, TheShadowOffsetIsScaledWithThePicture) {
  struct Case {
    const char* why;
    RECT rect;
    int width;     // the picture's width
    int distance;  // the shadow's distance from the text in pixels
  } cases[] = {
      {"100 x 50 dots at 3.2 pixels a dot", {0, 0, 100, 50}, 320, 32},
      {"400 x 200 dots at one pixel a dot", {0, 0, 400, 200}, 400, 10},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    CStringItem item;
    Shape(&item, c.rect, kRed, RGB(0, 0, 255));
    item.SetText("■");
    item.SetShadow(TRUE);
    item.SetShadowOffset(POINT{10, 0});
    const std::string native = NativePath("shadow.eff");
    ASSERT_TRUE(item.ExportImage(fs::FromNativePath(native)));
    Picture p;
    ReadBack(native, &p);
    ASSERT_EQ(p.width, c.width);
    // The right-most column of red (text) and of blue (shadow) ink; the shadow, drawn first,
    // shows to the right of the text by its offset.
    int red = -1, blue = -1;
    for (int row = 0; row < p.height; ++row)
      for (int x = 0; x < p.width; ++x) {
        const long i = static_cast<long>(row) * p.width + x;
        if (p.mask[i] >= 128) continue;
        const BYTE b = p.pixels[4 * i], r = p.pixels[4 * i + 2];
        if (r > 160 && b < 90) red = std::max(red, x);
        if (b > 160 && r < 90) blue = std::max(blue, x);
      }
    ASSERT_GE(red, 0);
    ASSERT_GE(blue, 0);
    EXPECT_NEAR(blue - red, c.distance, 3);
  }
}

}  // namespace
