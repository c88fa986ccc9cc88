/*
 * Keeps the filter's state in step with the one analysis block held in the host's work buffer. A
 * block enters through SetAnalysisData, or is built in place by the analysis pass, and
 * m_bAnalysisHeld tells the getters whether it may be handed out. ReadBlock and WriteBlock move
 * the contents between block and members. Tone words travel by way of the summary, a second
 * arrangement of the same values: SummaryFromTone and LvxStoreSummary lead out to the block,
 * LvxLoadSummary and ToneFromSummary lead back.
 */
#include "filters/UCF_LVX.h"

#include "filters/UCLvxInternal.h"
#include "filters/UCResult.h"
#include "filters/UCUsmKernels.h"
#include "filters/UtilFilter.h"

#include <algorithm>
#include <cstring>

UCF_LVX::UCF_LVX(UtilFilter* host) : UCFilter(host) {}

UCF_LVX::~UCF_LVX() = default;

int UCF_LVX::GetInfo(const UCImageDesc*, int parameterLength, const void*, UCFilterInfo* info) {
  if (!info) return UCR_BAD_ARGUMENT;
  *info = UCFilterInfo();
  if (parameterLength != LVX_PARAMETER_BYTES) return UCR_BAD_ARGUMENT;
  // Both point into a host work buffer that this class does not own, so they are forgotten here,
  // not freed.
  m_pCounters = nullptr;
  m_pLineBuffer = nullptr;
  std::memset(m_tone, 0, sizeof m_tone);
  std::memset(m_tables, 0, sizeof m_tables);
  FillInfo(info, "Lumivex FILTER", 1, 1, UCPF_MASK_COLOR8, 4, 0);
  return UCR_SUCCESS;
}

int UCF_LVX::Attach() {
  UCFilter::Attach();  // a format it does not know is refused by the host's format mask
  if (m_pHost) m_pHost->FreeWorkBuffer(UCWB_ANALYSIS);
  m_bAnalysisHeld = 0;
  for (int v = 0; v < 256; ++v) {
    // The three weights add up to 128, so SampleStrip divides by shifting right by 7; white gives
    // 128 * 255 >> 7 = 255.
    m_nLumaR[v] = 38 * v;
    m_nLumaG[v] = 76 * v;
    m_nLumaB[v] = 14 * v;
  }
  return m_pParameters ? UCR_SUCCESS : UCR_NO_PARAMETERS;
}

LvxAnalysisBlock* UCF_LVX::Block() {
  std::uint8_t* buffer = m_pHost ? m_pHost->GetWorkBuffer(UCWB_ANALYSIS) : nullptr;
  return reinterpret_cast<LvxAnalysisBlock*>(buffer);
}

int UCF_LVX::GetOverlapLines() {
  // Without a held block the answer is -1, which keeps "not known yet" apart from any real half
  // width.
  const LvxAnalysisBlock* block = m_bAnalysisHeld ? Block() : nullptr;
  if (!block) return -1;
  return UsmHalfWidth(std::clamp(block->sharpenRadius, 0, UC_USM_MAX_RADIUS));
}

bool LvxBlockSwitchesInRange(const LvxSwitches& switches) {
  const bool preset = (switches.preset >= 0 && switches.preset < LVX_PRESET_COUNT) ||
                      switches.preset == LVX_PRESET_NONE;
  // Strength 5 is the full measured correction, because the build steps multiply by strength / 5;
  // 0 switches the measured part off.
  return preset && switches.strength >= 0 && switches.strength <= LVX_MAX_STRENGTH;
}

int UCF_LVX::SetAnalysisData(const void* data) {
  const auto* pair = static_cast<const UCAnalysisData*>(data);
  if (!pair || pair->length != LVX_BLOCK_BYTES || !pair->data) return UCR_BAD_ARGUMENT;
  if (!m_pHost) return UCR_NO_STATE;
  // A copy first: the caller may hand back our own block.
  LvxAnalysisBlock copy;
  std::memcpy(&copy, pair->data, sizeof copy);
  // The preset picks a table row and the strength scales every correction.
  if (!LvxBlockSwitchesInRange(copy.switches)) return UCR_BAD_ARGUMENT;
  // The old block goes only after all checks have passed, so a refused call leaves it in place. If
  // the allocation then fails, no block is held.
  m_pHost->FreeWorkBuffer(UCWB_ANALYSIS);
  m_bAnalysisHeld = 0;
  std::uint8_t* buffer = m_pHost->AllocWorkBuffer(UCWB_ANALYSIS, LVX_BLOCK_BYTES);
  if (!buffer) return UCR_OUT_OF_MEMORY;
  std::memcpy(buffer, &copy, sizeof copy);
  m_bAnalysisHeld = 1;
  return UCR_SUCCESS;
}

int UCF_LVX::GetAnalysisData(UCAnalysisData* data) {
  LvxAnalysisBlock* block = m_bAnalysisHeld ? Block() : nullptr;
  if (!block) return UCR_NO_ANALYSIS_DATA;
  if (!data) return UCR_BAD_ARGUMENT;
  data->length = LVX_BLOCK_BYTES;
  // The caller gets the held block itself, not a copy, so edits made through this pointer act on
  // it directly.
  data->data = block;
  return UCR_SUCCESS;
}

// The block keeps the summary's words 16 and 17 (sharpening) at its end.
void LvxStoreSummary(const std::int32_t* logical, std::int32_t* stored) {
  for (int i = 0; i < 16; ++i) stored[i] = logical[i];
  // Logical words 18 to 29 close up to 16 to 27, which frees 28 and 29 for the sharpening pair.
  // LvxLoadSummary must mirror any change here.
  for (int i = 0; i < 12; ++i) stored[16 + i] = logical[18 + i];
  stored[28] = logical[16];
  stored[29] = logical[17];
}

void LvxLoadSummary(const std::int32_t* stored, std::int32_t* logical) {
  for (int i = 0; i < 16; ++i) logical[i] = stored[i];
  for (int i = 0; i < 12; ++i) logical[18 + i] = stored[16 + i];
  logical[16] = stored[28];
  logical[17] = stored[29];
}

void UCF_LVX::SummaryFromTone(std::int32_t* s) const {
  const std::int32_t* t = m_tone;
  s[0] = t[LVXP_BLACK];
  // White is kept as its distance from 255: 236 becomes 19, and ToneFromSummary turns 19 back into
  // 236.
  s[1] = LvxClampTone(255LL - t[LVXP_WHITE]);
  s[2] = t[LVXP_CONTRAST];
  s[3] = s[4] = t[LVXP_BRIGHTNESS];
  for (int i = 0; i < 3; ++i) {
    s[5 + i] = t[LVXP_BALANCE + i];
    s[9 + i] = t[LVXP_CHANNEL_OFFSET + i];
  }
  s[8] = t[LVXP_TONE9];
  for (int i = 0; i < 6; ++i) s[12 + i] = t[LVXP_SATURATION + i];
  for (int i = 0; i < 12; ++i) s[18 + i] = t[LVXP_FIX_A + i];
}

void UCF_LVX::ToneFromSummary(const std::int32_t* s) {
  std::int32_t* t = m_tone;
  t[LVXP_BLACK] = s[0];
  t[LVXP_WHITE] = LvxClampTone(255LL - s[1]);
  t[LVXP_CONTRAST] = s[2];
  t[LVXP_BRIGHTNESS] = s[3];  // word 4 repeats it and is not read back; word 8 neither
  for (int i = 0; i < 3; ++i) {
    t[LVXP_BALANCE + i] = s[5 + i];
    t[LVXP_CHANNEL_OFFSET + i] = s[9 + i];
  }
  for (int i = 0; i < 6; ++i) t[LVXP_SATURATION + i] = s[12 + i];
  for (int i = 0; i < 12; ++i) t[LVXP_FIX_A + i] = s[18 + i];
}

void UCF_LVX::ReadBlock(const LvxAnalysisBlock& block) {
  // Values from a block handed in are bounded, so that no product of them overflows.
  for (int i = 0; i < LVXS_WORDS; ++i) m_statistics[i] = LvxClampBlockValue(block.statistics[i]);
  for (int i = 0; i < LVXT_WORDS; ++i) m_tuning[i] = LvxClampBlockValue(block.tuning[i]);
  m_switches = block.switches;
  m_switches.colourMode = 1;
  LvxLoadSummary(block.summary, m_summary);
  // Bounded before ToneFromSummary, which copies nearly every word without a limit of its own.
  for (std::int32_t& word : m_summary) word = LvxClampBlockValue(word);
  ToneFromSummary(m_summary);
}

void UCF_LVX::WriteBlock(LvxAnalysisBlock* block) const {
  // Switch words 0 to 14; the last one is not the filter's.
  std::memcpy(&block->switches, &m_switches, offsetof(LvxSwitches, unused));
  // Taken from m_summary, not m_tone, so changed tone words show up here only after
  // SummaryFromTone has run.
  LvxStoreSummary(m_summary, block->summary);
  std::memcpy(block->curves, m_tables, sizeof block->curves);
  std::memcpy(block->tuning, m_tuning, sizeof block->tuning);
}
