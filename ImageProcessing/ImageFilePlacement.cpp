// Putting decoded pixels into an image, at their own size or fitted to a target.
#include "ImageProcessing/ImageFailure.h"
#include "ImageProcessing/ImageFilePlacement.h"

#include "ImageProcessing/Image.h"
#include "ImageProcessing/ImageFile.h"
#include "foundation/Units.h"

using imagefile::Fail;

namespace {

// The image made at the picture's size from rows in its own (bottom-up) order.
void PutRows(CImage* image, const BYTE* rows, int bitsPerPixel, int width, int height) {
  // The checks before the allocation and again before the copy let a cancel take effect between
  // the two slow steps.
  CanContinue(__FILE__, __LINE__);
  if (!image || !image->Create(width, height)) Fail(IMG_CREATE_FAILED);
  CanContinue(__FILE__, __LINE__);
  // SetBits answers a count, so zero or less means that nothing was copied. The copy starts at row
  // 0 and covers all height rows.
  if (image->SetBits(0, height, bitsPerPixel, rows) <= 0) {
    Fail(IMG_CREATE_FAILED);
  }
}

// The rows stretched into the rectangle that fits the target: an image of the fitted size
// with fitSize set, else one of the target's size, filled with the background, with the
// picture centred. Answers the rectangle drawn into.
RECT StretchRowsFitted(CImage* image, const BYTE* rows, int bitsPerPixel, int width, int height,
                       int targetWidth, int targetHeight, double* outScale, COLORREF background,
                       BOOL fitSize) {
  RECT r;
  // The rectangle lies in target coordinates. If it comes out as {0, 20, 80, 80}, cx is 80 and cy
  // is 60: with fitSize the image is 80 x 60 and drawn at 0, 0, otherwise it has the target's size
  // and is drawn at 0, 20.
  CalcFitRect(&r, width, height, targetWidth, targetHeight, TRUE, outScale);
  const int cx = r.right - r.left;
  const int cy = r.bottom - r.top;
  CanContinue(__FILE__, __LINE__);
  int left = 0;
  int top = 0;
  if (fitSize) {
    if (!image->Create(cx, cy)) Fail(IMG_CREATE_FAILED);
  } else {
    if (!image->Create(targetWidth, targetHeight)) Fail(IMG_CREATE_FAILED);
    // The fill covers the whole image, so it has to come before the stretch or it would wipe out
    // the picture.
    image->FillRectLTRB(0, 0, targetWidth, targetHeight, background);
    left = r.left;
    top = r.top;
  }
  CanContinue(__FILE__, __LINE__);
  if (image->StretchBits(left, top, cx, cy, 0, 0, width, height, bitsPerPixel, width, height,
                         rows, SRCCOPY) <= 0) {
    Fail(IMG_CREATE_FAILED);
  }
  return RECT{left, top, left + cx, top + cy};
}

void FlipUpright(CImage* image) {
  CanContinue(__FILE__, __LINE__);
  if (!image->FlipVertical()) Fail(IMG_CREATE_FAILED);
}

}  // namespace

// The surface is made on the understanding that the caller writes its pixels, so a caller must
// fill all of them. A null image gives 0, the same as a failed creation.
int CImageFile::CreateForEveryPixel(CImage* image, int width, int height) {
  return image ? image->CreateSurface(width, height, 32, 0, nullptr,
                                      CImage::SurfaceStart::kWrittenByCaller) : 0;
}

void CImageFile::PutPixels(CImage* image, const BYTE* pixels, int width, int height) {
  PutRows(image, pixels, 32, width, height);
}

void CImageFile::PutPixelsFitted(CImage* image, const BYTE* pixels, int width, int height,
                                 int targetWidth, int targetHeight, double* outScale,
                                 COLORREF background, BOOL fitSize) {
  // Set first because the path that keeps the picture's own size never reaches CalcFitRect.
  if (outScale) *outScale = 1.0;
  if (!image) Fail(IMG_CREATE_FAILED);
  // With fitSize a picture is never enlarged: 100 x 80 for a 200 x 200 target keeps its size,
  // while 300 x 80 is too wide and goes through the fit.
  if (fitSize && targetWidth >= width && targetHeight >= height) {
    PutPixels(image, pixels, width, height);
    return;
  }
  StretchRowsFitted(image, pixels, 32, width, height, targetWidth, targetHeight, outScale,
                    background, fitSize);
}

namespace imagefile {

void PutTopDownRows(CImage* image, BYTE* rows, int bitsPerPixel, int width, int height) {
  CanContinue(__FILE__, __LINE__);
  // Rows are padded to 4 bytes: 5 pixels of 24 bits take 15 bytes and give a stride of 16.
  const int stride = CImageFile::WidthBytes(width * (bitsPerPixel / 8));
  // The caller's buffer stays turned over afterwards. FlipRows answers false both for a failure
  // and for a cancel, so the query tells the two apart.
  if (!CImageFile::FlipRows(rows, stride, height)) {
    Fail(QueryCanContinue() ? IMG_CREATE_FAILED : IMG_CANCELLED);
  }
  PutRows(image, rows, bitsPerPixel, width, height);
}

RECT PutTopDownRowsFitted(CImage* image, const BYTE* rows, int bitsPerPixel, int width,
                          int height, int targetWidth, int targetHeight, double* outScale,
                          COLORREF background, BOOL fitSize) {
  RECT placed = {0, 0, width, height};
  // This path leaves outScale as the caller set it. PutRows makes its own check for a null image.
  if (fitSize && targetWidth >= width && targetHeight >= height) {
    PutRows(image, rows, bitsPerPixel, width, height);
  } else {
    CanContinue(__FILE__, __LINE__);
    if (!image || targetWidth <= 0 || targetHeight <= 0) {
      Fail(IMG_CREATE_FAILED);
    }
    placed = StretchRowsFitted(image, rows, bitsPerPixel, width, height, targetWidth,
                               targetHeight, outScale, background, fitSize);
  }
  // The flip moves the background along with the picture. In a target 101 rows high, a picture
  // drawn on rows 20 to 79 ends up on rows 21 to 80, while placed still says 20 to 80.
  FlipUpright(image);
  return placed;
}

}  // namespace imagefile
