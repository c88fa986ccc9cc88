#include "filters/UCF_FLIP.h"

#include "filters/UCPixelCopy.h"
#include "filters/UCResult.h"
#include "filters/UCRowWriter.h"
#include "filters/UtilFilter.h"

#include <cstring>

namespace {

std::uint8_t* Row(const UCPixelLayout& l, int y) {
  return l.pixels + static_cast<std::ptrdiff_t>(l.stride) * y;
}

template <class Copy>
void CopyRow(std::uint8_t* d, const std::uint8_t* s, int width, int bpp, bool reverse) {
  if (reverse) {
    s += static_cast<std::ptrdiff_t>(width - 1) * bpp;
    for (int x = 0; x < width; ++x, d += bpp, s -= bpp) Copy::Copy(d, s);
  } else {
    for (int x = 0; x < width; ++x, d += bpp, s += bpp) Copy::Copy(d, s);
  }
}

template <class Copy>
void FlipInto(UCRowWriter& out, const UCPixelLayout& src, const UCPixelLayout& dst, int type) {
  for (int y = 0; y < dst.lines && out.Row(); ++y) {
    const int from = type == 0 ? y : src.lines - 1 - y;
    CopyRow<Copy>(out.Row(), Row(src, from), dst.width, src.bytesPerPixel, type != 1);
    out.Advance();
  }
}

// In place through a row buffer; the copies back leave every unused byte where it was.
template <class Copy>
void FlipInPlace(const UCPixelLayout& img, std::uint8_t* buffer, int type) {
  const int W = img.width;
  const int H = img.lines;
  const int bpp = img.bytesPerPixel;
  const std::size_t rowBytes = static_cast<std::size_t>(W) * bpp;
  if (type == 0) {
    for (int y = 0; y < H; ++y) {
      std::memcpy(buffer, Row(img, y), rowBytes);
      CopyRow<Copy>(Row(img, y), buffer, W, bpp, true);
    }
    return;
  }
  const bool reverse = type == 2;
  for (int y = 0; y < H / 2; ++y) {
    std::uint8_t* top = Row(img, y);
    std::uint8_t* bottom = Row(img, H - 1 - y);
    std::memcpy(buffer, top, rowBytes);
    CopyRow<Copy>(top, bottom, W, bpp, reverse);
    CopyRow<Copy>(bottom, buffer, W, bpp, reverse);
  }
  if (reverse && (H % 2) == 1) {
    std::uint8_t* middle = Row(img, H / 2);
    std::memcpy(buffer, middle, rowBytes);
    CopyRow<Copy>(middle, buffer, W, bpp, true);
  }
}

}  // namespace

int UCF_FLIP::GetInfo(const UCImageDesc*, int, const void*, UCFilterInfo* info) {
  if (!info) return UCR_BAD_ARGUMENT;
  FillInfo(info, "Flip FILTER", 3, 3, UCPF_MASK_ALL, -1, 0);
  return UCR_SUCCESS;
}

int UCF_FLIP::ProcessStrip() {
  int type = 0;
  if (!ParameterInt(0, &type) || type < 0 || type > 2) return UCR_BAD_ARGUMENT;
  const UCImageDesc* destination =
      (m_pDestination && m_pDestination->pixels) ? m_pDestination : nullptr;
  return Flip(m_pHost, m_pSource, destination, type);
}

int UCF_FLIP::Flip(UtilFilter* host, const UCImageDesc* source, const UCImageDesc* destination,
                   int type) {
  UCStripLayout layout;
  int result = BuildStripLayout(source, destination, &layout);
  if (result != UCR_SUCCESS) return result;
  const UCPixelLayout& src = layout.src;
  const UCPixelLayout& dst = layout.dst;
  if (src.format != dst.format) return UCR_FORMAT_MISMATCH;
  if (!src.pixels) return UCR_BAD_ARGUMENT;
  // A destination that is the source itself is flipped in place: a row-by-row copy would read
  // rows it has already overwritten.
  const bool inPlace = !layout.hasDestination || dst.pixels == src.pixels;
  if (inPlace) {
    if (!host) return UCR_NO_HOST;
    std::uint8_t* buffer = host->AllocWorkBuffer(0, src.width * src.bytesPerPixel);
    if (!buffer) return UCR_OUT_OF_MEMORY;
    WithPixelCopy(src.format, [&](auto copy) {
      FlipInPlace<decltype(copy)>(src, buffer, type);
    });
    host->FreeWorkBuffer(0);
  } else {
    if (dst.width != src.width || dst.lines != src.lines) return UCR_BAD_ARGUMENT;
    UCRowWriter out(*this, dst);
    if (out.Begin()) {
      WithPixelCopy(src.format, [&](auto copy) {
        FlipInto<decltype(copy)>(out, src, dst, type);
      });
      out.Finish();
    }
  }
  if (m_pSource) m_pSource->word12 = -1;
  if (m_pDestination) m_pDestination->word12 = -1;
  return UCR_SUCCESS;
}
