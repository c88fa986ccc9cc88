// A print-resolution string canvas: an A4 page at 360 dpi (2977 x 4209) with 20 texts and 5
// picture-sized blocks, keyed transparent and saved as EFF. Reports seconds and the process's
// peak resident memory, next to the size one full 32-bit page with a 32-bit mask would take and
// the baseline (the process with its font system loaded) the page adds to.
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
  HFONT font = MakeFont(-150);
  LoadFontSystem(font);
  const double baseline = PeakMegabytes();
  double seconds = 0;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    CLargeImage canvas;
    Render(canvas, font, masked);
    const int result = canvas.SaveEFF(path, nullptr, nullptr, 0, 90);
    seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    if (result != IMG_OK) state.SkipWithError("SaveEFF failed");
  }
  DeleteObject(font);
  std::remove(native.c_str());
  const double page = static_cast<double>(kWidth) * kHeight * 4 / (1024.0 * 1024.0);
  state.counters["baseline_MB"] = baseline;
  state.counters["peak_MB"] = PeakMegabytes();
  state.counters["added_MB"] = PeakMegabytes() - baseline;
  state.counters["page32_MB"] = page;
  state.counters["page32_plus_mask32_MB"] = 2 * page;
  state.counters["s"] = seconds / static_cast<double>(state.iterations());
}

void RenderOnly(benchmark::State& state) {
  HFONT font = MakeFont(-150);
  LoadFontSystem(font);
  const double baseline = PeakMegabytes();
  double seconds = 0;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    CLargeImage canvas;
    Render(canvas, font, true);
    benchmark::DoNotOptimize(canvas.GetBits());
    seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  }
  DeleteObject(font);
  state.counters["baseline_MB"] = baseline;
  state.counters["peak_MB"] = PeakMegabytes();
  state.counters["added_MB"] = PeakMegabytes() - baseline;
  state.counters["s"] = seconds / static_cast<double>(state.iterations());
}

}  // namespace

// Each case in its own process gives its own peak: run with --benchmark_filter.
BENCHMARK(RenderOnly)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(RenderAndSave)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(2);

BENCHMARK_MAIN();
