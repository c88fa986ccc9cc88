// TIFF pictures through libtiff. libtiff's messages are silenced: a damaged picture is reported
// by the result code, never by text on the terminal.
#include "ImageProcessing/TIFFFile.h"

#include <tiffio.h>
#include <unistd.h>

#include <mutex>

#include "ImageProcessing/Image.h"
#include "ImageProcessing/ImageFileSteps.h"
#include "ImageProcessing/PixelConvert.h"
#include "foundation/Check.h"
#include "platform/fs.h"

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

}  // namespace

BYTE* CTiffFile::ReadRaster(const std::string& path, const int* maxSize, int* outSize,
                            double* outScale, int* width, int* height) {
  if (!FileExists(path)) throw static_cast<int>(IMG_FILE_NOT_FOUND);
  std::unique_ptr<TIFF, TiffCloser> tif(OpenTiff(path));
  if (!tif) throw static_cast<int>(IMG_OPEN_FAILED);

  uint32_t w = 0;
  uint32_t h = 0;
  uint16_t compression = COMPRESSION_NONE;
  uint16_t photometric = 0;
  if (!TIFFGetField(tif.get(), TIFFTAG_IMAGEWIDTH, &w) ||
      !TIFFGetField(tif.get(), TIFFTAG_IMAGELENGTH, &h)) {
    throw static_cast<int>(IMG_OPEN_FAILED);
  }
  TIFFGetField(tif.get(), TIFFTAG_COMPRESSION, &compression);
  // Read for completeness; the RGBA conversion handles every interpretation itself.
  TIFFGetField(tif.get(), TIFFTAG_PHOTOMETRIC, &photometric);

  imagefile::CancelOverLimit(maxSize, w, h, outSize, outScale);
  if (compression < COMPRESSION_NONE || compression > COMPRESSION_LZW) {
    throw static_cast<int>(IMG_UNSUPPORTED);
  }
  if (!IsImageSizeAllowed(w, h)) throw static_cast<int>(IMG_NO_MEMORY);
  const std::int64_t bytes = std::int64_t{4} * w * h;
  pixelconvert::PageBuffer raster(pixelconvert::AllocBytes(bytes));
  if (!raster) throw static_cast<int>(IMG_NO_MEMORY);
  // 0: go on past a damaged strip.
  if (!TIFFReadRGBAImage(tif.get(), w, h, reinterpret_cast<uint32_t*>(raster.get()), 0)) {
    throw static_cast<int>(IMG_READ_ERROR);
  }
  if (!SwapRedBlue32(raster.get(), static_cast<int>(4 * w), static_cast<int>(h))) {
    throw 0;
  }
  *width = static_cast<int>(w);
  *height = static_cast<int>(h);
  return raster.release();
}

int CTiffFile::ReadRaw(const std::string& path, BYTE** pixels, BYTE** maskPlane, int* outSize,
                       const int* maxSize) {
  pixelconvert::PageBuffer raster;
  const int result = imagefile::RunOperation(IMG_FAILED, IMG_READ_ERROR, [&] {
    NullCheck(pixels, 0, __FILE__, __LINE__);
    NullCheck(outSize, 0, __FILE__, __LINE__);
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
