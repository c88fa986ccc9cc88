// Drawing a string item again reuses its last screen drawings; whatever changed, the picture is
// the one a new item with the same fields draws.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>

#include "ImageProcessing/Image.h"
#include "layout/StringItem.h"
#include "tests/layout/LayoutTestSupport.h"

using layouttest::At;
using layouttest::MakeTarget;

namespace {

// Draws a string item twice or more and compares the pictures pixel by pixel. The reference is a
// second item with the same fields that has not drawn yet, so a stale drawing reused by the first
// shows up as a differing pixel. The tests repeat an unchanged draw, then change the item's
// fields, then change the arguments of the draw; each time the item has drawn before, since a
// first draw has nothing to reuse.
constexpr COLORREF kFill = RGB(250, 250, 240);

// The starting state that the cases below depart from: each changed value must differ from the one
// set here. The zoom of 0.5 counts only when a draw passes scale 0.
void Shape(CStringItem* item) {
  const RECT r{20, 30, 620, 300};
  item->SetRect(&r);
  item->SetHidden(FALSE);
  item->SetText("春の桜と夏の海\r\n家族の思い出 2026");
  LOGFONT lf;
  lf.lfHeight = -16;
  lf.lfWeight = FW_NORMAL;
  lf.lfCharSet = SHIFTJIS_CHARSET;
  std::strcpy(lf.lfFaceName, "IPAGothic");
  item->SetLogFont(&lf);
  item->SetTextColor(RGB(200, 20, 20));
  item->SetShadow(TRUE);
  item->SetShadowOffset(POINT{8, 8});
  item->SetShadowColor(RGB(90, 90, 90));
  item->SetZoom(0.5f);
}

// The item drawn at scale onto a fresh target of w x h.
void Render(CStringItem* item, CImage* image, float scale, int w = 360, int h = 200,
            const POINT* origin = nullptr) {
  // Filling anew keeps an earlier drawing in the same image from showing through the next.
  MakeTarget(image, w, h, kFill);
  item->Draw(image, scale, origin, FALSE);
}

bool Same(CImage& a, CImage& b) {
  // Sizes come first, as the loops take their bounds from a alone and read b at the same places.
  if (a.GetWidth() != b.GetWidth() || a.GetHeight() != b.GetHeight()) return false;
  for (int y = 0; y < a.GetHeight(); ++y)
    for (int x = 0; x < a.GetWidth(); ++x)
      if (At(a, x, y) != At(b, x, y)) return false;
  return true;
}

// A new item with every field of item: it has drawn nothing yet.
void ExpectDrawsAsANewItem(CStringItem* item, float scale, int w = 360, int h = 200,
                           const POINT* origin = nullptr) {
  CStringItem fresh;
  // The fields are copied at the time of the call, so a change to the item must be made before it.
  fresh.CopyFrom(*item);
  CImage want, got;
  Render(&fresh, &want, scale, w, h, origin);
  Render(item, &got, scale, w, h, origin);
  EXPECT_TRUE(Same(got, want));
}

TEST(StringItemRedrawTest, DrawingAgainGivesTheSamePicture) {
  CStringItem item;
  Shape(&item);
  CImage first, second, other;
  Render(&item, &first, 0.5f);
  Render(&item, &second, 0.5f);
  EXPECT_TRUE(Same(first, second));
  // The view and the thumbnail take turns: each keeps its own drawing.
  Render(&item, &other, 0.1f);
  Render(&item, &second, 0.5f);
  EXPECT_TRUE(Same(first, second));
  // The thumbnail's scale is checked here, after the draws at 0.5 have come between.
  ExpectDrawsAsANewItem(&item, 0.1f);
  // The drawing is blended onto what the target holds now.
  CImage dark;
  MakeTarget(&dark, 360, 200, RGB(0, 0, 80));
  // Drawn directly, because Render would first fill the target with kFill.
  item.Draw(&dark, 0.5f, nullptr, FALSE);
  CStringItem fresh;
  fresh.CopyFrom(item);
  CImage want;
  MakeTarget(&want, 360, 200, RGB(0, 0, 80));
  fresh.Draw(&want, 0.5f, nullptr, FALSE);
  EXPECT_TRUE(Same(dark, want));
}

TEST(StringItemRedrawTest, AnyChangeDrawsAnew) {
  const struct {
    const char* why;
    std::function<void(CStringItem*)> change;
  } cases[] = {
      {"text", [](CStringItem* i) { i->SetText("夏の海"); }},
      {"text colour", [](CStringItem* i) { i->SetTextColor(RGB(0, 0, 255)); }},
      {"white text changes the key colour", [](CStringItem* i) { i->SetTextColor(RGB(255, 255, 255)); }},
      {"shadow off", [](CStringItem* i) { i->SetShadow(FALSE); }},
      {"shadow colour", [](CStringItem* i) { i->SetShadowColor(RGB(0, 200, 0)); }},
      {"shadow offset", [](CStringItem* i) { i->SetShadowOffset(POINT{-12, 4}); }},
      {"font height", [](CStringItem* i) {
         LOGFONT lf;
         // Reading the font back first leaves its other fields as they were, so the height alone
         // differs.
         i->GetLogFont(&lf);
         lf.lfHeight = -24;
         i->SetLogFont(&lf);
       }},
      {"font face", [](CStringItem* i) {
         LOGFONT lf;
         i->GetLogFont(&lf);
         std::strcpy(lf.lfFaceName, "IPAMincho");
         i->SetLogFont(&lf);
       }},
      {"bold", [](CStringItem* i) {
         LOGFONT lf;
         i->GetLogFont(&lf);
         lf.lfWeight = FW_BOLD;
         i->SetLogFont(&lf);
       }},
      {"direction", [](CStringItem* i) { i->SetDirection(2); }},
      {"vertical writing", [](CStringItem* i) {
         LOGFONT lf;
         i->GetLogFont(&lf);
         std::strcpy(lf.lfFaceName, "@IPAGothic");
         i->SetLogFont(&lf);
         i->SetVerticalWriting(TRUE);
         i->SetDirection(1);
       }},
      {"rectangle", [](CStringItem* i) {
         const RECT r{60, 10, 500, 330};
         i->SetRect(&r);
       }},
      {"background", [](CStringItem* i) {
         i->SetBackground(TRUE);
         i->SetBackColor(RGB(0, 100, 0));
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.why);
    CStringItem item;
    Shape(&item);
    CImage before, after;
    Render(&item, &before, 0.5f);
    // The second draw lets the item reuse its drawing before the change is made.
    Render(&item, &before, 0.5f);
    c.change(&item);
    ExpectDrawsAsANewItem(&item, 0.5f);
    Render(&item, &after, 0.5f);
    // Guards the case itself: a change that shows nowhere in the picture would pass the comparison
    // above without proving anything.
    EXPECT_FALSE(Same(before, after));
  }
}

TEST(StringItemRedrawTest, PlaceScaleZoomAndTargetSizeDrawAnew) {
  CStringItem item;
  Shape(&item);
  CImage image;
  Render(&item, &image, 0.5f);
  // At 0.5 the left edge, 20, lies at 10; moved by -40 it comes to -30.
  const POINT moved{-40, 15};  // partly off the target: another visible part
  ExpectDrawsAsANewItem(&item, 0.5f, 360, 200, &moved);
  ExpectDrawsAsANewItem(&item, 0.45f);
  // At 0.5 the item reaches 310 x 150, beyond this target on the right and below.
  ExpectDrawsAsANewItem(&item, 0.5f, 200, 120);  // the target cuts the item
  Render(&item, &image, 0.0f);                    // at the own zoom, 0.5
  // The scale passed stays 0 before and after, so only the item's own zoom tells the two draws
  // apart: 600 dots shrink from 300 pixels to 150.
  item.SetZoom(0.25f);
  ExpectDrawsAsANewItem(&item, 0.0f);
}

}  // namespace
