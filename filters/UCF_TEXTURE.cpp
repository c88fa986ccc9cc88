/*
 * Shifts the brightness of an 8-bit colour image by a repeated gray tile. SetSecondImage has to
 * supply the tile before Prepare, which turns contrast and pivot into a 256-entry curve.
 * ProcessLines looks each tile sample up in it and adds half its distance from the level offset to
 * all three channels. EndProcess drops the curve, so another run starts at Prepare.
 */
#include "filters/UCF_TEXTURE.h"

#include "filters/UCResult.h"
#include "filters/UtilFilter.h"

#include <algorithm>

namespace {

constexpr int kCurveBuffer = 0;

// The slope factor of raised contrast; 96 sits below its neighbours.
double RaisedFactor(int c) {
  if (c <= 80) return 1.0;
  if (c <= 95) return 0.984;
  if (c == 96) return 0.928;
  if (c == 97) return 0.96;
  return 0.95;
}

}  // namespace

void UCF_TEXTURE::MakeTextureCurve(int c, int a, int x, std::uint8_t* table) {
  const double e = c * 0.01;
  for (int v = 0; v < 256; ++v) {
    double value;
    if (c < 0) {
      // Equals v + e * (v - x) + a, so with a = 0 the pivot stays put: c = -50 and x = 128 take 0
      // to 64 and 255 to 192.
      value = v * (1 + e) + a - x * e;
    } else if (c == 100) {
      value = v >= x - a ? 255 : 0;
    } else {
      const double f = RaisedFactor(c);
      // The slope is f / (1 - e), which is why c = 100 needs its own branch. With c = 50, x = 128
      // and a = 0, 64 becomes 0 and 192 gives 256, clamped to 255.
      value = (v * f + a - (f + e - 1) * x) / (1 - e);
    }
    value = std::clamp(value, 0.0, 255.0);
    table[v] = static_cast<std::uint8_t>(value + 0.5);
  }
}

int UCF_TEXTURE::GetInfo(const UCImageDesc*, int, const void*, UCFilterInfo* info) {
  if (!info) return UCR_BAD_ARGUMENT;
  FillInfo(info, "Txture FILTER", 1, 1, UCPF_MASK_COLOR8, 0, 65536);
  return UCR_SUCCESS;
}

int UCF_TEXTURE::SetSecondImage(const void* pair) {
  // A tile without columns or rows cannot be repeated: the layer refuses it.
  const int result = m_tile.Set(pair);
  m_bSecondImage = m_tile.IsPresent() ? 1 : 0;
  return result;
}

int UCF_TEXTURE::Prepare() {
  m_pCurve = nullptr;
  if (!m_tile.IsPresent()) return UCR_NO_SECOND_IMAGE;
  int contrast = 0, pivot = 0, level = 0;
  if (!m_pParameters) return UCR_NO_PARAMETERS;
  if (!ParameterInt(0, &contrast) || !ParameterInt(1, &pivot) || !ParameterInt(2, &level))
    return UCR_BAD_ARGUMENT;
  m_nLevelOffset = 127 - static_cast<std::int64_t>(level);
  if (!m_pHost) return UCR_NO_HOST;
  m_pCurve = m_pHost->AllocWorkBuffer(kCurveBuffer, 256);
  if (!m_pCurve) return UCR_OUT_OF_MEMORY;
  MakeTextureCurve(contrast, 0, pivot, m_pCurve);
  return UCR_SUCCESS;
}

int UCF_TEXTURE::ProcessLines(const UCStripLayout* layout) {
  if (!m_pCurve || !m_tile.IsPresent()) return UCR_NO_WORK_BUFFER;
  const UCPixelLayout& src = layout->src;
  const UCPixelLayout& dst = layout->dst;
  if (src.lines <= 0) return UCR_SUCCESS;
  if (!src.pixels || !dst.pixels) return UCR_STRIP_WITHOUT_PIXELS;
  if (!(src.format & UCPF_MASK_COLOR8) || !(dst.format & UCPF_MASK_COLOR8)) return UCR_UNSUPPORTED;
  if (dst.width < src.width || dst.lines < src.lines) return UCR_BAD_ARGUMENT;
  const int tileWidth = m_tile.Desc().width, tileHeight = m_tile.Desc().height;
  int tileY = layout->stripY % tileHeight;
  const std::uint8_t* srcRow = src.pixels;
  std::uint8_t* dstRow = dst.pixels;
  for (int i = 0; i < src.lines; ++i, srcRow += src.stride, dstRow += dst.stride) {
    const std::uint8_t* tile = m_tile.Row(tileY);
    const std::uint8_t* s = srcRow;
    std::uint8_t* o = dstRow;
    for (int x = 0, tileX = 0; x < src.width; ++x, s += src.bytesPerPixel, o += dst.bytesPerPixel) {
      // At level 0 the offset is 127, so curve value 255 gives 64 and 0 gives -64, as the shift
      // rounds down.
      const std::int64_t d = (m_pCurve[tile[tileX]] - m_nLevelOffset) >> 1;
      const auto shift = [d](std::uint8_t v) {
        return static_cast<std::uint8_t>(std::clamp<std::int64_t>(v + d, 0, 255));
      };
      const std::uint8_t r = s[src.red], g = s[src.green], b = s[src.blue];
      o[dst.red] = shift(r);
      o[dst.green] = shift(g);
      o[dst.blue] = shift(b);
      if (++tileX == tileWidth) tileX = 0;
    }
    if (++tileY == tileHeight) tileY = 0;
  }
  return UCR_SUCCESS;
}

int UCF_TEXTURE::EndProcess() {
  if (m_pHost) m_pHost->FreeWorkBuffer(kCurveBuffer);
  m_pCurve = nullptr;
  return UCR_SUCCESS;
}
