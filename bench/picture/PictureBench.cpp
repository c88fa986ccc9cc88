// The range editor's view: a full render of a 1200 x 900 client from a 4000 x 3000 picture at
// zoom 100 (goal under 10 ms), and a line scroll, which shifts the back image and renders only
// the strip uncovered (goal under 3 ms). Each case reports its mean in a "ms" counter. Runs
// headless (QT_QPA_PLATFORM=offscreen with two screens, at ratio 1 and 2, unless set).
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>

#include <QApplication>
#include <QScrollBar>

#include "bench/common/KeptSetup.h"
#include "bench/picture/RangeViewSetup.h"
#include "picture/RangePictureView.h"

namespace {

using rangebench::Setup;

Setup& Shared() { return rangebench::ViewOnScreen(0); }

void ReportMs(benchmark::State& state, double seconds) {
  state.counters["ms"] = benchmark::Counter(seconds * 1000.0 / static_cast<double>(state.iterations()));
}

void BM_FullRender(benchmark::State& state) {
  Setup& s = Shared();
  if (!s.ok) {
    state.SkipWithError("setup failed");
    return;
  }
  double seconds = 0;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    s.view->RenderAll();
    seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    benchmark::DoNotOptimize(s.view->GetDisplayImage().constBits());
  }
  ReportMs(state, seconds);
}

// One line step (an eighth of the picture width) right, then back, as the scroll bar's arrows
// do it: each step shifts the back image, renders the strip and repaints the client.
void BM_LineScrollStrip(benchmark::State& state) {
  Setup& s = Shared();
  if (!s.ok) {
    state.SkipWithError("setup failed");
    return;
  }
  QScrollBar* bar = s.view->verticalScrollBar();
  bar->setValue(0);
  s.view->RenderAll();
  bool down = true;
  double seconds = 0;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    bar->triggerAction(down ? QAbstractSlider::SliderSingleStepAdd : QAbstractSlider::SliderSingleStepSub);
    seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    down = !down;
  }
  ReportMs(state, seconds);
}

BENCHMARK(BM_FullRender)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LineScrollStrip)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  // Headless, with a screen at ratio 1 and one at ratio 2 for the cases that compare them.
  if (!std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", rangebench::ScreensPlatform().c_str(), 1);
  QApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  benchkept::Release();
  return 0;
}
