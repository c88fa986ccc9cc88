// Bitmap files from outside: the raw reads, the work-file read and the image loads. The colours
// of a user picture read must be the ones Qt's own bitmap reader gives for the same file, when
// it reads it, within kTolerance.
#include <QImage>
#include <QString>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <optional>
#include <vector>

#include "ImageProcessing/BMPFile.h"
#include "ImageProcessing/Image.h"
#include "foundation/MemoryBlock.h"
#include "fuzz/FuzzInputFile.h"
#include "fuzz/PixelCompare.h"

namespace {

// Both readers take the colours straight from the file's samples or colour table: any sample
// differs by nothing.
constexpr int kTolerance = 0;

std::uint32_t Word32(const std::uint8_t* p) { return p[0] | p[1] << 8 | p[2] << 16 | std::uint32_t{p[3]} << 24; }

// Which pixels a run-length coded picture sets, top row first, by the format's codes: a run of
// one colour or index pair, an escape 0 with 0 (row end), 1 (picture end), 2 (a move right and
// up) or an absolute run padded to a word. The pixels the codes skip are no part of the picture
// (each reader shows its own background), so only the set ones are compared. Empty for a file
// that is not run-length coded (every pixel is compared); nothing (no comparison at all) for a
// stream that writes past its row or picture or stops without its end code, uncoded pixels
// cut short by the file's end, or a colour table that is not whole.
std::optional<std::vector<bool>> RunLengthPixelsSet(const std::uint8_t* data, std::size_t size, int width,
                                                   int height) {
  if (size < 26) return std::nullopt;
  const bool core = Word32(data + 14) == 12;
  if (!core && size < 54) return std::nullopt;
  const std::uint32_t compression = core ? 0 : Word32(data + 30);
  const int bits = core ? data[24] | data[25] << 8 : data[28] | data[29] << 8;
  if (bits <= 8) {
    // A colour table that names fewer colours than the indices reach, or runs into the pixels,
    // is read differently by each reader.
    const std::uint32_t used = core ? 0 : Word32(data + 46);
    if (used != 0 && used != (1u << bits)) return std::nullopt;
    const std::uint64_t table = (std::uint64_t{1} << bits) * (core ? 3 : 4);
    if (14 + std::uint64_t{Word32(data + 14)} + table > Word32(data + 10)) return std::nullopt;
  }
  if (compression == 0) {
    // Another reader fills a picture cut short in its own way.
    const std::uint64_t row = (std::uint64_t{static_cast<unsigned>(width)} * bits + 31) / 32 * 4;
    if (Word32(data + 10) + row * static_cast<unsigned>(height) > size) return std::nullopt;
    return std::vector<bool>();
  }
  if (!((compression == 1 && bits == 8) || (compression == 2 && bits == 4))) return std::vector<bool>();
  std::vector<bool> set(static_cast<std::size_t>(width) * height, false);
  std::size_t at = Word32(data + 10);
  int x = 0, y = 0;  // y counts from the bottom row
  const auto mark = [&](int n) {
    if (x + n > width || y >= height) return false;
    for (int i = 0; i < n; ++i) set[static_cast<std::size_t>(height - 1 - y) * width + x + i] = true;
    x += n;
    return true;
  };
  while (at + 1 < size) {
    const int count = data[at], code = data[at + 1];
    at += 2;
    if (count > 0) {
      if (!mark(count)) return std::nullopt;
    } else if (code == 0) {
      x = 0;
      ++y;
    } else if (code == 1) {
      return set;
    } else if (code == 2) {
      if (at + 1 >= size) return std::nullopt;
      x += data[at];
      y += data[at + 1];
      at += 2;
      if (x > width || y > height) return std::nullopt;
    } else {
      if (!mark(code)) return std::nullopt;
      const std::size_t bytes = bits == 8 ? code : (code + 1) / 2;
      at += (bytes + 1) / 2 * 2;
    }
  }
  return std::nullopt;
}

void CompareWithQt(const std::string& path, const std::uint8_t* data, std::size_t size, const BYTE* pixels,
                   int width, int height) {
  const std::optional<std::vector<bool>> set = RunLengthPixelsSet(data, size, width, height);
  if (!set) return;
  QImage image;
  if (!image.load(QString::fromStdString(fs::ToNativePath(path)), "BMP")) return;
  image = image.convertToFormat(QImage::Format_RGB888);
  fuzzpixels::Picture theirs(image.width(), image.height(), 3);
  for (int y = 0; y < image.height(); ++y) {
    const uchar* row = image.constScanLine(y);
    for (int x = 0; x < image.width() * 3; ++x) theirs.samples[static_cast<std::size_t>(y) * image.width() * 3 + x] = row[x];
  }
  fuzzpixels::Picture ours = fuzzpixels::FromBottomUpBgr(pixels, nullptr, width, height);
  if (!set->empty() && theirs.width == width && theirs.height == height) {
    for (std::size_t i = 0; i < set->size(); ++i) {
      if ((*set)[i]) continue;
      for (int c = 0; c < 3; ++c) ours.samples[i * 3 + c] = theirs.samples[i * 3 + c] = 0;
    }
  }
  fuzzpixels::Compare("fuzz_bmp", "ReadRaw", ours, theirs, kTolerance);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string& path = fuzzinput::Write(data, size);
  // The limit keeps each run small; the readers' own ceiling is tested by the unit tests.
  const int limit[2] = {2048, 2048};
  BYTE* pixels = nullptr;
  BYTE* plane = nullptr;
  int dims[2] = {0, 0};
  const int raw = CBMPFile().ReadRaw(path, &pixels, &plane, dims, limit);
  if (raw == IMG_OK) {
    CompareWithQt(path, data, size, pixels, dims[0], dims[1]);
    FreeVirtualMemory(pixels);
    FreeVirtualMemory(plane);
    CImage image;
    CBMPFile().Load(path, &image);
    CImage fitted;
    double scale = 0;
    CBMPFile().LoadFitted(path, &fitted, 64, 48, dims, &scale, 0, FALSE, limit);
  }
  BYTE* rows = nullptr;
  if (CBMPFile().ReadRaw32(path, &rows, dims) == IMG_OK) {
    FreeVirtualMemory(rows);
    if (static_cast<std::int64_t>(dims[0]) * dims[1] <= 2048 * 2048) {
      CImage image;
      CBMPFile().LoadWithAlpha(path, &image);
    }
  }
  return 0;
}
