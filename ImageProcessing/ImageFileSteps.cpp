/*
 * Turns exceptions thrown during a decode into a 0 or 1 result, enforces the caller's size limit
 * and passes finished pixel buffers on. Steps that fail throw through Fail, so they belong inside
 * a body run by RunDecode or RunOperation. Buffers stay in a PageBuffer until they are handed
 * over, so a throw on the way frees them.
 */
#include "ImageProcessing/ImageFileSteps.h"

#include <algorithm>

#include "ImageProcessing/Image.h"
#include "ImageProcessing/ImageFailure.h"

using imagefile::Fail;

namespace imagefile {

int RunDecode(CImage* image, const std::function<void()>& body) {
  if (!image) return 0;
  try {
    body();
    return 1;
  } catch (...) {
    image->Release();
    return 0;
  }
}

bool ExceedsLimit(const int* maxSize, std::int64_t width, std::int64_t height) {
  if (!maxSize) return false;
  // Reaching the limit is still allowed: {100, -1} stops a width of 101 but lets 100 x 9000 pass.
  return (maxSize[0] >= 0 && width > maxSize[0]) || (maxSize[1] >= 0 && height > maxSize[1]);
}

void ReportSize(int* outSize, double* outScale, std::int64_t width, std::int64_t height) {
  if (outSize) {
    outSize[0] = static_cast<int>(std::min<std::int64_t>(width, INT32_MAX));
    outSize[1] = static_cast<int>(std::min<std::int64_t>(height, INT32_MAX));
  }
  if (outScale) *outScale = 1.0;
}

void CancelOverLimit(const int* maxSize, std::int64_t width, std::int64_t height, int* outSize,
                     double* outScale) {
  if (!ExceedsLimit(maxSize, width, height)) return;
  // The size goes out before the throw, so a caller that gets IMG_CANCELLED can still read it.
  ReportSize(outSize, outScale, width, height);
  Fail(IMG_CANCELLED);
}

void HandOutPixels(pixelconvert::PageBuffer& pixels, int width, int height, BYTE** pixelsOut,
                   BYTE** maskPlane, int* outSize) {
  if (maskPlane) {
    BYTE* plane = CImageFile::ExtractAlphaPlane(pixels.get(), 4 * width, height);
    if (!plane) Fail(IMG_NO_MEMORY);
    *maskPlane = plane;
  }
  outSize[0] = width;
  outSize[1] = height;
  *pixelsOut = pixels.release();
}

pixelconvert::PageBuffer PackedRows24(CImage& image) {
  const int width = image.GetWidth();
  const int height = image.GetHeight();
  pixelconvert::PageBuffer rows(image.GetBits24());
  if (!rows) Fail(IMG_READ_ERROR);
  const int stride = CImageFile::WidthBytes(3 * width);
  // A width of 5 has 15 bytes in a stride of 16 and is repacked; a width of 4 has 12 in 12 and is
  // used as it is.
  if (stride != 3 * width) {
    BYTE* packed = CImageFile::PackRows(rows.get(), 3 * width, stride, height, TRUE);
    if (!packed) Fail(IMG_READ_ERROR);
    rows.release();  // freed by PackRows
    rows.reset(packed);
  }
  return rows;
}

}  // namespace imagefile
