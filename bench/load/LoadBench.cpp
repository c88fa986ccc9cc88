// Load's time and peak memory: an 8192 x 8192 JPEG, and three tiny files that claim huge
// pictures (which must be refused within 0.2 s and 50 MB). Every load runs in a forked child,
// so its peak resident size (the child's maximum, less that of a child doing nothing) belongs
// to that load alone.
#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>

#include "ImageProcessing/BMPFile.h"
#include "ImageProcessing/Image.h"
#include "ImageProcessing/JpegFile.h"
#include "ImageProcessing/TIFFFile.h"
#include "foundation/MemoryBlock.h"
#include "platform/Fs.h"
#include "tests/imaging/HostileSizeFiles.h"

namespace {

// The defaults stand for a run that gave no answer: a failed pipe returns them unchanged, and
// result stays -1 when the child ends before writing its two numbers.
struct Measure {
  double peakMB = 0;
  double ms = 0;
  int result = -1;
};

// Runs body in a child; answers the child's peak resident size, its time and body's result.
template <typename Body>
Measure InChild(Body body) {
  int pipeFd[2];
  if (pipe(pipeFd) != 0) return {};
  const pid_t pid = fork();
  if (pid == 0) {
    close(pipeFd[0]);
    const auto start = std::chrono::steady_clock::now();
    const int result = body();
    const double ms =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    // An int fits a double exactly, so one array of two doubles carries both values through the
    // pipe in a single write.
    const double out[2] = {ms, static_cast<double>(result)};
    if (write(pipeFd[1], out, sizeof out) != static_cast<ssize_t>(sizeof out)) _exit(1);
    // _exit leaves out the exit handlers and the stdio buffers copied from the parent, so the
    // child neither prints pending output twice nor runs the parent's teardown.
    _exit(0);
  }
  // The parent gives up its write end before reading; while it stayed open, a child that died
  // without writing would leave the read below waiting for ever.
  close(pipeFd[1]);
  double in[2] = {0, -1};
  const bool got = read(pipeFd[0], in, sizeof in) == static_cast<ssize_t>(sizeof in);
  close(pipeFd[0]);
  int status = 0;
  rusage usage{};
  // wait4 gives the usage of this one child, where getrusage(RUSAGE_CHILDREN) would give the
  // largest peak among all children waited for so far.
  wait4(pid, &status, 0, &usage);
  Measure m;
  m.peakMB = static_cast<double>(usage.ru_maxrss) / 1024.0;  // kilobytes on Linux
  if (got) {
    m.ms = in[0];
    m.result = static_cast<int>(in[1]);
  }
  return m;
}

// Made on the first call and kept for the run; an empty TMPDIR counts as unset. mkdtemp replaces
// the X's inside pattern itself, so the string returned is the real name.
std::string Folder() {
  static std::string folder = [] {
    const char* tmp = std::getenv("TMPDIR");
    std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/zuf-bench-load-XXXXXX";
    return mkdtemp(pattern.data()) ? pattern : std::string();
  }();
  return folder;
}

void WriteBytes(const std::string& native, const hostilesize::Bytes& bytes) {
  std::ofstream(native, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                static_cast<std::streamsize>(bytes.size()));
}

// The big picture is made in a child too, so the measuring children start small.
std::string BigJpeg() {
  static std::string path = [] {
    // Folder() runs here in the parent: first called inside the child, its static would be lost
    // with that process.
    const std::string native = Folder() + "/big.jpg";
    InChild([&] {
      constexpr int kSide = 8192;
      // 8192 * 8192 * 4 is 268,435,456, which still fits an int. The child's exit gives the memory
      // back.
      BYTE* pixels = static_cast<BYTE*>(AllocVirtualMemory(kSide * kSide * 4));
      if (!pixels) return 1;
      for (std::int64_t i = 0; i < std::int64_t{kSide} * kSide * 4; ++i) {
        pixels[i] = static_cast<BYTE>((i * 7) ^ (i >> 13));
      }
      return CJpegFile().SaveRawQuality(fs::FromNativePath(native), pixels, nullptr, kSide, kSide,
                                        0, 90);
    });
    return fs::FromNativePath(native);
  }();
  return path;
}

void Report(benchmark::State& state, const Measure& m, double baselineMB) {
  state.counters["ms"] = m.ms;
  state.counters["peak_MB"] = m.peakMB;
  state.counters["above_idle_MB"] = m.peakMB - baselineMB;
  state.counters["result"] = m.result;
}

double IdlePeak() {
  static const double idle = InChild([] { return 0; }).peakMB;
  return idle;
}

// The image lives and dies in the child, so the parent doesn't grow from one iteration to the
// next. path is ready before the call, which keeps making the file out of the measured time.
template <typename File>
void LoadCase(benchmark::State& state, const std::string& path) {
  const double idle = IdlePeak();
  Measure m;
  for (auto _ : state) {
    m = InChild([&] {
      CImage image;
      return File().Load(path, &image);
    });
    // The library wants seconds: a load of 150 ms is passed as 0.15.
    state.SetIterationTime(m.ms / 1000.0);
  }
  // The counters show the last iteration only, while the library's own time column covers all of
  // them.
  Report(state, m, idle);
}

void BM_LoadJpeg8192(benchmark::State& state) { LoadCase<CJpegFile>(state, BigJpeg()); }

void BM_RefuseTinyBmp(benchmark::State& state) {
  const std::string native = Folder() + "/tiny.bmp";
  WriteBytes(native, hostilesize::TinyBmp());
  LoadCase<CBMPFile>(state, fs::FromNativePath(native));
}

void BM_RefuseTinyJpeg(benchmark::State& state) {
  const std::string native = Folder() + "/tiny.jpg";
  WriteBytes(native, hostilesize::TinyJpeg());
  LoadCase<CJpegFile>(state, fs::FromNativePath(native));
}

void BM_RefuseTallTiff(benchmark::State& state) {
  const std::string native = Folder() + "/tall.tif";
  hostilesize::WriteTinyTiff(native);
  LoadCase<CTiffFile>(state, fs::FromNativePath(native));
}

}  // namespace

// UseManualTime makes the child's own clock count, without the fork and the wait around it.
BENCHMARK(BM_LoadJpeg8192)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RefuseTinyBmp)->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RefuseTinyJpeg)->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RefuseTallTiff)->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
  // The final 0 keeps a platform already set in the environment.
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  const std::string folder = Folder();
  // These names must match the ones the cases write, since rmdir removes only an empty folder. A
  // case left out by a filter has no file, and its remove then simply fails.
  for (const char* name : {"/big.jpg", "/tiny.bmp", "/tiny.jpg", "/tall.tif"}) {
    std::remove((folder + name).c_str());
  }
  rmdir(folder.c_str());
  return 0;
}
