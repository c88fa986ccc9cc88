// Redrawing a page as the view does on a screen of device pixel ratio 2 against the same on one
// of ratio 1: an A4 page with 20 photo frames fitted into a view of 1200 x 900 logical pixels,
// whose back image then has four times the pixels at ratio 2, and whose photos' previews are made
// for the screen (800 x 600 at ratio 1, 1600 x 1200 at 2). PhotoPage reports milliseconds per
// frame at one ratio (range(0): the ratio in tenths); PhotoPageRatioTwoAgainstOne draws both in
// turn and reports both and their quotient ("times", the goal: at most 4.5).
#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <vector>

#include "ImageProcessing/Image.h"
#include "layout/InsertImageFrameItem.h"
#include "layout/LayoutManager.h"

namespace {

constexpr int kViewWidth = 1200;
constexpr int kViewHeight = 900;
constexpr int kMargin = 15;

// A preview of w x h, different for every photo.
void GivePreview(CInsertImageFrameItem* item, int w, int h, int seed) {
  std::vector<BYTE> pixels(static_cast<size_t>(w) * h * 4);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      BYTE* p = &pixels[(static_cast<size_t>(y) * w + x) * 4];
      p[0] = static_cast<BYTE>(x * 255 / w + seed * 11);
      p[1] = static_cast<BYTE>(y * 255 / h + seed * 5);
      p[2] = static_cast<BYTE>(((x / 8) ^ (y / 8)) * 16 + seed);
      p[3] = 0;
    }
  item->GetImage()->SetFromBGRA(pixels.data(), w, h, nullptr, nullptr, 0, FALSE);
}

// The page, its photos' previews made for a screen of ratio, fitted into the view.
struct PhotoPage {
  explicit PhotoPage(double ratio) {
    page.SetupPaper(3, 0, 0, 0, FALSE);  // A4 with a border: 2976 x 4209 dots
    const int pw = static_cast<int>(800 * ratio), ph = static_cast<int>(600 * ratio);
    for (int i = 0; i < 20; ++i) {
      auto* photo = new CInsertImageFrameItem;
      const RECT r{80 + (i % 4) * 700, 100 + (i / 4) * 800, 730 + (i % 4) * 700, 820 + (i / 4) * 800};
      photo->SetRect(&r);
      photo->SetFrameNumber(i + 1);
      photo->SetRotation(0);
      GivePreview(photo, pw, ph, i);
      photo->SetHidden(FALSE);
      page.AddItem(0, photo);
    }
    const SIZE area{kViewWidth - 2 * kMargin, kViewHeight - 2 * kMargin};
    page.ZoomToFit(&area, FALSE);
    const RECT extent = page.GetRect(TRUE);
    origin = POINT{(kViewWidth - (extent.right - extent.left)) / 2, kMargin};
    ok = back.CreateAtRatio(kViewWidth, kViewHeight, ratio) != 0;
  }

  // One redraw as the view's: the background, then the page.
  double Draw() {
    const auto start = std::chrono::steady_clock::now();
    back.FillRect(0, 0, kViewWidth, kViewHeight, 0xA8A8A8);
    page.DrawAtZoom(&back, &origin);
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  }

  CLayoutManager page;
  POINT origin{};
  CImage back;
  bool ok = false;
};

void PhotoPageAtRatio(benchmark::State& state) {
  PhotoPage page(static_cast<double>(state.range(0)) / 10.0);
  if (!page.ok) {
    state.SkipWithError("no back image");
    return;
  }
  page.Draw();  // the turned previews and the thumbnails are made once
  double seconds = 0;
  for (auto _ : state) seconds += page.Draw();
  state.counters["ms"] = 1000.0 * seconds / static_cast<double>(state.iterations());
}

void PhotoPageRatioTwoAgainstOne(benchmark::State& state) {
  PhotoPage one(1.0), two(2.0);
  if (!one.ok || !two.ok) {
    state.SkipWithError("no back image");
    return;
  }
  one.Draw();
  two.Draw();
  double atOne = 0, atTwo = 0;
  for (auto _ : state) {
    atOne += one.Draw();
    atTwo += two.Draw();
  }
  const double n = static_cast<double>(state.iterations());
  state.counters["ms_ratio1"] = 1000.0 * atOne / n;
  state.counters["ms_ratio2"] = 1000.0 * atTwo / n;
  state.counters["times"] = atTwo / atOne;
}

}  // namespace

BENCHMARK(PhotoPageAtRatio)->Arg(10)->Arg(20)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(PhotoPageRatioTwoAgainstOne)->Unit(benchmark::kMillisecond)->MinTime(4.0);
