// Blend, composite and nearest-pixel stretch of a 4000 x 3000 picture through its mask, beside
// QPainter drawing the same picture with the same transparency (premultiplied alpha, source over)
// and QImage's fast scaling; the ratio table at the end pairs them. The blend is also measured at
// the size of a view's back image (1200 x 900), whose pictures stay in the processor's caches.
#include <QImage>
#include <QPainter>
#include <benchmark/benchmark.h>

#include <immintrin.h>

#include <cstdlib>
#include <cstring>

#include "ImageProcessing/Image.h"
#include "ImageProcessing/ImageBlend.h"
#include "bench/common/BenchRatio.h"

namespace {

constexpr int kW = 4000, kH = 3000;
constexpr int kViewW = 1200, kViewH = 900;

// A picture with a mask that is opaque in the middle, clear at the sides and soft in between,
// as cut-out frames are (a tenth of the width clear at each side, then 255 steps of softness
// over 6.4 %), and a page of its size.
struct Scene {
  int w, h;
  CImage picture, page;
  Scene(int width, int height) : w(width), h(height) {
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    picture.Create(w, h);
    picture.CreateMask();
    page.Create(w, h);
    page.CreateMask();
    BYTE* p = picture.GetBits();
    BYTE* m = picture.GetMask()->GetBits();
    BYTE* pm = page.GetMask()->GetBits();
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) {
        size_t i = (static_cast<size_t>(y) * w + x) * 4;
        p[i] = static_cast<BYTE>(x);
        p[i + 1] = static_cast<BYTE>(y);
        p[i + 2] = static_cast<BYTE>(x ^ y);
        const int edge = (x < w / 2 ? x : w - 1 - x) * kW / w;
        m[i + 2] = edge < 400 ? 255 : edge < 655 ? static_cast<BYTE>(655 - edge) : 0;
        pm[i + 2] = y < h / 4 ? 255 : 0;  // a quarter of the page is still clear
      }
  }
};

Scene& TheScene() {
  static Scene scene(kW, kH);
  return scene;
}

Scene& ViewScene() {
  static Scene scene(kViewW, kViewH);
  return scene;
}

void Rate(benchmark::State& state, double pixels) {
  state.counters["MP/s"] =
      benchmark::Counter(pixels * static_cast<double>(state.iterations()) / 1e6, benchmark::Counter::kIsRate);
}

void AlphaBlendTo(benchmark::State& state, Scene& s) {
  for (auto _ : state) benchmark::DoNotOptimize(s.picture.AlphaBlendTo(&s.page, 0, 0, s.w, s.h, 0, 0));
  Rate(state, static_cast<double>(s.w) * s.h);
}

void BM_AlphaBlendTo(benchmark::State& state) { AlphaBlendTo(state, TheScene()); }
void BM_AlphaBlendToView(benchmark::State& state) { AlphaBlendTo(state, ViewScene()); }

void BM_BlendRowsPlain(benchmark::State& state) {
  Scene& s = TheScene();
  for (auto _ : state)
    imageblend::BlendPlain(s.picture.GetBits(), s.picture.GetMask()->GetBits(), s.page.GetBits(), kW * kH);
  Rate(state, static_cast<double>(kW) * kH);
}

// The memory traffic of the blend without its arithmetic: the mask read everywhere, source and
// page read and the page written wherever the mask is not clear, eight pixels a step, each
// stream asked for as far ahead as the blend asks. Our blend near this time is bound by memory,
// not by its instructions.
__attribute__((target("avx2"))) void BlendTraffic(const BYTE* src, const BYTE* mask, BYTE* dst, int count) {
  const __m256i red = _mm256_set1_epi32(0x00FF0000);
  const __m256i colour = _mm256_set1_epi32(0x00FFFFFF);
  for (int i = 0; i + 8 <= count; i += 8) {
    _mm_prefetch(reinterpret_cast<const char*>(mask + 4 * i) + 512, _MM_HINT_T0);
    _mm_prefetch(reinterpret_cast<const char*>(src + 4 * i) + 512, _MM_HINT_T0);
    _mm_prefetch(reinterpret_cast<const char*>(dst + 4 * i) + 512, _MM_HINT_T0);
    const __m256i m = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(mask + 4 * i));
    if (_mm256_movemask_epi8(_mm256_cmpeq_epi32(_mm256_and_si256(m, red), red)) == -1) continue;
    const __m256i s = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(src + 4 * i));
    const __m256i d = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(dst + 4 * i));
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(dst + 4 * i),
                        _mm256_or_si256(_mm256_and_si256(s, colour), _mm256_andnot_si256(colour, d)));
  }
}

void BM_BlendTraffic(benchmark::State& state) {
  if (!__builtin_cpu_supports("avx2")) {
    state.SkipWithError("needs AVX2");
    return;
  }
  Scene& s = TheScene();
  for (auto _ : state) {
    BlendTraffic(s.picture.GetBits(), s.picture.GetMask()->GetBits(), s.page.GetBits(), kW * kH);
    benchmark::DoNotOptimize(s.page.GetBits());
  }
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

// A quarter of the view's picture (600 x 450 from its middle) enlarged twice onto the view's
// page, nearest pixel, as a page drawn at twice the pixels does with a picture's preview.
constexpr int kPartX = 300, kPartY = 225, kPartW = 600, kPartH = 450;

void BM_StretchAlphaBlendToTwice(benchmark::State& state) {
  Scene& s = ViewScene();
  for (auto _ : state)
    benchmark::DoNotOptimize(s.picture.StretchAlphaBlendTo(&s.page, 0, 0, s.w, s.h, kPartX, kPartY,
                                                           kPartW, kPartH));
  Rate(state, static_cast<double>(s.w) * s.h);
}

// The picture as QPainter takes it: alpha 255 - m, colours premultiplied.
QImage PremultipliedPicture(Scene& s) {
  QImage image(s.w, s.h, QImage::Format_ARGB32_Premultiplied);
  const BYTE* p = s.picture.GetBits();
  const BYTE* m = s.picture.GetMask()->GetBits();
  for (int y = 0; y < s.h; ++y) {
    QRgb* row = reinterpret_cast<QRgb*>(image.scanLine(y));
    for (int x = 0; x < s.w; ++x) {
      const size_t i = (static_cast<size_t>(y) * s.w + x) * 4;
      const int a = 255 - m[i + 2];
      row[x] = qRgba(p[i + 2] * a / 255, p[i + 1] * a / 255, p[i] * a / 255, a);
    }
  }
  return image;
}

void QPainterDrawImage(benchmark::State& state, Scene& s) {
  const QImage picture = PremultipliedPicture(s);
  QImage page(s.w, s.h, QImage::Format_RGB32);
  page.fill(Qt::white);
  QPainter painter(&page);
  for (auto _ : state) {
    painter.drawImage(0, 0, picture);
    benchmark::DoNotOptimize(page.constBits());
  }
  Rate(state, static_cast<double>(s.w) * s.h);
}

void BM_QPainterDrawImage(benchmark::State& state) { QPainterDrawImage(state, TheScene()); }

void BM_QPainterDrawImageTwice(benchmark::State& state) {
  Scene& s = ViewScene();
  const QImage picture = PremultipliedPicture(s);
  QImage page(s.w, s.h, QImage::Format_RGB32);
  page.fill(Qt::white);
  QPainter painter(&page);  // no smooth transformation: nearest pixel
  for (auto _ : state) {
    painter.drawImage(QRect(0, 0, s.w, s.h), picture, QRect(kPartX, kPartY, kPartW, kPartH));
    benchmark::DoNotOptimize(page.constBits());
  }
  Rate(state, static_cast<double>(s.w) * s.h);
}
void BM_QPainterDrawImageView(benchmark::State& state) { QPainterDrawImage(state, ViewScene()); }

void BM_QImageScaledFast(benchmark::State& state) {
  const QImage image(TheScene().picture.GetBits(), kW, kH, kW * 4, QImage::Format_RGB32);
  for (auto _ : state) {
    QImage scaled = image.scaled(1000, 750, Qt::IgnoreAspectRatio, Qt::FastTransformation);
    benchmark::DoNotOptimize(scaled.constBits());
  }
  Rate(state, 1000.0 * 750);
}

}  // namespace

BENCHMARK(BM_QPainterDrawImage)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_QPainterDrawImageView)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_QImageScaledFast)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_AlphaBlendTo)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_AlphaBlendToView)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BlendRowsPlain)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BlendTraffic)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CompositeTo)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StretchNearest)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StretchAlphaBlendTo)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StretchAlphaBlendToTwice)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_QPainterDrawImageTwice)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
  return benchratio::Main(
      argc, argv,
      {
          {"blend through a mask vs QPainter", "BM_AlphaBlendTo", "BM_QPainterDrawImage", 1.0},
          {"blend, view size, vs QPainter", "BM_AlphaBlendToView", "BM_QPainterDrawImageView", 1.0},
          {"blend vs its memory traffic alone", "BM_AlphaBlendTo", "BM_BlendTraffic", 1.0},
          {"composite through masks vs QPainter", "BM_CompositeTo", "BM_QPainterDrawImage", 1.0},
          {"stretch blend, twice, vs QPainter", "BM_StretchAlphaBlendToTwice", "BM_QPainterDrawImageTwice", 1.0},
          {"nearest stretch vs QImage fast scale", "BM_StretchNearest", "BM_QImageScaledFast", 1.0},
      });
}
