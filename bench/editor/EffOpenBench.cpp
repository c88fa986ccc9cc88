// Opening a frame of 15 background pictures of 4000 x 3000, which the save writes as EFF files,
// beside the bare decodes of the same 15 streams from memory (the decoder alone, its rows left in
// its output block), the reader the open takes them with (CImage::ReadRawFile) and
// CImage::LoadFile of each. Most of an open should be its decoding: the open on one core at most
// 1.5 times the bare decodes, a LoadFile at most 1.15 times the open's reader. Every case reports
// the process's processor time per call (cpu_ms) beside the real time (ms): on a shared machine
// the real time moves with the other work, the processor time much less.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <memory>
#include <string>
#include <vector>

#include "ImageProcessing/Image.h"
#include "ImageProcessing/JpegDecoder.h"
#include "ImageProcessing/JpegFile.h"
#include "app/ZUFEditorDoc.h"
#include "dialogs/ArtworkResources.h"
#include "foundation/Folders.h"
#include "foundation/MemoryBlock.h"
#include "layout/BackgroundImageFrameItem.h"
#include "layout/LayoutManager.h"
#include "platform/Fs.h"

namespace {

constexpr int kPictures = 15;
constexpr int kWidth = 4000;
constexpr int kHeight = 3000;

using Bytes = std::vector<BYTE>;

std::string Folder() {
  const char* tmp = std::getenv("TMPDIR");
  return std::string(tmp ? tmp : "/tmp");
}

std::string WritePhoto(const std::string& name, int seed) {
  std::vector<BYTE> pixels(static_cast<size_t>(kWidth) * kHeight * 4);
  for (int y = 0; y < kHeight; ++y)
    for (int x = 0; x < kWidth; ++x) {
      BYTE* p = &pixels[(static_cast<size_t>(y) * kWidth + x) * 4];
      p[0] = static_cast<BYTE>(x / 8 + seed * 20);
      p[1] = static_cast<BYTE>(y / 8 + seed * 7);
      p[2] = static_cast<BYTE>((x + y) / 16 + seed + ((x * 7 + y * 3) & 15));
    }
  const std::string path = fs::FromNativePath(Folder() + "/" + name);
  CJpegFile file;
  if (file.SaveRaw(path, pixels.data(), nullptr, kWidth, kHeight) != 0) return std::string();
  return path;
}

struct EffSetup {
  std::unique_ptr<ArtworkResourceProvider> artwork;
  std::unique_ptr<CZUFEditorDoc> doc;
  std::string path;
  std::vector<std::string> pictures;  // the EFF files the save wrote
  std::vector<Bytes> streams;         // their bytes
  bool ok = false;
};

bool BuildPage(CLayoutManager* page) {
  page->SetupPaper(3, 0, 0, 0, FALSE);
  for (int i = 0; i < kPictures; ++i) {
    auto* picture = new CBackgroundImageFrameItem;
    const RECT r{150 + (i % 3) * 900, 150 + (i / 3) * 800, 950 + (i % 3) * 900,
                 750 + (i / 3) * 800};
    picture->SetRect(&r);
    const std::string file = WritePhoto("eo_photo" + std::to_string(i) + ".jpg", i);
    if (file.empty() || picture->LoadImageFile(file) != 0) return false;
    picture->SetHidden(FALSE);
    page->AddItem(0, picture);
  }
  return page->CountItems(-1, -1, nullptr) == kPictures;
}

Bytes ReadAll(const std::string& path) {
  Bytes bytes;
  std::FILE* f = std::fopen(fs::ToNativePath(path).c_str(), "rb");
  if (!f) return bytes;
  BYTE chunk[65536];
  for (std::size_t n; (n = std::fread(chunk, 1, sizeof chunk, f)) > 0;)
    bytes.insert(bytes.end(), chunk, chunk + n);
  std::fclose(f);
  return bytes;
}

EffSetup MakeSetup() {
  EffSetup s;
  s.artwork = std::make_unique<ArtworkResourceProvider>(
      fs::FromNativePath(std::string(ZUF_SOURCE_ROOT) + "/res"));
  SetResourceProvider(s.artwork.get());
  s.doc = std::make_unique<CZUFEditorDoc>();
  s.path = fs::FromNativePath(Folder() + "/eo_bench.zuk");
  const bool built = BuildPage(s.doc->GetLayoutManager());
  const int saved = built ? s.doc->SaveDocumentFile(s.path) : -1;
  s.ok = built && saved == 0;
  const std::string companion = s.doc->GetCompanionFolder(s.path);
  for (int i = 0; s.ok && i < kPictures; ++i) {
    std::string digits = std::to_string(i);
    digits.insert(0, 3 - digits.size(), '0');
    const std::string eff = companion + "\\Image" + digits + ".eff";
    s.pictures.push_back(eff);
    s.streams.push_back(ReadAll(eff));
    s.ok = !s.streams.back().empty();
  }
  if (!s.ok) std::fprintf(stderr, "EFF frame: built %d, saved %d\n", built, saved);
  return s;
}

EffSetup& Setup() {
  static EffSetup s = MakeSetup();
  return s;
}

double ProcessCpuSeconds() {
  timespec t{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + 1e-9 * static_cast<double>(t.tv_nsec);
}

// Times body per call, real and processor time; before runs first, untimed.
template <typename Before, typename Body>
void Measure(benchmark::State& state, Before before, Body body) {
  EffSetup& s = Setup();
  if (!s.ok) {
    state.SkipWithError("the frame could not be built and saved as EFF pictures");
    return;
  }
  double seconds = 0;
  double cpu = 0;
  for (auto _ : state) {
    state.PauseTiming();
    before(s);
    state.ResumeTiming();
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
  state.counters["cpu_ms"] = 1000.0 * cpu / static_cast<double>(state.iterations());
}

void Nothing(EffSetup&) {}

// The open, its pictures on the worker pool (1) or one after another on this thread (0).
void OpenEffDocument(benchmark::State& state) {
  Setup().doc->SetPictureWorkers(state.range(0) != 0);
  Measure(
      state, [](EffSetup& s) { s.doc->GetLayoutManager()->Clear(); },
      [](EffSetup& s) {
        return s.doc->LoadDocumentFile(s.path) == 0 &&
               s.doc->GetLayoutManager()->CountItems(-1, -1, nullptr) == kPictures;
      });
  Setup().doc->SetPictureWorkers(TRUE);
}

// The decoder alone over each stream in memory, as the picture files feed it.
void DecodeEffStreams(benchmark::State& state) {
  Bytes out(307200);
  Measure(state, &Nothing, [&out](EffSetup& s) {
    for (const Bytes& stream : s.streams) {
      ResetJpegDecoder();
      std::size_t offset = 0, len = std::min<std::size_t>(5000, stream.size());
      for (;;) {
        int produced = 0, w = 0, h = 0, rw = 0, rc = 0;
        const int a = DecodeJpegStream(stream.data() + offset, static_cast<int>(len), out.data(),
                                       static_cast<int>(out.size()), &produced, &w, &h, &rw, &rc, 0);
        if (a == kJpegDecodeFailed) return false;
        if (a == kJpegDecodeFinished) break;
        if (a == kJpegDecodeRows || a == kJpegDecodeNeedInput) {
          offset += len;
          len = std::min<std::size_t>(5000, stream.size() - offset);
        }
      }
      benchmark::DoNotOptimize(out.data());
    }
    return true;
  });
}

// The reader the open takes a whole EFF picture with.
void ReadRawEffPictures(benchmark::State& state) {
  Measure(state, &Nothing, [](EffSetup& s) {
    for (const std::string& picture : s.pictures) {
      BYTE* pixels = nullptr;
      int size[2] = {0, 0};
      const int read = CImage::ReadRawFile(picture, &pixels, nullptr, size, nullptr);
      if (pixels) FreeVirtualMemory(pixels);
      if (read != 0) return false;
    }
    return true;
  });
}

void LoadFileEffPictures(benchmark::State& state) {
  Measure(state, &Nothing, [](EffSetup& s) {
    for (const std::string& picture : s.pictures) {
      CImage image;
      if (image.LoadFile(picture) != 0) return false;
    }
    return true;
  });
}

}  // namespace

BENCHMARK(OpenEffDocument)->ArgName("workers")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->MinTime(1.0)->UseRealTime();
BENCHMARK(DecodeEffStreams)->Unit(benchmark::kMillisecond)->MinTime(1.0)->UseRealTime();
BENCHMARK(ReadRawEffPictures)->Unit(benchmark::kMillisecond)->MinTime(1.0)->UseRealTime();
BENCHMARK(LoadFileEffPictures)->Unit(benchmark::kMillisecond)->MinTime(1.0)->UseRealTime();
