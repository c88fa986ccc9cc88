// The range editor's view: a full render of a 1200 x 900 client from a 4000 x 3000 picture at
// zoom 100 (goal under 10 ms), and a line scroll, which shifts the back image and renders only
// the strip uncovered (goal under 3 ms). Each case reports its mean in a "ms" counter. Runs
// headless (QT_QPA_PLATFORM=offscreen unless set).
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <memory>
#include <vector>

#include <QApplication>
#include <QScrollBar>

#include "ImageProcessing/JpegFile.h"
#include "bench/common/KeptSetup.h"
#include "dialogs/ArtworkResources.h"
#include "layout/InsertImageFrameItem.h"
#include "picture/RangePictureView.h"
#include "platform/Fs.h"

namespace {

constexpr int kPictureWidth = 4000;
constexpr int kPictureHeight = 3000;
constexpr int kClientWidth = 1200;
constexpr int kClientHeight = 900;

// One frame with a 4000 x 3000 photo and a view of 1200 x 900 client pixels on it at zoom 100.
struct Setup {
  std::unique_ptr<ArtworkResourceProvider> artwork;
  std::unique_ptr<CInsertImageFrameItem> frame;
  std::unique_ptr<CRangePictureView> view;
  std::string jpeg;
  bool ok = false;
};

Setup& Shared() {
  static Setup& s = benchkept::Keep([] {
    Setup setup;
    setup.artwork = std::make_unique<ArtworkResourceProvider>(
        fs::FromNativePath(std::string(ZUF_SOURCE_ROOT) + "/res"));
    SetResourceProvider(setup.artwork.get());
    SetCursorProvider(setup.artwork.get());
    std::vector<BYTE> pixels(static_cast<size_t>(kPictureWidth) * kPictureHeight * 4);
    for (int y = 0; y < kPictureHeight; ++y)
      for (int x = 0; x < kPictureWidth; ++x) {
        BYTE* p = &pixels[(static_cast<size_t>(y) * kPictureWidth + x) * 4];
        p[0] = static_cast<BYTE>(x * 7);
        p[1] = static_cast<BYTE>(y * 3);
        p[2] = static_cast<BYTE>((x + y) / 16);
        p[3] = 0;
      }
    const char* tmp = std::getenv("TMPDIR");
    setup.jpeg = fs::FromNativePath(std::string(tmp ? tmp : "/tmp") + "/bench_picture.jpg");
    CJpegFile file;
    if (file.SaveRaw(setup.jpeg, pixels.data(), nullptr, kPictureWidth, kPictureHeight) != 0)
      return setup;
    setup.frame = std::make_unique<CInsertImageFrameItem>();
    if (setup.frame->LoadImageFile(setup.jpeg) != 0) return setup;
    const RECT used{400, 300, 2400, 1800};
    setup.frame->SetUsedRange(&used);
    setup.view = std::make_unique<CRangePictureView>();
    try {
      setup.view->LoadItem(setup.frame.get());
    } catch (...) {
      return setup;
    }
    setup.view->resize(kClientWidth, kClientHeight);
    setup.view->show();
    // The frame and both scroll bars around the client: size the view so the client is exact.
    setup.view->SetZoom(100, 0, 0);
    const QSize client = setup.view->viewport()->size();
    setup.view->resize(2 * kClientWidth - client.width(), 2 * kClientHeight - client.height());
    QCoreApplication::processEvents();
    setup.view->SetZoom(100, 0, 0);
    setup.ok = setup.view->viewport()->size() == QSize(kClientWidth, kClientHeight);
    return setup;
  }());
  return s;
}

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
  if (!std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
  QApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  benchkept::Release();
  return 0;
}
