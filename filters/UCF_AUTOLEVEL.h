#pragma once
// Stretches each channel between a low and a high level measured from its histogram, after
// clipping the given percentages of the darkest and the brightest samples.
#include "filters/UCFilter.h"

#include <cstdint>

// The analysis block: levels as sample values (0..255 or 0..65535).
struct UCAutoLevelData {
  std::int32_t redLow, redHigh, greenLow, greenHigh, blueLow, blueHigh, grayLow, grayHigh;
};
static_assert(sizeof(UCAutoLevelData) == 32);

class UCF_AUTOLEVEL : public UCFilter {
 public:
  explicit UCF_AUTOLEVEL(UtilFilter* host) : UCFilter(host) {}
  int GetInfo(const UCImageDesc* source, int parameterLength, const void* parameters,
              UCFilterInfo* info) override;
  int EndAnalysis() override;
  int Prepare() override;
  int SetAnalysisData(const void* data) override;
  int GetAnalysisData(UCAnalysisData* data) override;
  int ProcessLines(const UCStripLayout* layout) override;
  int EndProcess() override;

  // The levels of one channel's histogram of last + 1 bins for the given thresholds.
  template <class Count>
  static void FindLevels(const Count* histogram, int last, long long lowThreshold,
                         long long highThreshold, int* low, int* high);

 private:
  std::uint8_t* m_pTables = nullptr;
};
