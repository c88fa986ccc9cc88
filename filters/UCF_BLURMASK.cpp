/*
 * Blurs with a separable kernel, rows first down the columns and then across, and mixes the result
 * into each source pixel. Prepare sets up the weights, the column sums and, without a mask, the
 * blend table; BeginProcess then fills a ring of source rows. For each output line Run reads the
 * newest row, sums the ring vertically, sums those columns horizontally per pixel, mixes, and
 * rotates the ring. m_nProduced carries the image row from strip to strip, so strips must arrive
 * in order from the top.
 */
#include "filters/UCF_BLURMASK.h"

#include "filters/UCResult.h"
#include "filters/UCRowRing.h"
#include "filters/UtilFilter.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <new>

namespace {

constexpr int kSumBuffer = 0;
constexpr int kRingBuffer = 5;

// The number of neighbouring taps that share a weight before it grows by one.
int StepOf(int radius) {
  if (radius >= 30) return 5;
  if (radius >= 19) return 3;
  if (radius < 5) return 1;
  return 2;
}

}  // namespace

// Radius 5 has h = 4 and c = 2, which gives 1 1 2 2 2 2 2 1 1 with sum 14. The array must hold 2 *
// radius - 1 entries.
void UCF_BLURMASK::MakeWeights(int radius, std::int16_t* weights) {
  const int h = radius - 1, c = StepOf(radius);
  for (int i = 0; i < h; ++i)
    weights[i] = weights[2 * h - i] = static_cast<std::int16_t>(i / c + 1);
  // There is no + 1 here, so the centre never exceeds its neighbours.
  weights[h] = static_cast<std::int16_t>(h / c);
}

int UCF_BLURMASK::GetInfo(const UCImageDesc* source, int parameterLength, const void* parameters,
                          UCFilterInfo* info) {
  if (!info) return UCR_BAD_ARGUMENT;
  *info = UCFilterInfo();
  if (parameterLength != 16 || !parameters) return UCR_BAD_ARGUMENT;
  int radius = 0;
  std::memcpy(&radius, parameters, sizeof radius);
  // The weights are 16-bit.
  if (radius <= 1 || radius > INT16_MAX) return UCR_BAD_ARGUMENT;
  // Counts t ring rows of 3p bytes plus 4 each, 2t bytes of weights and 12p of column sums. Radius
  // 5 and width 100 give t = 9, p = 108 and 2952 + 1314 = 4266. It is computed in 64 bits and
  // capped, as large radii exceed an int.
  const long long h = radius - 1, t = 2 * h + 1;
  const long long p = (source ? std::max(source->width, 0) : 0) + 2 * h;
  const long long estimate = t * (3 * p + 4) + 2 * (t + 6 * p);
  FillInfo(info, "Blur Mask FILTER", 1, 1, UCPF_MASK_COLOR8, static_cast<int>(h),
           static_cast<int>(std::min<long long>(estimate, INT_MAX)));
  return UCR_SUCCESS;
}

int UCF_BLURMASK::SetSecondImage(const void* pair) {
  const int result = m_mask.Set(pair);
  m_bSecondImage = m_mask.IsPresent() ? 1 : 0;
  return result;
}

int UCF_BLURMASK::Prepare() {
  // Cleared first, so a return before the allocation leaves m_pColumns null, which BeginProcess
  // and ProcessStrip refuse.
  m_pMerge.reset();
  m_pWeights = nullptr;
  m_pColumns = nullptr;
  int mode = 0, opacity = 0;
  if (!ParameterInt(0, &m_nRadius) || !ParameterInt(2, &mode) || !ParameterInt(3, &opacity) ||
      m_nRadius <= 1 || m_nRadius > INT16_MAX)
    return UCR_BAD_ARGUMENT;
  if (!m_pSource || m_pSource->width < 1 || !m_pHost) return UCR_BAD_ARGUMENT;
  m_nHalf = m_nRadius - 1;
  m_nTaps = 2 * m_nHalf + 1;
  m_nWidth = m_pSource->width;
  const long long padded = static_cast<long long>(m_nWidth) + 2 * m_nHalf;
  if (m_mask.IsPresent()) {
    // The mask is read at the image's own rows and columns.
    if (!m_mask.Covers(m_nWidth, m_desc.height)) return UCR_BAD_ARGUMENT;
  } else {
    m_pMerge.reset(new (std::nothrow) UCFilterMerge(mode, opacity, nullptr));
    if (!m_pMerge || !m_pMerge->GetTable()) {
      m_pMerge.reset();
      return UCR_NO_WORK_BUFFER;
    }
  }
  // Three arrays of p column sums, then the weights.
  const long long weightsAt = 12 * padded;
  // The 4-byte sums come first and the 2-byte weights start at a multiple of 12, so neither is
  // misaligned within the buffer.
  const long long bytes = weightsAt + 2LL * m_nTaps;
  if (bytes > INT_MAX) return UCR_OUT_OF_MEMORY;
  m_nPadded = static_cast<int>(padded);
  std::uint8_t* buffer = m_pHost->AllocWorkBuffer(kSumBuffer, static_cast<int>(bytes));
  if (!buffer) return UCR_OUT_OF_MEMORY;
  m_pColumns = reinterpret_cast<std::int32_t*>(buffer);
  m_pWeights = reinterpret_cast<std::int16_t*>(buffer + weightsAt);
  MakeWeights(m_nRadius, m_pWeights);
  std::uint64_t sum = 0;
  for (int i = 0; i < m_nTaps; ++i) sum += static_cast<std::uint64_t>(m_pWeights[i]);
  // A column sum of 255s must stay within 32 bits.
  if (sum * 255 > INT32_MAX) return UCR_BAD_ARGUMENT;
  // The weights are applied once per axis, so the divisor is the square: for radius 5, 14 * 14 =
  // 196. A flat 100 gives column sums of 1400, a total of 19600, and 100 again.
  m_nNorm = sum * sum;
  return UCR_SUCCESS;
}

// Repeats the edge pixels h times on either side, so that Run can index the kernel without
// clamping. With h = 4 and width 100, cells 0 to 4 hold column 0 and cells 103 to 107 hold column
// 99.
int UCF_BLURMASK::FillRingRow(int index, int y, const UCPixelLayout& src) {
  const std::uint8_t* p = StripSourceRow(m_pSource, src, y);
  if (!p) return UCR_BAD_ARGUMENT;
  std::uint8_t* cell = m_pRing[index];
  // Padded cell k holds source column clamp(k - h).
  for (int k = 0; k < m_nPadded; ++k, cell += 3) {
    const std::uint8_t* q =
        p + static_cast<std::ptrdiff_t>(std::clamp(k - m_nHalf, 0, m_nWidth - 1)) * src.bytesPerPixel;
    cell[0] = q[src.red];
    cell[1] = q[src.green];
    cell[2] = q[src.blue];
  }
  return UCR_SUCCESS;
}

int UCF_BLURMASK::BeginProcess() {
  if (!(m_nFormat & UCPF_MASK_COLOR8)) return UCR_UNSUPPORTED;
  if (!m_pColumns || !m_pHost || !m_pSource) return UCR_NO_WORK_BUFFER;
  const long long rowBytes = 3LL * m_nPadded;
  std::uint8_t** ring = AllocRowRing(m_pHost, kRingBuffer, m_nTaps, rowBytes);
  if (!ring) return UCR_OUT_OF_MEMORY;
  m_pRing = ring;
  m_nProduced = 0;
  m_nHeight = m_desc.height;
  if (m_nHeight < 1) return UCR_BAD_ARGUMENT;

  UCPixelLayout src;
  if (BuildPixelLayout(m_pSource, &src) != UCR_SUCCESS) return UCR_UNSUPPORTED;
  // The ring rows and the column clamp use the width from Prepare; a narrower source would be read
  // past its row end.
  if (src.width != m_nWidth || !(src.format & UCPF_MASK_COLOR8)) return UCR_BAD_ARGUMENT;
  // Rows 0 .. h hold image row 0, rows h + 1 .. 2h - 1 the rows after it; an image shorter
  // than the kernel repeats its last row.
  return PrimeRowRing(m_pRing, m_nHalf, m_nTaps - 1, m_nHeight, rowBytes,
                      [&](int index, int y) { return FillRingRow(index, y, src); });
}

int UCF_BLURMASK::Run(const UCStripLayout& layout) {
  const UCPixelLayout& src = layout.src;
  const UCPixelLayout& dst = layout.dst;
  const int h = m_nHalf, n = m_nTaps, last = n - 1, p = m_nPadded;
  const std::size_t rowBytes = 3 * static_cast<std::size_t>(p);
  // Destination lines beyond the image height are left untouched.
  const int outLines = std::min(dst.lines, m_nHeight - m_nProduced);
  std::int32_t* columns[3] = {m_pColumns, m_pColumns + p, m_pColumns + 2 * p};
  std::uint8_t* dstRow = dst.pixels;
  for (int line = 0; line < outLines; ++line, dstRow += dst.stride) {
    const int y = m_nProduced;
    // The newest ring row is image row y + h; past the bottom the last row repeats.
    const int result = ReadRingRow(m_pRing, last, y + h, m_nHeight, rowBytes,
                                   [&](int index, int row) { return FillRingRow(index, row, src); });
    if (result != UCR_SUCCESS) return result;
    // Column sums over the ring, per channel.
    for (int c = 0; c < 3; ++c) std::fill(columns[c], columns[c] + p, 0);
    // Slot j holds image row y - h + j, clamped to the image, so the weights meet the rows in
    // order and slot h is the row being written.
    for (int j = 0; j < n; ++j) {
      const std::int32_t w = m_pWeights[j];
      const std::uint8_t* cell = m_pRing[j];
      for (int k = 0; k < p; ++k, cell += 3) {
        columns[0][k] += w * cell[0];
        columns[1][k] += w * cell[1];
        columns[2][k] += w * cell[2];
      }
    }
    const std::uint8_t* centre = m_pRing[h];
    const std::uint8_t* maskRow = m_mask.IsPresent() ? m_mask.Row(y) : nullptr;
    std::uint8_t* o = dstRow;
    for (int x = 0; x < m_nWidth; ++x, o += dst.bytesPerPixel) {
      std::uint8_t blurred[3];
      for (int c = 0; c < 3; ++c) {
        // A column sum may take nearly all of 32 bits, so its weighted total needs 64. Padded
        // cells x to x + 2h are centred on x + h, the cell of pixel x.
        std::uint64_t sum = 0;
        for (int i = 0; i < n; ++i)
          sum += static_cast<std::uint64_t>(static_cast<std::int64_t>(m_pWeights[i]) * columns[c][x + i]);
        // Column sums are at most 255 times the weight sum, so the quotient fits a byte; it is
        // truncated, not rounded.
        blurred[c] = static_cast<std::uint8_t>(sum / m_nNorm);
      }
      const std::uint8_t* u = centre + 3 * (x + h);
      std::uint8_t r = u[0], g = u[1], b = u[2];
      if (maskRow) {
        const int m = maskRow[x];
        // Mask 64 with blur 200 and pixel 100 gives (12800 + 19200) >> 8 = 125. The weights add up
        // to 256, so mask 0 returns the pixel exactly.
        r = static_cast<std::uint8_t>((blurred[0] * m + r * (256 - m)) >> 8);
        g = static_cast<std::uint8_t>((blurred[1] * m + g * (256 - m)) >> 8);
        b = static_cast<std::uint8_t>((blurred[2] * m + b * (256 - m)) >> 8);
      } else {
        m_pMerge->MergePixel(&r, &g, &b, blurred[0], blurred[1], blurred[2]);
      }
      // Only the three colour bytes are stored; a fourth byte in a destination pixel keeps its
      // value.
      o[dst.red] = r;
      o[dst.green] = g;
      o[dst.blue] = b;
    }
    // Must come after the mixing, which still reads the centre row; the next line then loads its
    // newest row into the last slot.
    RotateRowRing(m_pRing, n);
    ++m_nProduced;
    if (CountLineAndReport() != UCR_SUCCESS) return UCR_STOPPED;
  }
  return UCR_SUCCESS;
}

int UCF_BLURMASK::ProcessStrip() {
  if (!m_pRing || !m_pColumns) return UCR_NO_WORK_BUFFER;
  // A mask present during Prepare means no blend table was made, so removing it afterwards has to
  // stop here.
  if (!m_mask.IsPresent() && !m_pMerge) return UCR_NO_WORK_BUFFER;
  UCStripLayout layout;
  const int result = BuildStripLayout(m_pSource, m_pDestination, &layout);
  if (result != UCR_SUCCESS) return result;
  const UCPixelLayout& dst = layout.dst;
  if (!(layout.src.format & UCPF_MASK_COLOR8) || !(dst.format & UCPF_MASK_COLOR8))
    return UCR_UNSUPPORTED;
  if (layout.src.width != m_nWidth || dst.width < m_nWidth || !dst.pixels) return UCR_BAD_ARGUMENT;
  // The mask can be replaced after Prepare, so each strip checks again that it reaches the last
  // row about to be written.
  if (m_mask.IsPresent() &&
      !m_mask.Covers(m_nWidth, m_nProduced + std::min(dst.lines, m_nHeight - m_nProduced)))
    return UCR_BAD_ARGUMENT;
  return Run(layout);
}

// The pointers refer to host buffers freed here; once they are null, ProcessStrip refuses until
// Prepare and BeginProcess have run again.
int UCF_BLURMASK::EndProcess() {
  m_pMerge.reset();
  if (m_pHost) {
    m_pHost->FreeWorkBuffer(kSumBuffer);
    m_pHost->FreeWorkBuffer(kRingBuffer);
  }
  m_pColumns = nullptr;
  m_pWeights = nullptr;
  m_pRing = nullptr;
  return UCR_SUCCESS;
}
