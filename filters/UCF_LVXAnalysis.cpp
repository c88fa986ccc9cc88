// The analysis pass of the automatic photo correction: grid sampling, sample classification and
// the statistics the correction is built from.
#include "filters/UCF_LVX.h"

#include "filters/UCLvxInternal.h"
#include "filters/UCLvxMath.h"
#include "filters/UCLvxTables.h"
#include "filters/UCResult.h"
#include "filters/UtilFilter.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr int kGridStepPixels = 1000;  // the step grows by one per 1,000 pixels of the shorter side
constexpr int kMinimumTones = 64;      // occupied Y bins an analysis needs

// Σ j·H[j] over bins 0..last, in 64 bits: long thin images take far more than 2^32 / 255 samples.
std::uint64_t WeightedSum(const std::uint32_t* histogram, int last = 255) {
  std::uint64_t sum = 0;
  for (int j = 0; j <= last; ++j) sum += static_cast<std::uint64_t>(j) * histogram[j];
  return sum;
}

// An empty histogram gives 0 instead of a division by zero; otherwise the quotient is truncated.
std::int32_t MeanOf(const std::uint32_t* histogram, std::uint64_t count, int last = 255) {
  return count ? static_cast<std::int32_t>(WeightedSum(histogram, last) / count) : 0;
}

}  // namespace

LvxGrid UCF_LVX::SetupGrid(int width, int height, int stride) {
  LvxGrid grid;
  // A shorter side of 999 pixels gives step 1, and 1,000 gives step 2. An image of 3,000 x 2,500
  // gets step 3 and a grid of 1,000 x 833.
  grid.step = std::min(width, height) / kGridStepPixels + 1;
  grid.width = width / grid.step;
  grid.height = height / grid.step;
  for (int i = 0; i <= 5; ++i) {
    // The band width is truncated before it is multiplied, so up to four columns or rows may lie
    // beyond the last boundary. Zone looks no further than boundary 4 and counts them to the outer
    // frame.
    grid.x[i] = i * (grid.width / 5);
    grid.y[i] = i * (grid.height / 5);
  }
  grid.centreColumn = grid.width / 2;
  grid.centreRow = grid.height / 2;
  grid.portrait = height >= width ? 1 : 0;
  grid.stride = stride;
  return grid;
}

int UCF_LVX::Zone(const LvxGrid& grid, int f, int g) {
  // Both ends are strict, so a sample exactly on boundary 1 or 4 belongs to the frame. On a 1,000
  // x 800 grid the sample (500, 400) is in zone 5, while (200, 400) lies on x[1] and falls into
  // zone 10.
  if (grid.x[1] < f && f < grid.x[4] && grid.y[1] < g && g < grid.y[4]) {
    const int column = f < grid.x[2] ? 0 : f < grid.x[3] ? 1 : 2;
    if (g < grid.y[2]) {
      // The middle column of this row is zone 7, so zones 7, 5 and 2 form the central column that
      // ComputeStatistics uses for portrait images.
      static const int first[3] = {8, 7, 9};
      return first[column];
    }
    if (g >= grid.y[3]) return 1 + column;
    return 4 + column;
  }
  if (g >= grid.centreRow) return f < grid.centreColumn ? 10 : 11;
  return f < grid.centreColumn ? 12 : 13;
}

void UCF_LVX::SetDefaults(LvxAnalysisBlock* block) {
  // Members and block receive the same values, since the build steps read the members while a
  // caller sees the block. Switches and tuning of an earlier run are lost here.
  m_switches = kLvxDefaultSwitches;
  std::memcpy(m_tuning, kLvxDefaultTuning, sizeof m_tuning);
  block->switches = m_switches;
  std::memcpy(block->tuning, m_tuning, sizeof block->tuning);
  block->useStoredCurves = 0;
  block->memoryColourOn = 0;
  block->correctedWanted = 0;
  block->sharpenRadius = 12;
  block->kernelSet = 1;
  block->switchesEnabled = 1;
}

int UCF_LVX::BeginAnalysis() {
  if (!m_pHost || !m_pSource) return UCR_NO_STATE;
  m_pHost->FreeWorkBuffer(UCWB_ANALYSIS);
  // Stays 0 until EndAnalysis has succeeded, so a pass that is broken off leaves nothing for
  // GetAnalysisData to hand out.
  m_bAnalysisHeld = 0;
  std::uint8_t* buffer = m_pHost->AllocWorkBuffer(UCWB_ANALYSIS, LVX_BLOCK_BYTES);
  if (!buffer) return UCR_OUT_OF_MEMORY;
  // Zeroed so that no word of the block a caller receives is left undefined.
  std::memset(buffer, 0, LVX_BLOCK_BYTES);
  SetDefaults(reinterpret_cast<LvxAnalysisBlock*>(buffer));

  // The working source may still describe the last band of an earlier banded run.
  const UCImageDesc& ws = *m_pSource;
  // For a banded source the grid has to span the whole image, not the height of one band.
  const int height = ws.stripFlag && ws.totalLines > 0 ? ws.totalLines : ws.height;
  if (ws.width < 1 || height < 1) return UCR_BAD_ARGUMENT;
  m_grid = SetupGrid(ws.width, height, ws.stride);
  m_nLineCounter = 0;

  // Counters and line buffer share one allocation, with one byte per grid column behind the
  // counters.
  const int bytes = LVX_COUNTER_BYTES + m_grid.width;
  std::uint8_t* counters = m_pHost->AllocWorkBuffer(UCWB_HISTOGRAM, bytes);
  if (!counters) return UCR_NO_WORK_BUFFER;
  std::memset(counters, 0, static_cast<std::size_t>(bytes));
  m_pCounters = reinterpret_cast<std::uint32_t*>(counters);
  m_pLineBuffer = counters + LVX_COUNTER_BYTES;
  return UCR_SUCCESS;
}

int UCF_LVX::AccumulateHistogram(const UCStripLayout* layout) { return SampleStrip(layout); }

int UCF_LVX::SampleStrip(const UCStripLayout* layout) {
  // The pointer is good only while the host still holds the same buffer. Comparing the two stops
  // the pass before it writes into one that was released or replaced.
  if (!m_pCounters || !m_pHost ||
      m_pHost->GetWorkBuffer(UCWB_HISTOGRAM) != reinterpret_cast<std::uint8_t*>(m_pCounters))
    return UCR_NO_WORK_BUFFER;
  const UCPixelLayout& src = layout->src;
  if (!src.pixels || src.lines < 2) return UCR_SUCCESS;
  std::uint32_t* c = m_pCounters;
  const int d = m_grid.step;
  m_grid.stripX = layout->stripX;
  m_grid.stripY = layout->stripY;
  // The line buffer holds one grid line; a strip narrower than the grid gives fewer samples.
  const int samples = std::min(m_grid.width, (src.width + d - 1) / d);
  const std::uint8_t* row = src.pixels;
  // The last line of every strip is not visited.
  for (int line = 0; line < src.lines - 1; ++line, row += src.stride) {
    const bool sampled = m_nLineCounter % d == 0;
    ++m_nLineCounter;
    if (!sampled) continue;
    const int g = m_grid.stripY / d + line / d;
    const std::uint8_t* p = row;
    for (int i = 0; i < samples; ++i, p += static_cast<std::ptrdiff_t>(d) * src.bytesPerPixel) {
      const int R = p[src.red], G = p[src.green], B = p[src.blue];
      const int Y = (m_nLumaR[R] + m_nLumaG[G] + m_nLumaB[B]) >> 7;
      // Stored before the black and white test below, so that the sample after a skipped one still
      // has a left neighbour to compare with.
      m_pLineBuffer[i] = static_cast<std::uint8_t>(Y);
      const int edge = i == 0 ? 15 : IntAbs(Y - m_pLineBuffer[i - 1]);
      // Such samples enter no counter at all, so the sample count that later divides the sums
      // covers Y from 1 to 254 only.
      if (Y == 0 || Y == 255) continue;
      const int s = RgbSaturation(R, G, B);
      const int h = RgbHue(R, G, B);
      const int f = i + m_grid.stripX;

      ++c[LVXC_SAMPLES];
      ++c[LVXC_HIST_Y + Y];
      ++c[LVXC_HIST_Y + 256 + R];
      ++c[LVXC_HIST_Y + 512 + G];
      ++c[LVXC_HIST_Y + 768 + B];

      // The four classes cannot overlap. Hue keeps green and sky apart from the rest, and
      // saturation divides skin (up to 127) from red (from 129); 128 belongs to neither.
      const bool green = s > 32 && G > 32 && 59 < h && h <= 120;
      const bool sky = s > 32 && B > 128 && 179 < h && h <= 240;
      const bool skin = s <= 127 && R >= 129 && (h >= 345 || h <= 45);
      const bool red = s > 128 && R > 128 && (h > 344 || h <= 45);
      // Each class has one counter and four histograms in the order Y, R, G, B, 256 bins apart.
      // ComputeStatistics relies on this layout when it steps by 256 * ch.
      const auto count = [&](bool member, int counter, int histogram) {
        if (!member) return;
        ++c[counter];
        ++c[histogram + Y];
        ++c[histogram + 256 + R];
        ++c[histogram + 512 + G];
        ++c[histogram + 768 + B];
      };
      count(green, LVXC_GREEN, LVXC_HIST_GREEN);
      count(sky, LVXC_SKY, LVXC_HIST_SKY);
      count(skin, LVXC_SKIN, LVXC_HIST_SKIN);
      count(red, LVXC_RED, LVXC_HIST_RED);

      // Slot 0 collects the samples of all zones; slots 1 to 13 hold the single zones.
      ++c[LVXC_ZONES];
      ++c[LVXC_HIST_ZONE + Y];
      const int zone = Zone(m_grid, f, g);
      ++c[LVXC_ZONES + zone];
      ++c[LVXC_HIST_ZONE + 256 * zone + Y];

      // Skin is left out of the near-gray, saturation and edge counts, so it does not steer the
      // measured colour balance, saturation or sharpening.
      if (!skin) {
        if (45 < h && h < 300 && s < 50 && Y > 64) {
          ++c[LVXC_GRAY_BRIGHT];
          ++c[LVXC_HIST_GRAY + (R + G + B) / 3];
          ++c[LVXC_HIST_GRAY + 256 + R];
          ++c[LVXC_HIST_GRAY + 512 + G];
          ++c[LVXC_HIST_GRAY + 768 + B];
        }
        // A saturation of 256 would fall behind the 256 bins that MeanOf reads.
        if (s > 64 && Y > 64 && s != 256) {
          ++c[LVXC_SATURATED];
          ++c[LVXC_HIST_SATURATION + s];
        }
        if (edge > 4) {
          ++c[LVXC_EDGE];
          ++c[LVXC_HIST_EDGE + edge];
        }
      }
      // A negative hue would count into a word in front of the histogram.
      if (h >= 0) ++c[LVXC_HIST_HUE + h];
    }
  }
  return UCR_SUCCESS;
}

int UCF_LVX::CheckStatistics(const std::uint32_t* counters) const {
  if (counters[LVXC_SAMPLES] == 0) return UCR_STATISTIC_FAILED;
  int tones = 0;
  // Counts how many different Y values occur, not how many samples there are: a large but nearly
  // flat image is refused too.
  for (int i = 0; i < 255; ++i)
    if (counters[LVXC_HIST_Y + i]) ++tones;
  return tones < kMinimumTones ? UCR_STATISTIC_FAILED : UCR_SUCCESS;
}

void UCF_LVX::ComputeStatistics(const std::uint32_t* counters) {
  std::int32_t* S = m_statistics;
  // Zones without samples read as 0 rather than as a value of an earlier run.
  std::memset(m_statistics, 0, sizeof m_statistics);
  // Used as a divisor below without a test. EndAnalysis must have called CheckStatistics first,
  // which refuses a count of 0.
  const std::uint64_t N = counters[LVXC_SAMPLES];
  const std::uint64_t grays = counters[LVXC_GRAY_BRIGHT];
  // The tuning word is a divisor, so a larger value ignores fewer samples: with 500,000 samples
  // and a word of 1,000, 500 may lie outside the point. A word of 0 gives threshold 0, and the
  // outermost occupied bin decides.
  const std::uint64_t lowThreshold = m_tuning[LVXT_LOW_CLIP] > 0 ? N / m_tuning[LVXT_LOW_CLIP] : 0;
  const std::uint64_t highThreshold =
      m_tuning[LVXT_HIGH_CLIP] > 0 ? N / m_tuning[LVXT_HIGH_CLIP] : 0;

  int low[4], high[4];
  for (int ch = 0; ch < 4; ++ch) {
    const std::uint32_t* H = counters + LVXC_HIST_Y + 256 * ch;
    low[ch] = 0;
    std::uint64_t run = 0;
    for (int i = 0; i <= 255; ++i) {
      run += H[i];
      if (run > lowThreshold) {
        // The point lies one step outside the bin that passes the threshold, so it can be -1 here
        // and 256 at the other end.
        low[ch] = i - 1;
        break;
      }
    }
    high[ch] = 255;
    run = 0;
    for (int i = 255; i >= 0; --i) {
      run += H[i];
      if (run > highThreshold) {
        high[ch] = i + 1;
        break;
      }
    }
    S[LVXS_MEAN_Y + ch] = MeanOf(H, N);
    S[LVXS_GRAY_MEAN + ch] = MeanOf(counters + LVXC_HIST_GRAY + 256 * ch, grays);
    if (ch > 0) {
      S[LVXS_BLACK + ch] = low[ch];
      S[LVXS_WHITE + ch] = high[ch];
    }
  }
  int black = std::min({low[0], low[1], low[2], low[3]});
  int white = std::max({high[0], high[1], high[2], high[3]});
  // Taken before the limits below, because the zone weights need the measured range. With points
  // 40 and 200 the range is 160, while 12 and 236 are stored; that keeps the later stretch
  // moderate.
  const int range = white - black;
  black = std::min(black, 12);
  white = std::max(white, 236);
  S[LVXS_BLACK] = black;
  S[LVXS_WHITE] = white;

  const std::int64_t meanY = S[LVXS_MEAN_Y];
  std::uint64_t squares = 0;
  for (int i = 0; i <= 255; ++i) {
    const std::int64_t d = i - meanY;
    // The integer division drops bins within 3 of the mean: 3 * 3 / 10 is 0, but 4 * 4 / 10 is 1.
    // The factor 10 is put back before the root is taken.
    squares += static_cast<std::uint64_t>((d * d) / 10) * counters[LVXC_HIST_Y + i];
  }
  S[LVXS_SPREAD] = static_cast<std::int32_t>(
      IntSqrt(LvxSqrtArgument(static_cast<std::int64_t>(squares / N * 10))));

  std::int32_t zoneMean[14] = {};
  for (int k = 0; k < 14; ++k) {
    const std::uint32_t count = counters[LVXC_ZONES + k];
    if (!count) continue;
    zoneMean[k] = MeanOf(counters + LVXC_HIST_ZONE + 256 * k, count);
    if (k > 0) S[LVXS_ZONE_MEANS + k - 1] = zoneMean[k];
  }
  const auto zone = [&](int k) { return S[LVXS_ZONE_MEANS + k - 1]; };
  // The darkest of the three zones through the centre is the key: the column 2, 5, 7 for portrait,
  // the row 4, 5, 6 otherwise. Square images count as portrait.
  const int key = m_grid.portrait ? std::min({zone(2), zone(5), zone(7)})
                                  : std::min({zone(4), zone(5), zone(6)});
  std::int64_t weighted = 0, weights = 0;
  for (int k = 1; k <= 13; ++k) {
    if (!counters[LVXC_ZONES + k]) continue;
    const int mean = zoneMean[k];
    // Zones close to the key count as subject, and the frame zones must be closer than the inner
    // ones. With range 200 and key 90, zone 5 at 90 weighs 3, zone 2 at 130 weighs 2, and zone 10
    // at 140 weighs 0, as it is not within 40. The subject is then (270 + 260) / 5 = 106.
    const int distance = IntAbs(mean - key);
    int weight = 0;
    if (mean == key)
      weight = 3;
    else if (k <= 9 && distance < 2 * (range / 5))
      weight = 2;
    else if (k >= 10 && distance < range / 5)
      weight = 1;
    weighted += static_cast<std::int64_t>(weight) * mean;
    weights += weight;
  }
  // When no zone has any weight, the target itself is taken as the measured brightness.
  S[LVXS_SUBJECT] =
      weights ? static_cast<std::int32_t>(weighted / weights) : m_tuning[LVXT_SUBJECT_TARGET];

  const int categories[4][3] = {{LVXS_GREEN, LVXC_GREEN, LVXC_HIST_GREEN},
                                {LVXS_SKY, LVXC_SKY, LVXC_HIST_SKY},
                                {LVXS_SKIN, LVXC_SKIN, LVXC_HIST_SKIN},
                                {LVXS_RED, LVXC_RED, LVXC_HIST_RED}};
  for (const auto& category : categories)
    for (int ch = 0; ch < 4; ++ch)
      S[category[0] + ch] = MeanOf(counters + category[2] + 256 * ch, counters[category[1]]);

  S[LVXS_SATURATION] = MeanOf(counters + LVXC_HIST_SATURATION, counters[LVXC_SATURATED], 255);
  S[LVXS_EDGE_SHARE] =
      static_cast<std::int32_t>(static_cast<std::uint64_t>(counters[LVXC_EDGE]) * 100 / N);
  S[LVXS_EDGE_STRENGTH] = MeanOf(counters + LVXC_HIST_EDGE, counters[LVXC_EDGE]);

  // Without near-gray samples the colour balance has nothing to correct.
  if (!grays) {
    for (int ch = 1; ch < 4; ++ch) {
      S[LVXS_MEAN_Y + ch] = S[LVXS_MEAN_Y];
      S[LVXS_GRAY_MEAN + ch] = S[LVXS_GRAY_MEAN];
    }
  }
}

void UCF_LVX::ReduceHistograms(LvxAnalysisBlock* block, bool corrected) const {
  if (!corrected) {
    std::uint32_t largest = 0;
    for (int ch = 0; ch < 4; ++ch)
      for (int k = 0; k < 128; ++k) {
        // Every second bin is taken as it is; the odd bins are not added in.
        block->reduced[ch][k] = block->histogram[ch][2 * k];
        largest = std::max(largest, block->reduced[ch][k]);
      }
    const std::uint32_t samples = static_cast<std::uint32_t>(block->samples);
    // One bin can raise the scale to at most 2 percent of the samples: 500,000 samples limit it to
    // 10,000.
    block->displayScale = static_cast<std::int32_t>(std::min(samples / 50, largest));
    return;
  }
  const bool colour = m_switches.colourMode == 1;
  for (int ch = 0; ch < 4; ++ch) {
    const std::uint32_t* H = block->histogram[colour ? ch : 0];
    const std::uint8_t* table = m_tables[0][ch];
    std::uint64_t out[256] = {};
    // Moves each count to the value its curve gives. Several inputs may meet in one output, so the
    // sums are kept in 64 bits and capped when stored.
    for (int j = 0; j < 256; ++j) out[table[j]] += H[j];
    for (int k = 0; k < 128; ++k)
      block->reducedCorrected[ch][k] =
          static_cast<std::uint32_t>(std::min<std::uint64_t>(out[2 * k], 0xFFFFFFFFu));
  }
}

int UCF_LVX::EndAnalysis() {
  LvxAnalysisBlock* block = Block();
  if (!block) return UCR_NO_ANALYSIS_DATA;
  const std::uint32_t* counters = m_pCounters;
  if (!counters ||
      m_pHost->GetWorkBuffer(UCWB_HISTOGRAM) != reinterpret_cast<const std::uint8_t*>(counters))
    return UCR_NO_WORK_BUFFER;
  m_bAnalysisHeld = 0;
  // Histogram and sample count are stored before the check, so a failed analysis still leaves them
  // in the block, marked by the failed word.
  std::memcpy(block->histogram, counters + LVXC_HIST_Y, sizeof block->histogram);
  block->samples = static_cast<std::int32_t>(counters[LVXC_SAMPLES]);
  block->failed = 0;
  if (CheckStatistics(counters) != UCR_SUCCESS) {
    block->failed = 1;
    return UCR_STATISTIC_FAILED;
  }
  ComputeStatistics(counters);
  BuildCorrection();
  // The summary has to follow BuildCorrection, which settles the tone words, and precede
  // LvxStoreSummary, which copies it out.
  SummaryFromTone(m_summary);
  ReduceHistograms(block, false);

  m_bAnalysisHeld = 1;
  std::memcpy(block->curves, m_tables, sizeof block->curves);
  LvxStoreSummary(m_summary, block->summary);
  std::memcpy(block->statistics, m_statistics, sizeof block->statistics);
  std::memcpy(block->tuning, m_tuning, sizeof block->tuning);
  return UCR_SUCCESS;
}

int UCF_LVX::FreeAnalysis() {
  // With the pointers cleared, SampleStrip answers UCR_NO_WORK_BUFFER until BeginAnalysis sets
  // them again.
  m_pCounters = nullptr;
  m_pLineBuffer = nullptr;
  return UCFilter::FreeAnalysis();
}
