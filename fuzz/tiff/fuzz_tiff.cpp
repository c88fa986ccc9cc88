// TIFF files from outside, through libtiff's RGBA road. The pixels and the alpha plane of a
// picture read raw, the pixels of the image loaded (which has no mask) and those of the fitted
// loads must be the ones the target's own read of the file with libtiff's
// TIFFReadRGBAImageOriented gives, top row first, within kTolerance; the fitted loads must also
// give the picture's size and scale.
#include <tiffio.h>

#include <cstdarg>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "ImageProcessing/Image.h"
#include "ImageProcessing/TIFFFile.h"
#include "foundation/MemoryBlock.h"
#include "fuzz/FuzzInputFile.h"
#include "fuzz/ImageCompare.h"
#include "fuzz/PixelCompare.h"
#include "fuzz/Refusal.h"

namespace {

// Both reads are libtiff's conversion of the same file: only the way into the reader's buffer
// (row order, byte order, the plane) differs, so any sample differs by nothing.
constexpr int kTolerance = 0;

void Silent(const char*, const char*, va_list) {}

// Whether the reader is to take a file libtiff converts: the picture's compression is one of
// the five it offers (codes 1 to 5: none, the three fax codings and LZW).
bool OfferedCompression(const std::string& native) {
  const std::unique_ptr<TIFF, void (*)(TIFF*)> tif(TIFFOpen(native.c_str(), "r"), TIFFClose);
  uint16_t compression = COMPRESSION_NONE;
  if (!tif) return false;
  TIFFGetField(tif.get(), TIFFTAG_COMPRESSION, &compression);
  return compression >= 1 && compression <= 5;
}

// Red, green, blue and alpha, top row first; nothing when libtiff does not convert the file.
std::optional<fuzzpixels::Picture> Reference(const std::string& native) {
  TIFFSetErrorHandler(Silent);
  TIFFSetWarningHandler(Silent);
  const std::unique_ptr<TIFF, void (*)(TIFF*)> tif(TIFFOpen(native.c_str(), "r"), TIFFClose);
  uint32_t w = 0, h = 0;
  if (!tif || !TIFFGetField(tif.get(), TIFFTAG_IMAGEWIDTH, &w) || !TIFFGetField(tif.get(), TIFFTAG_IMAGELENGTH, &h) ||
      w == 0 || h == 0 || std::uint64_t{w} * h > 1024 * 1024) {
    return std::nullopt;
  }
  std::vector<uint32_t> raster(std::size_t{w} * h);
  if (!TIFFReadRGBAImageOriented(tif.get(), w, h, raster.data(), ORIENTATION_TOPLEFT, 1)) return std::nullopt;
  fuzzpixels::Picture p(static_cast<int>(w), static_cast<int>(h), 4);
  for (uint32_t y = 0; y < h; ++y) {
    for (uint32_t x = 0; x < w; ++x) {
      const uint32_t v = raster[std::size_t{y} * w + x];
      p.At(x, y, 0) = static_cast<std::uint8_t>(TIFFGetR(v));
      p.At(x, y, 1) = static_cast<std::uint8_t>(TIFFGetG(v));
      p.At(x, y, 2) = static_cast<std::uint8_t>(TIFFGetB(v));
      p.At(x, y, 3) = static_cast<std::uint8_t>(TIFFGetA(v));
    }
  }
  return p;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string& path = fuzzinput::Write(data, size);
  const int limit[2] = {1024, 1024};
  BYTE* pixels = nullptr;
  BYTE* plane = nullptr;
  int dims[2] = {0, 0};
  const std::optional<fuzzpixels::Picture> reference = Reference(fs::ToNativePath(path));
  const int raw = CTiffFile().ReadRaw(path, &pixels, &plane, dims, limit);
  if (raw != IMG_OK) {
    // What libtiff converts whole, within the limit, is a picture to read.
    if (reference && reference->width <= limit[0] && reference->height <= limit[1] &&
        OfferedCompression(fs::ToNativePath(path))) {
      fuzzrefusal::RefusedPicture("fuzz_tiff", "ReadRaw", raw);
    }
    return 0;
  }
  if (!reference) fuzzimage::Fault("fuzz_tiff", "a picture read that libtiff does not convert");
  fuzzpixels::Compare("fuzz_tiff", "ReadRaw", fuzzpixels::FromBottomUpBgr(pixels, plane, dims[0], dims[1]), *reference,
                      kTolerance);
  FreeVirtualMemory(pixels);
  FreeVirtualMemory(plane);
  const fuzzpixels::Picture colours = fuzzpixels::WithoutFourth(*reference);
  CImage image;
  const int loaded = CTiffFile().Load(path, &image);
  if (loaded != IMG_OK) fuzzrefusal::RefusedPicture("fuzz_tiff", "Load, of a picture ReadRaw reads,", loaded);
  fuzzimage::CompareLoad("fuzz_tiff", image, &colours, kTolerance);
  fuzzimage::CheckFittedLoads<CTiffFile>("fuzz_tiff", path, dims[0], dims[1], &colours, limit, kTolerance,
                                         fuzzimage::Placement::AsDrawn);
  // A limit the picture passes: nothing is read, but the size is given.
  const int smaller[2] = {dims[0] - 1, dims[1]};
  fuzzimage::CheckFittedLoads<CTiffFile>("fuzz_tiff", path, dims[0], dims[1], &colours, smaller, kTolerance,
                                         fuzzimage::Placement::AsDrawn);
  return 0;
}
