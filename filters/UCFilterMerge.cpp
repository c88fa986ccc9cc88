/*
 * Builds lookup tables for a blend mode and opacity, then blends pixels by reading them. SetMode
 * clamps its inputs and has BuildTables replace both tables; MergeLine and MergePixel read a
 * finished result straight from the table, except in colour mode, where ColourChannel mixes with a
 * weight and a stored product. A null table makes both blend methods do nothing.
 */
#include "filters/UCFilterMerge.h"

#include "filters/UCResult.h"

#include <algorithm>
#include <new>
#include <utility>

UCFilterMerge::UCFilterMerge(int mode, int opacity, const std::uint8_t* colour) {
  // The colour must be in place before SetMode, which builds the tables from it.
  if (colour) std::copy(colour, colour + 3, m_colour);
  SetMode(mode, opacity);  // failure shows as a null table
}

UCFilterMerge::~UCFilterMerge() { FreeTables(); }

int UCFilterMerge::SetMode(int mode, int opacity) {
  m_nMode = std::clamp(mode, 0, UCBM_COUNT - 1);
  m_nOpacity = std::clamp(opacity, 0, 100);
  return BuildTables();
}

// The table is published only once both allocations have succeeded. A non-null m_pTable therefore
// means the weights exist too, which is why the blend methods test the table alone.
int UCFilterMerge::BuildTables() {
  FreeTables();
  std::unique_ptr<std::uint8_t[]> table(new (std::nothrow) std::uint8_t[UCBM_TABLE_BYTES]);
  m_pWeights.reset(new (std::nothrow) std::int16_t[UCBM_WEIGHT_COUNT]);
  if (!table || !m_pWeights) return UCR_NO_WORK_BUFFER;
  m_pTable = std::move(table);
  MakeMergeTable(m_pTable.get(), m_pWeights.get(), m_nMode, m_nOpacity, m_colour);
  return UCR_SUCCESS;
}

void UCFilterMerge::FreeTables() {
  m_pTable.reset();
  m_pWeights.reset();
}

// Callers must have checked the table. With in 200, weight 64 and product 6400, the result is (200
// * 192 + 6400) >> 8 = 175; the fraction is dropped.
std::uint8_t UCFilterMerge::ColourChannel(std::uint8_t in, int v, int channel) const {
  const int W = m_pWeights[v & 0xFF];
  const int product = MergeProduct(m_pTable.get(), W).value[channel];
  return static_cast<std::uint8_t>((in * (256 - W) + product) >> 8);
}

void UCFilterMerge::MergeLine(const std::uint8_t* src, int srcRed, int srcGreen, int srcBlue,
                              int srcStep, const std::uint8_t* layer, std::uint8_t* dst,
                              int dstRed, int dstGreen, int dstBlue, int dstStep,
                              int count) const {
  if (!m_pTable || !src || !layer || !dst) return;
  for (int i = 0; i < count; ++i) {
    const int v = *layer;
    // Read all three first: source and destination may be the same pixel.
    const std::uint8_t r = src[srcRed], g = src[srcGreen], b = src[srcBlue];
    if (m_nMode == UCBM_COLOUR) {
      dst[dstRed] = ColourChannel(r, v, 0);
      dst[dstGreen] = ColourChannel(g, v, 1);
      dst[dstBlue] = ColourChannel(b, v, 2);
    } else {
      // Each base value owns a row of 256 layer entries: base 2 under layer 10 reads entry 522.
      dst[dstRed] = m_pTable[r * 256 + v];
      dst[dstGreen] = m_pTable[g * 256 + v];
      dst[dstBlue] = m_pTable[b * 256 + v];
    }
    src += srcStep;
    dst += dstStep;
    ++layer;
  }
}

// The layer values are cut to their low byte, which keeps the index inside the base value's row:
// 300 is used as 44.
void UCFilterMerge::MergePixel(std::uint8_t* red, std::uint8_t* green, std::uint8_t* blue,
                               int layerRed, int layerGreen, int layerBlue) const {
  if (!m_pTable || !red || !green || !blue) return;
  if (m_nMode == UCBM_COLOUR) {
    // The table holds product records here, not results: apply the colour rule per channel.
    *red = ColourChannel(*red, layerRed, 0);
    *green = ColourChannel(*green, layerGreen, 1);
    *blue = ColourChannel(*blue, layerBlue, 2);
    return;
  }
  *red = m_pTable[*red * 256 + (layerRed & 0xFF)];
  *green = m_pTable[*green * 256 + (layerGreen & 0xFF)];
  *blue = m_pTable[*blue * 256 + (layerBlue & 0xFF)];
}
