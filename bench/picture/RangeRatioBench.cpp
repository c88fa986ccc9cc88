// The range editor at device pixel ratio 2 against ratio 1, in one process: a full render of
// the 1200 x 900 client and a zoom change (100 to 200 and back, each a full render with the bars
// set again) on the same photo, each at ratio 2 against ratio 1 in turn; "times" is the quotient
// (the goal: at most 4.5, for four times the pixels). And the crop frame alone, drawn and
// removed on a 2400 x 1800 client at ratio 1, 1.5 and 2 (range(0): the ratio in tenths): its
// cost follows its edge, so "ns_per_edge_px" (per device pixel it flips) stays level while
// the area inside it grows with the square of the ratio.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>

#include <QImage>

#include "bench/picture/RangeViewSetup.h"
#include "picture/RangeFrame.h"
#include "platform/gdi/DeviceScale.h"

namespace {

using Clock = std::chrono::steady_clock;

double Since(Clock::time_point start) {
  return std::chrono::duration<double>(Clock::now() - start).count();
}

// Times step on the view at ratio 1 and at ratio 2 in turn; counters in ms and their quotient.
template <typename Step>
void RatioTwoAgainstOne(benchmark::State& state, Step step) {
  rangebench::Setup& one = rangebench::ViewOnScreen(0);
  rangebench::Setup& two = rangebench::ViewOnScreen(1);
  if (!one.ok || !two.ok) {
    state.SkipWithError("no views at ratio 1 and 2 (the bench's two offscreen screens)");
    return;
  }
  step(*one.view);
  step(*two.view);
  double atOne = 0, atTwo = 0;
  for (auto _ : state) {
    auto start = Clock::now();
    step(*one.view);
    atOne += Since(start);
    start = Clock::now();
    step(*two.view);
    atTwo += Since(start);
  }
  const double n = static_cast<double>(state.iterations());
  state.counters["ms_ratio1"] = 1000.0 * atOne / n;
  state.counters["ms_ratio2"] = 1000.0 * atTwo / n;
  state.counters["times"] = atTwo / atOne;
}

void BM_RangeRenderRatioTwoAgainstOne(benchmark::State& state) {
  RatioTwoAgainstOne(state, [](CRangePictureView& view) {
    view.RenderAll();
    benchmark::DoNotOptimize(view.GetDisplayImage().constBits());
  });
}

void BM_RangeZoomRatioTwoAgainstOne(benchmark::State& state) {
  RatioTwoAgainstOne(state, [](CRangePictureView& view) {
    view.SetZoom(200, 1400, 1050);
    view.SetZoom(100, 1400, 1050);
    benchmark::DoNotOptimize(view.GetDisplayImage().constBits());
  });
}

void BM_RangeFrameAtRatio(benchmark::State& state) {
  const double ratio = static_cast<double>(state.range(0)) / 10.0;
  const gdi::DeviceScale scale(ratio);
  constexpr int kWidth = 2400, kHeight = 1800;
  QImage image(scale.Edge(kWidth), scale.Edge(kHeight), QImage::Format_RGB32);
  image.fill(0xFF336699u);
  image.setDevicePixelRatio(ratio);
  const QRect clip(0, 0, kWidth, kHeight);
  const QRect frame(300, 200, 1000, 750);
  // The device pixels the frame flips: its band from a pixel before to a pixel inside each edge.
  const RECT outer = scale.Rect(RECT{299, 199, 1300, 950});
  const RECT inner = scale.Rect(RECT{301, 201, 1298, 948});
  const double edge = static_cast<double>(outer.right - outer.left) * (outer.bottom - outer.top) -
                      static_cast<double>(inner.right - inner.left) * (inner.bottom - inner.top);
  double seconds = 0;
  for (auto _ : state) {
    const auto start = Clock::now();
    rangeview::XorRangeFrame(image, frame, clip);
    rangeview::XorRangeFrame(image, frame, clip);
    seconds += Since(start);
    benchmark::DoNotOptimize(image.constBits());
  }
  const double n = static_cast<double>(state.iterations());
  state.counters["ms"] = 1000.0 * seconds / n;
  state.counters["edge_px"] = edge;
  state.counters["ns_per_edge_px"] = 1e9 * seconds / n / (2 * edge);
}

}  // namespace

BENCHMARK(BM_RangeRenderRatioTwoAgainstOne)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_RangeZoomRatioTwoAgainstOne)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_RangeFrameAtRatio)->Arg(10)->Arg(15)->Arg(20)->Unit(benchmark::kMillisecond);
