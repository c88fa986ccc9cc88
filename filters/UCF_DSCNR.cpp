/*
 * Smooths noise in 8-bit images with a sliding window of converted rows. Prepare picks the kernel
 * and builds the weight tables, BeginProcess lays out one work buffer and primes the ring, and
 * ProcessStrip then adds one source row per output line, filters the centre row and rotates the
 * ring. The ring and m_nLine carry over from strip to strip, so strips must arrive in order from
 * the top. EndProcess releases both buffers, after which Prepare and BeginProcess have to run
 * again.
 */
#include "filters/UCF_DSCNR.h"

#include "filters/UCResult.h"
#include "filters/UCRowRing.h"
#include "filters/UtilFilter.h"

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <cstring>

namespace {

constexpr int kTableBuffer = 0;
constexpr int kRingBuffer = 5;
// Four is also the largest half-width, so the window of a filtered pixel stays inside the line at
// every level.
constexpr int kEdgePixels = 4;  // pixels at each end of a line that pass through
constexpr int kMaxSamples = 25;

// Window offsets of the range and median samples.
constexpr int kLevel1Offsets[] = {-1, 0, 1};
// Zero is absent, so the centre is not among these 16 samples and Smooth has to append a place for
// its smoothed value.
constexpr int kLevel2Offsets[] = {-3, -1, 1, 3};
constexpr int kLevel3Offsets[] = {-4, -2, 0, 2, 4};

std::uint8_t Clamp255(int v) { return static_cast<std::uint8_t>(std::clamp(v, 0, 255)); }

// Inverts FillRingRow. Green follows from the luminance weights: y 124, cr 76 and cb -74 give red
// 200, green 124 - (1544 >> 6) = 100 and blue 50. Clamping is needed because the three inputs are
// filtered separately and may leave 0..255 together.
void ToColour(int y, int cr, int cb, std::uint8_t* out) {
  out[0] = Clamp255(cr + y);
  out[1] = Clamp255(y - ((32 * cr + 12 * cb) >> 6));
  out[2] = Clamp255(cb + y);
}

// Reorders the array, so positions in it mean nothing afterwards. The counts used are odd, which
// makes index count / 2 the true middle: 4 of 9, 8 of 17, 12 of 25.
int Median(int* values, int count) {
  std::nth_element(values, values + count / 2, values + count);
  return values[count / 2];
}

}  // namespace

int UCF_DSCNR::HalfWidth(int level) {
  switch (level) {
    case 1: return 1;
    case 2: return 3;
    case 3: return 4;
    default: return -1;
  }
}

int UCF_DSCNR::GetInfo(const UCImageDesc* source, int parameterLength, const void* parameters,
                       UCFilterInfo* info) {
  if (!info) return UCR_BAD_ARGUMENT;
  *info = UCFilterInfo();
  if (parameterLength != 8 || !parameters) return UCR_BAD_ARGUMENT;
  int level = 0;
  std::memcpy(&level, parameters, sizeof level);
  const long long d = HalfWidth(level), n = 2 * d + 1;
  long long estimate = 3072;
  // An unknown level is not refused here: d is -1, the estimate stays at the 3072 table bytes, and
  // only Prepare rejects the level.
  if (d > 0) {
    int spp = 0, bps = 1;
    if (source) DecodePixelFormat(source->format, &spp, &bps);
    const long long padded = (source ? source->width : 0) + 2 * d;
    // Level 2 at width 100 with one-byte samples adds 7 * (106 * 3 + 4) = 2254 bytes. BeginProcess
    // computes its own size from Cell and does not use this figure.
    estimate += n * (padded * bps * 3 + 4);
  }
  FillInfo(info, "DSC Noize Reduction", 1, 1, UCPF_MASK_8BIT, static_cast<int>(d),
           static_cast<int>(std::min<long long>(estimate, INT_MAX)));
  return UCR_SUCCESS;
}

int UCF_DSCNR::Prepare() {
  if (!ParameterInt(0, &m_nLevel)) return UCR_BAD_ARGUMENT;
  m_nHalf = HalfWidth(m_nLevel);
  switch (m_nLevel) {
    case 1: m_pKernel = &UCF_DSCNR::KernelLevel1; break;
    case 2: m_pKernel = &UCF_DSCNR::KernelLevel2; break;
    case 3: m_pKernel = &UCF_DSCNR::KernelLevel3; break;
    default: m_pKernel = nullptr; return UCR_BAD_ARGUMENT;
  }
  m_nRows = 2 * m_nHalf + 1;
  std::uint8_t* buffer = m_pHost ? m_pHost->AllocWorkBuffer(kTableBuffer, 3 * 256 * 4) : nullptr;
  if (!buffer) return UCR_OUT_OF_MEMORY;
  auto* tables = reinterpret_cast<std::int32_t*>(buffer);
  // The weights 38, 76 and 14 add up to 128, so the shift by 7 in FillRingRow maps white back to
  // exactly 255.
  for (int v = 0; v < 256; ++v) {
    tables[v] = 38 * v;
    tables[256 + v] = 76 * v;
    tables[512 + v] = 14 * v;
  }
  m_pTables = tables;
  return UCR_SUCCESS;
}

int UCF_DSCNR::BeginProcess() {
  if (!m_pHost || !m_pHost->GetWorkBuffer(kTableBuffer) || !m_pTables || !m_pKernel)
    return UCR_OUT_OF_MEMORY;
  if (!(m_nFormat & UCPF_MASK_8BIT)) return UCR_UNSUPPORTED;
  m_nWidth = m_desc.width;
  m_nHeight = m_desc.height;
  if (m_nWidth < 1 || m_nHeight < 1) return UCR_BAD_ARGUMENT;
  m_nPadded = m_nWidth + 2 * m_nHalf;
  // Row pointers, n rows of cells, the Cr and Cb column sums, the output line.
  const long long pointers = static_cast<long long>(m_nRows) * sizeof(Cell*);
  // Parts run from the strictest alignment to the loosest, pointers first and bytes last. At level
  // 1, width 100 and 8-byte pointers: 24 bytes of pointers, 3 rows of 1200, sums at 3624, output
  // line at 4424, 4724 bytes in total.
  const long long rowBytes = static_cast<long long>(m_nWidth) * sizeof(Cell);
  const long long sumsAt = pointers + m_nRows * rowBytes;
  const long long outAt = sumsAt + 2LL * m_nWidth * sizeof(std::int32_t);
  const long long bytes = outAt + 3LL * m_nWidth;
  // The sizes are computed in 64 bits and checked here because the host takes an int.
  if (bytes > INT_MAX) return UCR_OUT_OF_MEMORY;
  std::uint8_t* buffer = m_pHost->AllocWorkBuffer(kRingBuffer, static_cast<int>(bytes));
  if (!buffer) return UCR_OUT_OF_MEMORY;
  m_pRing = reinterpret_cast<Cell**>(buffer);
  for (int i = 0; i < m_nRows; ++i)
    m_pRing[i] = reinterpret_cast<Cell*>(buffer + pointers + i * rowBytes);
  m_pColumnSums = reinterpret_cast<std::int32_t*>(buffer + sumsAt);
  m_pOutLine = buffer + outAt;
  m_nLine = 0;
  m_bFirstStrip = 0;

  // Priming reads the top rows at once, so m_pSource must already describe a strip that holds
  // them.
  UCPixelLayout src;
  if (BuildPixelLayout(m_pSource, &src) != UCR_SUCCESS) return UCR_UNSUPPORTED;
  if (src.width != m_nWidth) return UCR_BAD_ARGUMENT;
  // Rows above the first output line: d + 1 copies of row 0, then rows 1 .. d - 1, clamped.
  return PrimeRowRing(m_pRing, m_nHalf, m_nRows - 1, m_nHeight, rowBytes,
                      [&](int index, int y) { return FillRingRow(index, y, src); });
}

int UCF_DSCNR::FillRingRow(int index, int y, const UCPixelLayout& src) {
  const std::uint8_t* p = StripSourceRow(m_pSource, src, y);
  if (!p) return UCR_BAD_ARGUMENT;
  Cell* cell = m_pRing[index];
  const std::int32_t* t0 = m_pTables;
  const std::int32_t* t1 = m_pTables + 256;
  const std::int32_t* t2 = m_pTables + 512;
  for (int x = 0; x < m_nWidth; ++x, p += src.bytesPerPixel, ++cell) {
    const int r = p[src.red], g = p[src.green], b = p[src.blue];
    // Red 200, green 100 and blue 50 give (7600 + 7600 + 700) >> 7 = 124, hence Cr 76 and Cb -74.
    // The differences are signed, which is why cells hold ints and not bytes.
    const int Y = (t0[r] + t1[g] + t2[b]) >> 7;
    *cell = Cell{Y, r - Y, b - Y};
  }
  return UCR_SUCCESS;
}

void UCF_DSCNR::PassThrough(int c, std::uint8_t* out) const {
  const Cell& own = At(c, 0);
  ToColour(own.Y, own.Cr, own.Cb, out);
}

// Computes one output pixel from the ring, which it leaves unchanged so that later pixels still
// see unfiltered neighbours. It needs the column sums of the current ring and a c at least m_nHalf
// away from both line ends.
void UCF_DSCNR::Smooth(int c, int e1, int e2, const int* offsets, int offsetCount,
                       bool centreInSet, int divisor, std::uint8_t* out) const {
  const Cell& centre = At(c, 0);
  int Ys, Crs, Cbs;
  // A large e1 means brightness changes from top left to bottom right, so the edge runs the other
  // way and the mean is taken along it, from top right to bottom left. The next branch is the
  // mirror case. Equal measures, however large, use the weighted neighbourhood.
  if (e1 > e2 && e1 > 128) {
    const Cell &a = At(c + 1, -1), &b = At(c - 1, 1);
    Ys = (a.Y + b.Y + centre.Y) / 3;
    Crs = (a.Cr + b.Cr + centre.Cr) / 3;
    Cbs = (a.Cb + b.Cb + centre.Cb) / 3;
  } else if (e2 > e1 && e2 > 128) {
    const Cell &a = At(c + 1, 1), &b = At(c - 1, -1);
    Ys = (a.Y + b.Y + centre.Y) / 3;
    Crs = (a.Cr + b.Cr + centre.Cr) / 3;
    Cbs = (a.Cb + b.Cb + centre.Cb) / 3;
  } else {
    int sy = 0, scr = 0, scb = 0;
    for (int dy = -1; dy <= 1; ++dy)
      for (int dx = -1; dx <= 1; ++dx) {
        if (dx == 0 && dy == 0) continue;
        const Cell& n = At(c + dx, dy);
        sy += n.Y;
        scr += n.Cr;
        scb += n.Cb;
      }
    // The centre weighs 24 and the eight neighbours 1 each, 32 in all, which the shift divides
    // out.
    Ys = (24 * centre.Y + sy) >> 5;
    Crs = (24 * centre.Cr + scr) >> 5;
    Cbs = (24 * centre.Cb + scb) >> 5;
  }
  const int Y = centre.Y;
  // Apart from rounding this is the mean of the smoothed and the original luminance: Ys 100 and Y
  // 120 give (47 - 82 + 256) >> 1 = 110.
  const int Yp = ((Ys * Y + 128) / 255 - ((255 - Ys) * (255 - Y) + 128) / 255 + 256) >> 1;

  // Window sums of the colour differences from the column sums.
  const int d = m_nHalf;
  int sumCr = 0, sumCb = 0;
  // Adding 2d + 1 column sums replaces a walk over the whole window, 9 additions instead of 81 at
  // level 3.
  for (int x = c - d; x <= c + d; ++x) {
    sumCr += m_pColumnSums[2 * x];
    sumCb += m_pColumnSums[2 * x + 1];
  }

  // Range and median samples; the centre's place (or an added place) takes the smoothed value.
  int crs[kMaxSamples + 1], cbs[kMaxSamples + 1];
  int count = 0, centreAt = -1;
  for (int oy = 0; oy < offsetCount; ++oy)
    for (int ox = 0; ox < offsetCount; ++ox) {
      if (offsets[ox] == 0 && offsets[oy] == 0) centreAt = count;
      const Cell& s = At(c + offsets[ox], offsets[oy]);
      crs[count] = s.Cr;
      cbs[count] = s.Cb;
      ++count;
    }
  // The ranges must be computed before the smoothed value is stored below, because these are
  // iterators into the arrays and would see the change.
  const auto [crMin, crMax] = std::minmax_element(crs, crs + count);
  const auto [cbMin, cbMax] = std::minmax_element(cbs, cbs + count);
  const int crRange = *crMax - *crMin, cbRange = *cbMax - *cbMin;
  int medianCount = count;
  if (centreInSet) {
    if (centreAt < 0) centreAt = medianCount++;
  } else {
    centreAt = medianCount++;
  }

  int Crp, Cbp;
  // With a small spread the window sum is used, its centre swapped for the smoothed value. The
  // divisor is slightly below the cell count, 8 for 9, 47 for 49 and 78 for 81, so a flat
  // difference of 40 becomes 45 at level 1.
  if (crRange <= 32) {
    Crp = (Crs + sumCr - centre.Cr) / divisor;
  } else {
    crs[centreAt] = Crs;
    Crp = Median(crs, medianCount);
  }
  if (cbRange <= 32) {
    Cbp = (Cbs + sumCb - centre.Cb) / divisor;
  } else {
    cbs[centreAt] = Cbs;
    Cbp = Median(cbs, medianCount);
  }
  ToColour(Yp, Crp, Cbp, out);
}

void UCF_DSCNR::KernelLevel1(int c, std::uint8_t* out) const {
  // e1 compares the left and upper neighbours with the right and lower ones, e2 the right and
  // upper with the left and lower. Each therefore measures the brightness step along one diagonal.
  const int e1 = std::abs(At(c - 1, 0).Y + At(c, -1).Y - At(c + 1, 0).Y - At(c, 1).Y);
  const int e2 = std::abs(At(c + 1, 0).Y + At(c, -1).Y - At(c - 1, 0).Y - At(c, 1).Y);
  Smooth(c, e1, e2, kLevel1Offsets, 3, true, 8, out);
}

namespace {

// The wide edge measures of levels 2 and 3, over the two diagonals through the centre.
template <class At>
void WideEdges(const At& at, int c, int* e1, int* e2) {
  *e1 = std::abs(at(c, -1) + at(c - 1, 0) + at(c - 2, 1) + at(c + 1, -2) - at(c + 1, 0) -
                 at(c, 1) - at(c + 2, -1) - at(c - 1, 2));
  *e2 = std::abs(at(c, -1) + at(c + 1, 0) + at(c + 2, 1) + at(c - 1, -2) - at(c - 1, 0) -
                 at(c, 1) - at(c + 1, 2) - at(c - 2, -1));
}

}  // namespace

void UCF_DSCNR::KernelLevel2(int c, std::uint8_t* out) const {
  int e1 = 0, e2 = 0;
  WideEdges([this](int x, int dy) { return At(x, dy).Y; }, c, &e1, &e2);
  // The median set is the 16 window cells plus the smoothed value.
  Smooth(c, e1, e2, kLevel2Offsets, 4, false, 47, out);
}

void UCF_DSCNR::KernelLevel3(int c, std::uint8_t* out) const {
  int e1 = 0, e2 = 0;
  WideEdges([this](int x, int dy) { return At(x, dy).Y; }, c, &e1, &e2);
  Smooth(c, e1, e2, kLevel3Offsets, 5, true, 78, out);
}

void UCF_DSCNR::FilterLine() {
  const int width = m_nWidth;
  std::uint8_t* out = m_pOutLine;
  // Below 9 pixels no position has four neighbours on both sides, so the whole line passes
  // through. At width 9 only c = 4 is filtered.
  if (width < 2 * kEdgePixels + 1) {
    for (int c = 0; c < width; ++c) PassThrough(c, out + 3 * c);
    return;
  }
  // The sums are rebuilt for every line, since the ring has moved on, and must be complete before
  // the first kernel call, which reads columns to the right of its pixel.
  for (int x = 0; x < width; ++x) {
    int cr = 0, cb = 0;
    for (int i = 0; i < m_nRows; ++i) {
      cr += m_pRing[i][x].Cr;
      cb += m_pRing[i][x].Cb;
    }
    m_pColumnSums[2 * x] = cr;
    m_pColumnSums[2 * x + 1] = cb;
  }
  for (int c = 0; c < width; ++c) {
    if (c < kEdgePixels || c >= width - kEdgePixels)
      PassThrough(c, out + 3 * c);
    else
      (this->*m_pKernel)(c, out + 3 * c);
  }
}

int UCF_DSCNR::ProcessStrip() {
  if (!m_pRing || !m_pTables || !m_pKernel) return UCR_NO_WORK_BUFFER;
  UCStripLayout layout;
  const int result = BuildStripLayout(m_pSource, m_pDestination, &layout);
  if (result != UCR_SUCCESS) return result;
  const UCPixelLayout& src = layout.src;
  const UCPixelLayout& dst = layout.dst;
  if (!(src.format & UCPF_MASK_8BIT)) return UCR_UNSUPPORTED;
  // The output is written with the source's sample positions: the destination must match.
  if (!layout.sameFormat || src.width != m_nWidth || dst.width != m_nWidth || !dst.pixels)
    return UCR_BAD_ARGUMENT;
  const int n = m_nRows, d = m_nHalf;
  // Lines beyond the image are not produced: at height 100 with 96 lines done, a strip of 16
  // yields 4.
  const int outLines = std::min(dst.lines, m_nHeight - m_nLine);
  std::uint8_t* dstRow = dst.pixels;
  for (int line = 0; line < outLines; ++line, dstRow += dst.stride) {
    const int y = m_nLine;
    // The newest ring row is source row y + d; past the bottom the last row repeats.
    const int filled = ReadRingRow(m_pRing, n - 1, y + d, m_nHeight,
                                   sizeof(Cell) * static_cast<std::size_t>(m_nWidth),
                                   [&](int index, int row) { return FillRingRow(index, row, src); });
    // Lines already written stay in the destination, and m_nLine counts only those.
    if (filled != UCR_SUCCESS) return filled;
    FilterLine();
    const std::uint8_t* o = m_pOutLine;
    std::uint8_t* p = dstRow;
    // Only the three colour samples are stored, so a fourth byte in a wider pixel keeps its value.
    for (int x = 0; x < m_nWidth; ++x, o += 3, p += src.bytesPerPixel) {
      p[src.red] = o[0];
      p[src.green] = o[1];
      p[src.blue] = o[2];
    }
    // After the rotation the centre row is again at index m_nHalf and slot n - 1 can take the next
    // source row.
    RotateRowRing(m_pRing, n);
    ++m_nLine;
  }
  m_bFirstStrip = 1;
  return UCR_SUCCESS;
}

int UCF_DSCNR::EndProcess() {
  if (m_pHost) {
    m_pHost->FreeWorkBuffer(kTableBuffer);
    m_pHost->FreeWorkBuffer(kRingBuffer);
  }
  // The cleared pointers make a late ProcessStrip return UCR_NO_WORK_BUFFER instead of using freed
  // memory.
  m_pTables = nullptr;
  m_pRing = nullptr;
  m_pOutLine = nullptr;
  m_pColumnSums = nullptr;
  return UCR_SUCCESS;
}
