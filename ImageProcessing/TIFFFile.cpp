// TIFF pictures through libtiff. libtiff's messages are silenced: a damaged picture is reported
// by the result code, never by text on the terminal.
#include "ImageProcessing/ImageFailure.h"
#include "ImageProcessing/TIFFFile.h"

#include <tiffio.h>
#include <unistd.h>

#include <mutex>

#include "ImageProcessing/Image.h"
#include "ImageProcessing/ImageFileSteps.h"
#include "ImageProcessing/PixelConvert.h"
#include "foundation/Check.h"
#include "platform/Fs.h"

using imagefile::Fail;
using imagefile::Require;

namespace {

int Silent(TIFF*, void*, const char*, const char*, va_list) { return 1; }

// The process-wide handlers cover the messages libtiff gives before a file handle exists.
void SilenceLibrary() {
  static std::once_flag once;
  std::call_once(once, [] {
    TIFFSetErrorHandler(nullptr);
    TIFFSetWarningHandler(nullptr);
  });
}

struct TiffCloser {
  void operator()(TIFF* tif) const {
    if (tif) TIFFClose(tif);
  }
};

// libtiff reads through a descriptor of the read policy; it owns the descriptor once it has
// opened, and closes it in TIFFClose.
TIFF* OpenTiff(const std::string& path) {
  SilenceLibrary();
  const int fd = fs::OpenForReading(path);
  if (fd < 0) return nullptr;
  TIFFOpenOptions* options = TIFFOpenOptionsAlloc();
  if (!options) {
    close(fd);
    return nullptr;
  }
  TIFFOpenOptionsSetErrorHandlerExtR(options, Silent, nullptr);
  TIFFOpenOptionsSetWarningHandlerExtR(options, Silent, nullptr);
  // No single buffer of libtiff's may pass the largest picture we accept.
  TIFFOpenOptionsSetMaxSingleMemAlloc(options, static_cast<tmsize_t>(kMaxImageBytes));
  TIFF* tif = TIFFFdOpenExt(fd, path.c_str(), "r", options);
  TIFFOpenOptionsFree(options);
  if (!tif) close(fd);
  return tif;
}

// The strip or tile table against the file's length, before the raster is had: every piece
// must lie inside the file, and uncompressed pieces must hold every row.
bool DataFitsTheFile(TIFF* tif, std::uint64_t fileLength, uint16_t compression, uint32_t height) {
  const bool tiled = TIFFIsTiled(tif) != 0;
  const uint32_t count = tiled ? TIFFNumberOfTiles(tif) : TIFFNumberOfStrips(tif);
  uint64_t* offsets = nullptr;
  uint64_t* sizes = nullptr;
  if (count == 0 ||
      !TIFFGetField(tif, tiled ? TIFFTAG_TILEOFFSETS : TIFFTAG_STRIPOFFSETS, &offsets) ||
      !TIFFGetField(tif, tiled ? TIFFTAG_TILEBYTECOUNTS : TIFFTAG_STRIPBYTECOUNTS, &sizes) ||
      !offsets || !sizes) {
    return false;
  }
  std::uint64_t total = 0;
  for (uint32_t i = 0; i < count; ++i) {
    if (sizes[i] > fileLength || offsets[i] > fileLength - sizes[i]) return false;
    total += sizes[i];
  }
  if (compression != COMPRESSION_NONE) return true;
  uint16_t planar = PLANARCONFIG_CONTIG;
  uint16_t samples = 1;
  TIFFGetFieldDefaulted(tif, TIFFTAG_PLANARCONFIG, &planar);
  TIFFGetFieldDefaulted(tif, TIFFTAG_SAMPLESPERPIXEL, &samples);
  const std::uint64_t planes = planar == PLANARCONFIG_SEPARATE ? samples : 1;
  const std::uint64_t needed = tiled ? static_cast<std::uint64_t>(TIFFTileSize64(tif)) * count
                                     : static_cast<std::uint64_t>(TIFFScanlineSize64(tif)) * height * planes;
  return total >= needed;
}

}  // namespace

BYTE* CTiffFile::ReadRaster(const std::string& path, const int* maxSize, int* outSize,
                            double* outScale, int* width, int* height) {
  if (!FileExists(path)) Fail(IMG_FILE_NOT_FOUND);
  std::unique_ptr<TIFF, TiffCloser> tif(OpenTiff(path));
  if (!tif) Fail(IMG_OPEN_FAILED);

  uint32_t w = 0;
  uint32_t h = 0;
  uint16_t compression = COMPRESSION_NONE;
  uint16_t photometric = 0;
  if (!TIFFGetField(tif.get(), TIFFTAG_IMAGEWIDTH, &w) ||
      !TIFFGetField(tif.get(), TIFFTAG_IMAGELENGTH, &h)) {
    Fail(IMG_OPEN_FAILED);
  }
  TIFFGetField(tif.get(), TIFFTAG_COMPRESSION, &compression);
  // Read for completeness; the RGBA conversion handles every interpretation itself.
  TIFFGetField(tif.get(), TIFFTAG_PHOTOMETRIC, &photometric);

  imagefile::CancelOverLimit(maxSize, w, h, outSize, outScale);
  if (compression < COMPRESSION_NONE || compression > COMPRESSION_LZW) {
    Fail(IMG_UNSUPPORTED);
  }
  if (!IsImageSizeAllowed(w, h)) Fail(IMG_NO_MEMORY);
  fs::FileInfo info;
  if (!fs::GetFileInfo(path, &info) || !DataFitsTheFile(tif.get(), info.size, compression, h)) {
    Fail(IMG_READ_ERROR);
  }
  const std::int64_t bytes = std::int64_t{4} * w * h;
  pixelconvert::PageBuffer raster(pixelconvert::AllocBytes(bytes));
  if (!raster) Fail(IMG_NO_MEMORY);
  // 1: a damaged strip or tile fails the read instead of leaving grey rows.
  if (!TIFFReadRGBAImage(tif.get(), w, h, reinterpret_cast<uint32_t*>(raster.get()), 1)) {
    Fail(IMG_READ_ERROR);
  }
  if (!SwapRedBlue32(raster.get(), static_cast<int>(4 * w), static_cast<int>(h))) {
    Fail(0);
  }
  *width = static_cast<int>(w);
  *height = static_cast<int>(h);
  return raster.release();
}

int CTiffFile::ReadRaw(const std::string& path, BYTE** pixels, BYTE** maskPlane, int* outSize,
                       const int* maxSize) {
  pixelconvert::PageBuffer raster;
  const int result = imagefile::RunOperation(IMG_FAILED, IMG_READ_ERROR, [&] {
    Require(pixels != nullptr, 0);
    Require(outSize != nullptr, 0);
    int width = 0;
    int height = 0;
    raster.reset(ReadRaster(path, maxSize, outSize, nullptr, &width, &height));
    imagefile::HandOutPixels(raster, width, height, pixels, maskPlane, outSize);
  });
  if (result != IMG_OK && pixels) *pixels = nullptr;
  return result;
}

int CTiffFile::Load(const std::string& path, CImage* image) {
  return imagefile::RunOperation(IMG_FAILED, IMG_READ_ERROR, [&] {
    int width = 0;
    int height = 0;
    pixelconvert::PageBuffer raster(ReadRaster(path, nullptr, nullptr, nullptr, &width, &height));
    PutPixels(image, raster.get(), width, height);
  });
}

int CTiffFile::LoadFitted(const std::string& path, CImage* image, int targetWidth,
                          int targetHeight, int* outSize, double* outScale, COLORREF background,
                          BOOL fitSize, const int* maxSize) {
  return imagefile::RunOperation(IMG_FAILED, IMG_READ_ERROR, [&] {
    int width = 0;
    int height = 0;
    pixelconvert::PageBuffer raster(
        ReadRaster(path, maxSize, outSize, outScale, &width, &height));
    imagefile::ReportSize(outSize, nullptr, width, height);
    PutPixelsFitted(image, raster.get(), width, height, targetWidth, targetHeight, outScale,
                    background, fitSize);
  });
}
