/*
 * Sharpens 8-bit and 16-bit gray or colour images by adding back the amplified difference between
 * each sample and a weighted blur around it. Prepare picks the kernel and turns it into product
 * tables and groups of four offsets; BeginProcess then allocates a ring of padded source rows and
 * fills all but its last slot. For each output line Run reads one more row, blurs and sharpens
 * from the ring, and rotates it. Ring and line counter carry over from strip to strip, so strips
 * must arrive in order from the top. EndProcess releases both buffers.
 */
#include "filters/UCF_USM.h"

#include "filters/UCResult.h"
#include "filters/UCRowRing.h"
#include "filters/UtilFilter.h"

#include <algorithm>
#include <climits>
#include <cstring>

namespace {

constexpr int kProductBuffer = 0;
constexpr int kRingBuffer = 5;
constexpr int kProductEntries = 1021;  // sums of four 8-bit samples: 0..1020
constexpr int kProductSlotBytes = kProductEntries * 4;
constexpr int kProductBytes = UC_USM_CLASS_COUNT * kProductSlotBytes;  // 61,260

bool IsSixteenBit(int format) { return (format & UCPF_MASK_16BIT) != 0; }
bool IsGray(int format) { return format == UCPF_GRAY8 || format == UCPF_GRAY16; }

// Copying bytes avoids any demand on the alignment of the pixel address, which matters for 16-bit
// samples.
template <class T>
T Load(const std::uint8_t* p) {
  T v;
  std::memcpy(&v, p, sizeof v);
  return v;
}

template <class T>
void Store(std::uint8_t* p, int v) {
  const T t = static_cast<T>(v);
  std::memcpy(p, &t, sizeof t);
}

}  // namespace

// The result is in 1/128 units, matching the shift by 7 in Sharpen: amount 100 gives 128, a gain
// of exactly 1, and amount 10 gives 12.8, cut to 12.
std::int64_t UCF_USM::AmountFactor(int amount) {
  // Evaluated in double in this order, then truncated.
  const double a = static_cast<double>(amount) * 2.56 * 0.5;
  return static_cast<std::int64_t>(a);
}

// Differences within the threshold leave the sample alone, and larger ones are reduced by it, so
// the result does not jump where sharpening sets in. With sample 120, blur 100, factor 128 and
// threshold 5, d is 20 and the result 135; with sample 100 and blur 120 it is 85. The shift rounds
// negative differences down.
int UCF_USM::Sharpen(int sample, int blur, std::int64_t amountFactor, std::int64_t threshold,
                     int maxValue) {
  if (amountFactor == 0) return sample;
  const std::int64_t d = (static_cast<std::int64_t>(sample - blur) * amountFactor) >> 7;
  if (-threshold <= d && d <= threshold) return sample;
  const std::int64_t v = d > threshold ? sample + d - threshold : sample + d + threshold;
  return static_cast<int>(std::clamp<std::int64_t>(v, 0, maxValue));
}

int UCF_USM::GetInfo(const UCImageDesc* source, int parameterLength, const void* parameters,
                     UCFilterInfo* info) {
  if (!info) return UCR_BAD_ARGUMENT;
  *info = UCFilterInfo();
  if (parameterLength != 16 || !parameters) return UCR_BAD_ARGUMENT;
  int radius = 0;
  std::memcpy(&radius, parameters, sizeof radius);
  // A negative radius has no kernel row.
  if (radius < 0) return UCR_BAD_ARGUMENT;
  int spp = 0, bps = 1;
  if (source && DecodePixelFormat(source->format, &spp, &bps) != UCR_SUCCESS) bps = 1;
  // Radii above the tables are processed as the widest kernel.
  const long long h = UsmHalfWidth(std::min(radius, UC_USM_MAX_RADIUS));
  const long long width = source ? std::max(source->width, 0) : 0;
  // Product tables plus 2h + 1 ring rows, computed in 64 bits and capped at INT_MAX when reported.
  // For h = 4, width 1000 and one byte per sample this is 61,260 + 9 * 3028 = 88,512.
  const long long estimate = kProductBytes + (2 * h + 1) * ((width + 2 * h) * bps * 3 + 4);
  FillInfo(info, "Unsharp Mask FILTER", 3, 3, UCPF_MASK_ALL, UsmHalfWidth(radius),
           static_cast<int>(std::min<long long>(estimate, INT_MAX)));
  return UCR_SUCCESS;
}

int UCF_USM::Prepare() {
  int radius = 0, amount = 0, threshold = 0;
  if (!ParameterInt(0, &radius) || !ParameterInt(1, &amount) || !ParameterInt(2, &threshold) ||
      !ParameterInt(3, &m_nKernelSet) || radius < 0)
    return UCR_BAD_ARGUMENT;
  if (!m_pSource || m_pSource->width < 1 || !m_pHost) return UCR_BAD_ARGUMENT;
  m_bRadiusBeyondKernels = radius > UC_USM_MAX_RADIUS;
  m_nRadius = std::min(radius, UC_USM_MAX_RADIUS);
  m_nThreshold = threshold;
  // Brings a threshold given on the 8-bit scale to 16-bit samples: 5 becomes 1280.
  if (IsSixteenBit(m_nFormat)) m_nThreshold *= 256;
  m_nAmount = AmountFactor(amount);
  m_nHalf = UsmHalfWidth(m_nRadius);
  m_nTaps = 2 * m_nHalf + 1;
  m_nWidth = m_pSource->width;
  // Keeps the int arithmetic on three samples per padded pixel from overflowing.
  if (m_nWidth > INT_MAX / 8) return UCR_OUT_OF_MEMORY;
  m_nPadded = m_nWidth + 2 * m_nHalf;
  m_pKernel = UsmKernelRow(m_nKernelSet, m_nRadius);
  m_nShift = m_pKernel->shift;

  std::uint8_t* buffer = m_pHost->AllocWorkBuffer(kProductBuffer, kProductBytes);
  if (!buffer) return UCR_OUT_OF_MEMORY;
  m_pProducts = reinterpret_cast<std::int32_t*>(buffer);
  const int used = UsmClassesWithin(m_nHalf);
  for (int k = 0; k < used; ++k) {
    std::int32_t* table = m_pProducts + k * kProductEntries;
    // Class 0 is the centre tap, indexed by a single sample; the other classes are indexed by a
    // sum of four, up to 4 * 255 = 1020. Only 8-bit blurring reads these tables, but BeginProcess
    // requires them for both depths.
    const int entries = k == 0 ? 256 : kProductEntries;
    for (int i = 0; i < entries; ++i) table[i] = i * m_pKernel->weight[k];
  }

  // Offsets of the used classes in groups of four; classes of weight 0 add nothing.
  m_nGroups = 0;
  for (int k = 1; k < used; ++k) {
    if (m_pKernel->weight[k] == 0) continue;
    int offsets[8][2];
    const int n = UsmClassOffsets(k, offsets);
    for (int g = 0; g < n; g += 4) {
      Group& group = m_groups[m_nGroups++];
      group.table = k;
      for (int j = 0; j < 4; ++j) {
        // Columns are counted in samples, three to a ring cell even for gray, and rows become ring
        // indices with the centre at h. An offset of (-2, 1) with h = 4 is stored as column -6,
        // row 5.
        group.column[j] = offsets[g + j][0] * 3;
        group.row[j] = m_nHalf + offsets[g + j][1];
      }
    }
  }
  return UCR_SUCCESS;
}

// Copies image row y into a ring slot as three samples per cell, with the edge columns repeated on
// both sides so that Blur needs no bounds checks. It fails when the strip does not hold the row.
template <class T>
int UCF_USM::FillRingRow(int index, int y, const UCPixelLayout& src) {
  const std::uint8_t* p = StripSourceRow(m_pSource, src, y);
  if (!p) return UCR_BAD_ARGUMENT;
  T* cell = reinterpret_cast<T*>(m_pRing[index]);
  const int bpp = src.bytesPerPixel, bps = src.bytesPerSample;
  const int r = src.red * bps, g = src.green * bps, b = src.blue * bps;
  // Padded cell k holds source column clamp(k - h).
  for (int k = 0; k < m_nPadded; ++k, cell += 3) {
    // With h = 4 and width 10, cells 0 to 4 take column 0 and cells 13 to 17 take column 9.
    const int x = std::clamp(k - m_nHalf, 0, m_nWidth - 1);
    const std::uint8_t* q = p + static_cast<std::ptrdiff_t>(x) * bpp;
    cell[0] = Load<T>(q + r);
    cell[1] = m_bGray ? 0 : Load<T>(q + g);
    cell[2] = m_bGray ? 0 : Load<T>(q + b);
  }
  // Correction happens once per row in the ring, so the sample and its blur are both built from
  // corrected values and the source stays unchanged.
  if (m_bCorrect) m_pCorrector->CorrectPixels(m_pRing[index], m_nPadded);
  return UCR_SUCCESS;
}

int UCF_USM::BeginProcess() {
  int spp = 0, bps = 0;
  if (DecodePixelFormat(m_nFormat, &spp, &bps) != UCR_SUCCESS) return UCR_UNSUPPORTED;
  if (!m_pProducts || !m_pHost || !m_pSource) return UCR_NO_WORK_BUFFER;
  // Above radius 30 the filter told the host it cannot band, and a band-output run would hand
  // it a band buffer shorter than the lines it is asked to write.
  if (m_bRadiusBeyondKernels && m_pHost->IsBandOutput()) return UCR_CANNOT_BAND;
  m_nSampleBytes = bps;
  m_bGray = IsGray(m_nFormat);
  m_bCorrect = m_pCorrector && (m_nFormat & UCPF_MASK_COLOR8);
  const long long rowBytes = 3LL * m_nPadded * bps;
  std::uint8_t** ring = AllocRowRing(m_pHost, kRingBuffer, m_nTaps, rowBytes);
  if (!ring) return UCR_OUT_OF_MEMORY;
  m_pRing = ring;
  m_nProduced = 0;
  m_nHeight = m_desc.height;
  if (m_nHeight < 1) return UCR_BAD_ARGUMENT;

  UCPixelLayout src;
  if (BuildPixelLayout(m_pSource, &src) != UCR_SUCCESS) return UCR_UNSUPPORTED;
  // FillRingRow takes its sample type from m_nFormat and its column range from m_nWidth, so a
  // source that differs in either would be misread.
  if (src.width != m_nWidth || src.format != m_nFormat) return UCR_BAD_ARGUMENT;
  // Ring rows 0 .. h hold image row 0, rows h + 1 .. 2h - 1 the rows after it, repeating the
  // last row of an image shorter than the kernel.
  return PrimeRowRing(m_pRing, m_nHalf, m_nTaps - 1, m_nHeight, rowBytes, [&](int index, int y) {
    return bps == 2 ? FillRingRow<std::uint16_t>(index, y, src)
                    : FillRingRow<std::uint8_t>(index, y, src);
  });
}

// Returns the weighted sum around one sample, scaled down by the kernel's shift with the fraction
// dropped. The column must lie at least h cells inside the padded row, which Run ensures by adding
// h to x.
template <class T>
std::int64_t UCF_USM::Blur(const T* const* ring, int column) const {
  const T* const* rows = ring;
  if constexpr (sizeof(T) == 1) {
    // Four samples of a class are added first and read one product-table entry.
    std::int32_t sum = m_pProducts[rows[m_nHalf][column]];
    for (int g = 0; g < m_nGroups; ++g) {
      const Group& group = m_groups[g];
      const int s = rows[group.row[0]][column + group.column[0]] +
                    rows[group.row[1]][column + group.column[1]] +
                    rows[group.row[2]][column + group.column[2]] +
                    rows[group.row[3]][column + group.column[3]];
      sum += m_pProducts[group.table * kProductEntries + s];
    }
    return sum >> m_nShift;
  } else {
    // Four 16-bit samples add up to as much as 262,140, far beyond a table's 1021 entries, so this
    // branch multiplies, in 64 bits.
    std::int64_t sum = static_cast<std::int64_t>(m_pKernel->weight[0]) * rows[m_nHalf][column];
    for (int g = 0; g < m_nGroups; ++g) {
      const Group& group = m_groups[g];
      const std::int64_t s = static_cast<std::int64_t>(rows[group.row[0]][column + group.column[0]]) +
                             rows[group.row[1]][column + group.column[1]] +
                             rows[group.row[2]][column + group.column[2]] +
                             rows[group.row[3]][column + group.column[3]];
      sum += s * m_pKernel->weight[group.table];
    }
    return sum >> m_nShift;
  }
}

template <class T>
int UCF_USM::Run(const UCStripLayout& layout) {
  const UCPixelLayout& src = layout.src;
  const UCPixelLayout& dst = layout.dst;
  const int h = m_nHalf, last = m_nTaps - 1;
  const int maxValue = sizeof(T) == 1 ? 255 : 65535;
  const int channels = m_bGray ? 1 : 3;
  const int bps = dst.bytesPerSample;
  const int outIndex[3] = {dst.red * bps, dst.green * bps, dst.blue * bps};
  const std::size_t rowBytes = 3 * sizeof(T) * static_cast<std::size_t>(m_nPadded);
  // The last strip may offer more lines than the image has left.
  const int outLines = std::min(dst.lines, m_nHeight - m_nProduced);
  std::uint8_t* dstRow = dst.pixels;
  for (int line = 0; line < outLines; ++line, dstRow += dst.stride) {
    const int y = m_nProduced;
    // The newest ring row is image row y + h; past the bottom the last row repeats.
    const int result = ReadRingRow(m_pRing, last, y + h, m_nHeight, rowBytes,
                                   [&](int index, int row) { return FillRingRow<T>(index, row, src); });
    if (result != UCR_SUCCESS) return result;
    // Nine slots limit the kernel to a half width of 4; a wider one needs a larger array here.
    const T* ring[9];
    for (int i = 0; i < m_nTaps; ++i) ring[i] = reinterpret_cast<const T*>(m_pRing[i]);
    std::uint8_t* o = dstRow;
    for (int x = 0; x < m_nWidth; ++x, o += dst.bytesPerPixel) {
      const int column = (x + h) * 3;
      for (int c = 0; c < channels; ++c) {
        const int sample = ring[h][column + c];
        const int blur = static_cast<int>(Blur<T>(ring, column + c));
        // Row y is written only after the ring holds copies of the rows up to y + h, so later
        // lines still blur unsharpened samples when source and destination share memory.
        Store<T>(o + outIndex[c], Sharpen(sample, blur, m_nAmount, m_nThreshold, maxValue));
      }
    }
    // Each slot must now hold the row below its former one, leaving the last slot free for the
    // next read. The counter advances with it, as y is taken from there.
    RotateRowRing(m_pRing, m_nTaps);
    ++m_nProduced;
    if (CountLineAndReport() != UCR_SUCCESS) return UCR_STOPPED;
  }
  return UCR_SUCCESS;
}

int UCF_USM::ProcessStrip() {
  if (!m_pRing || !m_pProducts) return UCR_NO_WORK_BUFFER;
  UCStripLayout layout;
  const int result = BuildStripLayout(m_pSource, m_pDestination, &layout);
  if (result != UCR_SUCCESS) return result;
  const UCPixelLayout& src = layout.src;
  const UCPixelLayout& dst = layout.dst;
  // Run loads and stores samples of one type on both sides, so source format and destination
  // sample size have to match what BeginProcess set up.
  if (src.format != m_nFormat) return UCR_UNSUPPORTED;
  // The destination takes lines of the image's width in pixels of the same kind.
  if (src.width != m_nWidth || dst.width < m_nWidth || !dst.pixels ||
      dst.bytesPerSample != m_nSampleBytes || IsGray(dst.format) != m_bGray)
    return UCR_BAD_ARGUMENT;
  return m_nSampleBytes == 2 ? Run<std::uint16_t>(layout) : Run<std::uint8_t>(layout);
}

int UCF_USM::EndProcess() {
  if (m_pHost) {
    m_pHost->FreeWorkBuffer(kProductBuffer);
    m_pHost->FreeWorkBuffer(kRingBuffer);
  }
  // With the pointers cleared, ProcessStrip and BeginProcess refuse to run until Prepare has built
  // the tables again.
  m_pProducts = nullptr;
  m_pRing = nullptr;
  return UCR_SUCCESS;
}
