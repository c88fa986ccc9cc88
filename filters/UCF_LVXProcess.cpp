// The processing pass of the automatic photo correction: the correction is rebuilt from the
// (possibly edited) analysis block, then an inner unsharp mask runs over the image with this
// filter correcting every row it loads.
#include "filters/UCF_LVX.h"

#include "filters/UCF_NEWMEMC.h"
#include "filters/UCF_USM.h"
#include "filters/UCLvxInternal.h"
#include "filters/UCLvxMath.h"
#include "filters/UCResult.h"
#include "filters/UCUsmKernels.h"
#include "filters/UtilFilter.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <new>

namespace {

constexpr int kUnusedBuffer = 1;  // freed at the end of processing for the callers that use it

// Writes one 32-bit word at byte offset 4 * index. Out-of-range values saturate instead of
// wrapping, and memcpy means the block needs no particular alignment. Nothing is bounds-checked
// here, so Prepare tests the block's length before the first call.
void WriteParameter(void* parameters, int index, std::int64_t value) {
  const auto v = static_cast<std::int32_t>(std::clamp<std::int64_t>(value, INT_MIN, INT_MAX));
  std::memcpy(static_cast<std::uint8_t*>(parameters) + 4 * index, &v, 4);
}

std::uint8_t Clamp8(std::int64_t v) {
  return static_cast<std::uint8_t>(std::clamp<std::int64_t>(v, 0, 255));
}

}  // namespace

// Sends both closing commands to each inner filter before destroying it. Empty pointers are
// skipped, so Prepare, EndProcess and Terminate can all call this in any order. Clearing the flag
// stops CorrectPixels from using the memory colour stage.
void UCF_LVX::DeleteInnerFilters() {
  for (std::unique_ptr<UCFilter>* inner : {&m_pUsm, &m_pMemoryColour}) {
    if (!*inner) continue;
    (*inner)->Command(UCC_END_PROCESS, 0);
    (*inner)->Command(UCC_TERMINATE, 0);
    inner->reset();
  }
  m_bMemoryColour = false;
}

void UCF_LVX::CustomCurves(LvxAnalysisBlock* block) const {
  const std::int32_t* set = m_tone + LVXP_KNOTS2;
  for (int ch = 0; ch < 3; ++ch) {
    const int curve = 1 + ch;  // red, green and blue follow the gray curve
    // Each curve owns five slots, so red starts at 5, green at 10 and blue at 15. The knot count
    // is clamped to 5 so that a curve cannot run into its neighbour's slots.
    LvxEvaluateCurve(block->customCurves[ch], set + 5 * curve, set + LVX_KNOT_Y + 5 * curve,
                     std::clamp<int>(set[LVX_KNOT_COUNT], 0, 5));
  }
}

// Rebuilds the correction from the held analysis block, then sets up the inner filters. They take
// their settings from the host's parameter block, which is overwritten here: words 0 to 3 for the
// sharpening, 4 to 13 for memory colour. The checks before DeleteInnerFilters return with any
// earlier inner filters still in place.
int UCF_LVX::Prepare() {
  LvxAnalysisBlock* block = m_bAnalysisHeld ? Block() : nullptr;
  if (!block) return UCR_NO_ANALYSIS_DATA;
  if (block->failed) return UCR_ANALYSIS_DATA_USED;
  void* parameters = m_pHost->GetParameters();
  if (!parameters || m_pHost->GetParameterLength() < LVX_PARAMETER_BYTES) return UCR_NO_PARAMETERS;
  DeleteInnerFilters();
  m_bCustom = false;

  if (block->switchesEnabled == 0) {
    LvxSwitches& sw = block->switches;
    sw.preset = sw.levels = sw.brightness = sw.colourBalance = sw.saturation = sw.sharpness =
        LVX_PRESET_NONE;
  }
  // The block may have been edited in place since it was handed out or in.
  if (!LvxBlockSwitchesInRange(block->switches)) return UCR_BAD_ARGUMENT;
  ReadBlock(*block);
  ApplyPreset();
  const int built = BuildCorrection();
  SummaryFromTone(m_summary);
  // Stored curves replace the freshly built main tables, so this has to follow BuildCorrection. If
  // the build returned 1, the identity curves below still win for red, green and blue.
  if (block->useStoredCurves == 1) std::memcpy(m_tables[0], block->curves[0], sizeof m_tables[0]);
  if (built == 1) {
    // Levels that cannot be computed: identity main curves, no fixes, saturation or sharpening.
    for (int c = 1; c < 4; ++c) LvxIdentity(m_tables[0][c]);
    for (int& fix : m_switches.fix) fix = 0;
    for (int w = LVXP_SATURATION + 1; w <= LVXP_THRESHOLD; ++w) m_tone[w] = 0;
    block->sharpenRadius = 0;
  }
  WriteBlock(block);
  // Resets the curves of switched-off fixes in the block alone. Fix f uses table group f + 1, and
  // CorrectPixels does not read the group of a fix whose switch is 0, so m_tables can stay as it
  // is.
  for (int f = 0; f < 4; ++f)
    if (m_switches.fix[f] == 0)
      for (int c = 1; c < 4; ++c) LvxIdentity(block->curves[1 + f][c]);
  if (m_switches.levels == LVX_LEVELS_CUSTOM) {
    CustomCurves(block);
    // CorrectPixels works from this copy, so later edits to the block do not change the custom
    // curves in the middle of a run.
    std::memcpy(m_custom, block->customCurves, sizeof m_custom);
    m_bCustom = true;
  }
  if (block->correctedWanted) ReduceHistograms(block, true);

  auto* usm = new (std::nothrow) UCF_USM(m_pHost);
  if (!usm) return UCR_NO_WORK_BUFFER;
  m_pUsm.reset(usm);
  usm->SetCorrector(this);
  WriteParameter(parameters, 0, std::clamp(block->sharpenRadius, 0, UC_USM_MAX_RADIUS));
  // The 64-bit factor keeps the multiplication from overflowing before WriteParameter saturates
  // it; a summary value of 25 gives 100. A sharpness switch of 0 writes 0.
  WriteParameter(parameters, 1, m_switches.sharpness != 0 ? 4LL * m_summary[16] : 0);
  WriteParameter(parameters, 2, std::max(m_summary[17], 0));
  WriteParameter(parameters, 3, block->kernelSet);
  int result = usm->Command(UCC_ATTACH, 0);
  if (result == UCR_SUCCESS) result = usm->Command(UCC_PREPARE, 0);
  if (result != UCR_SUCCESS || block->memoryColourOn != 1) return result;

  // These words must be in place before the stage's Prepare, which reads words 4 to 12.
  for (int i = 0; i < 10; ++i) WriteParameter(parameters, 4 + i, block->memoryColour[i]);
  auto* stage = new (std::nothrow) UCF_NEWMEMC(m_pHost);
  if (!stage) return UCR_NO_WORK_BUFFER;
  m_pMemoryColour.reset(stage);
  result = stage->Command(UCC_ATTACH, 0);
  if (result != UCR_SUCCESS) return result;
  // The stage's Prepare also refuses when its hue, saturation and value changes are all 0, so an
  // idle setting ends up here and must not fail the whole correction.
  if (stage->Command(UCC_PREPARE, 0) != UCR_SUCCESS) {
    // Processing goes on without the stage.
    stage->Command(UCC_END_PROCESS, 0);
    stage->Command(UCC_TERMINATE, 0);
    m_pMemoryColour.reset();
    return UCR_SUCCESS;
  }
  // Set last, once both commands have succeeded, because CorrectPixels tests this flag before it
  // calls the stage.
  m_bMemoryColour = true;
  return UCR_SUCCESS;
}

// The inner sharpening filter drives the run; without a successful allocation in Prepare there is
// none, and the call reports that.
int UCF_LVX::BeginProcess() {
  return m_pUsm ? m_pUsm->Command(UCC_BEGIN_PROCESS, 0) : UCR_NO_INNER_FILTER;
}

int UCF_LVX::ProcessStrip() {
  return m_pUsm ? m_pUsm->Command(UCC_PROCESS_STRIP, 0) : UCR_NO_INNER_FILTER;
}

int UCF_LVX::EndProcess() {
  DeleteInnerFilters();
  if (m_pHost) m_pHost->FreeWorkBuffer(kUnusedBuffer);
  return UCR_SUCCESS;
}

int UCF_LVX::Terminate() {
  DeleteInnerFilters();
  return UCR_SUCCESS;
}

// Corrects count packed RGB triples in place. A pixel goes through the optional gray conversion,
// the custom curves and the main curves, then the mean of the active fixes. Saturation and memory
// colour follow as separate passes over the whole row, so they see finished values.
void UCF_LVX::CorrectPixels(std::uint8_t* rgb, int count) {
  const LvxSwitches& sw = m_switches;
  const bool colour = sw.colourMode == 1;
  int fixes = 0;
  for (int f : sw.fix)
    if (f != 0) ++fixes;
  std::uint8_t* p = rgb;
  for (int n = 0; n < count; ++n, p += 3) {
    int in[3];
    if (colour) {
      in[0] = p[0];
      in[1] = p[1];
      in[2] = p[2];
    } else {
      // The weights add up to 100, so the result stays within 0 to 255 and is a valid table index.
      // For example, 200, 100, 50 gives 12450 / 100 = 124.
      in[0] = in[1] = in[2] = (59 * p[1] + 30 * p[0] + 11 * p[2]) / 100;
    }
    // Replaces the input itself, so both the main curves and the tables of the first four fixes
    // are read at the customised value.
    if (m_bCustom)
      for (int c = 0; c < 3; ++c) in[c] = m_custom[c][in[c]];
    int v[3];
    for (int c = 0; c < 3; ++c) v[c] = m_tables[0][1 + c][in[c]];
    // Leaving early here also keeps the final division by fixes away from zero.
    if (fixes == 0) {
      for (int c = 0; c < 3; ++c) p[c] = static_cast<std::uint8_t>(v[c]);
      continue;
    }
    std::int64_t sum[3] = {};
    const auto add = [&](const int* triple) {
      for (int c = 0; c < 3; ++c) sum[c] += triple[c];
    };
    // Blends of the corrected value with a fix's table at the input value, weight P of 256.
    const auto blend = [&](int group, int P, int* out) {
      for (int c = 0; c < 3; ++c)
        out[c] = (P * m_tables[group][1 + c][in[c]] + (256 - P) * v[c]) >> 8;
    };
    int out[3];
    if (sw.fix[0] != 0) {
      // The weight is how far green exceeds the other two. For 100, 150, 120 it is 300 - 220 = 80.
      // Without an excess the fix contributes v unchanged, since it still counts in the divisor.
      const int P = std::min(2 * v[1] - v[0] - v[2], 256);
      if (v[1] > 0 && P >= 1)
        blend(1, P, out);
      else
        std::copy(v, v + 3, out);
      add(out);
    }
    if (sw.fix[1] != 0) {
      const int P = std::min(2 * v[2] - v[1] - v[0], 256);
      if (v[2] > 0 && P >= 1)
        blend(2, P, out);
      else
        std::copy(v, v + 3, out);
      add(out);
    }
    if (sw.fix[2] != 0) {
      const int P = 2 * v[0] - v[2] - v[1];
      if (P > 0 && P < 256) {
        // The table's weight, 128 - Q, peaks at P = 128 and falls off on both sides: P = 64 and P
        // = 192 each give Q = 64, an even mix. At 256 and above the pixel is left as corrected,
        // unlike the green and blue fixes, which cap there.
        const int Q = IntAbs(128 - P);
        for (int c = 0; c < 3; ++c)
          out[c] = (v[c] * Q + m_tables[3][1 + c][in[c]] * (128 - Q)) >> 7;
      } else {
        std::copy(v, v + 3, out);
      }
      add(out);
    }
    if (sw.fix[3] != 0) {
      // Mode 2 weighs by the red excess, mode 4 by the red value itself. Any other non-zero mode
      // keeps P at 0 and so adds v unchanged.
      int P = 0;
      if (sw.fix[3] == 2 && v[0] > 0) P = 2 * v[0] - v[2] - v[1];
      if (sw.fix[3] == 4) P = v[0];
      P = std::min(P, 256);
      if (P >= 1)
        blend(4, P, out);
      else
        std::copy(v, v + 3, out);
      add(out);
    }
    if (sw.fix[4] != 0) {
      // Q drops below 256 when the saturation is lower than the mean, and the table's weight is
      // that difference. A saturation of 20 with a mean of 180 gives Q = 96 and a weight of 160.
      const int Q = RgbSaturation(v[0], v[1], v[2]) - (v[0] + v[1] + v[2]) / 3 + 256;
      if (Q < 256) {
        // This fix reads its tables at the corrected value.
        for (int c = 0; c < 3; ++c) out[c] = (m_tables[5][1 + c][v[c]] * (256 - Q) + v[c] * Q) >> 8;
      } else {
        std::copy(v, v + 3, out);
      }
      add(out);
    }
    // Each active fix added exactly one triple, so this is their mean: two fixes giving 120 and
    // 140 yield 130.
    for (int c = 0; c < 3; ++c) p[c] = Clamp8(sum[c] / fixes);
  }
  if (m_tone[LVXP_SATURATION + 1] || m_tone[LVXP_SATURATION + 2] || m_tone[LVXP_SATURATION + 3])
    AdjustSaturation(rgb, count);
  if (m_bMemoryColour && m_pMemoryColour) m_pMemoryColour->CorrectPixels(rgb, count);
}

// Moves each sample away from the pixel's mean by its own percentage; negative weights pull it
// towards gray. For 200, 100, 60 the mean is 120, and weights of 50 give 240, 90, 30. The mean is
// taken before the first write, so all three channels share it.
void UCF_LVX::AdjustSaturation(std::uint8_t* rgb, int count) const {
  const std::int64_t w[3] = {m_tone[LVXP_SATURATION + 1], m_tone[LVXP_SATURATION + 2],
                             m_tone[LVXP_SATURATION + 3]};
  for (int n = 0; n < count; ++n, rgb += 3) {
    const std::int64_t m = (rgb[0] + rgb[1] + rgb[2]) / 3;
    for (int c = 0; c < 3; ++c) rgb[c] = Clamp8(rgb[c] + w[c] * (rgb[c] - m) / 100);
  }
}
