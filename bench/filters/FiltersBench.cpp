// Speed of the filter engine on a 4000 x 3000 BGRX32 picture beside the references on the same
// picture: memcpy of the same bytes (the limit of the whole-pixel moves), QImage's mirroring and
// smooth scaling, and OpenCV's flip, rotate, resize and Gaussian blur when it was found (one
// thread). The ratio table at the end pairs each case with its reference.
#include "bench/common/BenchRatio.h"
#include "filters/UtilFilter.h"

#include <QImage>
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstring>
#include <vector>

#ifdef ZUF_BENCH_OPENCV
#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>
#endif

namespace {

// Size of the picture that every case starts from: 12 megapixels, 48,000,000 bytes at 4 bytes a
// pixel. The destinations of turns, flips and copies are made from the same two numbers, and
// Report takes its source megapixels from them, so a change here moves all of these together.
constexpr int kWidth = 4000;
constexpr int kHeight = 3000;

// A tightly packed picture of 4 bytes a pixel that owns its memory. The constructor writes every
// byte, so a destination made before a timing loop has its pages touched already and the loop does
// not pay for that.
struct Picture {
  int width, height;
  std::vector<std::uint8_t> bytes;
  Picture(int w, int h) : width(w), height(h), bytes(static_cast<std::size_t>(w) * h * 4) {
    // A linear congruential generator with a fixed seed: the unsigned product wraps, which is well
    // defined, and each run gets the same bytes. The byte comes from bits 16 to 23 because the
    // lowest bits of such a generator repeat after very short periods.
    unsigned v = 12345;
    for (auto& b : bytes) {
      v = v * 1103515245u + 12345u;
      b = static_cast<std::uint8_t>(v >> 16);
    }
  }
  // The descriptor borrows the pixels: it holds a pointer into bytes, so it may be used only while
  // this Picture lives and bytes is not resized. Rows have no padding (4000 pixels give a stride
  // of 16000), and the sub-rectangle's right and bottom edges are those of the full picture.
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

// Made at the first call and then shared by all cases. Callers fetch it before their timing loop,
// so filling it is not measured. It is not constant: BM_GaussianBlur writes its results into it.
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

// Runs the filter numbered id once per iteration. params points to length bytes of int parameters,
// 4 for one int and 8 for two, and must stay valid through the loop. Without a destination the
// filter gets a null descriptor and works on the source itself.
void RunFilter(benchmark::State& state, int id, Picture* destination, const void* params,
               int length) {
  Picture& src = Source();
  for (auto _ : state) {
    // Descriptors and host are made anew for each run, so their set-up is part of the measured
    // time.
    UCImageDesc s = src.Desc();
    UCImageDesc d;
    if (destination) d = destination->Desc();
    UtilFilter host(&s, destination ? &d : nullptr, id, length, params);
    // An error left by the constructor is taken as the result and Execute is not called; otherwise
    // Execute's own result decides, 0 meaning success.
    const int result = host.GetLastError() ? host.GetLastError() : host.Execute(nullptr, UCM_BOTH, 0);
    if (result != 0) state.SkipWithError("filter failed");
    benchmark::DoNotOptimize(src.bytes.data());
  }
}

void BM_Rotate(benchmark::State& state) {
  // Width and height are swapped, as a quarter turn of 4000 x 3000 gives 3000 x 4000.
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
  // The mode goes first, and the second int stays 0. The output size is not among the parameters:
  // the filter learns it from the destination's descriptor.
  const int params[2] = {static_cast<int>(state.range(0)), 0};
  Picture dst(static_cast<int>(state.range(1)), static_cast<int>(state.range(2)));
  RunFilter(state, 6, &dst, params, 8);
  Report(state, static_cast<double>(dst.width) * dst.height);
}

void BM_QImageScaledSmooth(benchmark::State& state) {
  Picture& src = Source();
  // This constructor wraps the buffer without copying it, so the pixels must outlive the image,
  // which the static source does.
  const QImage image(src.bytes.data(), kWidth, kHeight, kWidth * 4, QImage::Format_RGB32);
  const int w = static_cast<int>(state.range(0)), h = static_cast<int>(state.range(1));
  for (auto _ : state) {
    // The result is a new image on every run, so its allocation counts in the time, unlike in
    // BM_Resize, which writes into a picture made beforehand.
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

// The limit of every whole-picture move: the same bytes copied once.
void BM_Memcpy(benchmark::State& state) {
  Picture& src = Source();
  Picture dst(kWidth, kHeight);
  for (auto _ : state) {
    std::memcpy(dst.bytes.data(), src.bytes.data(), src.bytes.size());
    benchmark::DoNotOptimize(dst.bytes.data());
    // Makes the compiler treat the copied bytes as read, so that it cannot drop the copy.
    benchmark::ClobberMemory();
  }
  Report(state, static_cast<double>(kWidth) * kHeight);
}

// Type 0 left-right, 1 top-bottom, 2 both, as the flip filter counts.
void BM_QImageMirrored(benchmark::State& state) {
  Picture& src = Source();
  const QImage image(src.bytes.data(), kWidth, kHeight, kWidth * 4, QImage::Format_RGB32);
  const int type = static_cast<int>(state.range(0));
  for (auto _ : state) {
    // The arguments are horizontal and vertical: type 0 gives (true, false), 1 gives (false, true)
    // and 2 gives (true, true).
    QImage mirrored = image.mirrored(type != 1, type != 0);
    benchmark::DoNotOptimize(mirrored.constBits());
  }
  Report(state, static_cast<double>(kWidth) * kHeight);
}

#ifdef ZUF_BENCH_OPENCV

// Destinations are made and touched beforehand, as ours are, so that no case pays for first
// touches of fresh pages.
cv::Mat SourceMat() {
  // Holds for the whole OpenCV library, not just for this matrix, and is set before each OpenCV
  // case since each begins with SourceMat.
  cv::setNumThreads(1);
  Picture& src = Source();
  // Only a header over the source's bytes, rows before columns; the matrix neither copies nor
  // frees them.
  return cv::Mat(kHeight, kWidth, CV_8UC4, src.bytes.data());
}

void BM_CvFlip(benchmark::State& state) {
  const cv::Mat src = SourceMat();
  cv::Mat dst = cv::Mat::zeros(kHeight, kWidth, CV_8UC4);
  const int type = static_cast<int>(state.range(0));
  // OpenCV counts differently: a positive code flips left-right, 0 top-bottom and a negative one
  // both.
  const int code = type == 0 ? 1 : type == 1 ? 0 : -1;
  for (auto _ : state) {
    cv::flip(src, dst, code);
    benchmark::DoNotOptimize(dst.data);
  }
  Report(state, static_cast<double>(kWidth) * kHeight);
}

void BM_CvRotate(benchmark::State& state) {
  const cv::Mat src = SourceMat();
  // Rows and columns are already those of the turned picture. With another size or type cv::rotate
  // would allocate a new matrix inside the loop.
  cv::Mat dst = cv::Mat::zeros(kWidth, kHeight, CV_8UC4);
  const int code = state.range(0) == 0 ? cv::ROTATE_90_CLOCKWISE : cv::ROTATE_90_COUNTERCLOCKWISE;
  for (auto _ : state) {
    cv::rotate(src, dst, code);
    benchmark::DoNotOptimize(dst.data);
  }
  Report(state, static_cast<double>(kWidth) * kHeight);
}

// Modes as the resize filter counts them: 0 bilinear, 1 cubic, 2 area.
void BM_CvResize(benchmark::State& state) {
  const cv::Mat src = SourceMat();
  const int w = static_cast<int>(state.range(1)), h = static_cast<int>(state.range(2));
  cv::Mat dst = cv::Mat::zeros(h, w, CV_8UC4);
  const int modes[3] = {cv::INTER_LINEAR, cv::INTER_CUBIC, cv::INTER_AREA};
  // The mode is used as an index unchecked, so the registered cases must keep to 0, 1 and 2.
  const int interpolation = modes[state.range(0)];
  for (auto _ : state) {
    cv::resize(src, dst, cv::Size(w, h), 0, 0, interpolation);
    benchmark::DoNotOptimize(dst.data);
  }
  Report(state, static_cast<double>(w) * h);
}

// The blur filter's kernel of a radius spans 2 * radius - 1 pixels. Into a second picture made
// beforehand: in place OpenCV would copy the picture into fresh memory on every run.
void BM_CvGaussianBlur(benchmark::State& state) {
  const cv::Mat src = SourceMat();
  cv::Mat dst = cv::Mat::zeros(kHeight, kWidth, CV_8UC4);
  // Always odd, as OpenCV requires: radius 2 gives 3, 10 gives 19, 30 gives 59 and 100 gives 199.
  const int size = 2 * static_cast<int>(state.range(0)) - 1;
  for (auto _ : state) {
    // With a sigma of 0 OpenCV derives it from the kernel size, 0.3 * ((size - 1) / 2 - 1) + 0.8:
    // 0.8 for size 3, 30.2 for size 199.
    cv::GaussianBlur(src, dst, cv::Size(size, size), 0);
    benchmark::DoNotOptimize(dst.data);
  }
  Report(state, static_cast<double>(kWidth) * kHeight);
}

#endif

}  // namespace

// The table in main finds cases by their full names, which these registrations form: arguments,
// argument names, a fixed iteration count and UseRealTime each add a part, as in
// BM_GaussianBlur/radius:2/iterations:2/real_time. A change to any of them needs the same change
// in the table.
BENCHMARK(BM_Memcpy)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_QImageMirrored)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond)->UseRealTime();
#ifdef ZUF_BENCH_OPENCV
BENCHMARK(BM_CvFlip)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_CvRotate)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_CvResize)
    ->ArgNames({"mode", "w", "h"})
    ->Args({0, 1000, 750})
    ->Args({1, 1000, 750})
    ->Args({2, 1000, 750})
    ->Args({0, 8000, 6000})
    ->Args({1, 8000, 6000})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(BM_CvGaussianBlur)
    ->ArgName("radius")
    ->Arg(2)
    ->Arg(10)
    ->Arg(30)
    ->Arg(100)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(2);
#endif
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
// Only the 1000 x 750 case has a row in main's table; the 8000 x 6000 one is just reported.
BENCHMARK(BM_QImageScaledSmooth)
    ->ArgNames({"w", "h"})
    ->Args({1000, 750})
    ->Args({8000, 6000})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
// Registered last because it overwrites the shared source: a case placed after it would work on
// blurred pixels instead of the generated ones. The count is fixed at two runs, so the library
// does not repeat the large radii to fill its minimum time.
BENCHMARK(BM_GaussianBlur)
    ->ArgName("radius")
    ->Arg(2)
    ->Arg(10)
    ->Arg(30)
    ->Arg(100)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(2);

// Each row holds a label, our case, its reference and the wanted ratio of the reference's time to
// ours: 0.5 allows twice the reference's time, 1.0 no more than the same. The cv rows are listed
// in every build, though their cases are registered only with ZUF_BENCH_OPENCV.
int main(int argc, char** argv) {
  const char* memcpyCase = "BM_Memcpy/real_time";
  return benchratio::Main(
      argc, argv,
      {
          {"rotate 90 (0) vs memcpy", "BM_Rotate/0/real_time", memcpyCase, 0.5},
          {"rotate 90 (1) vs memcpy", "BM_Rotate/1/real_time", memcpyCase, 0.5},
          {"flip left-right vs memcpy", "BM_Flip/0/real_time", memcpyCase, 0.5},
          {"flip top-bottom vs memcpy", "BM_Flip/1/real_time", memcpyCase, 0.5},
          {"flip both vs memcpy", "BM_Flip/2/real_time", memcpyCase, 0.5},
          {"flip left-right vs QImage", "BM_Flip/0/real_time", "BM_QImageMirrored/0/real_time", 1.0},
          {"flip top-bottom vs QImage", "BM_Flip/1/real_time", "BM_QImageMirrored/1/real_time", 1.0},
          {"flip both vs QImage", "BM_Flip/2/real_time", "BM_QImageMirrored/2/real_time", 1.0},
          {"flip left-right vs cv::flip", "BM_Flip/0/real_time", "BM_CvFlip/0/real_time", 1.0},
          {"flip top-bottom vs cv::flip", "BM_Flip/1/real_time", "BM_CvFlip/1/real_time", 1.0},
          {"flip both vs cv::flip", "BM_Flip/2/real_time", "BM_CvFlip/2/real_time", 1.0},
          {"rotate 90 (0) vs cv::rotate", "BM_Rotate/0/real_time", "BM_CvRotate/0/real_time", 1.0},
          {"rotate 90 (1) vs cv::rotate", "BM_Rotate/1/real_time", "BM_CvRotate/1/real_time", 1.0},
          {"bilinear 1000x750 vs cv INTER_LINEAR", "BM_Resize/mode:0/w:1000/h:750/real_time",
           "BM_CvResize/mode:0/w:1000/h:750/real_time", 1.0},
          {"cubic 1000x750 vs cv INTER_CUBIC", "BM_Resize/mode:1/w:1000/h:750/real_time",
           "BM_CvResize/mode:1/w:1000/h:750/real_time", 1.0},
          {"area 1000x750 vs cv INTER_AREA", "BM_Resize/mode:2/w:1000/h:750/real_time",
           "BM_CvResize/mode:2/w:1000/h:750/real_time", 1.0},
          {"bilinear 8000x6000 vs cv INTER_LINEAR", "BM_Resize/mode:0/w:8000/h:6000/real_time",
           "BM_CvResize/mode:0/w:8000/h:6000/real_time", 1.0},
          {"cubic 8000x6000 vs cv INTER_CUBIC", "BM_Resize/mode:1/w:8000/h:6000/real_time",
           "BM_CvResize/mode:1/w:8000/h:6000/real_time", 1.0},
          {"bilinear 1000x750 vs QImage smooth", "BM_Resize/mode:0/w:1000/h:750/real_time",
           "BM_QImageScaledSmooth/w:1000/h:750/real_time", 1.0},
          {"blur radius 2 vs cv::GaussianBlur", "BM_GaussianBlur/radius:2/iterations:2/real_time",
           "BM_CvGaussianBlur/radius:2/iterations:2/real_time", 0.5},
          {"blur radius 10 vs cv::GaussianBlur", "BM_GaussianBlur/radius:10/iterations:2/real_time",
           "BM_CvGaussianBlur/radius:10/iterations:2/real_time", 1.0},
          {"blur radius 30 vs cv::GaussianBlur", "BM_GaussianBlur/radius:30/iterations:2/real_time",
           "BM_CvGaussianBlur/radius:30/iterations:2/real_time", 1.0},
          {"blur radius 100 vs cv::GaussianBlur", "BM_GaussianBlur/radius:100/iterations:2/real_time",
           "BM_CvGaussianBlur/radius:100/iterations:2/real_time", 1.0},
      });
}
