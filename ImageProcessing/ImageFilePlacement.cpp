// Putting decoded 32-bit pixels into an image, at their own size or fitted to a target.
#include "ImageProcessing/Image.h"
#include "ImageProcessing/ImageFile.h"
#include "foundation/Units.h"

void CImageFile::PutPixels(CImage* image, const BYTE* pixels, int width, int height) {
  CanContinue(__FILE__, __LINE__);
  if (!image || !image->Create(width, height)) throw static_cast<int>(IMG_CREATE_FAILED);
  CanContinue(__FILE__, __LINE__);
  if (image->SetBits(0, height, 32, pixels) <= 0) throw static_cast<int>(IMG_CREATE_FAILED);
}

void CImageFile::PutPixelsFitted(CImage* image, const BYTE* pixels, int width, int height,
                                 int targetWidth, int targetHeight, double* outScale,
                                 COLORREF background, BOOL fitSize) {
  if (outScale) *outScale = 1.0;
  if (!image) throw static_cast<int>(IMG_CREATE_FAILED);
  if (fitSize && targetWidth >= width && targetHeight >= height) {
    PutPixels(image, pixels, width, height);
    return;
  }
  RECT r;
  CalcFitRect(&r, width, height, targetWidth, targetHeight, TRUE, outScale);
  const int cx = r.right - r.left;
  const int cy = r.bottom - r.top;
  CanContinue(__FILE__, __LINE__);
  int left = 0;
  int top = 0;
  if (fitSize) {
    if (!image->Create(cx, cy)) throw static_cast<int>(IMG_CREATE_FAILED);
  } else {
    if (!image->Create(targetWidth, targetHeight)) throw static_cast<int>(IMG_CREATE_FAILED);
    image->FillRectLTRB(0, 0, targetWidth, targetHeight, background);
    left = r.left;
    top = r.top;
  }
  CanContinue(__FILE__, __LINE__);
  if (image->StretchBits(left, top, cx, cy, 0, 0, width, height, 32, width, height, pixels,
                         SRCCOPY) <= 0) {
    throw static_cast<int>(IMG_CREATE_FAILED);
  }
}
