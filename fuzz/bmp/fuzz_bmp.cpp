// Bitmap files from outside: the raw reads, the work-file reads and the image loads. The colours
// of a user picture read must be the ones Qt's own bitmap reader gives for the same file, when
// it reads it, within kTolerance, on every road (raw, image, fitted); a work file's pixels and
// mask must be its rows as stored.
#include <QImage>
#include <QString>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <optional>
#include <vector>

#include "ImageProcessing/BMPFile.h"
#include "ImageProcessing/Image.h"
#include "foundation/MemoryBlock.h"
#include "fuzz/FuzzInputFile.h"
#include "fuzz/ImageCompare.h"
#include "fuzz/PixelCompare.h"
#include "fuzz/Refusal.h"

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

// ReadRaw's picture against Qt's; true when Qt read the file and the pictures were compared.
bool CompareWithQt(const std::string& path, const std::uint8_t* data, std::size_t size, const BYTE* pixels,
                   int width, int height) {
  const std::optional<std::vector<bool>> set = RunLengthPixelsSet(data, size, width, height);
  if (!set) return false;
  QImage image;
  if (!image.load(QString::fromStdString(fs::ToNativePath(path)), "BMP")) return false;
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
  return true;
}

// Whether the file is a user picture to read: one of the forms the format's user pictures take
// (a core or a 40-byte info header, one plane, 1, 4, 8 or 24 bits, uncompressed or run-length
// coded, a positive size within the limit, pixels after the headers), whose pixels or codes are whole
// (RunLengthPixelsSet), and which Qt's reader reads at that size.
bool QtTakesWhole(const std::string& path, const std::uint8_t* data, std::size_t size, const int* limit) {
  if (size < 26 || data[0] != 'B' || data[1] != 'M') return false;
  const bool core = Word32(data + 14) == 12;
  if (!core && (size < 54 || Word32(data + 14) != 40 || Word32(data + 30) > 2)) return false;
  const int planes = core ? data[22] | data[23] << 8 : data[26] | data[27] << 8;
  const int bits = core ? data[24] | data[25] << 8 : data[28] | data[29] << 8;
  if (planes != 1 || (bits != 1 && bits != 4 && bits != 8 && bits != 24)) return false;
  // Pixels that start inside the headers, or past the file's end, are damage the reader refuses.
  const std::uint64_t offset = Word32(data + 10), headers = 14 + std::uint64_t{Word32(data + 14)};
  if (offset != 0 && (offset < headers || offset >= size)) return false;
  // Plain rows whole from where they start (after the headers and colour table for an offset of
  // 0), the last row's padding aside.
  const std::uint32_t compression = core ? 0 : Word32(data + 30);
  const std::int64_t w = core ? data[18] | data[19] << 8 : static_cast<std::int32_t>(Word32(data + 18));
  const std::int64_t h = core ? data[20] | data[21] << 8 : static_cast<std::int32_t>(Word32(data + 22));
  if (compression == 0 && w > 0 && h > 0) {
    const std::uint64_t entries = bits <= 8 ? (!core && Word32(data + 46) ? Word32(data + 46) : 1u << bits) : 0;
    const std::uint64_t start = offset ? offset : headers + entries * (core ? 3 : 4);
    const std::uint64_t row = (static_cast<std::uint64_t>(w) * bits + 31) / 32 * 4;
    if (start + row * static_cast<std::uint64_t>(h - 1) + (static_cast<std::uint64_t>(w) * bits + 7) / 8 > size) {
      return false;
    }
  }
  const std::int64_t width = core ? data[18] | data[19] << 8 : static_cast<std::int32_t>(Word32(data + 18));
  const std::int64_t height = core ? data[20] | data[21] << 8 : static_cast<std::int32_t>(Word32(data + 22));
  if (width <= 0 || height <= 0 || width > limit[0] || height > limit[1]) return false;
  if (!RunLengthPixelsSet(data, size, static_cast<int>(width), static_cast<int>(height))) return false;
  QImage image;
  return image.load(QString::fromStdString(fs::ToNativePath(path)), "BMP") && image.width() == width &&
         image.height() == height;
}

// A 32-bit work file as its bytes give it: an info header of 40 bytes, one plane, no
// compression, a positive size, and every row (bottom-up blue, green, red, mask) in the file
// from the data offset (0: right after the headers). Nothing for any other file.
struct WorkFile {
  int width = 0, height = 0;
  const std::uint8_t* rows = nullptr;
};

std::optional<WorkFile> WorkFileOf(const std::uint8_t* data, std::size_t size) {
  if (size < 54 || data[0] != 'B' || data[1] != 'M' || Word32(data + 14) != 40) return std::nullopt;
  const int planes = data[26] | data[27] << 8, bits = data[28] | data[29] << 8;
  const std::int32_t width = static_cast<std::int32_t>(Word32(data + 18));
  const std::int32_t height = static_cast<std::int32_t>(Word32(data + 22));
  if (planes != 1 || bits != 32 || Word32(data + 30) != 0 || width <= 0 || height <= 0) return std::nullopt;
  std::uint64_t offset = Word32(data + 10);
  if (offset == 0) offset = 54;
  if (offset < 54 || offset >= size) return std::nullopt;
  if (std::uint64_t{4} * static_cast<std::uint32_t>(width) * static_cast<std::uint32_t>(height) > size - offset) {
    return std::nullopt;
  }
  return WorkFile{width, height, data + offset};
}

[[noreturn]] void Mismatch(const char* what) {
  std::fprintf(stderr, "fuzz_bmp: %s\n", what);
  __builtin_trap();
}

// The work-file reads against the file's own rows: the raw read byte for byte, the image load
// as colours with the fourth byte as its mask.
void CheckWorkFile(const std::string& path, const std::uint8_t* data, std::size_t size) {
  const std::optional<WorkFile> file = WorkFileOf(data, size);
  BYTE* rows = nullptr;
  int dims[2] = {0, 0};
  const int raw = CBMPFile().ReadRaw32(path, &rows, dims);
  if ((raw == IMG_OK) != file.has_value()) Mismatch("ReadRaw32 reads a file that is not a whole work file, or refuses one");
  if (!file) return;
  if (dims[0] != file->width || dims[1] != file->height) Mismatch("ReadRaw32's size is not the file's");
  const std::size_t bytes = std::size_t{4} * file->width * file->height;
  if (std::memcmp(rows, file->rows, bytes) != 0) Mismatch("ReadRaw32's rows are not the file's");
  FreeVirtualMemory(rows);
  if (bytes > std::size_t{4} * 2048 * 2048) return;
  CImage image;
  if (CBMPFile().LoadWithAlpha(path, &image) != IMG_OK) Mismatch("LoadWithAlpha refuses a work file ReadRaw32 reads");
  fuzzpixels::Picture expected(file->width, file->height, 4);
  for (int y = 0; y < file->height; ++y) {
    const std::uint8_t* row = file->rows + std::size_t{4} * file->width * (file->height - 1 - y);
    for (int x = 0; x < file->width; ++x) {
      expected.At(x, y, 0) = row[4 * x + 2];
      expected.At(x, y, 1) = row[4 * x + 1];
      expected.At(x, y, 2) = row[4 * x];
      expected.At(x, y, 3) = row[4 * x + 3];
    }
  }
  fuzzpixels::Compare("fuzz_bmp", "LoadWithAlpha", fuzzimage::FromImage(image, true), expected, kTolerance);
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
  if (raw != IMG_OK && QtTakesWhole(path, data, size, limit)) fuzzrefusal::RefusedPicture("fuzz_bmp", "ReadRaw", raw);
  if (raw == IMG_OK) {
    const int width = dims[0], height = dims[1];
    // A user picture has no mask: its plane is opaque throughout.
    for (std::size_t i = 0; i < static_cast<std::size_t>(width) * height; ++i) {
      if (plane[i] != 0) Mismatch("ReadRaw's mask plane is not opaque");
    }
    // Once ReadRaw's picture is Qt's, the other roads must give that picture: they share its
    // converters, and a file Qt reads differently (skipped run-length pixels) is then still
    // compared whole.
    const bool checked = CompareWithQt(path, data, size, pixels, width, height);
    const fuzzpixels::Picture raw = fuzzpixels::FromBottomUpBgr(pixels, nullptr, width, height);
    FreeVirtualMemory(pixels);
    FreeVirtualMemory(plane);
    CImage image;
    const int loaded = CBMPFile().Load(path, &image);
    if (loaded != IMG_OK) fuzzrefusal::RefusedPicture("fuzz_bmp", "Load, of a picture ReadRaw reads,", loaded);
    if (checked) fuzzpixels::Compare("fuzz_bmp", "Load", fuzzimage::FromImage(image, false), raw, kTolerance);
    fuzzimage::CheckFittedLoads<CBMPFile>("fuzz_bmp", path, width, height, checked ? &raw : nullptr, limit,
                                          kTolerance, fuzzimage::Placement::AsDrawn);
  }
  CheckWorkFile(path, data, size);
  return 0;
}
