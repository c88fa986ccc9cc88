/*
 * Derives a low and a high level per channel and maps the image through lookup tables built from
 * them. EndAnalysis measures the levels from the histogram buffer, or SetAnalysisData takes them
 * from the caller; both leave them in the analysis buffer and set m_bAnalysisHeld. Prepare needs
 * that block and expands it into tables in work buffer 0, which ProcessLines applies to each
 * strip. EndProcess frees the tables but keeps the levels.
 */
#include "filters/UCF_AUTOLEVEL.h"

#include "filters/UCResult.h"
#include "filters/UCSampleTables.h"
#include "filters/UtilFilter.h"

#include <cmath>
#include <cstring>

namespace {

constexpr int kTableBuffer = 0;

bool IsColour8(int format) { return (format & UCPF_MASK_COLOR8) != 0; }

// P * percentage * 0.01 truncated; kept within what a running sum can meet.
long long Threshold(double pixels, double percentage, double pixelCount) {
  const double t = pixels * percentage * 0.01;
  // NaN would pass both comparisons below and reach an undefined cast.
  if (std::isnan(t)) return 0;
  // A running sum is at least 0, so -1 is exceeded at the first bin visited, even an empty one,
  // whereas 0 waits for the first filled bin.
  if (t < -1) return -1;
  if (t > pixelCount) return static_cast<long long>(pixelCount);
  return static_cast<long long>(t);
}

// Entry i of a level table with top value N: 0 below L, N above U, else N (i - L) div (U - L).
// An equal pair (only possible in a block handed in) maps the level itself to N as well, as if
// the low level lay above the high one.
long long LevelEntry(long long i, long long low, long long high, long long top) {
  // For L = 50, U = 200, N = 255, entry 125 is 255 * 75 / 150 = 127. If high lies below low the
  // division is never reached, and the table becomes a hard step from 0 to N at low.
  if (i < low) return 0;
  if (i > high || high == low) return top;
  // 65535 * 65535 does not fit in 32 bits, hence the long long arguments.
  return (top * (i - low)) / (high - low);
}

}  // namespace

int UCF_AUTOLEVEL::GetInfo(const UCImageDesc* source, int, const void*, UCFilterInfo* info) {
  if (!info) return UCR_BAD_ARGUMENT;
  int estimate = 0;
  // The estimates equal the histogram sizes that EndAnalysis reads: 256 bins of 4 bytes or 65536
  // bins of 8, times three for colour, so 48-bit needs 3 * 65536 * 8 = 1572864.
  switch (source ? source->format : 0) {
    case UCPF_GRAY8: estimate = 1024; break;
    case UCPF_GRAY16: estimate = 524288; break;
    case UCPF_RGB48: estimate = 1572864; break;
    default: estimate = 3072; break;
  }
  FillInfo(info, "Auto White Level FILTER", 3, 3, UCPF_MASK_ALL, 0, estimate);
  return UCR_SUCCESS;
}

template <class Count>
void UCF_AUTOLEVEL::FindLevels(const Count* histogram, int last, long long lowThreshold,
                               long long highThreshold, int* low, int* high) {
  // These are the results when a threshold is never passed. They also stand for the one bin each
  // loop leaves out: last going up, 0 going down.
  int L = last, U = 0;
  unsigned long long sum = 0;
  for (int i = 0; i < last; ++i) {
    sum += histogram[i];
    if (static_cast<long long>(sum) > lowThreshold) {
      L = i;
      break;
    }
  }
  sum = 0;
  for (int i = last; i > 0; --i) {
    sum += histogram[i];
    if (static_cast<long long>(sum) > highThreshold) {
      U = i;
      break;
    }
  }
  // Clipping has squeezed the range to one value, so the outermost filled bins are used instead.
  // With counts 1, 98, 1 in bins 10, 100, 200 and both thresholds 1, both scans stop at 100 and
  // the levels become 10 and 200.
  if (L == U) {
    L = last;
    for (int i = 0; i < last; ++i)
      if (histogram[i]) {
        L = i;
        break;
      }
    U = 0;
    for (int i = last; i > 0; --i)
      if (histogram[i]) {
        U = i;
        break;
      }
    // Only one bin is filled; the full range makes the table an identity, so a flat channel stays
    // unchanged.
    if (L == U) {
      L = 0;
      U = last;
    }
  }
  *low = L;
  *high = U;
}

int UCF_AUTOLEVEL::EndAnalysis() {
  if (!m_pHost) return UCR_NO_STATE;
  // The old levels are dropped first, so a failure further down leaves none held and Prepare
  // refuses to run on stale ones.
  m_pHost->FreeWorkBuffer(UCWB_ANALYSIS);
  m_bAnalysisHeld = 0;
  double percent[2] = {0, 0};
  if (!m_pParameters || ParameterLength() < static_cast<int>(sizeof percent))
    return UCR_NO_PARAMETERS;
  std::memcpy(percent, m_pParameters, sizeof percent);
  const std::uint8_t* histogram = m_pHost->GetWorkBuffer(UCWB_HISTOGRAM);
  if (!histogram) return UCR_NO_WORK_BUFFER;
  std::uint8_t* block = m_pHost->AllocWorkBuffer(UCWB_ANALYSIS, sizeof(UCAutoLevelData));
  if (!block) return UCR_OUT_OF_MEMORY;

  // Multiplied as doubles, since the product of two ints could overflow.
  const double pixels = static_cast<double>(m_desc.width) * static_cast<double>(m_desc.height);
  const long long low = Threshold(pixels, percent[0], pixels);
  const long long high = Threshold(pixels, percent[1], pixels);
  UCAutoLevelData levels{};
  // Kinds 0 and 1 hold three histograms back to back in the order red, green, blue; the others
  // hold a single gray one. Pairs that are not measured stay 0, 0 in the block.
  switch (m_nHistogramKind) {
    case 0: {
      const auto* h = reinterpret_cast<const std::uint32_t*>(histogram);
      FindLevels(h, 255, low, high, &levels.redLow, &levels.redHigh);
      FindLevels(h + 256, 255, low, high, &levels.greenLow, &levels.greenHigh);
      FindLevels(h + 512, 255, low, high, &levels.blueLow, &levels.blueHigh);
      break;
    }
    case 1: {
      const auto* h = reinterpret_cast<const std::uint64_t*>(histogram);
      FindLevels(h, 65535, low, high, &levels.redLow, &levels.redHigh);
      FindLevels(h + 65536, 65535, low, high, &levels.greenLow, &levels.greenHigh);
      FindLevels(h + 131072, 65535, low, high, &levels.blueLow, &levels.blueHigh);
      break;
    }
    case 2:
      FindLevels(reinterpret_cast<const std::uint32_t*>(histogram), 255, low, high,
                 &levels.grayLow, &levels.grayHigh);
      break;
    default:
      FindLevels(reinterpret_cast<const std::uint64_t*>(histogram), 65535, low, high,
                 &levels.grayLow, &levels.grayHigh);
      break;
  }
  std::memcpy(block, &levels, sizeof levels);
  m_bAnalysisHeld = 1;
  return UCR_SUCCESS;
}

int UCF_AUTOLEVEL::SetAnalysisData(const void* data) {
  const auto* pair = static_cast<const UCAnalysisData*>(data);
  if (!pair || pair->length != static_cast<int>(sizeof(UCAutoLevelData)) || !pair->data)
    return UCR_BAD_ARGUMENT;
  if (!m_pHost) return UCR_NO_STATE;
  UCAutoLevelData levels;
  std::memcpy(&levels, pair->data, sizeof levels);  // the caller's block may be our own buffer
  m_pHost->FreeWorkBuffer(UCWB_ANALYSIS);
  m_bAnalysisHeld = 0;
  std::uint8_t* block = m_pHost->AllocWorkBuffer(UCWB_ANALYSIS, sizeof levels);
  if (!block) return UCR_OUT_OF_MEMORY;
  std::memcpy(block, &levels, sizeof levels);
  m_bAnalysisHeld = 1;
  return UCR_SUCCESS;
}

// Returns success even with no levels held and then leaves the caller's struct as it was. The
// pointer handed out is the work buffer itself, so it lasts only until the levels are next
// replaced.
int UCF_AUTOLEVEL::GetAnalysisData(UCAnalysisData* data) {
  std::uint8_t* block = m_pHost ? m_pHost->GetWorkBuffer(UCWB_ANALYSIS) : nullptr;
  if (data && m_bAnalysisHeld && block) {
    data->length = sizeof(UCAutoLevelData);
    data->data = block;
  }
  return UCR_SUCCESS;
}

int UCF_AUTOLEVEL::Prepare() {
  const std::uint8_t* block = m_pHost ? m_pHost->GetWorkBuffer(UCWB_ANALYSIS) : nullptr;
  if (!m_bAnalysisHeld || !block) return UCR_NO_ANALYSIS_DATA;
  UCAutoLevelData levels;
  std::memcpy(&levels, block, sizeof levels);
  const long long pairs[3][2] = {{levels.redLow, levels.redHigh},
                                 {levels.greenLow, levels.greenHigh},
                                 {levels.blueLow, levels.blueHigh}};
  const long long gray[1][2] = {{levels.grayLow, levels.grayHigh}};
  const bool wide = (m_nFormat & UCPF_MASK_16BIT) != 0;
  const bool colour = IsColour8(m_nFormat) || m_nFormat == UCPF_RGB48;
  const int channels = colour ? 3 : 1;
  const int entries = wide ? 65536 : 256;
  const int bytes = channels * entries * (wide ? 2 : 1);
  m_pTables = m_pHost->AllocWorkBuffer(kTableBuffer, bytes);
  if (!m_pTables) return UCR_OUT_OF_MEMORY;
  const long long(*levelPairs)[2] = colour ? pairs : gray;
  for (int c = 0; c < channels; ++c) {
    const long long L = levelPairs[c][0], U = levelPairs[c][1];
    if (wide) {
      // The channel tables lie one after another, each with an entry for every possible sample
      // value.
      auto* t = reinterpret_cast<std::uint16_t*>(m_pTables) + c * entries;
      for (int i = 0; i < entries; ++i)
        t[i] = static_cast<std::uint16_t>(LevelEntry(i, L, U, 65535));
    } else {
      std::uint8_t* t = m_pTables + c * entries;
      for (int i = 0; i < entries; ++i) t[i] = static_cast<std::uint8_t>(LevelEntry(i, L, U, 255));
    }
  }
  return UCR_SUCCESS;
}

int UCF_AUTOLEVEL::ProcessLines(const UCStripLayout* layout) {
  // The host owns the buffer; the comparison catches one that was freed or replaced since Prepare
  // stored its address.
  if (!m_pTables || !m_pHost || m_pHost->GetWorkBuffer(kTableBuffer) != m_pTables)
    return UCR_NO_WORK_BUFFER;
  return MapStripThroughTables(*this, *layout, m_nFormat, m_pTables, true);
}

int UCF_AUTOLEVEL::EndProcess() {
  if (m_pHost) m_pHost->FreeWorkBuffer(kTableBuffer);
  m_pTables = nullptr;
  return UCR_SUCCESS;
}
