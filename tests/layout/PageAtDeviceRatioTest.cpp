// The page drawn on an image made for a screen of device pixel ratio 2 (as the view makes its
// images at 200 %): the page itself at the screen's resolution, the same pixels as the page drawn
// at twice the zoom on a plain image; the selection's handles and a photo frame's number and edge
// marks at their logical size; the thumbnails of the item list at the screen's resolution.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

#include "ImageProcessing/Image.h"
#include "ImageProcessing/ImageFile.h"
#include "layout/BackgroundImageFrameItem.h"
#include "layout/InsertImageFrameItem.h"
#include "layout/LayoutManager.h"
#include "layout/LineItem.h"
#include "layout/MacroStringItem.h"
#include "layout/StringItem.h"
#include "tests/common/LogFonts.h"
#include "tests/layout/LayoutTestSupport.h"

using layouttest::At;

namespace {

constexpr COLORREF kFill = RGB(168, 168, 168);
constexpr COLORREF kBlack = RGB(0, 0, 0);
constexpr COLORREF kWhite = RGB(255, 255, 255);

// The page's zoom on the screen, and where the page lies in a view of 320 x 440 logical pixels.
constexpr float kZoom = 0.1f;
constexpr POINT kOrigin{5, 5};
constexpr int kWidth = 320;
constexpr int kHeight = 440;

// A picture whose transparency runs from opaque at the left to clear at the right.
void GivePicture(CBackgroundImageFrameItem* item) {
  const int w = 300, h = 200;
  std::vector<BYTE> pixels(static_cast<size_t>(w) * h * 4);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      BYTE* p = &pixels[(static_cast<size_t>(y) * w + x) * 4];
      p[0] = static_cast<BYTE>(x);
      p[1] = static_cast<BYTE>(y);
      p[2] = static_cast<BYTE>(x ^ y);
      p[3] = static_cast<BYTE>(x * 255 / (w - 1));
    }
  ASSERT_EQ(item->GetImage()->SetFromBGRA(pixels.data(), w, h, nullptr, nullptr, 0, FALSE), IMG_OK);
}

bool SamePixels(CImage& a, CImage& b) {
  if (a.GetWidth() != b.GetWidth() || a.GetHeight() != b.GetHeight()) return false;
  const int stride = a.GetWidthBytes();
  return std::memcmp(a.GetBits(), b.GetBits(), static_cast<size_t>(stride) * a.GetHeight()) == 0;
}

// Logical size, device pixel ratio, fill.
void MakeScreenImage(CImage* image, double ratio) {
  ASSERT_TRUE(image->CreateAtRatio(kWidth, kHeight, ratio));
  image->FillRect(0, 0, kWidth, kHeight, kFill);
}

void MakePlainImage(CImage* image, int w, int h) {
  ASSERT_TRUE(image->Create(w, h));
  image->FillRect(0, 0, w, h, kFill);
}

// An A4 page with a border, its grid shown: Japanese texts (one with a shadow, one vertical), a
// shooting-data text of a photo frame, lines across and down, and a picture with transparency.
class PageAtDeviceRatioTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(page.SetupPaper(3, 0, 0, 0, FALSE));
    page.m_bShowGrid = TRUE;
    auto* picture = new CBackgroundImageFrameItem;
    const RECT pr{200, 1900, 2400, 3300};
    picture->SetRect(&pr);
    GivePicture(picture);
    picture->SetHidden(FALSE);
    ASSERT_TRUE(page.AddItem(0, picture));
    for (int i = 0; i < 2; ++i) {
      auto* line = new CLineItem;
      const RECT lr = i ? RECT{1800, 150, 1800, 3900} : RECT{100, 1500, 2800, 1500};
      line->SetRect(&lr);
      line->SetWidth(7 + 6 * i);
      line->SetColor(RGB(200, 30, 60 * i));
      line->SetHidden(FALSE);
      ASSERT_TRUE(page.AddItem(0, line));
    }
    const struct {
      RECT r;
      const char* face;
      bool shadow;
      bool vertical;
    } texts[] = {{{150, 200, 1700, 700}, "IPAGothic", true, false},
                 {{150, 800, 1700, 1400}, "IPAMincho", false, false},
                 {{2000, 300, 2500, 1800}, "IPAGothic", false, true}};
    for (const auto& t : texts) {
      auto* text = new CStringItem;
      text->SetRect(&t.r);
      text->SetText("作成方法の選択\r\nAbc 123");
      const LOGFONT lf = zuftest::JapaneseLogFont(t.face, -120);
      text->SetLogFont(&lf);
      text->SetTextColor(RGB(20, 30, 110));
      text->SetShadow(t.shadow);
      text->SetShadowOffset(POINT{20, 20});
      text->SetShadowColor(RGB(160, 160, 160));
      if (t.vertical) text->SetVerticalWriting(TRUE);
      text->SetHidden(FALSE);
      ASSERT_TRUE(page.AddItem(0, text));
    }
    frame.SetFontFace("IPAGothic");
    frame.SetFontColor(RGB(10, 80, 10));
    auto* shooting = new CMacroStringItem;
    shooting->SetLinkedFrame(&frame);
    const RECT sr{300, 3500, 2400, 3900};
    shooting->SetRect(&sr);
    shooting->SetHidden(FALSE);
    ASSERT_TRUE(page.AddItem(0, shooting));
  }

  CLayoutManager page;
  CInsertImageFrameItem frame;  // the shooting-data text's frame, not on the page
};

TEST_F(PageAtDeviceRatioTest, PageAtRatioTwoHoldsThePixelsOfTwiceTheZoom) {
  CImage screen, twice;
  MakeScreenImage(&screen, 2.0);
  MakePlainImage(&twice, 2 * kWidth, 2 * kHeight);
  page.SetZoomAll(kZoom, FALSE);
  ASSERT_TRUE(page.DrawAtZoom(&screen, &kOrigin));
  page.SetZoomAll(2 * kZoom, FALSE);
  const POINT doubled{2 * kOrigin.x, 2 * kOrigin.y};
  ASSERT_TRUE(page.DrawAtZoom(&twice, &doubled));
  ASSERT_EQ(screen.GetWidth(), 2 * kWidth);
  EXPECT_TRUE(SamePixels(screen, twice));

  // The texts are the device's own glyphs: not every 2 x 2 block of the page holds one colour,
  // as a doubled drawing of zoom 0.1 would.
  int split = 0;
  for (int y = 0; y + 1 < screen.GetHeight(); y += 2)
    for (int x = 0; x + 1 < screen.GetWidth(); x += 2) {
      const DWORD* top = reinterpret_cast<const DWORD*>(screen.GetBits() + (screen.GetHeight() - 1 - y) * screen.GetWidthBytes());
      const DWORD* below = reinterpret_cast<const DWORD*>(screen.GetBits() + (screen.GetHeight() - 2 - y) * screen.GetWidthBytes());
      split += top[x] != top[x + 1] || top[x] != below[x] || top[x] != below[x + 1];
    }
  EXPECT_GT(split, 500);
}

// Handles, their outline and the drag feedback are the view's, in logical pixels: at ratio 2
// each of their logical pixels is a 2 x 2 block.
TEST_F(PageAtDeviceRatioTest, HandlesKeepTheirLogicalSize) {
  page.SetZoomAll(kZoom, FALSE);
  CLayoutItem* line = nullptr;
  for (int i = 0; !line && page.GetItemAt(i); ++i) line = dynamic_cast<CLineItem*>(page.GetItemAt(i));
  ASSERT_NE(line, nullptr);
  line->SetSelected(TRUE);
  CImage logical, screen;
  MakeScreenImage(&logical, 1.0);
  MakeScreenImage(&screen, 2.0);
  page.DrawAtZoom(&logical, &kOrigin);
  page.DrawAtZoom(&screen, &kOrigin);
  const POINT printable = page.GetPrintableOrigin(TRUE);
  int boxes = 0;
  for (int index = 0; index < 8; ++index) {
    POINT p = line->GetHandlePoint(index, TRUE);
    if (p.x == 0 && p.y == 0) continue;
    p.x += kOrigin.x + printable.x;
    p.y += kOrigin.y + printable.y;
    ++boxes;
    for (int y = p.y - 3; y < p.y + 3; ++y)
      for (int x = p.x - 3; x < p.x + 3; ++x) {
        const COLORREF c = At(logical, x, y);
        ASSERT_TRUE(c == kBlack || c == kWhite) << x << "," << y;
        for (int dy = 0; dy < 2; ++dy)
          for (int dx = 0; dx < 2; ++dx) {
            DevicePixels pixels(screen.GetDC()->GetSafeHdc());
            ASSERT_EQ(At(screen, 2 * x + dx, 2 * y + dy), c) << index << ": " << x << "," << y;
          }
      }
  }
  EXPECT_EQ(boxes, 2);
}

// A photo frame's number and its edge marks are as large on the screen as at ratio 1.
TEST_F(PageAtDeviceRatioTest, FrameNumberAndEdgeMarksKeepTheirLogicalSize) {
  CInsertImageFrameItem photo;
  const RECT r{20, 20, 100, 100};
  photo.SetRect(&r);
  photo.SetHidden(FALSE);
  photo.SetFrameNumber(7);
  CImage logical, screen;
  MakePlainImage(&logical, 120, 120);
  ASSERT_TRUE(screen.CreateAtRatio(120, 120, 2.0));
  screen.FillRect(0, 0, 120, 120, kFill);
  ASSERT_TRUE(photo.Draw(&logical, 1.0f, nullptr, FALSE));
  {
    DevicePixels pixels(screen.GetDC()->GetSafeHdc());
    ASSERT_TRUE(photo.Draw(&screen, 2.0f, nullptr, FALSE));
  }
  // The bottom mark: rows 98..101 at ratio 1, device rows 196..203 at ratio 2.
  EXPECT_NE(At(logical, 60, 98), kFill);
  EXPECT_NE(At(logical, 60, 101), kFill);
  EXPECT_EQ(At(logical, 60, 102), kFill);
  DevicePixels pixels(screen.GetDC()->GetSafeHdc());
  EXPECT_NE(At(screen, 120, 196), kFill);
  EXPECT_NE(At(screen, 120, 203), kFill);
  EXPECT_EQ(At(screen, 120, 204), kFill);
  EXPECT_EQ(At(screen, 120, 195), At(logical, 60, 97));

  // The number's glyphs, in the frame's middle: twice as tall in device pixels.
  const auto glyphRows = [](CImage& image, int from, int to) {
    int first = -1, last = -1;
    for (int y = from; y < to; ++y)
      for (int x = from; x < to; ++x)
        if (At(image, x, y) == kBlack) {
          if (first < 0) first = y;
          last = y;
        }
    return last - first + 1;
  };
  const int logicalRows = glyphRows(logical, 30, 90);
  ASSERT_GT(logicalRows, 5);
  EXPECT_NEAR(glyphRows(screen, 60, 180), 2 * logicalRows, 2);
}

TEST_F(PageAtDeviceRatioTest, ThumbnailsFollowTheRatioOfThePage) {
  page.SetZoomAll(kZoom, FALSE);
  CImage screen;
  MakeScreenImage(&screen, 2.0);
  page.DrawAtZoom(&screen, &kOrigin);
  CImage* thumbnail = page.GetItemAt(0)->GetThumbnail();
  ASSERT_TRUE(thumbnail->IsValid());
  EXPECT_EQ(thumbnail->GetLogicalWidth(), CLayoutItem::kThumbnailSize);
  EXPECT_EQ(thumbnail->GetWidth(), 2 * CLayoutItem::kThumbnailSize);
  CImage plain;
  MakeScreenImage(&plain, 1.0);
  page.DrawAtZoom(&plain, &kOrigin);
  EXPECT_EQ(thumbnail->GetWidth(), CLayoutItem::kThumbnailSize);
}

}  // namespace
