// Printing an A4 layout with 8 insert frames holding pictures of 4000 x 3000 through a client
// callback at 300 dpi, in bands of 256 rows: the callback places each picture
// (CalcPicturePlacement) and samples it into the band's pixels, as a printing client does. The
// pictures are computed, not held, so the figure is the SDK and one band buffer.
// Also: reading the shooting data of 1,000 Exif JPEG files.
#include <benchmark/benchmark.h>
#include <stdlib.h>
#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "package/PathBuffer.h"
#include "platform/Fs.h"
#include "sdk/ReadImageMetadata.h"
#include "sdk/ZUF_SDK_PACK.h"
#include "tests/sdk/ExifBuilder.h"

namespace {

// The eight frames form a grid of two columns and four rows, numbered from 1, and each is followed
// by a text that belongs to the same number.
std::string Layout() {
  std::string s = "[HEADER]\r\nHdRevision=02.10\r\nHdTitle=\"Bench\"\r\nHdDirection=Vertical\r\n"
                  "HdMargines=42,42,42,42\r\nHdPhysicalPaperSize=A4\r\n[PAGE]\r\n";
  for (int i = 0; i < 8; ++i) {
    const int col = i % 2, row = i / 2;
    // A frame is 1300 by 900 units and the next starts 100 further on. For i = 5, col is 1 and row
    // is 2, which gives 1440,2040 to 2740,2940.
    s += "DrawPicture(\"\"," + std::to_string(i + 1) + "," + std::to_string(40 + col * 1400) + "," +
         std::to_string(40 + row * 1000) + "," + std::to_string(1340 + col * 1400) + "," +
         std::to_string(940 + row * 1000) + ",4,0,4)\r\n";
    s += "DrawStrings(\"\"," + std::to_string(i + 1) + ",\"%N\"," + std::to_string(40 + col * 1400) + "," +
         std::to_string(950 + row * 1000) + ",400,990,0,\"Gothic\",0,0,0,0)\r\n";
  }
  return s;
}

// Plays the printing client with a single band of pixels as its only storage. BeginBand sets the
// band's place and size, PrintPicture fills the part of a picture that falls into it, and EndBand
// ends it. Previews, lines and texts are accepted and not drawn, so they add only the cost of the
// call.
class BandPainter : public ZUFDrawCallback {
 public:
  // The SDK object is borrowed, not owned, and must outlive each PrintPicture call.
  explicit BandPainter(ZUF_SDK* sdk) : m_sdk(sdk) {}
  std::vector<std::uint32_t> band;
  // bandTop is the page row held in the band's first row. Until BeginBand has run there are no
  // rows, and PrintPicture's row loop finds nothing to fill.
  int bandTop = 0, bandWidth = 0, bandRows = 0;
  // Adds up over the bands and iterations of a run and is never reset, which the MP/s rate relies
  // on.
  std::uint64_t pixels = 0;

  int PreviewPicture(const ZUFFrameImage*, void*, const ZUFPictureDraw*, int*) override { return 0; }
  int PreviewLine(void*, const ZUFLineDraw*) override { return 0; }
  int PreviewString(void*, const ZUFStringDraw*) override { return 0; }
  int PrintPicture(const ZUFFrameImage* image, void*, const ZUFPictureDraw* d, int*, const ZUFPageRecord*,
                   const ZUFBandRecord*, int) override {
    if (d->rect.left < 0) return 0;
    ZUFPlacement in;
    in.pictureHeight = image->height;
    in.pictureWidth = image->width;
    in.frame = d->rect;
    in.rotation = d->rotation;
    in.fit = d->fit;
    in.alignment = d->alignment;
    ZUFPlacementResult out;
    if (m_sdk->CalcPicturePlacement(&in, &out) != 0) return 1;
    const RECT& t = out.target;
    // Rectangle edges are inclusive, hence the -1 here and the +1 in the scales. A target covering
    // rows 100 to 400 meets the band 256 to 511 in rows 256 to 400; a picture outside the band
    // gives y0 > y1 and the loop does not run.
    const int y0 = std::max<int>(t.top, bandTop), y1 = std::min<int>(t.bottom, bandTop + bandRows - 1);
    const int x0 = std::max<int>(t.left, 0), x1 = std::min<int>(t.right, bandWidth - 1);
    // Source pixels per target pixel: 4000 source columns over 1000 target columns give 4.0, so
    // the last target column, offset 999, reads source offset 3996 and stays inside the picture.
    const double sx = double(out.source.right - out.source.left + 1) / (t.right - t.left + 1);
    const double sy = double(out.source.bottom - out.source.top + 1) / (t.bottom - t.top + 1);
    for (int y = y0; y <= y1; ++y) {
      // Measured from the top of the target, not of the band, so a picture cut by a band edge
      // continues in the next band without a jump.
      const int py = out.source.top + int((y - t.top) * sy);
      std::uint32_t* row = &band[std::size_t(y - bandTop) * bandWidth];
      for (int x = x0; x <= x1; ++x) {
        const int px = out.source.left + int((x - t.left) * sx);
        row[x] = std::uint32_t(px * 2654435761u ^ py * 40503u);  // a computed picture
      }
      pixels += std::uint64_t(x1 - x0 + 1);
    }
    return 0;
  }
  int PrintLine(void*, const ZUFLineDraw*, const ZUFPageRecord*, const ZUFBandRecord*) override { return 0; }
  int PrintString(void*, const ZUFStringDraw*, const ZUFPageRecord*, const ZUFBandRecord*) override { return 0; }
  int BeginBand(void*, const ZUFBandRecord* b) override {
    // The band's bounds are inclusive: top 256 and bottom 511 make 256 rows. The width counts from
    // column 0, so page columns index a row directly.
    bandTop = b->top;
    bandRows = b->bottom - b->top + 1;
    bandWidth = b->right + 1;
    // Refills the whole band, so nothing of the band before shows through; the storage is reused
    // while it is large enough.
    band.assign(std::size_t(bandRows) * bandWidth, 0xFFFFFFFFu);
    return 0;
  }
  int EndBand(void*, const ZUFBandRecord*, int*) override {
    // Makes the pixels count as used, so the compiler cannot drop the work that filled them.
    benchmark::DoNotOptimize(band.data());
    return 0;
  }
  int BeginPage(void*, const ZUFPageRecord*) override { return 0; }
  int EndPage(void*, const ZUFPageRecord*, int*) override { return 0; }

 private:
  ZUF_SDK* m_sdk;
};

void BM_PrintA4EightPictures300dpi(benchmark::State& state) {
  ZUF_SDK_PACK sdk;
  const std::string script = Layout();
  PathBuffer folder;
  if (sdk.OpenLayoutFromMemory(&folder, int(script.size()), script.data()) != 0) {
    state.SkipWithError("open failed");
    return;
  }
  ZUFScaleRecord scale;
  scale.mode = ZUFScaleRecord::kByResolution;
  scale.resolution = 300.0;
  sdk.SetScale(0, &scale);
  BandPainter painter(&sdk);
  sdk.SetDrawCallback(&painter);
  // One image for each numbered frame. Only the sizes are set, as PrintPicture reads nothing else
  // from an image.
  std::vector<ZUFFrameImage> images(8);
  for (ZUFFrameImage& i : images) {
    i.height = 3000;
    i.width = 4000;
  }
  ZUFPageLimits limits{256, 0, 0};
  std::chrono::steady_clock::duration total{};
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    if (sdk.PrintLayout(8, images.data(), nullptr, &limits) != 0) {
      state.SkipWithError("print failed");
      break;
    }
    total += std::chrono::steady_clock::now() - start;
  }
  // The peak belongs to the whole process, so benchmarks that ran earlier count too. On Linux
  // ru_maxrss is in KiB, hence the division by 1024.
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  state.counters["s"] = benchmark::Counter(std::chrono::duration<double>(total).count(), benchmark::Counter::kAvgIterations);
  state.counters["peak_MiB"] = double(usage.ru_maxrss) / 1024.0;
  state.counters["MP/s"] = benchmark::Counter(double(painter.pixels) / 1e6, benchmark::Counter::kIsRate);
}
BENCHMARK(BM_PrintA4EightPictures300dpi)->Unit(benchmark::kMillisecond)->UseRealTime();

constexpr int kPhotos = 1000;

const std::string& PhotoFolder() {
  // Never destroyed, because the removal at exit asks for the path again.
  static const std::string& root = *new std::string([] {
    const char* tmp = getenv("TMPDIR");
    std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/bench_meta-XXXXXX";
    if (!mkdtemp(pattern.data())) std::abort();
    for (int n = 0; n < kPhotos; ++n) {
      exiftest::Tiff t(n % 2 == 1);
      // Both directories exist before either is filled, because the first one's pointer entry
      // needs the index of the second.
      const int d0 = t.Add({}), ex = t.Add({});
      t.At(d0).entries = {t.Ascii(271, "Maker"), t.Ascii(272, "Cam " + std::to_string(n)),
                          t.Ascii(306, "2004:03:06 10:00:00"), t.Pointer(34665, ex)};
      t.At(ex).entries = {t.Ratio(0x829A, 1, 250), t.Ratio(0x829D, 28, 10), t.Short(0x8827, 200),
                          {0x9000, 7, 4, "0221"}, t.Ascii(0x9003, "2004:03:05 09:08:07"), t.Short(0x9209, 1)};
      // Exif, then 200 KiB of image data the reader must not read.
      std::ofstream(pattern + "/IMG_" + std::to_string(n) + ".JPG", std::ios::binary)
          << exiftest::Jpeg(exiftest::Jfif() + exiftest::ExifSegment(t.Bytes())) + std::string(200 * 1024, '\x55');
    }
    std::atexit([] { std::filesystem::remove_all(PhotoFolder()); });
    return pattern;
  }());
  return root;
}

void BM_ReadMetadata1000Jpegs(benchmark::State& state) {
  std::vector<std::string> paths;
  // The first PhotoFolder() call writes the files, so this stays ahead of the timed loop.
  for (int n = 0; n < kPhotos; ++n) paths.push_back(fs::FromNativePath(PhotoFolder() + "/IMG_" + std::to_string(n) + ".JPG"));
  std::int64_t files = 0;
  for (auto _ : state) {
    for (const std::string& p : paths) {
      ImageMetadata meta;
      PrintCorrectionData pc;
      int st = 0;
      // Leaves the function, not just the inner loop, so a failed run reports no files/s.
      if (ReadImageMetadata(p.c_str(), &meta, &st, &pc) != kMetadataExif220) {
        state.SkipWithError("read failed");
        return;
      }
      ++files;
    }
  }
  state.counters["files/s"] = benchmark::Counter(double(files), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_ReadMetadata1000Jpegs)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
