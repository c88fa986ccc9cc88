// The transparency editor's view on a 4000 x 3000 picture with a mask in a 1200 x 900 client:
// full renders at zoom 100 over the checkerboard (goal under 10 ms), at 25 (under 10 ms) and at
// 800 with the pixel grid (under 15 ms); the strip render after a line scroll (under 3 ms); a
// diagonal 16-pixel stroke 1000 pixels long applied and re-rendered at zoom 100 with blur 0
// (under 60 ms) and 50 (under 150 ms); a rectangle over the whole picture at blur 100 (under
// 1 s); the feedback of one mouse move in a 16-pixel brush stroke on the shown view (under 2 ms);
// the release of a 16-pixel stroke of 200 moves at blur 50 until the view is repainted (under
// 200 ms). Each case reports its mean in a "ms" counter.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <memory>
#include <vector>

#include <QApplication>
#include <QMouseEvent>

#include "ImageProcessing/BMPFile.h"
#include "bench/common/KeptSetup.h"
#include "dialogs/ArtworkResources.h"
#include "dialogs/CDialog.h"
#include "dialogs/DialogTemplate.h"
#include "layout/BackgroundImageFrameItem.h"
#include "picture/MaskComposition.h"
#include "picture/TransparencyPictureView.h"
#include "platform/Fs.h"

namespace {

constexpr int kPictureWidth = 4000;
constexpr int kPictureHeight = 3000;
constexpr int kClientWidth = 1200;
constexpr int kClientHeight = 900;

const DialogTemplate kHost{9902, 800, 600, "", {}};

struct Setup {
  std::unique_ptr<ArtworkResourceProvider> artwork;
  std::unique_ptr<CDialog> dialog;
  std::unique_ptr<CBackgroundImageFrameItem> item;
  std::unique_ptr<CTransparencyPictureView> view;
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
        p[3] = static_cast<BYTE>(x ^ y);
      }
    const char* tmp = std::getenv("TMPDIR");
    const std::string path =
        fs::FromNativePath(std::string(tmp ? tmp : "/tmp") + "/bench_transparency.bmp");
    CBMPFile file;
    if (file.WriteRaw32(path, pixels.data(), kPictureWidth, kPictureHeight) != IMG_OK) return setup;
    setup.item = std::make_unique<CBackgroundImageFrameItem>();
    setup.item->SetWorkFilePath(path);
    setup.dialog = std::make_unique<CDialog>(&kHost);
    setup.view = std::make_unique<CTransparencyPictureView>();
    try {
      setup.view->Create(setup.dialog.get(), 0, 0);
      setup.view->InitFromItem(setup.item.get());
      setup.view->resize(kClientWidth, kClientHeight);
      setup.view->SetZoom(100, 0, 0);
      // The frame and both scroll bars around the client: size the view so the client is exact.
      const QSize client = setup.view->viewport()->size();
      setup.view->resize(2 * kClientWidth - client.width(), 2 * kClientHeight - client.height());
      setup.view->SetZoom(100, 0, 0);
    } catch (...) {
      return setup;
    }
    setup.ok = setup.view->viewport()->size() == QSize(kClientWidth, kClientHeight);
    return setup;
  }());
  return s;
}

void ReportMs(benchmark::State& state, double seconds) {
  state.counters["ms"] =
      benchmark::Counter(seconds * 1000.0 / static_cast<double>(state.iterations()));
}

template <typename F>
void Timed(benchmark::State& state, F&& f) {
  double seconds = 0;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    f();
    seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  }
  ReportMs(state, seconds);
}

void BM_TransparencyFullRender(benchmark::State& state) {
  Setup& s = Shared();
  if (!s.ok) {
    state.SkipWithError("setup failed");
    return;
  }
  const int zoom = static_cast<int>(state.range(0));
  s.view->SetZoom(zoom, kPictureWidth / 2, kPictureHeight / 2);
  s.view->SetCheckerBackground(zoom == 100);
  Timed(state, [&] { s.view->Render(0, RECT{}); });
  s.view->SetCheckerBackground(FALSE);
}

void BM_TransparencyLineScrollStrip(benchmark::State& state) {
  Setup& s = Shared();
  if (!s.ok) {
    state.SkipWithError("setup failed");
    return;
  }
  s.view->SetZoom(100, 0, 0);
  bool down = true;
  Timed(state, [&] {
    s.view->SendMessage(
        CTransparencyPictureView::WM_VSCROLL,
        down ? CTransparencyPictureView::SB_LINEDOWN : CTransparencyPictureView::SB_LINEUP, 0);
    down = !down;
  });
}

// A stroke from (500, 500) 1000 pixels along the diagonal, undone after each run.
void BM_TransparencyStroke(benchmark::State& state) {
  Setup& s = Shared();
  if (!s.ok) {
    state.SkipWithError("setup failed");
    return;
  }
  s.view->SetZoom(100, 500, 500);
  s.view->SetTool(maskcomposition::kLastBrush);
  s.view->SetBlurRadius(static_cast<int>(state.range(0)));
  s.view->SetLevel(100);
  s.view->SetMode(0);
  std::vector<DWORD> points;
  for (int i = 0; i <= 1000; i += 10)
    points.push_back(maskcomposition::PackPoint(POINT{500 + i * 707 / 1000, 500 + i * 707 / 1000}));
  s.view->SetPointList(points);
  double seconds = 0;
  for (auto _ : state) {
    s.view->Snapshot();
    const auto start = std::chrono::steady_clock::now();
    s.view->ApplyShape(RECT{484, 484, 500 + 707 + 16, 500 + 707 + 16});
    seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    s.view->Undo();
  }
  ReportMs(state, seconds);
  s.view->SetPointList({});
}

void BM_TransparencyWholeRectangle(benchmark::State& state) {
  Setup& s = Shared();
  if (!s.ok) {
    state.SkipWithError("setup failed");
    return;
  }
  s.view->SetZoom(100, 0, 0);
  s.view->SetTool(maskcomposition::kRectangle);
  s.view->SetBlurRadius(100);
  s.view->SetLevel(100);
  double seconds = 0;
  for (auto _ : state) {
    s.view->Snapshot();
    const auto start = std::chrono::steady_clock::now();
    s.view->ApplyShape(RECT{0, 0, kPictureWidth, kPictureHeight});
    seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    s.view->Undo();
  }
  ReportMs(state, seconds);
}

// Sends the client a mouse event at client point p with the left button (held for moves).
void SendMouse(CTransparencyPictureView& view, QEvent::Type type, QPoint p) {
  QWidget* client = view.viewport();
  const Qt::MouseButtons held = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton;
  const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
  QMouseEvent event(type, QPointF(p), client->mapToGlobal(QPointF(p)), button, held,
                    Qt::NoModifier);
  QCoreApplication::sendEvent(client, &event);
}

// The stroke's feedback per mouse move: the point taken, the patterned line drawn and the
// touched part of the shown view repainted.
void BM_TransparencyStrokeFeedback(benchmark::State& state) {
  Setup& s = Shared();
  if (!s.ok) {
    state.SkipWithError("setup failed");
    return;
  }
  s.dialog->show();
  s.view->SetZoom(100, 0, 0);
  s.view->SetTool(maskcomposition::kLastBrush);
  s.view->SetBlurRadius(50);
  SendMouse(*s.view, QEvent::MouseButtonPress, QPoint(100, 100));
  if (s.view->GetInputState() != 2) {
    state.SkipWithError("no stroke");
    s.dialog->hide();
    return;
  }
  int step = 0;
  Timed(state, [&] {
    // Back and forth along a diagonal inside the client, 8 pixels a move.
    const int t = step++ % 150;
    const int d = 8 * (t < 75 ? t : 150 - t);
    SendMouse(*s.view, QEvent::MouseMove, QPoint(100 + d, 100 + d / 2));
  });
  const bool moved = s.view->GetPointList().size() > 2;
  s.view->CancelStroke();
  s.dialog->hide();
  if (!moved) state.SkipWithError("the moves did not reach the stroke");
}

// From the button's release after 200 moves of a 16-pixel stroke at blur 50 to the repainted
// view: the shape built and blurred, combined, rendered and painted.
void BM_TransparencyStrokeRelease(benchmark::State& state) {
  Setup& s = Shared();
  if (!s.ok) {
    state.SkipWithError("setup failed");
    return;
  }
  s.dialog->show();
  s.view->SetZoom(100, 0, 0);
  s.view->SetTool(maskcomposition::kLastBrush);
  s.view->SetBlurRadius(50);
  s.view->SetLevel(100);
  s.view->SetMode(0);
  double seconds = 0;
  for (auto _ : state) {
    SendMouse(*s.view, QEvent::MouseButtonPress, QPoint(200, 200));
    for (int i = 1; i <= 200; ++i)
      SendMouse(*s.view, QEvent::MouseMove, QPoint(200 + 2 * i, 200 + i));
    const auto start = std::chrono::steady_clock::now();
    SendMouse(*s.view, QEvent::MouseButtonRelease, QPoint(600, 400));
    seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    s.view->Undo();
  }
  ReportMs(state, seconds);
  s.dialog->hide();
}

BENCHMARK(BM_TransparencyFullRender)->Arg(100)->Arg(25)->Arg(800)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TransparencyLineScrollStrip)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TransparencyStroke)->Arg(0)->Arg(50)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TransparencyWholeRectangle)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_TransparencyStrokeFeedback)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TransparencyStrokeRelease)->Unit(benchmark::kMillisecond)->Iterations(10);

}  // namespace
