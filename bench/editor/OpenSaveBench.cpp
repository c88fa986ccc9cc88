// Saving and opening a document script of 10 photo frames with 2000 x 1500 photos, 5
// background pictures of 1600 x 1200, 20 lines and 5 texts (a document holds at most 20
// pictures and texts together, so 15 texts would not open) beside plain CImage::LoadFile calls
// on the 15 pictures the save wrote; and the same for a page of 15 camera photos of
// 4000 x 3000 in photo frames. With the pictures on the worker pool the open should take at
// most half the plain loads on 8 cores (and no more than them on one), the save (which encodes
// its pictures on its own thread while the pool copies the photos) no slower than the save one
// picture after another; each case reports milliseconds per call in the same run and the rise
// of the process's peak resident size over the call (VmHWM, reset before it): with the pool the
// open's rise and the save's may be at most 1.3 times those of one picture after another,
// however many cores there are.
// A save of a page of 20 photos of 2000 x 1500 over its earlier save, with everything on the
// disk before it returns, may take at most 1.1 times what it took before saves had one commit:
// it is measured alone (SaveTwentyPhotos), in real and processor time, against a build of the
// earlier code run in turns with this one. (main, with the ratio table, is ThumbnailBench's.)
// A save of 16 camera photos of 4000 x 3000 (SaveSixteenPhotos) costs writing them: its
// processor time is compared with the earlier code's the same way. The open of the 15-picture
// page on a screen of ratio 2 (OpenDocumentOnSharpScreen) makes previews for that screen, and
// the ones of ratio 1 beside them.
#include <benchmark/benchmark.h>

#include <malloc.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "ImageProcessing/Image.h"
#include "ImageProcessing/JpegFile.h"
#include "app/ZUFEditorDoc.h"
#include "dialogs/ArtworkResources.h"
#include "foundation/Folders.h"
#include "layout/BackgroundImageFrameItem.h"
#include "layout/ImageFrameItem.h"
#include "layout/InsertImageFrameItem.h"
#include "layout/LayoutManager.h"
#include "layout/LineItem.h"
#include "layout/StringItem.h"
#include "platform/Fs.h"

namespace {

constexpr int kTexts = 5;
constexpr int kItems = 10 + 5 + 20 + kTexts;

std::string Folder() {
  const char* tmp = std::getenv("TMPDIR");
  return std::string(tmp ? tmp : "/tmp");
}

std::string WritePhoto(const std::string& name, int w, int h, int seed) {
  std::vector<BYTE> pixels(static_cast<size_t>(w) * h * 4);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      BYTE* p = &pixels[(static_cast<size_t>(y) * w + x) * 4];
      p[0] = static_cast<BYTE>(x / 8 + seed * 20);
      p[1] = static_cast<BYTE>(y / 8 + seed * 7);
      p[2] = static_cast<BYTE>((x + y) / 16 + seed);
    }
  const std::string path = fs::FromNativePath(Folder() + "/" + name);
  CJpegFile file;
  if (file.SaveRaw(path, pixels.data(), nullptr, w, h) != 0) return std::string();
  return path;
}

bool BuildPage(CLayoutManager* page) {
  page->SetupPaper(3, 0, 0, 0, FALSE);
  for (int i = 0; i < 5; ++i) {
    auto* picture = new CBackgroundImageFrameItem;
    // Every item inside the printable area, as the loader requires.
    const RECT r{100 + (i % 2) * 1300, 100 + (i / 2) * 1200, 1300 + (i % 2) * 1300,
                 1000 + (i / 2) * 1200};
    picture->SetRect(&r);
    const std::string file = WritePhoto("os_bg" + std::to_string(i) + ".jpg", 1600, 1200, i);
    if (file.empty() || picture->LoadImageFile(file) != 0) return false;
    picture->SetHidden(FALSE);
    page->AddItem(0, picture);
  }
  for (int i = 0; i < 10; ++i) {
    auto* frame = new CInsertImageFrameItem;
    const RECT r{200 + (i % 2) * 1200, 200 + (i / 2) * 700, 1300 + (i % 2) * 1200,
                 800 + (i / 2) * 700};
    frame->SetRect(&r);
    frame->SetFrameNumber(i + 1);
    const std::string file = WritePhoto("os_photo" + std::to_string(i) + ".jpg", 2000, 1500, i);
    if (file.empty() || frame->LoadImageFile(file) != 0) return false;
    frame->SetHidden(FALSE);
    page->AddItem(0, frame);
  }
  for (int i = 0; i < kTexts; ++i) {
    auto* text = new CStringItem;
    const RECT r{150 + (i % 3) * 800, 250 + (i / 3) * 700, 850 + (i % 3) * 800,
                 470 + (i / 3) * 700};
    text->SetRect(&r);
    text->SetText("春の桜と夏の海");
    LOGFONT lf;
    lf.lfHeight = -16;
    lf.lfWeight = FW_NORMAL;
    lf.lfCharSet = SHIFTJIS_CHARSET;
    std::strcpy(lf.lfFaceName, "IPAGothic");
    text->SetLogFont(&lf);
    text->SetHidden(FALSE);
    page->AddItem(0, text);
  }
  for (int i = 0; i < 20; ++i) {
    auto* line = new CLineItem;
    const RECT r = RECT{100, 100 + i * 170, 2600, 100 + i * 170};
    line->SetRect(&r);
    line->SetWidth(5 + i);
    line->SetHidden(FALSE);
    page->AddItem(0, line);
  }
  return page->CountItems(-1, -1, nullptr) == kItems;
}

constexpr int kCameraPhotos = 15;

// A4 with 15 photo frames holding camera photos of 4000 x 3000.
bool BuildCameraPage(CLayoutManager* page) {
  page->SetupPaper(3, 0, 0, 0, FALSE);
  for (int i = 0; i < kCameraPhotos; ++i) {
    auto* frame = new CInsertImageFrameItem;
    const RECT r{150 + (i % 3) * 900, 150 + (i / 3) * 800, 950 + (i % 3) * 900,
                 750 + (i / 3) * 800};
    frame->SetRect(&r);
    frame->SetFrameNumber(i + 1);
    const std::string file =
        WritePhoto("os_camera" + std::to_string(i) + ".jpg", 4000, 3000, i);
    if (file.empty() || frame->LoadImageFile(file) != 0) return false;
    frame->SetHidden(FALSE);
    page->AddItem(0, frame);
  }
  return page->CountItems(-1, -1, nullptr) == kCameraPhotos;
}

// A4 with count photo frames in rows of 4, each row rowStep lower and its frames frameHeight
// tall, holding photos of w x h named after prefix.
bool BuildPhotoGrid(CLayoutManager* page, int count, int rowStep, int frameHeight,
                    const std::string& prefix, int w, int h) {
  page->SetupPaper(3, 0, 0, 0, FALSE);
  for (int i = 0; i < count; ++i) {
    auto* frame = new CInsertImageFrameItem;
    const RECT r{150 + (i % 4) * 650, 150 + (i / 4) * rowStep, 750 + (i % 4) * 650,
                 150 + frameHeight + (i / 4) * rowStep};
    frame->SetRect(&r);
    frame->SetFrameNumber(i + 1);
    const std::string file = WritePhoto(prefix + std::to_string(i) + ".jpg", w, h, i);
    if (file.empty() || frame->LoadImageFile(file) != 0) return false;
    frame->SetHidden(FALSE);
    page->AddItem(0, frame);
  }
  return page->CountItems(-1, -1, nullptr) == count;
}

constexpr int kTwentyPhotos = 20;

// A4 with 20 photo frames holding photos of 2000 x 1500.
bool BuildTwentyPhotoPage(CLayoutManager* page) {
  return BuildPhotoGrid(page, kTwentyPhotos, 700, 600, "os_twenty", 2000, 1500);
}

constexpr int kSixteenPhotos = 16;

// A4 with 16 photo frames holding camera photos of 4000 x 3000, made when the case runs.
bool BuildSixteenPhotoPage(CLayoutManager* page) {
  return BuildPhotoGrid(page, kSixteenPhotos, 850, 750, "os_sixteen", 4000, 3000);
}

struct Setup {
  std::unique_ptr<ArtworkResourceProvider> artwork;
  std::unique_ptr<CZUFEditorDoc> doc;
  std::string path;
  std::vector<std::string> pictures;
  bool ok = false;
};

// The document built by build, saved under name, and the pictures its save wrote.
Setup MakeSetup(bool (*build)(CLayoutManager*), const std::string& name, int pictures) {
  Setup setup;
  setup.artwork = std::make_unique<ArtworkResourceProvider>(
      fs::FromNativePath(std::string(ZUF_SOURCE_ROOT) + "/res"));
  SetResourceProvider(setup.artwork.get());
  setup.doc = std::make_unique<CZUFEditorDoc>();
  setup.path = fs::FromNativePath(Folder() + "/" + name);
  const bool built = build(setup.doc->GetLayoutManager());
  const int saved = built ? setup.doc->SaveDocumentFile(setup.path) : -1;
  setup.ok = built && saved == 0;
  if (!setup.ok) std::fprintf(stderr, "%s: built %d, saved %d\n", name.c_str(), built, saved);
  const std::string companion = setup.doc->GetCompanionFolder(setup.path);
  for (int i = 0; i < pictures; ++i) {
    std::string digits = std::to_string(i);
    digits.insert(0, 3 - digits.size(), '0');
    const std::string jpg = companion + "\\Image" + digits + ".jpg";
    const std::string eff = companion + "\\Image" + digits + ".eff";
    setup.pictures.push_back(FileExists(jpg) ? jpg : eff);
  }
  return setup;
}

Setup& Shared() {
  static Setup s = MakeSetup(&BuildPage, "os_bench.zuk", 15);
  return s;
}

Setup& Camera() {
  static Setup s = MakeSetup(&BuildCameraPage, "os_camera.zuk", kCameraPhotos);
  return s;
}

Setup& TwentyPhotos() {
  static Setup s = MakeSetup(&BuildTwentyPhotoPage, "os_twenty.zuk", kTwentyPhotos);
  return s;
}

Setup& SixteenPhotos() {
  static Setup s = MakeSetup(&BuildSixteenPhotoPage, "os_sixteen.zuk", kSixteenPhotos);
  return s;
}

// A size the kernel reports for this process in /proc/self/status ("VmRSS", "VmHWM"), in MiB.
double StatusMiB(const std::string& key) {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.compare(0, key.size() + 1, key + ":") != 0) continue;
    return std::atof(line.c_str() + key.size() + 1) / 1024.0;
  }
  return 0;
}

// The peak resident size starts again from the present one, with the free heap given back
// first so that what an earlier case left free does not hide this one's rise.
void ResetPeak() {
  malloc_trim(0);
  std::ofstream("/proc/self/clear_refs") << "5";
}

double ProcessCpuSeconds() {
  timespec t{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + 1e-9 * static_cast<double>(t.tv_nsec);
}

// Times body per call and finds the largest rise of the peak resident size over a call;
// before runs first, untimed (it frees what the last call made).
template <typename Before, typename Body>
void Measure(benchmark::State& state, Setup& s, Before before, Body body) {
  if (!s.ok) {
    state.SkipWithError("the document could not be built and saved");
    return;
  }
  double seconds = 0;
  double cpu = 0;
  double rise = 0;
  for (auto _ : state) {
    state.PauseTiming();
    before(s);
    ResetPeak();
    const double base = StatusMiB("VmRSS");
    state.ResumeTiming();
    const auto start = std::chrono::steady_clock::now();
    const double cpuStart = ProcessCpuSeconds();
    if (!body(s)) {
      state.SkipWithError("the call failed");
      return;
    }
    cpu += ProcessCpuSeconds() - cpuStart;
    seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    rise = std::max(rise, StatusMiB("VmHWM") - base);
  }
  state.counters["ms"] = 1000.0 * seconds / static_cast<double>(state.iterations());
  // Every thread's processor time: on a machine busy with other work the wall time of the pool
  // says little, this says what the call costs.
  state.counters["cpu_ms"] = 1000.0 * cpu / static_cast<double>(state.iterations());
  state.counters["peak_rise_mb"] = rise;
}

void Nothing(Setup&) {}

// The save and the open with the pictures on the worker pool (range 1) and one after another
// on this thread (range 0).
void Save(benchmark::State& state, Setup& s) {
  s.doc->SetPictureWorkers(state.range(0) != 0);
  Measure(state, s, &Nothing, [](Setup& s) { return s.doc->SaveDocumentFile(s.path) == 0; });
  s.doc->SetPictureWorkers(TRUE);
}

void Open(benchmark::State& state, Setup& s, int items) {
  s.doc->SetPictureWorkers(state.range(0) != 0);
  Measure(
      state, s, [](Setup& s) { s.doc->GetLayoutManager()->Clear(); },
      [items](Setup& s) {
        return s.doc->LoadDocumentFile(s.path) == 0 &&
               s.doc->GetLayoutManager()->CountItems(-1, -1, nullptr) == items;
      });
  s.doc->SetPictureWorkers(TRUE);
}

void LoadPlain(benchmark::State& state, Setup& s) {
  Measure(state, s, &Nothing, [](Setup& s) {
    for (const std::string& picture : s.pictures) {
      CImage image;
      if (image.LoadFile(picture) != 0) return false;
    }
    return true;
  });
}

void SaveDocument(benchmark::State& state) { Save(state, Shared()); }
void OpenDocument(benchmark::State& state) { Open(state, Shared(), kItems); }
void LoadPicturesPlain(benchmark::State& state) { LoadPlain(state, Shared()); }
void SaveCameraDocument(benchmark::State& state) { Save(state, Camera()); }
void OpenCameraDocument(benchmark::State& state) { Open(state, Camera(), kCameraPhotos); }
void LoadCameraPicturesPlain(benchmark::State& state) { LoadPlain(state, Camera()); }
void SaveTwentyPhotos(benchmark::State& state) { Save(state, TwentyPhotos()); }
void SaveSixteenPhotos(benchmark::State& state) { Save(state, SixteenPhotos()); }
void OpenDocumentOnSharpScreen(benchmark::State& state) {
  Setup& s = Shared();
  CImageFrameItem::SetPreviewDevicePixelRatio(2.0);
  Open(state, s, kItems);
  CImageFrameItem::SetPreviewDevicePixelRatio(1.0);
  // The next cases find the page as made on a plain screen.
  s.doc->GetLayoutManager()->Clear();
  s.doc->LoadDocumentFile(s.path);
}

}  // namespace

// Wall time: the workers' time is not this thread's.
BENCHMARK(SaveDocument)->ArgName("workers")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->MinTime(1.0)->UseRealTime();
BENCHMARK(OpenDocument)->ArgName("workers")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->MinTime(1.0)->UseRealTime();
BENCHMARK(LoadPicturesPlain)->Unit(benchmark::kMillisecond)->MinTime(1.0)->UseRealTime();
BENCHMARK(SaveCameraDocument)->ArgName("workers")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->MinTime(1.0)->UseRealTime();
BENCHMARK(OpenCameraDocument)->ArgName("workers")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->MinTime(1.0)->UseRealTime();
BENCHMARK(LoadCameraPicturesPlain)->Unit(benchmark::kMillisecond)->MinTime(1.0)->UseRealTime();
BENCHMARK(SaveTwentyPhotos)->ArgName("workers")->Arg(1)->Unit(benchmark::kMillisecond)->MinTime(1.0)->UseRealTime();
BENCHMARK(SaveSixteenPhotos)->ArgName("workers")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->MinTime(1.0)->UseRealTime();
BENCHMARK(OpenDocumentOnSharpScreen)->ArgName("workers")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->MinTime(1.0)->UseRealTime();
