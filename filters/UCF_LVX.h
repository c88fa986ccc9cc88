#pragma once
// Automatic photo correction of 8-bit colour images. The analysis samples the image on a coarse
// grid, classifies the samples (zones of the picture, foliage, sky, skin, saturated red,
// near-gray), derives statistics and builds a correction: tone curves, five selective colour
// fixes, saturation and sharpening. Everything processing needs lies in one analysis block that a
// caller may take out, edit and hand back. Processing runs an inner unsharp mask with this filter
// as its colour stage, so every row is corrected before it is sharpened.
#include "filters/UCFilter.h"
#include "filters/UCLvxBlock.h"

#include <cstdint>
#include <memory>

// The sampling grid of one analysis.
struct LvxGrid {
  int step = 1;    // d: one sample in d x d pixels
  int width = 0;   // grid samples per line (W div d)
  int height = 0;  // grid lines (H div d)
  int x[6] = {};   // column band boundaries
  int y[6] = {};   // row band boundaries
  int centreColumn = 0;
  int centreRow = 0;
  int portrait = 0;  // 1 when the image is at least as high as wide
  int stride = 0;
  int stripX = 0;
  int stripY = 0;
};

class UCF_LVX : public UCFilter {
 public:
  explicit UCF_LVX(UtilFilter* host);
  ~UCF_LVX() override;

  int GetInfo(const UCImageDesc* source, int parameterLength, const void* parameters,
              UCFilterInfo* info) override;
  int Attach() override;
  int BeginAnalysis() override;
  int AccumulateHistogram(const UCStripLayout* layout) override;
  int EndAnalysis() override;
  int FreeAnalysis() override;
  int GetOverlapLines() override;
  int SetAnalysisData(const void* data) override;
  int GetAnalysisData(UCAnalysisData* data) override;
  int Prepare() override;
  int BeginProcess() override;
  int ProcessStrip() override;
  int EndProcess() override;
  int Terminate() override;
  void CorrectPixels(std::uint8_t* rgb, int count) override;

  // The grid of a working size.
  static LvxGrid SetupGrid(int width, int height, int stride);
  // Zone 1..13 of a sample at grid column f and grid row g.
  static int Zone(const LvxGrid& grid, int f, int g);

  // Switches to tuning: presets, main switch levels, the special mode.
  void ApplyPreset();
  void ApplySpecialMode();
  // Builds the 24 tables and the tone words from the statistics, tuning and switches: 0, or 1
  // when the levels cannot be computed.
  int BuildCorrection();

 private:
  // The steps of BuildCorrection, in their order; a false answer ends it with 1.
  void ResetCorrection();
  bool BuildLevelCurves();
  bool BuildBrightnessCurve();
  void BuildColourBalanceCurves();
  void ApplyGammaToMainCurves();
  void BuildSelectiveFixes();
  void BuildSaturation();
  void BuildSharpening();

  LvxAnalysisBlock* Block();
  void SetDefaults(LvxAnalysisBlock* block);
  int SampleStrip(const UCStripLayout* layout);
  int CheckStatistics(const std::uint32_t* counters) const;
  void ComputeStatistics(const std::uint32_t* counters);
  void ReduceHistograms(LvxAnalysisBlock* block, bool corrected) const;
  void ReadBlock(const LvxAnalysisBlock& block);
  void WriteBlock(LvxAnalysisBlock* block) const;
  void SummaryFromTone(std::int32_t* summary) const;
  void ToneFromSummary(const std::int32_t* summary);
  void CustomCurves(LvxAnalysisBlock* block) const;
  void ResetMainTone(bool keepSaturation);
  void ResetFixAmounts();
  void AdjustSaturation(std::uint8_t* rgb, int count) const;
  void DeleteInnerFilters();

  int m_nLumaR[256] = {};
  int m_nLumaG[256] = {};
  int m_nLumaB[256] = {};
  LvxGrid m_grid;
  int m_nLineCounter = 0;
  std::uint32_t* m_pCounters = nullptr;   // work buffer 3
  std::uint8_t* m_pLineBuffer = nullptr;  // behind the counters

  LvxSwitches m_switches{};
  std::int32_t m_tuning[LVXT_WORDS] = {};
  std::int32_t m_statistics[LVXS_WORDS] = {};
  std::int32_t m_summary[LVX_SUMMARY_WORDS] = {};  // in its logical order
  std::int32_t m_tone[LVXP_WORDS] = {};
  std::uint8_t m_tables[6][4][256] = {};

  // Processing state.
  std::unique_ptr<UCFilter> m_pUsm;
  std::unique_ptr<UCFilter> m_pMemoryColour;
  std::uint8_t m_custom[3][256] = {};
  bool m_bCustom = false;
  bool m_bMemoryColour = false;
};
