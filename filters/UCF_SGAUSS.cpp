#include "filters/UCF_SGAUSS.h"

#include "filters/UCBlurRows.h"
#include "filters/UCCpuLevel.h"
#include "filters/UCResult.h"
#include "filters/UCRowRing.h"
#include "filters/UtilFilter.h"

#include <algorithm>
#include <climits>
#include <cstring>

namespace {

constexpr int kAccBuffer = 0;
constexpr int kRingBuffer = 5;

constexpr int StepOf(int radius) {
  if (radius >= 30) return 5;
  if (radius >= 19) return 3;
  if (radius >= 5) return 2;
  return 1;
}

// Tap i of the kernel, 0 outside it. The centre tap is d div c, lower than its neighbours when
// c > 1; the norms rely on it.
constexpr int TapAt(int radius, int i) {
  const int d = radius - 1, n = 2 * d + 1, c = StepOf(radius);
  if (i < 0 || i >= n) return 0;
  if (i == d) return d / c;
  return (i < d ? i : n - 1 - i) / c + 1;
}

long long TapSum(int radius) {
  long long sum = 0;
  for (int i = 0; i < 2 * radius - 1; ++i) sum += TapAt(radius, i);
  return sum;
}

// First difference of the kernel: G(p) = tap(p - 1) - tap(p), p = 0 .. n.
int FirstDifference(int radius, int p) { return TapAt(radius, p - 1) - TapAt(radius, p); }

// The second difference with lag c: E(q) = G(q) - G(q + c), q = -c .. n. For these staircases
// it has at most eight non-zero entries of size 1 or 2.
int SecondDifference(int radius, int q) {
  return FirstDifference(radius, q) - FirstDifference(radius, q + StepOf(radius));
}

// Entries of the second difference as pairs of offsets q + c (plus and minus, each listed as
// often as its size); the number of pairs, padded with cancelling pairs to a multiple of 4 when
// above 2. Only counts when plus is null.
int BuildPairs(int radius, std::int32_t* plus, std::int32_t* minus) {
  const int n = 2 * radius - 1, c = StepOf(radius);
  int p = 0, m = 0;
  for (int q = -c; q <= n; ++q) {
    const int e = SecondDifference(radius, q);
    for (int k = 0; k < e; ++k, ++p)
      if (plus) plus[p] = q + c;
    for (int k = 0; k < -e; ++k, ++m)
      if (minus) minus[m] = q + c;
  }
  // The entries sum to zero, so there are as many of either sign.
  const int padded = p <= 2 ? 2 : (p + 3) / 4 * 4;
  for (; p < padded; ++p)
    if (plus) plus[p] = minus[p] = 0;
  return padded;
}

// A 32-bit magic number for v div norm over 0 .. 510 norm, when one exists: the quotient by
// multiplication is monotone, so it is right everywhere once it is right at both ends of every
// quotient's range.
bool FindMagic32(std::uint64_t norm, std::uint32_t* magic, int* shift) {
  const std::uint64_t largest = 510 * norm;
  if (largest > UINT32_MAX) return false;
  for (int s = 0; s < 64; ++s) {
    const std::uint64_t m = (std::uint64_t{1} << s) / norm + 1;
    if (m > UINT32_MAX) return false;
    auto quotient = [m, s](std::uint64_t v) { return (v * m) >> s; };
    bool exact = true;
    for (std::uint64_t q = 0; q <= 510 && exact; ++q)
      exact = quotient(q * norm) == q && (q == 510 || quotient(q * norm + norm - 1) == q);
    if (exact) {
      *magic = static_cast<std::uint32_t>(m);
      *shift = s;
      return true;
    }
  }
  return false;
}

int BitLength(unsigned long long v) {
  int bits = 0;
  for (; v; v >>= 1) ++bits;
  return bits;
}

// acc[k] += w * row[k].
void AddWeighted(std::uint32_t* __restrict acc, const std::uint8_t* __restrict row, std::uint32_t w,
                 int count) {
  for (int k = 0; k < count; ++k) acc[k] += w * row[k];
}

// out[k] += (p0[k] + p1[k]) - (m0[k] + m1[k]), in modular arithmetic; then, with a total,
// total[k] += out[k].
template <class T, class In, bool Total>
inline __attribute__((always_inline)) void AddTwoPairs(T* __restrict out, T* __restrict total, const In* __restrict p0,
                 const In* __restrict p1, const In* __restrict m0, const In* __restrict m1,
                 int count) {
  for (int k = 0; k < count; ++k) {
    const T v = out[k] + ((static_cast<T>(p0[k]) + static_cast<T>(p1[k])) -
                          (static_cast<T>(m0[k]) + static_cast<T>(m1[k])));
    out[k] = v;
    if constexpr (Total) total[k] += v;
  }
}

template <class T, class In, bool Total>
inline __attribute__((always_inline)) void AddFourPairs(T* __restrict out, T* __restrict total, const In* __restrict p0,
                  const In* __restrict p1, const In* __restrict p2, const In* __restrict p3,
                  const In* __restrict m0, const In* __restrict m1, const In* __restrict m2,
                  const In* __restrict m3, int count) {
  for (int k = 0; k < count; ++k) {
    const T v = out[k] + (((static_cast<T>(p0[k]) + static_cast<T>(p1[k])) +
                           (static_cast<T>(p2[k]) + static_cast<T>(p3[k]))) -
                          ((static_cast<T>(m0[k]) + static_cast<T>(m1[k])) +
                           (static_cast<T>(m2[k]) + static_cast<T>(m3[k]))));
    out[k] = v;
    if constexpr (Total) total[k] += v;
  }
}

// out += the rows at[plus[i]] minus the rows at[minus[i]], pairs a multiple of 2; then, when
// total is given, total += out.
template <class T, class In, class At>
inline __attribute__((always_inline)) void AddPairs(T* out, T* total, const std::int32_t* plus, const std::int32_t* minus, int pairs,
              int count, At at) {
  if (pairs == 2) {
    if (total)
      AddTwoPairs<T, In, true>(out, total, at(plus[0]), at(plus[1]), at(minus[0]), at(minus[1]),
                               count);
    else
      AddTwoPairs<T, In, false>(out, nullptr, at(plus[0]), at(plus[1]), at(minus[0]),
                                at(minus[1]), count);
    return;
  }
  for (int i = 0; i < pairs; i += 4) {
    const bool last = i + 4 >= pairs;
    if (last && total)
      AddFourPairs<T, In, true>(out, total, at(plus[i]), at(plus[i + 1]), at(plus[i + 2]),
                                at(plus[i + 3]), at(minus[i]), at(minus[i + 1]),
                                at(minus[i + 2]), at(minus[i + 3]), count);
    else
      AddFourPairs<T, In, false>(out, nullptr, at(plus[i]), at(plus[i + 1]), at(plus[i + 2]),
                                 at(plus[i + 3]), at(minus[i]), at(minus[i + 1]),
                                 at(minus[i + 2]), at(minus[i + 3]), count);
  }
}

// The rounding of a line's window sums by a 32-bit magic number (colour ((2t) div N + 1) >> 1,
// gray t div N) and the moves between pixels and cells are in UCBlurRows.

// The twice-summed row: o[k] = F(k) + o[k - c], F the running sum of a, by sample. The c
// running values of each sample stay in registers (an unrolled ring of c), so a cell does not
// wait for the store of the cell c before it to come back from memory.
template <class T, int C, int N>
void TwiceSummedCells(T* __restrict o, const std::uint32_t* __restrict a, int cells) {
  T f[N] = {}, h[C][N] = {};
  int k = 0;
  for (; k + C <= cells; k += C)
    for (int p = 0; p < C; ++p)
      for (int n = 0; n < N; ++n) {
        f[n] += a[(k + p) * N + n];
        h[p][n] += f[n];
        o[(k + p) * N + n] = h[p][n];
      }
  for (int p = 0; k < cells; ++k, ++p)
    for (int n = 0; n < N; ++n) {
      f[n] += a[k * N + n];
      h[p][n] += f[n];
      o[k * N + n] = h[p][n];
    }
}

template <class T, int C>
void TwiceSummed(T* o, const std::uint32_t* a, int cells, int samples) {
  if (samples == 1)
    TwiceSummedCells<T, C, 1>(o, a, cells);
  else
    TwiceSummedCells<T, C, 3>(o, a, cells);
}

// The window sums of a short kernel straight from the column sums: sums[j] = the sum of
// tap[i] * acc[j + i * cells], the same exact integers the twice-summed row gives (both are the
// true window sum, which fits T), with no running sums chained from cell to cell. The taps are
// constants of the radius, so their products become additions.
template <class T, int R>
inline __attribute__((always_inline)) void DirectWindowSumsBody(T* __restrict sums,
                                                                const std::uint32_t* __restrict acc,
                                                                int cells, int span) {
  constexpr int n = 2 * R - 1;
  for (int j = 0; j < span; ++j) {
    T v = 0;
    for (int i = 0; i < n; ++i) v += static_cast<T>(TapAt(R, i)) * static_cast<T>(acc[j + i * cells]);
    sums[j] = v;
  }
}

template <class T, int R>
void DirectWindowSums(T* sums, const std::uint32_t* acc, int cells, int span) {
  DirectWindowSumsBody<T, R>(sums, acc, cells, span);
}

#if defined(__x86_64__) || defined(__i386__)
#define ZUF_SGAUSS_AVX2 1
// The same loop compiled for the wider vectors.
template <class T, int R>
__attribute__((target("avx2"))) void DirectWindowSumsAvx2(T* sums, const std::uint32_t* acc,
                                                          int cells, int span) {
  DirectWindowSumsBody<T, R>(sums, acc, cells, span);
}
#endif

template <class T, int R>
void WindowSumsInUse(T* sums, const std::uint32_t* acc, int cells, int span) {
#ifdef ZUF_SGAUSS_AVX2
  if (UCCpuLevelInUse() == UCCpuLevel::AVX2) return DirectWindowSumsAvx2<T, R>(sums, acc, cells, span);
#endif
  DirectWindowSums<T, R>(sums, acc, cells, span);
}

// Bytes rounded up so that the next part of a buffer starts on a cache line.
long long Aligned(long long bytes) { return (bytes + 63) / 64 * 64; }

}  // namespace

void UCF_SGAUSS::MakeTaps(int radius, std::int16_t* taps) {
  const int n = TapCount(radius);
  for (int i = 0; i < n; ++i) taps[i] = static_cast<std::int16_t>(TapAt(radius, i));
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
  // The column sums are 32-bit: S * 255 must fit. The window sums reach 255 * S * S.
  if (sum * 255 > INT_MAX || m_nRadius > INT16_MAX) return UCR_BAD_ARGUMENT;
  m_nHalf = m_nRadius - 1;
  m_nTaps = 2 * m_nHalf + 1;
  m_nStep = StepOf(m_nRadius);
  m_nWidth = m_pSource->width;
  m_nNorm = sum * sum;
  m_bWide = 255 * m_nNorm > static_cast<long long>(UINT32_MAX);
  m_nPairs = BuildPairs(m_nRadius, nullptr, nullptr);
  const long long padded = static_cast<long long>(m_nWidth) + 2 * m_nHalf;
  const long long element = m_bWide ? 8 : 4;
  // Column sums and c rows of their differences for three samples per padded cell, the twice
  // summed row (c + 1 leading cells), the window sums, the taps and the pair offsets.
  const long long diffAt = Aligned(12 * padded);
  const long long twiceAt = diffAt + Aligned(12 * padded * m_nStep);
  const long long sumsAt = twiceAt + Aligned(3 * element * (padded + m_nStep + 1));
  const long long tapsAt = sumsAt + Aligned(3 * element * m_nWidth);
  const long long roundedAt = tapsAt + Aligned(2LL * m_nTaps);
  const long long pairsAt = roundedAt + Aligned(3LL * m_nWidth);
  const long long bytes = pairsAt + 8LL * m_nPairs;
  if (padded > INT_MAX || bytes > INT_MAX || !m_pHost) return UCR_OUT_OF_MEMORY;
  m_nPadded = static_cast<int>(padded);
  std::uint8_t* buffer = m_pHost->AllocWorkBuffer(kAccBuffer, static_cast<int>(bytes));
  if (!buffer) return UCR_OUT_OF_MEMORY;
  m_pAcc = reinterpret_cast<std::uint32_t*>(buffer);
  m_pDiff = reinterpret_cast<std::uint32_t*>(buffer + diffAt);
  m_pTwice = buffer + twiceAt;
  m_pSums = buffer + sumsAt;
  m_pTaps = reinterpret_cast<std::int16_t*>(buffer + tapsAt);
  m_pRounded = buffer + roundedAt;
  m_pPlus = reinterpret_cast<std::int32_t*>(buffer + pairsAt);
  m_pMinus = m_pPlus + m_nPairs;
  MakeTaps(m_nRadius, m_pTaps);
  BuildPairs(m_nRadius, m_pPlus, m_pMinus);
  // Division by N without dividing: with v at most 510 N < 2^56 and v_max * N < 2^shift,
  // magic = floor(2^shift / N) + 1 gives floor(v * magic / 2^shift) = v div N exactly.
  const unsigned long long largest = 510ULL * static_cast<unsigned long long>(m_nNorm);
  const unsigned long long norm = static_cast<unsigned long long>(m_nNorm);
  m_nShift = std::max(64, BitLength(largest) + BitLength(norm));
  m_nMagic = static_cast<std::uint64_t>((static_cast<unsigned __int128>(1) << m_nShift) / norm + 1);
  m_bMagic32 = !m_bWide && FindMagic32(norm, &m_nMagic32, &m_nShift32);
  return UCR_SUCCESS;
}

int UCF_SGAUSS::FillRingRow(int index, int y, const UCPixelLayout& src) {
  const std::uint8_t* p = StripSourceRow(m_pSource, src, y);
  if (!p) return UCR_BAD_ARGUMENT;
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
  UCBlurRowsInUse().gather(cell, p + bpp, width - 1, UCBlurPixel{bpp, r, g, b});
  cell += 3 * static_cast<std::ptrdiff_t>(width - 1);
  const std::uint8_t* q = p + static_cast<std::ptrdiff_t>(width - 1) * bpp;
  for (int k = 0; k < d; ++k, cell += 3) {
    cell[0] = q[r];
    cell[1] = q[g];
    cell[2] = q[b];
  }
  return UCR_SUCCESS;
}

void UCF_SGAUSS::StartSums() {
  // Before line 0 ring row j holds source row j - d - 1 - c (clamped), rows up to n + c - 1.
  // A(-1) = sum of tap[i] * row(i - 1 - d), and for y = -c .. -1 the differences
  // A(y) - A(y - 1) = sum over p = 0 .. n of G(p) * row(y - d - 1 + p), kept in slot y + c.
  const int n = m_nTaps, c = m_nStep, span = m_nPadded * m_nCells;
  const int rowCells = 3 * m_nPadded;
  std::fill(m_pAcc, m_pAcc + span, 0u);
  for (int i = 0; i < n; ++i)
    AddWeighted(m_pAcc, m_pRing[i + c], static_cast<std::uint32_t>(m_pTaps[i]), span);
  for (int y = -c; y < 0; ++y) {
    std::uint32_t* diff = m_pDiff + static_cast<std::ptrdiff_t>(y + c) * rowCells;
    std::fill(diff, diff + span, 0u);
    for (int p = 0; p <= n; ++p) {
      const int g = (p > 0 ? m_pTaps[p - 1] : 0) - (p < n ? m_pTaps[p] : 0);
      if (g) AddWeighted(diff, m_pRing[y + p + c], static_cast<std::uint32_t>(g), span);
    }
  }
}

int UCF_SGAUSS::BeginProcess() {
  if (m_nFormat != UCPF_GRAY8 && !(m_nFormat & UCPF_MASK_COLOR8)) return UCR_UNSUPPORTED;
  if (!m_pAcc || !m_pHost) return UCR_NO_WORK_BUFFER;
  m_nCells = m_nFormat == UCPF_GRAY8 ? 1 : 3;
  m_nRingRows = m_nTaps + m_nStep + 1;
  const long long rowBytes = 3LL * m_nPadded;
  std::uint8_t** ring = AllocRowRing(m_pHost, kRingBuffer, m_nRingRows, rowBytes);
  if (!ring) return UCR_OUT_OF_MEMORY;
  m_pRing = ring;
  m_nLine = 0;
  m_nHeight = m_desc.height;
  if (m_nHeight < 1) return UCR_BAD_ARGUMENT;

  UCPixelLayout src;
  if (BuildPixelLayout(m_pSource, &src) != UCR_SUCCESS) return UCR_UNSUPPORTED;
  if (src.width != m_nWidth) return UCR_BAD_ARGUMENT;
  // Rows before the first output line: row 0 for every line above the image, then rows
  // 1 .. d - 1 (clamped); the newest row comes with the first strip.
  const int before = m_nHalf + 1 + m_nStep;
  const int result = PrimeRowRing(m_pRing, before, m_nRingRows - 1, m_nHeight, rowBytes,
                                  [&](int index, int y) { return FillRingRow(index, y, src); });
  if (result != UCR_SUCCESS) return result;
  StartSums();
  return UCR_SUCCESS;
}

namespace {

// The vertical step's sums of ring rows, compiled for the baseline and for the wider vectors.
void AddRingPairs(std::uint32_t* diff, std::uint32_t* acc, const std::int32_t* plus,
                  const std::int32_t* minus, int pairs, int span, std::uint8_t* const* ring) {
  AddPairs<std::uint32_t, std::uint8_t>(diff, acc, plus, minus, pairs, span,
                                        [ring](int j) { return ring[j]; });
}

#ifdef ZUF_SGAUSS_AVX2
__attribute__((target("avx2"))) void AddRingPairsAvx2(std::uint32_t* diff, std::uint32_t* acc,
                                                      const std::int32_t* plus,
                                                      const std::int32_t* minus, int pairs,
                                                      int span, std::uint8_t* const* ring) {
  AddPairs<std::uint32_t, std::uint8_t>(diff, acc, plus, minus, pairs, span,
                                        [ring](int j) { return ring[j]; });
}
#endif

// The horizontal step's sums of twice-summed cells, likewise.
template <class T>
void AddCellPairs(T* sums, const std::int32_t* plus, const std::int32_t* minus, int pairs,
                  int span, const T* h, int cells) {
  AddPairs<T, T>(sums, static_cast<T*>(nullptr), plus, minus, pairs, span,
                 [h, cells](int j) { return h + static_cast<std::ptrdiff_t>(j) * cells; });
}

#ifdef ZUF_SGAUSS_AVX2
template <class T>
__attribute__((target("avx2"))) void AddCellPairsAvx2(T* sums, const std::int32_t* plus,
                                                      const std::int32_t* minus, int pairs,
                                                      int span, const T* h, int cells) {
  AddPairs<T, T>(sums, static_cast<T*>(nullptr), plus, minus, pairs, span,
                 [h, cells](int j) { return h + static_cast<std::ptrdiff_t>(j) * cells; });
}
#endif

// The column sums of a short kernel straight from its rows: acc[k] = the sum of
// tap[i] * rows[i][k], the exact value the running differences keep.
template <int R>
inline __attribute__((always_inline)) void DirectColumnSumsBody(std::uint32_t* __restrict acc,
                                                                std::uint8_t* const* rows,
                                                                int span) {
  constexpr int n = 2 * R - 1;
  const std::uint8_t* __restrict r[n];
  for (int i = 0; i < n; ++i) r[i] = rows[i];
  for (int k = 0; k < span; ++k) {
    std::uint32_t v = 0;
    for (int i = 0; i < n; ++i) v += static_cast<std::uint32_t>(TapAt(R, i)) * r[i][k];
    acc[k] = v;
  }
}

template <int R>
void DirectColumnSums(std::uint32_t* acc, std::uint8_t* const* rows, int span) {
  DirectColumnSumsBody<R>(acc, rows, span);
}

#ifdef ZUF_SGAUSS_AVX2
template <int R>
__attribute__((target("avx2"))) void DirectColumnSumsAvx2(std::uint32_t* acc,
                                                          std::uint8_t* const* rows, int span) {
  DirectColumnSumsBody<R>(acc, rows, span);
}
#endif

template <int R>
void ColumnSumsInUse(std::uint32_t* acc, std::uint8_t* const* rows, int span) {
#ifdef ZUF_SGAUSS_AVX2
  if (UCCpuLevelInUse() == UCCpuLevel::AVX2) return DirectColumnSumsAvx2<R>(acc, rows, span);
#endif
  DirectColumnSums<R>(acc, rows, span);
}

}  // namespace

void UCF_SGAUSS::VerticalStep() {
  const int span = m_nPadded * m_nCells;
  // Kernels of up to seven taps (radius 4, step 1): the column sums of the newest rows, ring
  // rows c + 1 .. n + c, summed directly. The running differences are not needed for them.
  switch (m_nRadius) {
    case 2: ColumnSumsInUse<2>(m_pAcc, m_pRing + m_nStep + 1, span); return;
    case 3: ColumnSumsInUse<3>(m_pAcc, m_pRing + m_nStep + 1, span); return;
    case 4: ColumnSumsInUse<4>(m_pAcc, m_pRing + m_nStep + 1, span); return;
    default: break;
  }
  // A(y) - A(y - 1) = (A(y - c) - A(y - c - 1)) + sum of E(q) * row(y - d - 1 + q).
  std::uint32_t* diff = m_pDiff + static_cast<std::ptrdiff_t>(m_nLine % m_nStep) * 3 * m_nPadded;
#ifdef ZUF_SGAUSS_AVX2
  if (UCCpuLevelInUse() == UCCpuLevel::AVX2) {
    AddRingPairsAvx2(diff, m_pAcc, m_pPlus, m_pMinus, m_nPairs, span, m_pRing);
    return;
  }
#endif
  AddRingPairs(diff, m_pAcc, m_pPlus, m_pMinus, m_nPairs, span, m_pRing);
}

template <class T>
void UCF_SGAUSS::HorizontalStep(T* sums) {
  // With F(k) the sum of A before cell k and H(k) = F(k) + H(k - c) (0 up to k = 0), the window
  // sum at x is the sum of E(q) * H(x + q). H(k) sits at cell k + c.
  const int cells = m_nCells, c = m_nStep, W = m_nPadded;
  // Kernels of up to seven taps (radius 4): fewer operations summed directly.
  const int outSpan = m_nWidth * cells;
  switch (m_nRadius) {
    case 2: WindowSumsInUse<T, 2>(sums, m_pAcc, cells, outSpan); return;
    case 3: WindowSumsInUse<T, 3>(sums, m_pAcc, cells, outSpan); return;
    case 4: WindowSumsInUse<T, 4>(sums, m_pAcc, cells, outSpan); return;
    default: break;
  }
  T* h = static_cast<T*>(m_pTwice);
  std::fill(h, h + (c + 1) * cells, T(0));
  const std::uint32_t* a = m_pAcc;
  T* o = h + static_cast<std::ptrdiff_t>(c + 1) * cells;
  switch (c) {
    case 1: TwiceSummed<T, 1>(o, a, W, cells); break;
    case 2: TwiceSummed<T, 2>(o, a, W, cells); break;
    case 3: TwiceSummed<T, 3>(o, a, W, cells); break;
    default: TwiceSummed<T, 5>(o, a, W, cells); break;
  }
  std::fill(sums, sums + outSpan, T(0));
#ifdef ZUF_SGAUSS_AVX2
  if (UCCpuLevelInUse() == UCCpuLevel::AVX2) {
    AddCellPairsAvx2<T>(sums, m_pPlus, m_pMinus, m_nPairs, outSpan, h, cells);
    return;
  }
#endif
  AddCellPairs<T>(sums, m_pPlus, m_pMinus, m_nPairs, outSpan, h, cells);
}

template <class T>
int UCF_SGAUSS::Run(const UCStripLayout& layout) {
  const UCPixelLayout& src = layout.src;
  const UCPixelLayout& dst = layout.dst;
  const int d = m_nHalf, cells = m_nCells, rows = m_nRingRows;
  const int outLines = std::min(dst.lines, m_nHeight - m_nLine);
  const std::uint64_t magic = m_nMagic;
  const int shift = m_nShift - 64;
  // v div N for v up to 510 N.
  auto divide = [magic, shift](std::uint64_t v) {
    return static_cast<std::uint64_t>((static_cast<unsigned __int128>(v) * magic) >> 64) >> shift;
  };
  std::uint8_t* dstRow = dst.pixels;
  T* sums = static_cast<T*>(m_pSums);
  const UCBlurRows& blurRows = UCBlurRowsInUse();
  for (int line = 0; line < outLines; ++line, dstRow += dst.stride) {
    const int y = m_nLine;
    // The newest ring row is source row y + d; past the bottom the last row repeats, and the
    // ring already holds it.
    const int result = ReadRingRow(m_pRing, rows - 1, y + d, m_nHeight,
                                   3 * static_cast<std::size_t>(m_nPadded),
                                   [&](int index, int row) { return FillRingRow(index, row, src); });
    if (result != UCR_SUCCESS) return result;
    VerticalStep();
    HorizontalStep<T>(sums);
    // Colour: doubled and divided, then halved with rounding, ((2t) div N + 1) >> 1, in 64 bits.
    // Gray: t div N.
    std::uint8_t* rounded = m_pRounded;
    const int outSpan = m_nWidth * cells;
    if constexpr (sizeof(T) == 4) {
      if (m_bMagic32) {
        if (cells == 1)
          blurRows.roundGray(rounded, sums, m_nMagic32, m_nShift32, outSpan);
        else
          blurRows.roundColour(rounded, sums, m_nMagic32, m_nShift32, outSpan);
      }
    }
    if (sizeof(T) != 4 || !m_bMagic32) {
      for (int k = 0; k < outSpan; ++k)
        rounded[k] = static_cast<std::uint8_t>(
            cells == 1 ? divide(sums[k]) : (divide(2 * static_cast<std::uint64_t>(sums[k])) + 1) >> 1);
    }
    std::uint8_t* o = dstRow;
    if (cells == 1) {
      for (int x = 0; x < m_nWidth; ++x, o += dst.bytesPerPixel) *o = rounded[x];
    } else {
      blurRows.scatter(o, rounded, m_nWidth, UCBlurPixel{dst.bytesPerPixel, dst.red, dst.green, dst.blue});
    }
    RotateRowRing(m_pRing, rows);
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
  // The window sums reach 255 * S * S: 32 bits up to radius 119, 64 bits beyond.
  return m_bWide ? Run<std::uint64_t>(layout) : Run<std::uint32_t>(layout);
}

int UCF_SGAUSS::EndProcess() {
  if (m_pHost) {
    m_pHost->FreeWorkBuffer(kAccBuffer);
    m_pHost->FreeWorkBuffer(kRingBuffer);
  }
  m_pAcc = nullptr;
  m_pDiff = nullptr;
  m_pTwice = nullptr;
  m_pSums = nullptr;
  m_pTaps = nullptr;
  m_pRounded = nullptr;
  m_pPlus = nullptr;
  m_pMinus = nullptr;
  m_pRing = nullptr;
  return UCR_SUCCESS;
}
