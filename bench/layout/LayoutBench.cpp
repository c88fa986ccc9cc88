// The print-size export of a string item: a 40-character Japanese text (two lines of 20) in a
// 1000 x 300 dot item, rendered on the large canvas, keyed transparent and saved as EFF.
// Reports milliseconds per export and the process's peak resident memory, next to the size of
// the canvas with its mask.
#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "layout/StringItem.h"
#include "platform/Fs.h"

namespace {

double PeakMegabytes() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return static_cast<double>(usage.ru_maxrss) / 1024.0;  // kilobytes on Linux
}

void MakeItem(CStringItem* item, bool shadow, int direction) {
  const RECT r{0, 0, 1000, 300};
  item->SetRect(&r);
  item->SetText("春の桜と夏の海を写した家族の思い出の写真\r\n秋の紅葉と冬の雪景色を集めた大切な記念");
  LOGFONT lf;
  lf.lfHeight = -13;  // 48.75 dots a character
  lf.lfWeight = FW_NORMAL;
  lf.lfCharSet = SHIFTJIS_CHARSET;
  std::strcpy(lf.lfFaceName, direction == 1 ? "@IPAMincho" : "IPAMincho");
  item->SetLogFont(&lf);
  item->SetTextColor(RGB(30, 30, 30));
  item->SetShadow(shadow);
  item->SetShadowOffset(POINT{6, 6});
  item->SetShadowColor(RGB(160, 160, 160));
  item->SetVerticalWriting(direction == 1);
  item->SetDirection(direction);
}

// range(0): shadow off or on; range(1): direction 0, or 1 with a vertical face.
void ExportString(benchmark::State& state) {
  const char* tmp = std::getenv("TMPDIR");
  const std::string native = std::string(tmp ? tmp : "/tmp") + "/bench_layout.eff";
  const std::string path = fs::FromNativePath(native);
  CStringItem item;
  MakeItem(&item, state.range(0) != 0, static_cast<int>(state.range(1)));
  const double baseline = PeakMegabytes();
  double seconds = 0;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    const BOOL ok = item.ExportImage(path);
    seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    if (!ok) state.SkipWithError("ExportImage failed");
  }
  std::remove(native.c_str());
  state.counters["ms"] = 1000.0 * seconds / static_cast<double>(state.iterations());
  state.counters["baseline_MB"] = baseline;
  state.counters["peak_MB"] = PeakMegabytes();
  state.counters["canvas_plus_mask_MB"] = 2.0 * 1000 * 300 * 4 / (1024.0 * 1024.0);
}

}  // namespace

// Each case in its own process gives its own peak: run with --benchmark_filter.
BENCHMARK(ExportString)
    ->Args({0, 0})
    ->Args({1, 0})
    ->Args({1, 1})
    ->Unit(benchmark::kMillisecond)
    ->MinTime(2.0);

BENCHMARK_MAIN();
