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

// 32-bit pixels: whole-word moves through the transposing tile of the instruction set in use,
// in blocks of the rows and columns its table asks for.
void RotateRows32(UCRowWriter& out, const UCPixelLayout& src, const UCPixelLayout& dst,
                  int direction) {
  const UCPixelMoves& moves = UCPixelMovesInUse();
  const std::uint32_t keep = UCUnusedBits32(src.format);
  const int W = src.width;
  const int H = src.lines;
  const std::ptrdiff_t stride = src.stride;
  const int turnRows = moves.turnRows, turnColumns = moves.turnColumns;
  std::uint8_t* rows[kTurnRowsMost];
  std::uint8_t* block[kTurnRowsMost];
  int y = 0;
  while (y < dst.lines && out.Row()) {
    const int count = std::min({turnRows, out.RowsInBand(), dst.lines - y});
    for (int j = 0; j < count; ++j)
      rows[j] = out.Row() + static_cast<std::ptrdiff_t>(out.Stride()) * j;
    // Direction 0: (x, y) <- (y, H - 1 - x); direction 1: (x, y) <- (W - 1 - y, x).
    const std::ptrdiff_t xStep = direction == 0 ? -stride : stride;
    const int jStep = direction == 0 ? 4 : -4;
    const std::uint8_t* first =
        direction == 0 ? src.pixels + stride * (H - 1) + static_cast<std::ptrdiff_t>(y) * 4
                       : src.pixels + static_cast<std::ptrdiff_t>(W - 1 - y) * 4;
    // Blocks in the order that reads the source downwards: the last columns first when the
    // columns come from the source's rows upwards.
    const int blocks = (dst.width + turnColumns - 1) / turnColumns;
    for (int b = 0; b < blocks; ++b) {
      const int x = (direction == 0 ? blocks - 1 - b : b) * turnColumns;
      for (int j = 0; j < count; ++j) block[j] = rows[j] + static_cast<std::ptrdiff_t>(x) * 4;
      moves.turn32(block, count, std::min(turnColumns, dst.width - x), first + x * xStep, xStep,
                   jStep, keep);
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
