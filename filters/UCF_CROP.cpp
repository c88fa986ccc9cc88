/*
 * Narrows the source image to its sub-rectangle and copies those pixels row by row to a
 * destination of exactly that size. CropDescriptor does the geometry by moving the pixel pointer
 * and resetting the bounds. ProcessStrip applies it to m_pSource first, so the strip layout built
 * afterwards already describes the cropped image. The source descriptor stays narrowed even when a
 * later check fails.
 */
#include "filters/UCF_CROP.h"

#include "filters/UCPixelCopy.h"
#include "filters/UCResult.h"
#include "filters/UCRowWriter.h"

int CropDescriptor(UCImageDesc* desc, std::ptrdiff_t* offset) {
  if (!desc) return UCR_NULL_DESCRIPTOR;
  int channels = 0, bytesPerSample = 0;
  if (DecodePixelFormat(desc->format, &channels, &bytesPerSample) != UCR_SUCCESS)
    return UCR_UNSUPPORTED;
  const int left = desc->subLeft, top = desc->subTop;
  const int right = desc->subRight, bottom = desc->subBottom;
  if (left < 0 || top < 0 || right <= left || bottom <= top || right > desc->width ||
      bottom > desc->height)
    return UCR_BAD_ARGUMENT;
  // With left 10, top 2, three one-byte channels and a stride of 300 the offset is 10 * 3 + 2 *
  // 300 = 630 bytes.
  const std::ptrdiff_t bytes = static_cast<std::ptrdiff_t>(left) * channels * bytesPerSample +
                               static_cast<std::ptrdiff_t>(top) * desc->stride;
  if (desc->pixels) desc->pixels += bytes;
  desc->fullWidth = desc->width = right - left;
  desc->fullHeight = desc->height = bottom - top;
  // The sub-rectangle now covers the whole new image, so a second call moves nothing.
  desc->subLeft = 0;
  desc->subTop = 0;
  desc->subRight = desc->width;
  desc->subBottom = desc->height;
  desc->originX = 0;
  desc->originY = 0;
  if (offset) *offset = bytes;
  return UCR_SUCCESS;
}

int UCF_CROP::GetInfo(const UCImageDesc*, int, const void*, UCFilterInfo* info) {
  if (!info) return UCR_BAD_ARGUMENT;
  FillInfo(info, "Crop FILTER", 3, 3, UCPF_MASK_ALL, -1, 0);
  return UCR_SUCCESS;
}

int UCF_CROP::ProcessStrip() {
  int result = CropDescriptor(m_pSource, nullptr);
  if (result != UCR_SUCCESS) return result;
  if (!m_pDestination || !m_pDestination->pixels) return UCR_NO_DESTINATION;
  UCStripLayout layout;
  result = BuildStripLayout(m_pSource, m_pDestination, &layout);
  if (result != UCR_SUCCESS) return result;
  const UCPixelLayout& src = layout.src;
  const UCPixelLayout& dst = layout.dst;
  if (src.format != dst.format) return UCR_FORMAT_MISMATCH;
  if (dst.width != src.width || dst.lines != src.lines || !src.pixels) return UCR_BAD_ARGUMENT;
  UCRowWriter out(*this, dst);
  if (!out.Begin()) return UCR_SUCCESS;
  WithPixelCopy(src.format, [&](auto copy) {
    using Copy = decltype(copy);
    const std::uint8_t* srcRow = src.pixels;
    // A null row from the writer ends the copy early.
    for (int y = 0; y < dst.lines && out.Row(); ++y, srcRow += src.stride) {
      std::uint8_t* d = out.Row();
      const std::uint8_t* s = srcRow;
      for (int x = 0; x < dst.width; ++x, d += dst.bytesPerPixel, s += src.bytesPerPixel)
        Copy::Copy(d, s);
      out.Advance();
    }
  });
  out.Finish();
  return UCR_SUCCESS;
}
