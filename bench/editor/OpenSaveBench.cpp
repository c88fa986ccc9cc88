// Saving and opening a document script of 10 photo frames with 2000 x 1500 photos, 5
// background pictures of 1600 x 1200, 20 lines and 5 texts (a document holds at most 20
// pictures and texts together, so 15 texts would not open) beside plain CImage::LoadFile calls
// on the 15 pictures the save wrote. With the pictures on the worker pool the open should take
// at most half the plain loads on 8 cores (and no more than them on one), the save at most 0.6
// of the save one picture after another; each case reports milliseconds per call in the same
// run. (main, with the ratio table, is ThumbnailBench's.)
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <memory>
#include <string>
#include <vector>

#include "ImageProcessing/Image.h"
#include "ImageProcessing/JpegFile.h"
#include "app/ZUFEditorDoc.h"
#include "dialogs/ArtworkResources.h"
#include "foundation/Folders.h"
#include "layout/BackgroundImageFrameItem.h"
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

struct Setup {
  std::unique_ptr<ArtworkResourceProvider> artwork;
  std::unique_ptr<CZUFEditorDoc> doc;
  std::string path;
  std::vector<std::string> pictures;
  bool ok = false;
};

Setup& Shared() {
  static Setup s = [] {
    Setup setup;
    setup.artwork = std::make_unique<ArtworkResourceProvider>(
        fs::FromNativePath(std::string(ZUF_SOURCE_ROOT) + "/res"));
    SetResourceProvider(setup.artwork.get());
    setup.doc = std::make_unique<CZUFEditorDoc>();
    setup.path = fs::FromNativePath(Folder() + "/os_bench.zuk");
    setup.ok = BuildPage(setup.doc->GetLayoutManager()) &&
               setup.doc->SaveDocumentFile(setup.path) == 0;
    const std::string companion = setup.doc->GetCompanionFolder(setup.path);
    for (int i = 0; i < 15; ++i) {
      std::string digits = std::to_string(i);
      digits.insert(0, 3 - digits.size(), '0');
      const std::string jpg = companion + "\\Image" + digits + ".jpg";
      const std::string eff = companion + "\\Image" + digits + ".eff";
      setup.pictures.push_back(FileExists(jpg) ? jpg : eff);
    }
    return setup;
  }();
  return s;
}

double ProcessCpuSeconds() {
  timespec t{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + 1e-9 * static_cast<double>(t.tv_nsec);
}

template <typename Body>
void Measure(benchmark::State& state, Body body) {
  Setup& s = Shared();
  if (!s.ok) {
    state.SkipWithError("the document could not be built and saved");
    return;
  }
  double seconds = 0;
  double cpu = 0;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    const double cpuStart = ProcessCpuSeconds();
    if (!body(s)) {
      state.SkipWithError("the call failed");
      return;
    }
    cpu += ProcessCpuSeconds() - cpuStart;
    seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  }
  state.counters["ms"] = 1000.0 * seconds / static_cast<double>(state.iterations());
  // Every thread's processor time: on a machine busy with other work the wall time of the pool
  // says little, this says what the call costs.
  state.counters["cpu_ms"] = 1000.0 * cpu / static_cast<double>(state.iterations());
}

// The save and the open with the pictures on the worker pool (range 1) and one after another
// on this thread (range 0).
void SaveDocument(benchmark::State& state) {
  Setup& s = Shared();
  s.doc->SetPictureWorkers(state.range(0) != 0);
  Measure(state, [](Setup& s) { return s.doc->SaveDocumentFile(s.path) == 0; });
  s.doc->SetPictureWorkers(TRUE);
}

void OpenDocument(benchmark::State& state) {
  Setup& s = Shared();
  s.doc->SetPictureWorkers(state.range(0) != 0);
  Measure(state, [](Setup& s) {
    s.doc->GetLayoutManager()->Clear();
    return s.doc->LoadDocumentFile(s.path) == 0 &&
           s.doc->GetLayoutManager()->CountItems(-1, -1, nullptr) == kItems;
  });
  s.doc->SetPictureWorkers(TRUE);
}

void LoadPicturesPlain(benchmark::State& state) {
  Measure(state, [](Setup& s) {
    for (const std::string& picture : s.pictures) {
      CImage image;
      if (image.LoadFile(picture) != 0) return false;
    }
    return true;
  });
}

}  // namespace

// Wall time: the workers' time is not this thread's.
BENCHMARK(SaveDocument)->ArgName("workers")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->MinTime(1.0)->UseRealTime();
BENCHMARK(OpenDocument)->ArgName("workers")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->MinTime(1.0)->UseRealTime();
BENCHMARK(LoadPicturesPlain)->Unit(benchmark::kMillisecond)->MinTime(1.0)->UseRealTime();
