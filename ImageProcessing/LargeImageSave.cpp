// Writing the canvas as an EFF picture, reduced to a maximum size when asked.
#include <cstdint>

#include "CUtilFilter/Resize.h"
#include "filters/UCImageDesc.h"
#include "ImageProcessing/EFFFile.h"
#include "ImageProcessing/ImageFailure.h"
#include "ImageProcessing/ImageFile.h"
#include "ImageProcessing/LargeImage.h"
#include "ImageProcessing/PixelConvert.h"
#include "foundation/Units.h"

using imagefile::Fail;

using pixelconvert::PageBuffer;

namespace {

// Area averaging: the mode that reduces without dropping thin strokes.
constexpr int kResizeAreaAverage = 2;

PageBuffer AllocPixels(int width, int height, int bytesPerPixel) {
  PageBuffer buffer(pixelconvert::AllocBytes(std::int64_t{width} * height * bytesPerPixel));
  if (!buffer) Fail(IMG_READ_ERROR);
  return buffer;
}

}  // namespace

int CLargeImage::SaveEFF(const std::string& path, const int* maxSize, int* sizeOut, int sampling,
                         int quality) {
  int result = IMG_NOT_AVAILABLE;
  if (!IsValid() || m_nPixelBytes != 4) return result;
  // Every buffer is owned here, so a thrown code or a failed resize frees them all.
  PageBuffer scaled;
  PageBuffer scaledMask;
  int width = m_nWidth, height = m_nHeight;
  try {
    if (m_pMask &&
        (!m_pMask->IsValid() || m_pMask->m_nWidth != m_nWidth || m_pMask->m_nHeight != m_nHeight))
      Fail(IMG_READ_ERROR);
    if (maxSize && (m_nWidth > maxSize[0] || m_nHeight > maxSize[1])) {
      RECT fit;
      CalcFitRect(&fit, m_nWidth, m_nHeight, maxSize[0], maxSize[1], TRUE, nullptr);
      width = fit.right - fit.left;
      height = fit.bottom - fit.top;
      CanContinue(__FILE__, __LINE__);
      scaled = AllocPixels(width, height, 4);
      CanContinue(__FILE__, __LINE__);
      CResize resize;
      resize.ExecuteBuffers(kResizeAreaAverage, m_pBits.get(), m_nWidth, m_nHeight, scaled.get(), width,
                            height);
      if (m_pMask) {
        CanContinue(__FILE__, __LINE__);
        // Area averaging treats every sample on its own, so the plane reduces to the byte 2
        // the 32-bit form of the mask would give.
        scaledMask = AllocPixels(width, height, 1);
        resize.ExecuteBuffersFormat(kResizeAreaAverage, m_pMask->m_pBits.get(), m_pMask->m_nWidth,
                                    m_pMask->m_nHeight, UCPF_GRAY8, scaledMask.get(), width,
                                    height, UCPF_GRAY8);
      }
    }
    // The mask canvas is already the bottom-up plane the writer takes.
    const BYTE* maskPlane = scaledMask ? scaledMask.get() : (m_pMask ? m_pMask->m_pBits.get() : nullptr);
    CEFFFile file;
    result = file.SaveRawQuality(path, scaled ? scaled.get() : m_pBits.get(), maskPlane, width,
                                 height, sampling, quality);
    if (sizeOut) {
      sizeOut[0] = width;
      sizeOut[1] = height;
    }
  } catch (int code) {
    if (code != 0) result = code;
  }
  return result;
}
