// Writing EFF files: the picture's rows and its mask plane through the program's own encoder.
#include <algorithm>
#include <cstdint>

#include "ImageProcessing/EFFFile.h"
#include "ImageProcessing/Image.h"
#include "ImageProcessing/ImageFailure.h"
#include "ImageProcessing/ImageFileSteps.h"
#include "ImageProcessing/JpegStreamIO.h"
#include "foundation/Check.h"

using imagefile::Fail;
using imagefile::Require;

using pixelconvert::PageBuffer;

int CEFFFile::Save(const std::string& path, CImage* image) {
  return SaveQuality(path, image, 0, 90);
}

int CEFFFile::SaveRaw(const std::string& path, const BYTE* pixels, const BYTE* maskPlane,
                      int width, int height) {
  return SaveRawQuality(path, pixels, maskPlane, width, height, 0, 90);
}

void CEFFFile::WriteFile(const std::string& path, const BYTE* rows, const BYTE* plane, int width,
                         int height, int sampling, int quality) {
  jpegstream::WriteStream(
      *this, path, {.width = width, .height = height, .sampling = sampling, .quality = quality},
      rows, plane);
}

int CEFFFile::SaveQuality(const std::string& path, CImage* image, int sampling, int quality) {
  const int result = imagefile::RunOperation(IMG_NOT_AVAILABLE, IMG_OPEN_FAILED, [&] {
    Require(image != nullptr, 0);
    Require(image->IsValid(), 0);
    CImage copy;
    Require(copy.CopyFrom(image), 0);
    // After the flips the first row in memory is the picture's top row, in pixels and mask.
    Require(copy.FlipVertical(), 0);
    if (copy.HasMask()) {
      Require(copy.GetMask()->FlipVertical(), 0);
    } else {
      Require(copy.CreateMask(), 0);
    }
    const int width = copy.GetWidth();
    const int height = copy.GetHeight();
    PageBuffer rows = imagefile::PackedRows24(copy);
    PageBuffer plane(copy.GetMaskPlane());
    if (!plane) Fail(IMG_READ_ERROR);
    if (!SwapRedBlueRows(rows.get(), 3 * width, height)) Fail(0);
    WriteFile(path, rows.get(), plane.get(), width, height, sampling, quality);
  });
  Close();
  return result;
}

int CEFFFile::SaveRawQuality(const std::string& path, const BYTE* pixels, const BYTE* maskPlane,
                             int width, int height, int sampling, int quality) {
  return SaveRawBands(path, pixels, maskPlane, 1, width, height, sampling, quality);
}

int CEFFFile::SaveRawMaskPixels(const std::string& path, const BYTE* pixels,
                                const BYTE* maskPixels, int width, int height, int sampling,
                                int quality) {
  return SaveRawBands(path, pixels, maskPixels ? maskPixels + 2 : nullptr, 4, width, height,
                      sampling, quality);
}

int CEFFFile::SaveRawBands(const std::string& path, const BYTE* pixels, const BYTE* maskSamples,
                           int maskStep, int width, int height, int sampling, int quality) {
  const int result = imagefile::RunOperation(IMG_NOT_AVAILABLE, IMG_OPEN_FAILED, [&] {
    Require(pixels != nullptr, 0);
    // A size the encoder refuses, checked before the band buffers are sized from it.
    Require(IsImageSizeAllowed(width, height), 0);
    // The rows go to the encoder one band at a time, turned top-down and into R, G, B on the
    // way, so a page-sized canvas is never copied whole.
    const int band = jpegstream::kBandRows;
    PageBuffer rgb(pixelconvert::AllocBytes(std::int64_t{width} * 3 * band));
    PageBuffer mask(pixelconvert::AllocBytes(std::int64_t{width} * band));
    if (!rgb || !mask) Fail(IMG_READ_ERROR);
    JpegEncodeParams params;
    params.width = width;
    params.height = height;
    params.sampling = sampling;
    params.quality = quality;
    jpegstream::WriteStreamBands(
        *this, path, params, true,
        [&](int firstRow, int rowCount, const BYTE** rgbRows, const BYTE** maskRows) {
          for (int r = 0; r < rowCount; ++r) {
            CanContinue(__FILE__, __LINE__);
            const std::int64_t source = height - 1 - (firstRow + r);  // rows are bottom-up
            const BYTE* s = pixels + source * width * 4;
            BYTE* d = rgb.get() + std::int64_t{r} * width * 3;
            for (int x = 0; x < width; ++x, s += 4, d += 3) {
              d[0] = s[2];
              d[1] = s[1];
              d[2] = s[0];
            }
            BYTE* m = mask.get() + std::int64_t{r} * width;
            // Without a mask the zero-filled band stays: an opaque picture.
            if (maskSamples && maskStep == 1) {
              std::copy(maskSamples + source * width, maskSamples + (source + 1) * width, m);
            } else if (maskSamples) {
              const BYTE* from = maskSamples + source * width * maskStep;
              for (int x = 0; x < width; ++x) m[x] = from[std::int64_t{x} * maskStep];
            }
          }
          *rgbRows = rgb.get();
          *maskRows = mask.get();
        });
  });
  Close();
  return result;
}
