// Saving an image as a 32-bit work file, a JPEG or an EFF picture, and cutting a rectangle out
// of a JPEG file.
#include <string>

#include "ImageProcessing/BMPFile.h"
#include "ImageProcessing/EFFFile.h"
#include "ImageProcessing/Image.h"
#include "ImageProcessing/JpegFile.h"
#include "ImageProcessing/PixelConvert.h"

using pixelconvert::PageBuffer;

int CImage::SaveBMP(const std::string& path) {
  // An image that is not valid is refused before the path is touched.
  if (!IsValid()) return IMG_NOT_AVAILABLE;
  CBMPFile file;
  return file.SaveWithAlpha(path, this);
}

int CImage::SaveJPEG(const std::string& path, int sampling, int quality) {
  if (!IsValid()) return IMG_NOT_AVAILABLE;
  CJpegFile file;
  return file.SaveQuality(path, this, sampling, quality);
}

int CImage::SaveEFF(const std::string& path, int sampling, int quality) {
  if (!IsValid()) return IMG_NOT_AVAILABLE;
  CEFFFile file;
  return file.SaveQuality(path, this, sampling, quality);
}

// Decodes the source to 32-bit pixels, cuts the rectangle out in memory and encodes the result
// anew, even when the picture is kept whole.
BOOL CImage::CropJPEGFile(const std::string& source, const std::string& destination, RECT r) {
  BYTE* raw = nullptr;
  int size[2] = {0, 0};
  {
    CJpegFile file;
    if (file.ReadRaw(source, &raw, nullptr, size, nullptr) != IMG_OK) {
      // A failed read may still have set the buffer, and no PageBuffer owns it yet.
      if (raw) FreeVirtualMemory(raw);
      return FALSE;
    }
  }
  PageBuffer pixels(raw);
  if (!pixels) return FALSE;
  const int width = size[0], height = size[1];
  int outWidth = width, outHeight = height;
  // An empty rectangle, like the whole picture, writes the picture unchanged.
  const bool empty = r.right <= r.left || r.bottom <= r.top;
  // A reversed rectangle counts as empty, so it writes the whole picture instead of failing the
  // range checks below.
  const bool whole = r.left == 0 && r.top == 0 && r.right == width && r.bottom == height;
  if (!empty && !whole) {
    // A rectangle that reaches outside is refused, not clipped: left 50 and right 120 in a picture
    // 100 wide answers FALSE, and the destination is not written.
    if (!(0 <= r.left && r.left < r.right && r.right <= width)) return FALSE;
    if (!(0 <= r.top && r.top < r.bottom && r.bottom <= height)) return FALSE;
    BYTE* cropped = nullptr;
    if (!CImageFile::CropRect(&cropped, nullptr, r.left, r.top, r.right, r.bottom, pixels.get(),
                              nullptr, width, height, TRUE))
      return FALSE;
    // The release must come before the reset, which would otherwise free the old buffer a second
    // time.
    pixels.release();  // freed by the crop
    pixels.reset(cropped);
    outWidth = r.right - r.left;
    outHeight = r.bottom - r.top;
  }
  CJpegFile file;
  return file.SaveRaw(destination, pixels.get(), nullptr, outWidth, outHeight) == IMG_OK;
}
