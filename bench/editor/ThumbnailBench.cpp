// The companion thumbnail beside the view's rendering of the same page: an A4 page with 50
// items (10 photo frames with photos, 5 background pictures with transparency masks, 20 lines
// and 15 Japanese texts). WriteThumbnailFile draws from the items' previews, so it should take
// no longer than DrawAtZoom of the page at zoom 0.2; both report milliseconds per call in the
// same run. Runs headless.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include <QGuiApplication>

#include "ImageProcessing/Image.h"
#include "ImageProcessing/JpegFile.h"
#include "app/ZUFEditorDoc.h"
#include "bench/common/BenchRatio.h"
#include "dialogs/ArtworkResources.h"
#include "layout/BackgroundImageFrameItem.h"
#include "layout/InsertImageFrameItem.h"
#include "layout/LayoutManager.h"
#include "layout/LineItem.h"
#include "layout/StringItem.h"
#include "platform/Fs.h"

namespace {

constexpr int kViewWidth = 1200;
constexpr int kViewHeight = 900;

std::string BenchFolder() {
  const char* tmp = std::getenv("TMPDIR");
  return std::string(tmp ? tmp : "/tmp");
}

// A w x h JPEG file of smooth colours.
std::string WritePicture(const std::string& name, int w, int h, int seed) {
  std::vector<BYTE> pixels(static_cast<size_t>(w) * h * 4);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      BYTE* p = &pixels[(static_cast<size_t>(y) * w + x) * 4];
      p[0] = static_cast<BYTE>(x / 8 + seed * 20);
      p[1] = static_cast<BYTE>(y / 8 + seed * 7);
      p[2] = static_cast<BYTE>((x + y) / 16 + seed);
      p[3] = 0;
    }
  const std::string path = fs::FromNativePath(BenchFolder() + "/" + name);
  CJpegFile file;
  if (file.SaveRaw(path, pixels.data(), nullptr, w, h) != 0) return std::string();
  return path;
}

bool BuildPage(CLayoutManager* page) {
  page->SetupPaper(3, 0, 0, 0, FALSE);  // A4 with a border: 2976 x 4209 dots
  for (int i = 0; i < 5; ++i) {
    auto* picture = new CBackgroundImageFrameItem;
    const RECT r{100 + (i % 2) * 1400, 100 + (i / 2) * 1300, 1500 + (i % 2) * 1400,
                 1150 + (i / 2) * 1300};
    picture->SetRect(&r);
    const std::string file = WritePicture("bench_bg" + std::to_string(i) + ".jpg", 1600, 1200, i);
    if (file.empty() || picture->LoadImageFile(file) != 0) return false;
    // A transparency mask as the transparency editor leaves it: clear, half and opaque bands.
    CImage* preview = picture->GetImage();
    if (!preview->CreateMask()) return false;
    const int pw = preview->GetWidth(), ph = preview->GetHeight();
    preview->GetMask()->FillRect(0, 0, pw / 3, ph, RGB(255, 255, 255));
    preview->GetMask()->FillRect(pw / 3, 0, pw / 3, ph, RGB(128, 128, 128));
    picture->SetHidden(FALSE);
    page->AddItem(0, picture);
  }
  for (int i = 0; i < 10; ++i) {
    auto* frame = new CInsertImageFrameItem;
    const RECT r{200 + (i % 2) * 1350, 200 + (i / 2) * 780, 1400 + (i % 2) * 1350,
                 900 + (i / 2) * 780};
    frame->SetRect(&r);
    frame->SetFrameNumber(i + 1);
    const std::string file =
        WritePicture("bench_photo" + std::to_string(i) + ".jpg", 3000, 2000, i);
    if (file.empty() || frame->LoadImageFile(file) != 0) return false;
    frame->SetHidden(FALSE);
    page->AddItem(0, frame);
  }
  for (int i = 0; i < 15; ++i) {
    auto* text = new CStringItem;
    const RECT r{150 + (i % 3) * 900, 250 + (i / 3) * 780, 850 + (i % 3) * 900,
                 470 + (i / 3) * 780};
    text->SetRect(&r);
    text->SetText("春の桜と夏の海\r\n家族の思い出");
    LOGFONT lf;
    lf.lfHeight = -16;
    lf.lfWeight = FW_NORMAL;
    lf.lfCharSet = SHIFTJIS_CHARSET;
    std::strcpy(lf.lfFaceName, i % 2 ? "IPAMincho" : "IPAGothic");
    text->SetLogFont(&lf);
    text->SetTextColor(RGB(20 + i * 10, 30, 60));
    text->SetHidden(FALSE);
    page->AddItem(0, text);
  }
  for (int i = 0; i < 20; ++i) {
    auto* line = new CLineItem;
    const RECT r = i % 2 ? RECT{100 + i * 130, 80, 100 + i * 130, 4000}
                         : RECT{80, 100 + i * 190, 2800, 100 + i * 190};
    line->SetRect(&r);
    line->SetWidth(5 + i);
    line->SetColor(RGB(200, 20 * (i % 10), 40));
    line->SetHidden(FALSE);
    page->AddItem(0, line);
  }
  return page->CountItems(-1, -1, nullptr) == 50;
}

struct Setup {
  std::unique_ptr<ArtworkResourceProvider> artwork;
  std::unique_ptr<CZUFEditorDoc> doc;
  bool ok = false;
};

Setup& Shared() {
  static Setup s = [] {
    Setup setup;
    // The photo frames' sample pictures and the thumbnail's stand-in picture.
    setup.artwork = std::make_unique<ArtworkResourceProvider>(
        fs::FromNativePath(std::string(ZUF_SOURCE_ROOT) + "/res"));
    SetResourceProvider(setup.artwork.get());
    setup.doc = std::make_unique<CZUFEditorDoc>();
    setup.ok = BuildPage(setup.doc->GetLayoutManager());
    return setup;
  }();
  return s;
}

template <typename Body>
void Measure(benchmark::State& state, Body body) {
  Setup& s = Shared();
  if (!s.ok) {
    state.SkipWithError("the page could not be built");
    return;
  }
  double seconds = 0;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    if (!body(s)) {
      state.SkipWithError("the call failed");
      return;
    }
    seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  }
  state.counters["ms"] = 1000.0 * seconds / static_cast<double>(state.iterations());
}

void WriteThumbnail(benchmark::State& state) {
  const std::string path = fs::FromNativePath(BenchFolder() + "/bench_THUMB.USF");
  Measure(state, [&](Setup& s) { return s.doc->WriteThumbnailFile(path, 0) != FALSE; });
}

void DrawPageAtZoom02(benchmark::State& state) {
  CImage back;
  if (!back.Create(kViewWidth, kViewHeight)) {
    state.SkipWithError("no back image");
    return;
  }
  Measure(state, [&](Setup& s) {
    CLayoutManager* page = s.doc->GetLayoutManager();
    page->SetZoomAll(0.2f, FALSE);
    const RECT extent = page->GetRect(TRUE);
    const POINT origin{(kViewWidth - (extent.right - extent.left)) / 2, 15};
    back.FillRect(0, 0, kViewWidth, kViewHeight, 0xA8A8A8);
    return page->DrawAtZoom(&back, &origin) != FALSE;
  });
}

}  // namespace

BENCHMARK(WriteThumbnail)->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(DrawPageAtZoom02)->Unit(benchmark::kMillisecond)->MinTime(1.0);

int main(int argc, char** argv) {
  if (!std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
  QGuiApplication app(argc, argv);  // the text items' fonts
  return benchratio::Main(
      argc, argv,
      {
          {"open vs plain loads", "OpenDocument/workers:1/min_time:1.000/real_time",
           "LoadPicturesPlain/min_time:1.000/real_time", 2.0},
          // A save encodes its pictures on its own thread while the pool copies the photos:
          // never slower than all of it on one thread.
          {"save vs save on one thread", "SaveDocument/workers:1/min_time:1.000/real_time",
           "SaveDocument/workers:0/min_time:1.000/real_time", 1.0},
          {"camera open vs plain loads", "OpenCameraDocument/workers:1/min_time:1.000/real_time",
           "LoadCameraPicturesPlain/min_time:1.000/real_time", 2.0},
          {"camera save vs save on one thread",
           "SaveCameraDocument/workers:1/min_time:1.000/real_time",
           "SaveCameraDocument/workers:0/min_time:1.000/real_time", 1.0},
          // The open's peak rise: with the pool at most 1.3 times that of one picture after
          // another.
          {"open peak rise vs one thread", "OpenDocument/workers:1/min_time:1.000/real_time",
           "OpenDocument/workers:0/min_time:1.000/real_time", 1.0 / 1.3, "peak_rise_mb"},
          // A save holds what one thread holds: at most 1.3 times the rise of all of it on
          // one thread, on any number of cores.
          {"save peak rise vs one thread", "SaveDocument/workers:1/min_time:1.000/real_time",
           "SaveDocument/workers:0/min_time:1.000/real_time", 1.0 / 1.3, "peak_rise_mb"},
          {"camera open peak rise vs one thread",
           "OpenCameraDocument/workers:1/min_time:1.000/real_time",
           "OpenCameraDocument/workers:0/min_time:1.000/real_time", 1.0 / 1.3, "peak_rise_mb"},
          {"camera save peak rise vs one thread",
           "SaveCameraDocument/workers:1/min_time:1.000/real_time",
           "SaveCameraDocument/workers:0/min_time:1.000/real_time", 1.0 / 1.3, "peak_rise_mb"},
          // Processor time, which the other work of a shared machine moves much less than the
          // real time: an open of EFF pictures on one core at most 1.5 times their bare decodes,
          // a LoadFile of them at most 1.15 times the open's reader.
          {"EFF open vs bare decodes (cpu)", "OpenEffDocument/workers:0/min_time:1.000/real_time",
           "DecodeEffStreams/min_time:1.000/real_time", 1.0 / 1.5, "cpu_ms"},
          {"EFF LoadFile vs open's reader (cpu)", "LoadFileEffPictures/min_time:1.000/real_time",
           "ReadRawEffPictures/min_time:1.000/real_time", 1.0 / 1.15, "cpu_ms"},
      });
}
