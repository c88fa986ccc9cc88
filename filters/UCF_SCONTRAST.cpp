/*
 * Builds a lookup table once, then sends strips of lines through it. Prepare reads both parameters
 * and fills work buffer 0 of the host with 8-bit or 16-bit entries, as m_nFormat asks.
 * ProcessLines only looks samples up, so Prepare must succeed first; EndProcess gives the buffer
 * back.
 */
#include "filters/UCF_SCONTRAST.h"

#include "filters/UCResult.h"
#include "filters/UCSampleTables.h"
#include "filters/UCSpline.h"
#include "filters/UtilFilter.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr int kTableBuffer = 0;
// Below this the gamma's denominator (0.7 g + 100) reaches zero: the exponent would be
// infinite or negative.
constexpr int kLowestBrightness = -142;

// The S-curve through (0, 0), (d, d - o), (128c, 128c), (e, e + o), (256c, 256c).
UCSpline ToneCurve(int contrast, int c) {
  const int k = std::clamp(contrast, -100, 100);
  const int d = (k >= 0 ? 64 : 32) * c;
  const int e = (k >= 0 ? 160 : 194) * c;
  // Contrast 100 with c = 1 gives o = 32 and the steeper knots (64, 32) and (160, 192); -100 gives
  // o = -32 and the flatter (32, 64) and (194, 162).
  const int o = static_cast<int>(k * 0.32 * c);
  const int xs[5] = {0, d, 128 * c, e, 256 * c};
  const int ys[5] = {0, d - o, 128 * c, e + o, 256 * c};
  return UCSpline(xs, ys, 5);
}

// Brightness 0 gives exponent 1 and keeps the curve; 100 gives 1 / 3, which brightens, and -100
// gives 1 / 0.3, which darkens.
double GammaExponent(int brightness) {
  const int g = std::max(brightness, kLowestBrightness);
  const double G = g < 0 ? 0.7 * g : 2.0 * g;
  return 1 / ((G + 100) * 0.01);
}

}  // namespace

void UCF_SCONTRAST::MakeToneTable8(int brightness, int contrast, std::uint8_t* table) {
  ToneCurve(contrast, 1).MakeTable8(table);
  const double x = GammaExponent(brightness);
  for (int i = 0; i < 256; ++i)
    table[i] = static_cast<std::uint8_t>(std::pow(table[i] / 255.0, x) * 255 + 0.5);
}

void UCF_SCONTRAST::MakeToneTable16(int brightness, int contrast, std::uint16_t* table) {
  ToneCurve(contrast, 256).MakeTable16(table);
  const double x = GammaExponent(brightness);
  for (int i = 0; i < 65536; ++i)
    table[i] = static_cast<std::uint16_t>(std::pow(table[i] / 65535.0, x) * 65535 + 0.5);
}

int UCF_SCONTRAST::GetInfo(const UCImageDesc* source, int, const void*, UCFilterInfo* info) {
  if (!info) return UCR_BAD_ARGUMENT;
  // Without a source the 8-bit size is reported; 131072 bytes hold 65,536 two-byte entries.
  const bool wide = source && (source->format & UCPF_MASK_16BIT);
  FillInfo(info, "S-Courve Contrast FILTER", 3, 3, UCPF_MASK_ALL, 0, wide ? 131072 : 256);
  return UCR_SUCCESS;
}

int UCF_SCONTRAST::Prepare() {
  int brightness = 0, contrast = 0;
  if (!ParameterInt(0, &brightness) || !ParameterInt(1, &contrast)) return UCR_NO_PARAMETERS;
  if (!m_pHost) return UCR_NO_STATE;
  const bool wide = (m_nFormat & UCPF_MASK_16BIT) != 0;
  m_pTable = m_pHost->AllocWorkBuffer(kTableBuffer, wide ? 131072 : 256);
  if (!m_pTable) return UCR_OUT_OF_MEMORY;
  if (wide)
    MakeToneTable16(brightness, contrast, reinterpret_cast<std::uint16_t*>(m_pTable));
  else
    MakeToneTable8(brightness, contrast, m_pTable);
  return UCR_SUCCESS;
}

int UCF_SCONTRAST::ProcessLines(const UCStripLayout* layout) {
  // The table must still be the host's current buffer, not one freed or replaced since Prepare.
  if (!m_pTable || !m_pHost || m_pHost->GetWorkBuffer(kTableBuffer) != m_pTable)
    return UCR_NO_WORK_BUFFER;
  return MapStripThroughTables(*this, *layout, m_nFormat, m_pTable, false);
}

int UCF_SCONTRAST::EndProcess() {
  if (m_pHost) m_pHost->FreeWorkBuffer(kTableBuffer);
  // Makes a later ProcessLines return UCR_NO_WORK_BUFFER until Prepare runs again.
  m_pTable = nullptr;
  return UCR_SUCCESS;
}
