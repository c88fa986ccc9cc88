#pragma once
// The steps the picture-file classes share at the edges of a load, raw read or save: the
// boundary that turns thrown codes into the result, the caller's size limit, handing sizes and
// buffers out, and the image's rows taken for an encoder.
#include <cstdint>
#include <functional>

#include "ImageProcessing/ImageFile.h"
#include "ImageProcessing/PixelConvert.h"

namespace imagefile {

// Runs body. The result is IMG_OK when body returns, the int it
// throws (0 keeps preset), or otherFailure for any other exception.
template <typename Body>
int RunOperation(int preset, int otherFailure, Body&& body) {
  int result = preset;
  try {
    body();
    result = IMG_OK;
  } catch (int code) {
    if (code != 0) result = code;
  } catch (...) {
    result = otherFailure;
  }
  return result;
}

// The in-memory decodes: runs body; 1 when it returns, 0 for a null
// image or when body throws anything, the image then released.
int RunDecode(CImage* image, const std::function<void()>& body);

// True when the picture passes the caller's limit (width, height); a negative entry or a null
// limit does not limit.
bool ExceedsLimit(const int* maxSize, std::int64_t width, std::int64_t height);

// The picture's size into outSize (each side capped at INT32_MAX) and 1.0 into outScale, each
// only when given.
void ReportSize(int* outSize, double* outScale, std::int64_t width, std::int64_t height);

// Throws IMG_CANCELLED, with the size reported as ReportSize does, when the picture passes the
// caller's limit.
void CancelOverLimit(const int* maxSize, std::int64_t width, std::int64_t height, int* outSize,
                     double* outScale);

// Ends a raw read of width x height 32-bit pixels: when maskPlane is given, the fourth bytes
// go to it as a new plane, then the size goes to outSize and the pixels to pixelsOut. Throws
// IMG_NO_MEMORY, handing nothing out, when the plane cannot be had.
void HandOutPixels(pixelconvert::PageBuffer& pixels, int width, int height, BYTE** pixelsOut,
                   BYTE** maskPlane, int* outSize);

// The image's 24-bit rows, in its own row order, without row padding, in a new buffer; throws
// IMG_READ_ERROR.
pixelconvert::PageBuffer PackedRows24(CImage& image);

}  // namespace imagefile
