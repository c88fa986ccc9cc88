// Speed of the filter engine on a 4000 x 3000 BGRX32 picture, with QImage's smooth scaling on the
// same picture as the reference for the resize cases.
#include "filters/UtilFilter.h"

#include <QImage>
#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

namespace {

constexpr int kWidth = 4000;
constexpr int kHeight = 3000;

struct Picture {
  int width, height;
  std::vector<std::uint8_t> bytes;
  Picture(int w, int h) : width(w), height(h), bytes(static_cast<std::size_t>(w) * h * 4) {
    unsigned v = 12345;
    for (auto& b : bytes) {
      v = v * 1103515245u + 12345u;
      b = static_cast<std::uint8_t>(v >> 16);
    }
  }
  UCImageDesc Desc() {
    UCImageDesc d;
    d.fullWidth = d.width = width;
    d.fullHeight = d.height = height;
    d.stride = width * 4;
    d.pixels = bytes.data();
    d.format = UCPF_BGRX32;
    d.subRight = width;
    d.subBottom = height;
    return d;
  }
};

Picture& Source() {
  static Picture picture(kWidth, kHeight);
  return picture;
}

void Report(benchmark::State& state, double outputPixels) {
  const double source = static_cast<double>(kWidth) * kHeight;
  state.counters["MP/s"] = benchmark::Counter(source / 1e6, benchmark::Counter::kIsIterationInvariantRate);
  state.counters["outMP/s"] =
      benchmark::Counter(outputPixels / 1e6, benchmark::Counter::kIsIterationInvariantRate);
}

void RunFilter(benchmark::State& state, int id, Picture* destination, const void* params,
               int length) {
  Picture& src = Source();
  for (auto _ : state) {
    UCImageDesc s = src.Desc();
    UCImageDesc d;
    if (destination) d = destination->Desc();
    UtilFilter host(&s, destination ? &d : nullptr, id, length, params);
    const int result = host.GetLastError() ? host.GetLastError() : host.Execute(nullptr, UCM_BOTH, 0);
    if (result != 0) state.SkipWithError("filter failed");
    benchmark::DoNotOptimize(src.bytes.data());
  }
}

void BM_Rotate(benchmark::State& state) {
  Picture dst(kHeight, kWidth);
  const int direction = static_cast<int>(state.range(0));
  RunFilter(state, 3, &dst, &direction, 4);
  Report(state, static_cast<double>(kWidth) * kHeight);
}

void BM_Flip(benchmark::State& state) {
  Picture dst(kWidth, kHeight);
  const int type = static_cast<int>(state.range(0));
  RunFilter(state, 2, &dst, &type, 4);
  Report(state, static_cast<double>(kWidth) * kHeight);
}

void BM_Resize(benchmark::State& state) {
  const int params[2] = {static_cast<int>(state.range(0)), 0};
  Picture dst(static_cast<int>(state.range(1)), static_cast<int>(state.range(2)));
  RunFilter(state, 6, &dst, params, 8);
  Report(state, static_cast<double>(dst.width) * dst.height);
}

void BM_QImageScaledSmooth(benchmark::State& state) {
  Picture& src = Source();
  const QImage image(src.bytes.data(), kWidth, kHeight, kWidth * 4, QImage::Format_RGB32);
  const int w = static_cast<int>(state.range(0)), h = static_cast<int>(state.range(1));
  for (auto _ : state) {
    QImage scaled = image.scaled(w, h, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    benchmark::DoNotOptimize(scaled.constBits());
  }
  Report(state, static_cast<double>(w) * h);
}

void BM_GaussianBlur(benchmark::State& state) {
  // In place, as the application blurs; every run blurs the previous result, same cost.
  const int params[2] = {static_cast<int>(state.range(0)), 0};
  RunFilter(state, 13, nullptr, params, 8);
  Report(state, static_cast<double>(kWidth) * kHeight);
}

}  // namespace

BENCHMARK(BM_Rotate)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Flip)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Resize)
    ->ArgNames({"mode", "w", "h"})
    ->Args({0, 1000, 750})
    ->Args({1, 1000, 750})
    ->Args({2, 1000, 750})
    ->Args({0, 8000, 6000})
    ->Args({1, 8000, 6000})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(BM_QImageScaledSmooth)
    ->ArgNames({"w", "h"})
    ->Args({1000, 750})
    ->Args({8000, 6000})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(BM_GaussianBlur)
    ->ArgName("radius")
    ->Arg(2)
    ->Arg(10)
    ->Arg(30)
    ->Arg(100)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(2);

BENCHMARK_MAIN();
