/*
 * Replaces the colour samples of 8-bit and 48-bit RGB pixels by their integer mean. ProcessLines
 * checks the strip, picks the sample depth once and hands each row to ConvertPixels8 or
 * ConvertPixels16. Both are virtual, so a derived class can change the arithmetic and keep the
 * loop. A line report that does not succeed stops the strip, with the earlier rows already
 * written.
 */
#include "filters/UCF_MONO.h"

#include "filters/UCResult.h"

namespace {

std::uint16_t Swap16(std::uint16_t v) { return static_cast<std::uint16_t>((v >> 8) | (v << 8)); }

}  // namespace

int UCF_MONO::GetInfo(const UCImageDesc*, int, const void*, UCFilterInfo* info) {
  if (!info) return UCR_BAD_ARGUMENT;
  FillInfo(info, "Monolize FILTER", 1, 3, UCPF_MASK_ALL, 0, 0);
  return UCR_SUCCESS;
}

int UCF_MONO::ProcessLines(const UCStripLayout* layout) {
  const UCPixelLayout& src = layout->src;
  const UCPixelLayout& dst = layout->dst;
  if (src.lines <= 0) return UCR_SUCCESS;
  if (!src.pixels) return UCR_STRIP_WITHOUT_PIXELS;
  // Differing formats count as success, with nothing written.
  if (!layout->sameFormat) return UCR_SUCCESS;
  if (layout->hasDestination && (dst.width < src.width || dst.lines < src.lines))
    return UCR_BAD_ARGUMENT;
  const bool eightBit = (src.format & UCPF_MASK_8BIT) != 0;
  if (!eightBit && src.format != UCPF_RGB48) return UCR_SUCCESS;  // 16-bit gray: nothing to do
  const std::uint8_t* srcRow = src.pixels;
  std::uint8_t* dstRow = dst.pixels;
  for (int y = 0; y < src.lines; ++y, srcRow += src.stride, dstRow += dst.stride) {
    if (eightBit) {
      ConvertPixels8(srcRow, dstRow, src.bytesPerPixel, dst.bytesPerPixel, src.width, src.red,
                     src.green, src.blue);
    } else {
      // Rows advance by strides in bytes, while the steps inside a row count 16-bit samples.
      ConvertPixels16(reinterpret_cast<const std::uint16_t*>(srcRow),
                      reinterpret_cast<std::uint16_t*>(dstRow), src.samplesPerPixel,
                      dst.samplesPerPixel, src.width, src.red, src.green, src.blue,
                      src.byteSwap != 0);
    }
    if (CountLineAndReport() != UCR_SUCCESS) return UCR_STOPPED;
  }
  return UCR_SUCCESS;
}

void UCF_MONO::ConvertPixels8(const std::uint8_t* src, std::uint8_t* dst, int srcStep,
                              int dstStep, int count, int red, int green, int blue) {
  for (int i = 0; i < count; ++i, src += srcStep, dst += dstStep) {
    // The division truncates: 10, 20, 31 gives 61 / 3 = 20. All three samples are read before the
    // first write, so a pixel can be converted in place.
    const auto m = static_cast<std::uint8_t>((src[red] + src[green] + src[blue]) / 3);
    dst[red] = m;
    dst[green] = m;
    dst[blue] = m;
  }
}

void UCF_MONO::ConvertPixels16(const std::uint16_t* src, std::uint16_t* dst, int srcStep,
                               int dstStep, int count, int red, int green, int blue,
                               bool byteSwapped) {
  for (int i = 0; i < count; ++i, src += srcStep, dst += dstStep) {
    // Three 16-bit samples can add up to 196605, hence the 32-bit variables.
    std::uint32_t r = src[red], g = src[green], b = src[blue];
    // The sum needs native byte order, so samples are swapped before it and the mean is swapped
    // back.
    if (byteSwapped) {
      r = Swap16(static_cast<std::uint16_t>(r));
      g = Swap16(static_cast<std::uint16_t>(g));
      b = Swap16(static_cast<std::uint16_t>(b));
    }
    auto m = static_cast<std::uint16_t>((r + g + b) / 3);
    if (byteSwapped) m = Swap16(m);
    dst[red] = m;
    dst[green] = m;
    dst[blue] = m;
  }
}
