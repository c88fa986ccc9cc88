#include "filters/UCF_ROTATE.h"

#include "filters/UCPixelCopy.h"
#include "filters/UCPixelMoves.h"
#include "filters/UCResult.h"
#include "filters/UCRowWriter.h"

#include <algorithm>

namespace {

// Destination rows are written a few at a time so that the source is read along its rows.
constexpr int kTileRows = 16;  // a multiple of the widest vector tile (8)

template <class Copy>
void RotateRows(UCRowWriter& out, const UCPixelLayout& src, const UCPixelLayout& dst,
                int direction) {
  const int W = src.width;
  const int H = src.lines;
  const int srcBpp = src.bytesPerPixel;
  const int dstBpp = dst.bytesPerPixel;
  std::uint8_t* rows[kTileRows];
  int y = 0;
  while (y < dst.lines && out.Row()) {
    const int count = std::min({kTileRows, out.RowsInBand(), dst.lines - y});
    for (int j = 0; j < count; ++j)
      rows[j] = out.Row() + static_cast<std::ptrdiff_t>(out.Stride()) * j;
    for (int x = 0; x < dst.width; ++x) {
      // Direction 0: (x, y) <- (y, H - 1 - x); direction 1: (x, y) <- (W - 1 - y, x).
      const std::uint8_t* srcRow =
          src.pixels + static_cast<std::ptrdiff_t>(src.stride) * (direction == 0 ? H - 1 - x : x);
      std::uint8_t* const* d = rows;
      if (direction == 0) {
        const std::uint8_t* s = srcRow + static_cast<std::ptrdiff_t>(y) * srcBpp;
        for (int j = 0; j < count; ++j, s += srcBpp) Copy::Copy(d[j] + x * dstBpp, s);
      } else {
        const std::uint8_t* s = srcRow + static_cast<std::ptrdiff_t>(W - 1 - y) * srcBpp;
        for (int j = 0; j < count; ++j, s -= srcBpp) Copy::Copy(d[j] + x * dstBpp, s);
      }
    }
    out.Advance(count);
    y += count;
  }
}

// 32-bit pixels: whole-word moves through the transposing tile of the instruction set in use.
void RotateRows32(UCRowWriter& out, const UCPixelLayout& src, const UCPixelLayout& dst,
                  int direction) {
  const UCPixelMoves& moves = UCPixelMovesInUse();
  const std::uint32_t keep = UCUnusedBits32(src.format);
  const int W = src.width;
  const int H = src.lines;
  const std::ptrdiff_t stride = src.stride;
  std::uint8_t* rows[kTileRows];
  int y = 0;
  while (y < dst.lines && out.Row()) {
    const int count = std::min({kTileRows, out.RowsInBand(), dst.lines - y});
    for (int j = 0; j < count; ++j)
      rows[j] = out.Row() + static_cast<std::ptrdiff_t>(out.Stride()) * j;
    if (direction == 0) {
      const std::uint8_t* first = src.pixels + stride * (H - 1) + static_cast<std::ptrdiff_t>(y) * 4;
      moves.turn32(rows, count, dst.width, first, -stride, 4, keep);
    } else {
      const std::uint8_t* first = src.pixels + static_cast<std::ptrdiff_t>(W - 1 - y) * 4;
      moves.turn32(rows, count, dst.width, first, stride, -4, keep);
    }
    out.Advance(count);
    y += count;
  }
}

}  // namespace

int UCF_ROTATE::GetInfo(const UCImageDesc*, int, const void*, UCFilterInfo* info) {
  if (!info) return UCR_BAD_ARGUMENT;
  FillInfo(info, "Rotate FILTER", 3, 3, UCPF_MASK_ALL, -1, 0);
  return UCR_SUCCESS;
}

int UCF_ROTATE::ProcessStrip() {
  int direction = 0;
  if (!ParameterInt(0, &direction) || (direction != 0 && direction != 1)) return UCR_BAD_ARGUMENT;
  if (!m_pDestination || !m_pDestination->pixels) return UCR_NO_DESTINATION;
  return Rotate(m_pSource, m_pDestination, direction);
}

int UCF_ROTATE::Rotate(const UCImageDesc* source, const UCImageDesc* destination, int direction) {
  UCStripLayout layout;
  int result = BuildStripLayout(source, destination, &layout);
  if (result != UCR_SUCCESS) return result;
  const UCPixelLayout& src = layout.src;
  const UCPixelLayout& dst = layout.dst;
  if (src.format != dst.format) return UCR_FORMAT_MISMATCH;
  // The turned image must fit the destination exactly, or rows would be read outside the source.
  if (dst.width != src.lines || dst.lines != src.width || !src.pixels) return UCR_BAD_ARGUMENT;
  UCRowWriter out(*this, dst);
  if (!out.Begin()) return UCR_SUCCESS;
  if (UCUnusedBits32(src.format) != 0) {
    RotateRows32(out, src, dst, direction);
  } else {
    WithPixelCopy(src.format, [&](auto copy) {
      RotateRows<decltype(copy)>(out, src, dst, direction);
    });
  }
  out.Finish();
  return UCR_SUCCESS;
}
