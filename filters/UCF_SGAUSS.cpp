#include "filters/UCF_SGAUSS.h"

#include "filters/UCResult.h"
#include "filters/UtilFilter.h"

#include <algorithm>
#include <climits>
#include <cstring>

namespace {

constexpr int kAccBuffer = 0;
constexpr int kRingBuffer = 5;

int StepOf(int radius) {
  if (radius >= 30) return 5;
  if (radius >= 19) return 3;
  if (radius >= 5) return 2;
  return 1;
}

long long TapSum(int radius) {
  const int d = radius - 1, c = StepOf(radius);
  long long sum = d / c;
  for (int i = 0; i < d; ++i) sum += 2 * (i / c + 1);
  return sum;
}

}  // namespace

void UCF_SGAUSS::MakeTaps(int radius, std::int16_t* taps) {
  const int d = radius - 1, n = 2 * d + 1, c = StepOf(radius);
  // The centre tap is d div c, lower than its neighbours when c > 1; the norms rely on it.
  for (int i = 0; i < d; ++i) taps[i] = taps[n - 1 - i] = static_cast<std::int16_t>(i / c + 1);
  taps[d] = static_cast<std::int16_t>(d / c);
}

int UCF_SGAUSS::GetInfo(const UCImageDesc* source, int parameterLength, const void* parameters,
                        UCFilterInfo* info) {
  if (!info) return UCR_BAD_ARGUMENT;
  *info = UCFilterInfo();
  if (parameterLength != 8 || !parameters) return UCR_BAD_ARGUMENT;
  int radius = 0;
  std::memcpy(&radius, parameters, sizeof radius);
  if (radius < 2) return UCR_BAD_ARGUMENT;
  const long long d = radius - 1, n = 2 * d + 1;
  const long long W = (source ? source->width : 0) + 2 * d;
  const long long estimate = n * (3 * W + 4) + 2 * (n + 6 * W);
  FillInfo(info, "Super Gaussian FILTER", 3, 1, UCPF_MASK_8BIT, static_cast<int>(d),
           static_cast<int>(std::min<long long>(estimate, INT_MAX)));
  return UCR_SUCCESS;
}

int UCF_SGAUSS::Prepare() {
  if (!ParameterInt(0, &m_nRadius) || !ParameterInt(1, &m_nSecond) || m_nRadius < 2)
    return UCR_BAD_ARGUMENT;
  if (!m_pSource || m_pSource->width < 1) return UCR_BAD_ARGUMENT;
  const long long sum = TapSum(m_nRadius);
  // The vertical sums are 32-bit: S * 255 must fit. Everything after them is 64-bit.
  if (sum * 255 > INT_MAX || m_nRadius > INT16_MAX) return UCR_BAD_ARGUMENT;
  m_nHalf = m_nRadius - 1;
  m_nTaps = 2 * m_nHalf + 1;
  m_nWidth = m_pSource->width;
  const long long padded = static_cast<long long>(m_nWidth) + 2 * m_nHalf;
  // Three vertical sums per padded cell, three horizontal sums (up to 64-bit) per pixel, the taps.
  const long long sumsAt = 12 * padded;
  const long long tapsAt = sumsAt + 24LL * m_nWidth;
  const long long bytes = tapsAt + 2 * static_cast<long long>(m_nTaps);
  if (padded > INT_MAX || bytes > INT_MAX || !m_pHost) return UCR_OUT_OF_MEMORY;
  m_nPadded = static_cast<int>(padded);
  std::uint8_t* buffer = m_pHost->AllocWorkBuffer(kAccBuffer, static_cast<int>(bytes));
  if (!buffer) return UCR_OUT_OF_MEMORY;
  m_pAcc = reinterpret_cast<std::int32_t*>(buffer);
  m_pSums = buffer + sumsAt;
  m_pTaps = reinterpret_cast<std::int16_t*>(buffer + tapsAt);
  MakeTaps(m_nRadius, m_pTaps);
  m_nNorm = sum * sum;
  return UCR_SUCCESS;
}

int UCF_SGAUSS::FillRingRow(int index, int y, const UCPixelLayout& src) {
  const int first = m_pSource && m_pSource->stripFlag ? m_pSource->stripFirstLine : 0;
  const int local = y - first;
  if (local < 0 || local >= src.lines || !src.pixels) return UCR_BAD_ARGUMENT;
  const std::uint8_t* p = src.pixels + static_cast<std::ptrdiff_t>(src.stride) * local;
  std::uint8_t* cell = m_pRing[index];
  const int d = m_nHalf, width = m_nWidth, bpp = src.bytesPerPixel;
  // Cell k holds source column clamp(k - d): the edges are repeated d times on either side.
  if (m_nCells == 1) {
    std::memset(cell, p[0], d + 1);
    for (int x = 1; x < width; ++x) cell[d + x] = p[x * bpp];
    std::memset(cell + d + width, p[(width - 1) * bpp], d);
    return UCR_SUCCESS;
  }
  const int r = src.red, g = src.green, b = src.blue;
  for (int k = 0; k <= d; ++k, cell += 3) {
    cell[0] = p[r];
    cell[1] = p[g];
    cell[2] = p[b];
  }
  const std::uint8_t* q = p + bpp;
  for (int x = 1; x < width; ++x, q += bpp, cell += 3) {
    cell[0] = q[r];
    cell[1] = q[g];
    cell[2] = q[b];
  }
  q = p + static_cast<std::ptrdiff_t>(width - 1) * bpp;
  for (int k = 0; k < d; ++k, cell += 3) {
    cell[0] = q[r];
    cell[1] = q[g];
    cell[2] = q[b];
  }
  return UCR_SUCCESS;
}

int UCF_SGAUSS::BeginProcess() {
  if (m_nFormat != UCPF_GRAY8 && !(m_nFormat & UCPF_MASK_COLOR8)) return UCR_UNSUPPORTED;
  if (!m_pAcc || !m_pHost) return UCR_NO_WORK_BUFFER;
  m_nCells = m_nFormat == UCPF_GRAY8 ? 1 : 3;
  const long long rowBytes = 3LL * m_nPadded;
  const long long pointers = static_cast<long long>(m_nTaps) * sizeof(std::uint8_t*);
  const long long bytes = pointers + m_nTaps * rowBytes;
  if (bytes > INT_MAX) return UCR_OUT_OF_MEMORY;
  std::uint8_t* buffer = m_pHost->AllocWorkBuffer(kRingBuffer, static_cast<int>(bytes));
  if (!buffer) return UCR_OUT_OF_MEMORY;
  m_pRing = reinterpret_cast<std::uint8_t**>(buffer);
  for (int i = 0; i < m_nTaps; ++i) m_pRing[i] = buffer + pointers + i * rowBytes;
  m_nLine = 0;
  m_nHeight = m_desc.height;
  if (m_nHeight < 1) return UCR_BAD_ARGUMENT;

  UCPixelLayout src;
  if (BuildPixelLayout(m_pSource, &src) != UCR_SUCCESS) return UCR_UNSUPPORTED;
  if (src.width != m_nWidth) return UCR_BAD_ARGUMENT;
  // Rows before the first output line: d + 1 copies of row 0, then rows 1 .. d - 1.
  int result = FillRingRow(0, 0, src);
  if (result != UCR_SUCCESS) return result;
  for (int i = 1; i <= m_nHalf; ++i) std::memcpy(m_pRing[i], m_pRing[0], rowBytes);
  for (int i = m_nHalf + 1; i < m_nTaps - 1; ++i) {
    const int y = std::min(i - m_nHalf, m_nHeight - 1);
    result = FillRingRow(i, y, src);
    if (result != UCR_SUCCESS) return result;
  }
  return UCR_SUCCESS;
}

template <class Acc>
int UCF_SGAUSS::Run(const UCStripLayout& layout) {
  const UCPixelLayout& src = layout.src;
  const UCPixelLayout& dst = layout.dst;
  const int n = m_nTaps, d = m_nHalf, cells = m_nCells;
  const int span = m_nPadded * cells;      // accumulator entries per line
  const int outSpan = m_nWidth * cells;    // horizontal sums per line
  const int outLines = std::min(dst.lines, m_nHeight - m_nLine);
  std::uint8_t* dstRow = dst.pixels;
  Acc* sums = reinterpret_cast<Acc*>(m_pSums);
  for (int line = 0; line < outLines; ++line, dstRow += dst.stride) {
    const int y = m_nLine;
    // The newest ring row is source row y + d; past the bottom the last row repeats, and the
    // ring already holds it.
    if (y + d <= m_nHeight - 1) {
      const int result = FillRingRow(n - 1, y + d, src);
      if (result != UCR_SUCCESS) return result;
    } else {
      std::memcpy(m_pRing[n - 1], m_pRing[n - 2], 3 * static_cast<std::size_t>(m_nPadded));
    }
    // Vertical pass.
    {
      const std::uint8_t* ring = m_pRing[0];
      const std::int32_t t0 = m_pTaps[0];
      for (int k = 0; k < span; ++k) m_pAcc[k] = t0 * ring[k];
      for (int i = 1; i < n; ++i) {
        const std::uint8_t* r = m_pRing[i];
        const std::int32_t t = m_pTaps[i];
        for (int k = 0; k < span; ++k) m_pAcc[k] += t * r[k];
      }
    }
    // Horizontal pass: sums[x] = sum over m of tap[m] * A[x + m].
    {
      const Acc t0 = m_pTaps[0];
      for (int k = 0; k < outSpan; ++k) sums[k] = t0 * static_cast<Acc>(m_pAcc[k]);
      for (int m = 1; m < n; ++m) {
        const Acc t = m_pTaps[m];
        const std::int32_t* a = m_pAcc + m * cells;
        for (int k = 0; k < outSpan; ++k) sums[k] += t * static_cast<Acc>(a[k]);
      }
    }
    std::uint8_t* o = dstRow;
    if (cells == 1) {
      for (int x = 0; x < m_nWidth; ++x, o += dst.bytesPerPixel)
        *o = static_cast<std::uint8_t>(static_cast<std::int64_t>(sums[x]) / m_nNorm);
    } else {
      const std::uint64_t norm = static_cast<std::uint64_t>(m_nNorm);
      const int r = dst.red, g = dst.green, b = dst.blue;
      const Acc* t = sums;
      for (int x = 0; x < m_nWidth; ++x, o += dst.bytesPerPixel, t += 3) {
        // Doubled and divided, then halved with rounding: ((2t) div N + 1) >> 1, in 64 bits.
        o[r] = static_cast<std::uint8_t>((2 * static_cast<std::uint64_t>(t[0]) / norm + 1) >> 1);
        o[g] = static_cast<std::uint8_t>((2 * static_cast<std::uint64_t>(t[1]) / norm + 1) >> 1);
        o[b] = static_cast<std::uint8_t>((2 * static_cast<std::uint64_t>(t[2]) / norm + 1) >> 1);
      }
    }
    // The oldest ring row becomes the newest.
    std::uint8_t* oldest = m_pRing[0];
    std::memmove(m_pRing, m_pRing + 1, sizeof(std::uint8_t*) * (n - 1));
    m_pRing[n - 1] = oldest;
    ++m_nLine;
    if (CountLineAndReport() != UCR_SUCCESS) return UCR_STOPPED;
  }
  return UCR_SUCCESS;
}

int UCF_SGAUSS::ProcessStrip() {
  if (!m_pRing || !m_pAcc) return UCR_NO_WORK_BUFFER;
  UCStripLayout layout;
  int result = BuildStripLayout(m_pSource, m_pDestination, &layout);
  if (result != UCR_SUCCESS) return result;
  if (layout.src.format != UCPF_GRAY8 && !(layout.src.format & UCPF_MASK_COLOR8))
    return UCR_UNSUPPORTED;
  // The destination takes lines of the image's width in the same kind of pixel.
  const UCPixelLayout& dst = layout.dst;
  if (layout.src.width != m_nWidth || dst.width != m_nWidth || !dst.pixels ||
      (dst.samplesPerPixel == 1) != (m_nCells == 1) || dst.bytesPerSample != 1)
    return UCR_BAD_ARGUMENT;
  // The horizontal sums reach 255 * S * S: 32 bits up to radius 118, 64 bits beyond.
  return 255 * m_nNorm <= INT_MAX ? Run<std::int32_t>(layout) : Run<std::int64_t>(layout);
}

int UCF_SGAUSS::EndProcess() {
  if (m_pHost) {
    m_pHost->FreeWorkBuffer(kAccBuffer);
    m_pHost->FreeWorkBuffer(kRingBuffer);
  }
  m_pAcc = nullptr;
  m_pSums = nullptr;
  m_pTaps = nullptr;
  m_pRing = nullptr;
  return UCR_SUCCESS;
}
