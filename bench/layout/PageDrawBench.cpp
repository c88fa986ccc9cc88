// Rendering a whole page as the view does: an A4 page with 50 items (20 lines, 20 Japanese
// texts, 10 background pictures with transparency) drawn into the view's 1200 x 900 back image,
// at zoom 0.2 (the whole page in view) and at zoom 1.0 (a 1200 x 900 part of it). Reports
// milliseconds per frame on one core. DrawPageKinds draws the same page with only some kinds of
// item (range(1): 1 pictures, 2 texts, 4 lines, added up), to show where the time goes.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstring>
#include <vector>

#include "ImageProcessing/Image.h"
#include "layout/BackgroundImageFrameItem.h"
#include "layout/LayoutManager.h"
#include "layout/LineItem.h"
#include "layout/StringItem.h"

namespace {

constexpr int kViewWidth = 1200;
constexpr int kViewHeight = 900;

// An 800 x 600 preview with a transparency that runs from opaque at the left to clear at the
// right, the largest preview a picture item keeps.
void GivePicture(CBackgroundImageFrameItem* item, int seed) {
  const int w = 800, h = 600;
  std::vector<BYTE> pixels(static_cast<size_t>(w) * h * 4);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      BYTE* p = &pixels[(static_cast<size_t>(y) * w + x) * 4];
      p[0] = static_cast<BYTE>(x + seed * 20);
      p[1] = static_cast<BYTE>(y + seed * 7);
      p[2] = static_cast<BYTE>((x ^ y) + seed);
      p[3] = static_cast<BYTE>(x * 255 / (w - 1));
    }
  item->GetImage()->SetFromBGRA(pixels.data(), w, h, nullptr, nullptr, 0, FALSE);
}

enum Kinds { kPictures = 1, kTexts = 2, kLines = 4, kAllKinds = 7 };

void BuildPage(CLayoutManager* page, int kinds) {
  page->SetupPaper(3, 0, 0, 0, FALSE);  // A4 with a border: 2976 x 4209 dots
  for (int i = 0; i < 10 && (kinds & kPictures); ++i) {
    auto* picture = new CBackgroundImageFrameItem;
    const RECT r{100 + (i % 2) * 1400, 100 + (i / 2) * 800, 1500 + (i % 2) * 1400,
                 1150 + (i / 2) * 800};
    picture->SetRect(&r);
    GivePicture(picture, i);
    picture->SetHidden(FALSE);
    page->AddItem(0, picture);
  }
  for (int i = 0; i < 20 && (kinds & kTexts); ++i) {
    auto* text = new CStringItem;
    const RECT r{150 + (i % 4) * 700, 200 + (i / 4) * 780, 750 + (i % 4) * 700,
                 420 + (i / 4) * 780};
    text->SetRect(&r);
    text->SetText("春の桜と夏の海\r\n家族の思い出");
    LOGFONT lf;
    lf.lfHeight = -16;
    lf.lfWeight = FW_NORMAL;
    lf.lfCharSet = SHIFTJIS_CHARSET;
    std::strcpy(lf.lfFaceName, i % 2 ? "IPAMincho" : "IPAGothic");
    text->SetLogFont(&lf);
    text->SetTextColor(RGB(20 + i * 10, 30, 60));
    text->SetShadow(i % 3 == 0);
    text->SetShadowOffset(POINT{6, 6});
    text->SetShadowColor(RGB(160, 160, 160));
    text->SetHidden(FALSE);
    page->AddItem(0, text);
  }
  for (int i = 0; i < 20 && (kinds & kLines); ++i) {
    auto* line = new CLineItem;
    const RECT r = i % 2 ? RECT{100 + i * 130, 80, 100 + i * 130, 4000}
                         : RECT{80, 100 + i * 190, 2800, 100 + i * 190};
    line->SetRect(&r);
    line->SetWidth(5 + i);
    line->SetColor(RGB(200, 20 * (i % 10), 40));
    line->SetHidden(FALSE);
    page->AddItem(0, line);
  }
}

// Zoom in hundredths. At 0.2 the page lies centred in the view; at 1.0 the view shows a part
// from the page's middle.
void Measure(benchmark::State& state, int zoomPercent, int kinds) {
  const float zoom = static_cast<float>(zoomPercent) / 100.0f;
  CLayoutManager page;
  BuildPage(&page, kinds);
  page.SetZoomAll(zoom, FALSE);
  const RECT extent = page.GetRect(TRUE);
  const POINT origin = zoom < 0.5f ? POINT{(kViewWidth - (extent.right - extent.left)) / 2, 15}
                                   : POINT{-900, -1600};
  CImage back;
  if (!back.Create(kViewWidth, kViewHeight)) {
    state.SkipWithError("no back image");
    return;
  }
  double seconds = 0;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    back.FillRect(0, 0, kViewWidth, kViewHeight, 0xA8A8A8);
    page.DrawAtZoom(&back, &origin);
    seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  }
  state.counters["ms"] = 1000.0 * seconds / static_cast<double>(state.iterations());
}

// range(0): the zoom in hundredths.
void DrawPage(benchmark::State& state) {
  Measure(state, static_cast<int>(state.range(0)), kAllKinds);
}

// range(0): the zoom in hundredths; range(1): the kinds of item on the page.
void DrawPageKinds(benchmark::State& state) {
  Measure(state, static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
}

}  // namespace

BENCHMARK(DrawPage)->Arg(20)->Arg(100)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(DrawPageKinds)
    ->ArgsProduct({{20, 100}, {0, kPictures, kTexts, kLines}})
    ->Unit(benchmark::kMillisecond)
    ->MinTime(0.5);
