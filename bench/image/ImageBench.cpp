// Blend, composite and nearest-pixel stretch of a 4000 x 3000 picture through its mask.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <cstring>

#include "ImageProcessing/Image.h"
#include "ImageProcessing/ImageBlend.h"

namespace {

constexpr int kW = 4000, kH = 3000;

// A picture with a mask that is opaque in the middle, clear at the sides and soft in between,
// as cut-out frames are.
struct Scene {
  CImage picture, page;
  Scene() {
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    picture.Create(kW, kH);
    picture.CreateMask();
    page.Create(kW, kH);
    page.CreateMask();
    BYTE* p = picture.GetBits();
    BYTE* m = picture.GetMask()->GetBits();
    BYTE* pm = page.GetMask()->GetBits();
    for (int y = 0; y < kH; ++y)
      for (int x = 0; x < kW; ++x) {
        size_t i = (static_cast<size_t>(y) * kW + x) * 4;
        p[i] = static_cast<BYTE>(x);
        p[i + 1] = static_cast<BYTE>(y);
        p[i + 2] = static_cast<BYTE>(x ^ y);
        int edge = x < kW / 2 ? x : kW - 1 - x;
        m[i + 2] = edge < 400 ? 255 : edge < 655 ? static_cast<BYTE>(655 - edge) : 0;
        pm[i + 2] = y < kH / 4 ? 255 : 0;  // a quarter of the page is still clear
      }
  }
};

Scene& TheScene() {
  static Scene scene;
  return scene;
}

void Rate(benchmark::State& state, double pixels) {
  state.counters["MP/s"] =
      benchmark::Counter(pixels * static_cast<double>(state.iterations()) / 1e6, benchmark::Counter::kIsRate);
}

void BM_AlphaBlendTo(benchmark::State& state) {
  Scene& s = TheScene();
  for (auto _ : state) benchmark::DoNotOptimize(s.picture.AlphaBlendTo(&s.page, 0, 0, kW, kH, 0, 0));
  Rate(state, static_cast<double>(kW) * kH);
}

void BM_BlendRowsPlain(benchmark::State& state) {
  Scene& s = TheScene();
  for (auto _ : state)
    imageblend::BlendPlain(s.picture.GetBits(), s.picture.GetMask()->GetBits(), s.page.GetBits(), kW * kH);
  Rate(state, static_cast<double>(kW) * kH);
}

void BM_CompositeTo(benchmark::State& state) {
  Scene& s = TheScene();
  // The page's mask is restored between runs so every run sees the same mix of cases.
  const size_t bytes = static_cast<size_t>(kW) * kH * 4;
  BYTE* saved = static_cast<BYTE*>(std::malloc(bytes));
  std::memcpy(saved, s.page.GetMask()->GetBits(), bytes);
  for (auto _ : state) {
    state.PauseTiming();
    std::memcpy(s.page.GetMask()->GetBits(), saved, bytes);
    state.ResumeTiming();
    benchmark::DoNotOptimize(s.picture.CompositeTo(&s.page, 0, 0, kW, kH, 0, 0));
  }
  std::memcpy(s.page.GetMask()->GetBits(), saved, bytes);
  std::free(saved);
  Rate(state, static_cast<double>(kW) * kH);
}

void BM_StretchNearest(benchmark::State& state) {
  Scene& s = TheScene();
  CImage view;
  view.Create(1000, 750);
  for (auto _ : state)
    benchmark::DoNotOptimize(s.picture.StretchBltToImage(&view, 0, 0, 1000, 750, 0, 0, kW, kH, SRCCOPY));
  Rate(state, 1000.0 * 750);
  state.counters["source MP/s"] =
      benchmark::Counter(static_cast<double>(kW) * kH * static_cast<double>(state.iterations()) / 1e6,
                         benchmark::Counter::kIsRate);
}

void BM_StretchAlphaBlendTo(benchmark::State& state) {
  Scene& s = TheScene();
  CImage view;
  view.Create(1000, 750);
  for (auto _ : state)
    benchmark::DoNotOptimize(s.picture.StretchAlphaBlendTo(&view, 0, 0, 1000, 750, 0, 0, kW, kH));
  Rate(state, 1000.0 * 750);
}

}  // namespace

BENCHMARK(BM_AlphaBlendTo)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BlendRowsPlain)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CompositeTo)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StretchNearest)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StretchAlphaBlendTo)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
