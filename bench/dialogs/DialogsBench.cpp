// The picture chooser's list: listing a folder of 500 pictures (goal under 100 ms), and
// thumbnails per second, from the Exif previews of camera files (goal 100 per second, also
// through the list's worker with its pause per item) and from 4000 x 3000 JPEG files without
// one (a reduced decode). Runs headless (QT_QPA_PLATFORM=offscreen unless set).
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <vector>

#include <QApplication>

#include "dialogs/ImageListCtrl.h"
#include "platform/Fs.h"
#include "tests/imaging/ExifTestFiles.h"

namespace {

using Clock = std::chrono::steady_clock;

// Gives the folder in the form the fs calls take, so callers join file names with a backslash. The
// name is the same on each run, so a later run overwrites its files rather than adding more, which
// the exact counts checked below rely on.
std::string BenchFolder(const std::string& name) {
  const char* tmp = std::getenv("TMPDIR");
  const std::string native = std::string(tmp ? tmp : "/tmp") + "/bench_dialogs_" + name;
  fs::CreateDirectory(fs::FromNativePath(native));
  return fs::FromNativePath(native);
}

bool Write(const std::string& path, const exiftest::Bytes& bytes) {
  return fs::OverwriteFile(path, bytes.data(), bytes.size());
}

// A camera file: a 160 x 120 Exif preview before a main picture.
exiftest::Bytes CameraFile() {
  using namespace exiftest;
  // The preview is encoded first because its byte count goes into the entries that describe it.
  const Bytes preview = jpegtest::LibEncode(jpegfiletest::Solid(160, 120, 200, 120, 40), 160, 120, 85, 2, 1, 0);
  return exiftest::CameraFile(BuildTiff(StandardLayout(false, JpegPreviewEntries(preview.size()), preview)));
}

// A 4000 x 3000 photo-like JPEG without a preview.
exiftest::Bytes LargeJpeg() {
  constexpr int w = 4000, h = 3000;
  // 4000 x 3000 x 3 is 36,000,000 bytes, three per pixel with no padding between rows.
  exiftest::Bytes rgb(static_cast<std::size_t>(w) * h * 3);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      std::uint8_t* p = &rgb[(static_cast<std::size_t>(y) * w + x) * 3];
      // The cast keeps the low byte: x = 36 gives 252 and x = 37 gives 259, stored as 3. The steep
      // steps this makes give the decoder more work than a flat picture would.
      p[0] = static_cast<std::uint8_t>(x * 7);
      p[1] = static_cast<std::uint8_t>(y * 3);
      p[2] = static_cast<std::uint8_t>((x + y) / 16);
    }
  return jpegtest::LibEncode(rgb, w, h, 90, 2, 2, 0);
}

void ReportMs(benchmark::State& state, double seconds) {
  // A mean over the rounds: 0.5 s over 10 iterations reports 50. Call it after the loop, when
  // iterations() holds the full count.
  state.counters["ms"] = benchmark::Counter(seconds * 1000.0 / static_cast<double>(state.iterations()));
}

// The library's own time column covers the whole loop body, the emptying Refresh included; the ms
// counter holds the second Refresh alone.
void BM_ListFiveHundredPictures(benchmark::State& state) {
  const std::string folder = BenchFolder("list");
  const exiftest::Bytes camera = CameraFile();
  // Odd numbers get the upper-case extension (P1000.jpg, P1001.JPG), so the count of 500 holds
  // only if both spellings are listed.
  for (int i = 0; i < 500; ++i)
    if (!Write(folder + "\\P" + std::to_string(1000 + i) + (i % 2 ? ".JPG" : ".jpg"), camera)) {
      state.SkipWithError("cannot write the pictures");
      return;
    }
  CImageListCtrl list;
  list.CreateThumbnailList();
  list.m_strFolder = folder;
  double seconds = 0;
  for (auto _ : state) {
    list.m_strFolder.clear();
    list.Refresh();  // stops the worker of the previous round outside the measured part
    list.m_strFolder = folder;
    const auto start = Clock::now();
    list.Refresh();
    seconds += std::chrono::duration<double>(Clock::now() - start).count();
    if (list.count() != 500) state.SkipWithError("not every picture listed");
  }
  ReportMs(state, seconds);
}

// Expects the picture to be written already, so that neither encoding nor writing it enters the
// rate. A negative index counts as failure and ends the case.
void ThumbnailRate(benchmark::State& state, const std::string& path) {
  ThumbnailImageList images;
  double seconds = 0;
  for (auto _ : state) {
    const auto start = Clock::now();
    const int index = CImageListCtrl::MakeThumbnail(path, &images);
    seconds += std::chrono::duration<double>(Clock::now() - start).count();
    if (index < 0) {
      state.SkipWithError("no thumbnail");
      return;
    }
    // Emptied after the clock was read, so a long run neither piles up thumbnails nor pays for
    // dropping them in the figures.
    if (images.GetImageCount() > 1000) images.RemoveAll();
  }
  // 200 iterations in 2 measured seconds give 100 per second.
  state.counters["per_s"] = benchmark::Counter(static_cast<double>(state.iterations()) / seconds);
  ReportMs(state, seconds);
}

void BM_ThumbnailFromExifPreview(benchmark::State& state) {
  const std::string path = BenchFolder("exif") + "\\camera.jpg";
  if (!Write(path, CameraFile())) return state.SkipWithError("cannot write the picture");
  ThumbnailRate(state, path);
}

void BM_ThumbnailFrom4000x3000Jpeg(benchmark::State& state) {
  const std::string path = BenchFolder("large") + "\\large.jpg";
  if (!Write(path, LargeJpeg())) return state.SkipWithError("cannot write the picture");
  ThumbnailRate(state, path);
}

// The worker over 100 camera files, from the listing until the last thumbnail has landed.
void BM_WorkerThumbnailsFromExifPreviews(benchmark::State& state) {
  const std::string folder = BenchFolder("worker");
  const exiftest::Bytes camera = CameraFile();
  for (int i = 0; i < 100; ++i)
    if (!Write(folder + "\\C" + std::to_string(100 + i) + ".jpg", camera))
      return state.SkipWithError("cannot write the pictures");
  CImageListCtrl list;
  list.CreateThumbnailList();
  double seconds = 0;
  for (auto _ : state) {
    list.m_strFolder = folder;
    const auto start = Clock::now();
    list.Refresh();
    while (list.IsWorkerRunning()) QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
    // The worker can end with its last results still queued for the list. They are delivered here,
    // inside the measured time and before the count is checked.
    QCoreApplication::sendPostedEvents(&list);
    seconds += std::chrono::duration<double>(Clock::now() - start).count();
    // The exact count also fails if thumbnails of the round before were still in the list.
    if (list.GetImageList()->GetImageCount() != 100) state.SkipWithError("thumbnails missing");
  }
  // Each round makes 100 thumbnails, so 3 rounds in 3 s report 100 per second.
  state.counters["per_s"] = benchmark::Counter(100.0 * static_cast<double>(state.iterations()) / seconds);
  ReportMs(state, seconds);
}

BENCHMARK(BM_ListFiveHundredPictures)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ThumbnailFromExifPreview)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ThumbnailFrom4000x3000Jpeg)->Unit(benchmark::kMillisecond);
// A fixed 3 rounds, as each one waits through the worker's pause for 100 items.
BENCHMARK(BM_WorkerThumbnailsFromExifPreviews)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

int main(int argc, char** argv) {
  // Has to come before the QApplication, which picks its platform plugin while it is constructed.
  // A value already in the environment is kept.
  if (!std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
  QApplication app(argc, argv);
  // Initialize takes out the flags it knows, after QApplication has taken its own; an argument
  // left over ends the run with 1 before a case starts.
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
