// Building an image and its mask from raw 32-bit pixels whose fourth byte is the transparency.
#include <bit>
#include <cstdint>
#include <cstring>

#include "ImageProcessing/Image.h"
#include "ImageProcessing/ImageFailure.h"
#include "ImageProcessing/ImageFile.h"
#include "ImageProcessing/PixelConvert.h"
#include "foundation/Units.h"

using imagefile::Require;
using pixelconvert::PageBuffer;

namespace {

// The fourth byte of a pixel is the top byte of its word only in this byte order, and kFourthByte
// depends on that.
static_assert(std::endian::native == std::endian::little, "pixels are read as little-endian words");
constexpr std::uint32_t kFourthByte = 0xFF000000u;

// Any pixel with a fourth byte other than 0 (photos have none), looked for row by row.
bool HasTransparency(const BYTE* pixels, int width, int height) {
  for (int y = 0; y < height; ++y) {
    // Widened before multiplying, so the offset of a late row in a large picture does not overflow
    // an int.
    const BYTE* row = pixels + static_cast<std::size_t>(y) * width * 4;
    std::uint32_t any = 0;
    for (int x = 0; x < width; ++x) {
      std::uint32_t pixel;
      std::memcpy(&pixel, row + static_cast<std::size_t>(x) * 4, 4);
      // The words of a row are gathered and tested once: 0x00112233 and 0x80000000 give
      // 0x80112233, whose top byte is not zero. The scan ends at the first such row.
      any |= pixel;
    }
    if (any & kFourthByte) return true;
  }
  return false;
}

}  // namespace

int CImage::SetFromBGRA(const BYTE* pixels, int width, int height, const int* targetSize,
                        double* scaleOut, COLORREF background, BOOL fitSize) {
  // Refused before the try, so bad arguments leave the present image as it was, while a code
  // thrown later releases it.
  if (!pixels || width <= 0 || height <= 0) return IMG_FAILED;
  int result = IMG_FAILED;
  try {
    Require(IsImageSizeAllowed(width, height), IMG_FAILED);
    const int rowBytes = width * 4;
    // Without a target the picture keeps its own size, the mask plane is set without stretching,
    // and scaleOut is not written.
    if (!targetSize) {
      Require(Create(width, height) != 0, IMG_CREATE_FAILED);
      CanContinue(__FILE__, __LINE__);
      Require(SetBits(0, height, 32, pixels) > 0, IMG_CREATE_FAILED);
      CanContinue(__FILE__, __LINE__);
      PageBuffer plane(CImageFile::ExtractAlphaPlane(pixels, rowBytes, height));
      Require(plane != nullptr, IMG_READ_ERROR);
      CanContinue(__FILE__, __LINE__);
      Require(CreateMask() != 0, IMG_CREATE_FAILED);
      SetMaskPlane(plane.get());
      return IMG_OK;
    }

    const int targetWidth = targetSize[0], targetHeight = targetSize[1];
    RECT drawn;
    if (fitSize) {
      // Only a picture too large in some direction is shrunk: for a 200 x 200 target, 300 x 80 is
      // fitted and 100 x 80 keeps its size, with scaleOut left untouched.
      if (width > targetWidth || height > targetHeight) {
        RECT place;
        CalcFitRect(&place, width, height, targetWidth, targetHeight, TRUE, scaleOut);
        const int cx = place.right - place.left, cy = place.bottom - place.top;
        Require(Create(cx, cy) != 0, IMG_CREATE_FAILED);
        CanContinue(__FILE__, __LINE__);
        Require(StretchBits(0, 0, cx, cy, 0, 0, width, height, 32, width, height, pixels,
                            SRCCOPY) > 0,
                IMG_CREATE_FAILED);
        // Records where the colours went, so that the mask can be stretched into exactly the same
        // place.
        drawn = RECT{0, 0, cx, cy};
      } else {
        Require(Create(width, height) != 0, IMG_CREATE_FAILED);
        CanContinue(__FILE__, __LINE__);
        Require(SetBits(0, height, 32, pixels) > 0, IMG_CREATE_FAILED);
        drawn = RECT{0, 0, width, height};
      }
    } else {
      CalcFitRect(&drawn, width, height, targetWidth, targetHeight, TRUE, scaleOut);
      Require(Create(targetWidth, targetHeight) != 0, IMG_CREATE_FAILED);
      CanContinue(__FILE__, __LINE__);
      // The background goes in first, since it covers the whole target and the picture is drawn
      // over it.
      FillRect(0, 0, targetWidth, targetHeight, background);
      Require(StretchBits(drawn.left, drawn.top, drawn.right - drawn.left,
                          drawn.bottom - drawn.top, 0, 0, width, height, 32, width, height,
                          pixels, SRCCOPY) > 0,
              IMG_CREATE_FAILED);
    }
    CanContinue(__FILE__, __LINE__);
    if (!HasTransparency(pixels, width, height)) {
      // The stretch of a plane of zeros is the black CreateMask paints: no plane, no stretch.
      Require(CreateMask() != 0, IMG_CREATE_FAILED);
      return IMG_OK;
    }
    // The plane has one byte a pixel and width bytes a row. A width of 5 therefore grows to 8
    // bytes a row in AlignRows. Until that succeeds the plane keeps its owner, so a failure still
    // frees it.
    PageBuffer plane(CImageFile::ExtractAlphaPlane(pixels, rowBytes, height));
    Require(plane != nullptr, IMG_READ_ERROR);
    // The grey stretch reads rows padded to 4 bytes.
    PageBuffer aligned(CImageFile::AlignRows(plane.get(), width, height, TRUE));
    Require(aligned != nullptr, IMG_READ_ERROR);
    plane.release();  // freed by AlignRows
    CanContinue(__FILE__, __LINE__);
    Require(CreateMask() != 0, IMG_CREATE_FAILED);
    // Outside the drawn rectangle the mask keeps the black that CreateMask painted, so the
    // background around a centred picture has the same mask value as a fourth byte of 0.
    Require(GetMask()->StretchGrayBits(drawn.left, drawn.top, drawn.right - drawn.left,
                                       drawn.bottom - drawn.top, 0, 0, width, height, width,
                                       height, aligned.get(), SRCCOPY) > 0,
            IMG_CREATE_FAILED);
    return IMG_OK;
  } catch (int code) {
    // A thrown 0 leaves the preset IMG_FAILED. Success returns from inside the try, so the release
    // below is reached only after a thrown code.
    if (code != 0) result = code;
  }
  // A half-built image is of no use to anyone.
  Release();
  return result;
}
