// A print-resolution string canvas: an A4 page at 360 dpi (2977 x 4209) with 20 texts and 5
// picture-sized blocks, keyed transparent and saved as EFF. Reports seconds and the process's
// peak resident memory, next to the size one full 32-bit page with its one-byte mask takes and
// the baseline (the process with its font system loaded, before any page) the page adds to.
#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <cstdio>
#include <cstdlib>
#include <chrono>
#include <cstring>
#include <string>

#include "ImageProcessing/ImageFile.h"
#include "ImageProcessing/LargeImage.h"
#include "platform/Fs.h"
#include "platform/gdi/Font.h"
#include "platform/gdi/GdiObject.h"

namespace {

constexpr int kWidth = 2977;
constexpr int kHeight = 4209;
constexpr COLORREF kKey = RGB(255, 0, 255);

double PeakMegabytes() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return static_cast<double>(usage.ru_maxrss) / 1024.0;  // kilobytes on Linux
}

HFONT MakeFont(int height) {
  LOGFONT lf;
  lf.lfHeight = height;
  lf.lfWeight = FW_NORMAL;
  lf.lfCharSet = SHIFTJIS_CHARSET;
  std::strcpy(lf.lfFaceName, "IPAGothic");
  return CreateFontIndirect(&lf);
}

// One short text drawn first, so the font system (loaded once per process, long before any page
// is printed) is in the baseline and not in what the page adds to it.
void LoadFontSystem(HFONT font) {
  CLargeImage small;
  small.Create(64, 64);
  small.SetFont(font);
  const RECT r{0, 0, 64, 64};
  small.DrawText("写真 Photo", -1, &r, DT_LEFT | DT_NOPREFIX);
}

// The font every run draws with, and the peak memory of the process with its font system
// loaded, taken once before the first page: ru_maxrss never falls, so a baseline taken after
// an earlier repetition would already hold a page. The font lives as long as the process.
struct FontSystem {
  HFONT font = nullptr;
  double baselineMB = 0;
};

const FontSystem& LoadedFontSystem() {
  static const FontSystem loaded = [] {
    FontSystem f;
    f.font = MakeFont(-150);
    LoadFontSystem(f.font);
    f.baselineMB = PeakMegabytes();
    return f;
  }();
  return loaded;
}

// Renders the page; with a mask when masked.
void Render(CLargeImage& canvas, HFONT font, bool masked) {
  canvas.Create(kWidth, kHeight);
  canvas.FillRect(0, 0, kWidth, kHeight, kKey);
  // Five picture areas, as a page of photographs would have.
  for (int i = 0; i < 5; ++i) {
    const COLORREF colour = RGB(40 * i, 200 - 30 * i, 90);
    canvas.FillRect(150 + (i % 2) * 1400, 200 + i * 780, 1250, 700, colour);
  }
  canvas.SetFont(font);
  canvas.SetBkMode(TRANSPARENT);
  canvas.SetTextColor(RGB(20, 20, 20));
  for (int i = 0; i < 20; ++i) {
    const RECT r{100 + (i % 4) * 60, 120 + i * 200, kWidth - 100, 120 + i * 200 + 180};
    const std::string text = "写真のタイトル " + std::to_string(i + 1) + " Photo caption text";
    canvas.DrawText(text.c_str(), -1, &r, DT_LEFT | DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX);
  }
  if (masked) {
    canvas.CreateMask();
    canvas.SetMaskFromColorKey(&canvas, kKey);
  }
}

void RenderAndSave(benchmark::State& state) {
  const bool masked = state.range(0) != 0;
  const std::string native = std::string(std::getenv("TMPDIR") ? std::getenv("TMPDIR") : "/tmp") +
                             "/bench_canvas.eff";
  const std::string path = fs::FromNativePath(native);
  const FontSystem& fonts = LoadedFontSystem();
  double seconds = 0;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    CLargeImage canvas;
    Render(canvas, fonts.font, masked);
    const int result = canvas.SaveEFF(path, nullptr, nullptr, 0, 90);
    seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    if (result != IMG_OK) state.SkipWithError("SaveEFF failed");
  }
  std::remove(native.c_str());
  const double page = static_cast<double>(kWidth) * kHeight * 4 / (1024.0 * 1024.0);
  state.counters["baseline_MB"] = fonts.baselineMB;
  state.counters["peak_MB"] = PeakMegabytes();
  state.counters["added_MB"] = PeakMegabytes() - fonts.baselineMB;
  state.counters["page32_MB"] = page;
  state.counters["page32_plus_mask8_MB"] = page + page / 4;
  state.counters["s"] = seconds / static_cast<double>(state.iterations());
}

void RenderOnly(benchmark::State& state) {
  const FontSystem& fonts = LoadedFontSystem();
  double seconds = 0;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    CLargeImage canvas;
    Render(canvas, fonts.font, true);
    benchmark::DoNotOptimize(canvas.GetBits());
    seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  }
  state.counters["baseline_MB"] = fonts.baselineMB;
  state.counters["peak_MB"] = PeakMegabytes();
  state.counters["added_MB"] = PeakMegabytes() - fonts.baselineMB;
  state.counters["s"] = seconds / static_cast<double>(state.iterations());
}

}  // namespace

// Each case in its own process gives its own peak: run with --benchmark_filter.
BENCHMARK(RenderOnly)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(RenderAndSave)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(2);

BENCHMARK_MAIN();
