#include "filters/UCF_FLIP.h"

#include "filters/UCPixelCopy.h"
#include "filters/UCPixelMoves.h"
#include "filters/UCResult.h"
#include "filters/UCRowWriter.h"
#include "filters/UtilFilter.h"

#include <algorithm>
#include <cstring>

namespace {

std::uint8_t* Row(const UCPixelLayout& l, int y) {
  return l.pixels + static_cast<std::ptrdiff_t>(l.stride) * y;
}

template <class Copy>
void ReverseRow(std::uint8_t* d, const std::uint8_t* s, int width) {
  s += static_cast<std::ptrdiff_t>(width - 1) * Copy::kBytes;
  for (int x = 0; x < width; ++x, d += Copy::kBytes, s -= Copy::kBytes) Copy::Copy(d, s);
}

// One row copy of the format, forwards or mirrored, chosen once per run: 32-bit pixels move as
// whole words that keep the destination's unused byte; formats without an unused byte copy a
// row in order with one memcpy.
class RowCopy {
 public:
  RowCopy(int format, int width, int bytesPerPixel)
      : m_moves(UCPixelMovesInUse()),
        m_keep(UCUnusedBits32(format)),
        m_width(width),
        m_rowBytes(static_cast<std::size_t>(width) * bytesPerPixel) {
    WithPixelCopy(format, [&](auto copy) { m_reverse = ReverseRow<decltype(copy)>; });
  }
  // Copies nothing for a format that has no pixel copy.
  void operator()(std::uint8_t* d, const std::uint8_t* s, bool reverse) const {
    if (!m_reverse) return;
    if (m_keep != 0)
      (reverse ? m_moves.reverse32 : m_moves.copy32)(d, s, m_width, m_keep);
    else if (reverse)
      m_reverse(d, s, m_width);
    else
      std::memcpy(d, s, m_rowBytes);
  }

 private:
  const UCPixelMoves& m_moves;
  std::uint32_t m_keep;
  int m_width;
  std::size_t m_rowBytes;
  void (*m_reverse)(std::uint8_t*, const std::uint8_t*, int) = nullptr;
};

void FlipInto(UCRowWriter& out, const UCPixelLayout& src, const UCPixelLayout& dst, int type,
              const RowCopy& copyRow) {
  // Each row copy reads ahead of itself, but the next source row does not follow this one in
  // memory (top to bottom it lies above; a mirrored row is read from its end), so its first
  // lines are asked for while this row is copied.
  const std::size_t rowBytes = static_cast<std::size_t>(src.width) * src.bytesPerPixel;
  const std::size_t head = std::min<std::size_t>(rowBytes, 2048);
  for (int y = 0; y < dst.lines && out.Row(); ++y) {
    const int from = type == 0 ? y : src.lines - 1 - y;
    const int next = type == 0 ? y + 1 : src.lines - 2 - y;
    if (type != 2 && next >= 0 && next < src.lines)
      UCFetchAhead(Row(src, next) + (type == 0 ? rowBytes - head : 0), head);
    copyRow(out.Row(), Row(src, from), type != 1);
    out.Advance();
  }
}

// In place through a row buffer; the copies back leave every unused byte where it was.
void FlipInPlace(const UCPixelLayout& img, std::uint8_t* buffer, int type, const RowCopy& copyRow) {
  const int H = img.lines;
  const std::size_t rowBytes = static_cast<std::size_t>(img.width) * img.bytesPerPixel;
  if (type == 0) {
    for (int y = 0; y < H; ++y) {
      std::memcpy(buffer, Row(img, y), rowBytes);
      copyRow(Row(img, y), buffer, true);
    }
    return;
  }
  const bool reverse = type == 2;
  for (int y = 0; y < H / 2; ++y) {
    std::uint8_t* top = Row(img, y);
    std::uint8_t* bottom = Row(img, H - 1 - y);
    std::memcpy(buffer, top, rowBytes);
    copyRow(top, bottom, reverse);
    copyRow(bottom, buffer, reverse);
  }
  if (reverse && (H % 2) == 1) {
    std::uint8_t* middle = Row(img, H / 2);
    std::memcpy(buffer, middle, rowBytes);
    copyRow(middle, buffer, true);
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
  const RowCopy copyRow(src.format, src.width, src.bytesPerPixel);
  // A destination that is the source itself is flipped in place: a row-by-row copy would read
  // rows it has already overwritten.
  const bool inPlace = !layout.hasDestination || dst.pixels == src.pixels;
  if (inPlace) {
    if (!host) return UCR_NO_HOST;
    std::uint8_t* buffer = host->AllocWorkBuffer(0, src.width * src.bytesPerPixel);
    if (!buffer) return UCR_OUT_OF_MEMORY;
    FlipInPlace(src, buffer, type, copyRow);
    host->FreeWorkBuffer(0);
  } else {
    if (dst.width != src.width || dst.lines != src.lines) return UCR_BAD_ARGUMENT;
    UCRowWriter out(*this, dst);
    if (out.Begin()) {
      FlipInto(out, src, dst, type, copyRow);
      out.Finish();
    }
  }
  if (m_pSource) m_pSource->word12 = -1;
  if (m_pDestination) m_pDestination->word12 = -1;
  return UCR_SUCCESS;
}
