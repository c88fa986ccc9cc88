/*
 * Works out blend results ahead of time for 8-bit values, so that a filter only has to look them
 * up. MakeMergeTable limits its arguments and then goes one of two ways: for most modes it runs
 * BlendFormula on each pair of base and layer value and mixes the result with the base by opacity;
 * for UCBM_COLOUR it writes products and weights instead, and MergeProduct reads the products
 * back. The arithmetic is integer throughout and the buffers belong to the caller.
 */
#include "filters/UCBlendTables.h"

#include <algorithm>
#include <cstring>

// 255 * F(i / 255) rounded half up, F(v) = ((16v - 12)v + 4)v up to v = 0.25 and sqrt(v) above;
// entry 254 is 255 so that the curve reaches full white one step early.
const std::int32_t SoftLightCurve[256] = {
    0, 4, 8, 12, 15, 19, 22, 26, 29, 32, 36, 39, 42, 45, 47, 50,
    53, 56, 58, 61, 63, 66, 68, 70, 72, 74, 77, 79, 81, 82, 84, 86,
    88, 90, 91, 93, 94, 96, 98, 99, 100, 102, 103, 105, 106, 107, 108, 110,
    111, 112, 113, 114, 115, 116, 118, 119, 120, 121, 122, 123, 124, 125, 126, 127,
    128, 129, 130, 131, 132, 133, 134, 135, 135, 136, 137, 138, 139, 140, 141, 142,
    143, 144, 145, 145, 146, 147, 148, 149, 150, 151, 151, 152, 153, 154, 155, 156,
    156, 157, 158, 159, 160, 160, 161, 162, 163, 164, 164, 165, 166, 167, 167, 168,
    169, 170, 170, 171, 172, 173, 173, 174, 175, 176, 176, 177, 178, 179, 179, 180,
    181, 181, 182, 183, 183, 184, 185, 186, 186, 187, 188, 188, 189, 190, 190, 191,
    192, 192, 193, 194, 194, 195, 196, 196, 197, 198, 198, 199, 199, 200, 201, 201,
    202, 203, 203, 204, 204, 205, 206, 206, 207, 208, 208, 209, 209, 210, 211, 211,
    212, 212, 213, 214, 214, 215, 215, 216, 217, 217, 218, 218, 219, 220, 220, 221,
    221, 222, 222, 223, 224, 224, 225, 225, 226, 226, 227, 228, 228, 229, 229, 230,
    230, 231, 231, 232, 233, 233, 234, 234, 235, 235, 236, 236, 237, 237, 238, 238,
    239, 240, 240, 241, 241, 242, 242, 243, 243, 244, 244, 245, 245, 246, 246, 247,
    247, 248, 248, 249, 249, 250, 250, 251, 251, 252, 252, 253, 253, 254, 255, 255,
};

namespace {

// Takes a as the base and b as the layer, both 0..255. Each result must stay in 0..255 too,
// because the caller narrows the mix to a byte without a further check.
int BlendFormula(int mode, int a, int b) {
  switch (mode) {
    case 0:
      return b;
    case 1:
      return a > b ? a - b : b - a;
    case 2:  // colour burn
      // Keeps the division below from a zero divisor; only a white base stays white under a black
      // layer.
      if (b == 0) return a == 255 ? 255 : 0;
      return std::max(0, ((a + b - 255) * 255) / b);
    case 3:  // colour dodge
      if (b == 255) return 255;
      // Base 50 under layer 155 gives 12750 / 100 = 127; brighter bases run past 255 and are cut.
      return std::min(255, (255 * a) / (255 - b));
    case 4:
      return (a * b) / 255;
    case 5:
      return std::min(a, b);
    case 6:
      return std::max(a, b);
    case 7: {
      const int p = (a * b) / 128;
      // Both branches give a at b = 128, so there is no jump. The clamp is needed at the top: a =
      // b = 255 gives 1020 - 256 - 508 = 256.
      const int v = b <= 128 ? p : 2 * (a + b) - 256 - p;
      return std::clamp(v, 0, 255);
    }
    case 8:
      // The layer moves the result from a * a / 255 at b = 0 through a itself at 127 to the curve
      // at 255: for a = 64 that is 16, 64 and 128.
      if (b < 128) {
        const int q = (a * a) / 255;
        return q + ((a - q) * b) / 127;
      }
      return a + ((SoftLightCurve[a] - a) * (b - 127)) / 128;
    case 9:
      return a + b - (a * b) / 255;
    case 10:
      if (a < 128) return (a * b) >> 7;
      // For a bright base the two pieces meet at a: with a = 200, b = 0 gives 145, b = 127 gives
      // 200 and b = 255 gives 255.
      if (b < 128) return 2 * a - 255 + ((255 - a) * b) / 127;
      return a + ((b - 128) * (255 - a)) / 127;
    default:
      return b;
  }
}

}  // namespace

void MakeMergeTable(std::uint8_t* table, std::int16_t* weights, int mode, int opacity,
                    const std::uint8_t* colour) {
  // A mode that is too large ends up as UCBM_COLOUR, not as the plain layer.
  mode = std::clamp(mode, 0, UCBM_COUNT - 1);
  opacity = std::clamp(opacity, 0, 100);
  if (mode == UCBM_COLOUR) {
    const std::uint8_t none[3] = {0, 0, 0};
    const std::uint8_t* rgb = colour ? colour : none;
    if (weights) {
      for (int v = 0; v < 256; ++v)
        weights[v] = static_cast<std::int16_t>(std::min(255, (opacity * (255 - v)) / 100));
    }
    if (table) {
      for (int k = 0; k < 256; ++k) {
        const std::uint16_t record[3] = {static_cast<std::uint16_t>(k * rgb[0]),
                                         static_cast<std::uint16_t>(k * rgb[1]),
                                         static_cast<std::uint16_t>(k * rgb[2])};
        // Copied as bytes because the table need not be aligned for 16-bit values. The largest
        // product, 255 * 255 = 65025, still fits.
        std::memcpy(table + k * sizeof record, record, sizeof record);
      }
      // Only the product records are used; the rest is cleared so that nothing reads garbage.
      std::memset(table + UCBM_PRODUCT_BYTES, 0, UCBM_TABLE_BYTES - UCBM_PRODUCT_BYTES);
    }
    return;
  }
  // From here on the weights are left untouched; only UCBM_COLOUR writes them.
  if (!table) return;
  // C + D is 1023, not 1024, for most opacities; the tables are defined with that loss.
  const int C = ((100 - opacity) * 1024) / 100;
  // Opacity 30 gives C = 716 and D = 307, so white on white comes out as 254. Opacities 0 and 100
  // are exact, with one factor 1024 and the other 0.
  const int D = (opacity * 1024) / 100;
  for (int a = 0; a < 256; ++a) {
    for (int b = 0; b < 256; ++b)
      table[a * 256 + b] = static_cast<std::uint8_t>((a * C + BlendFormula(mode, a, b) * D) >> 10);
  }
}

UCProductRecord MergeProduct(const std::uint8_t* table, int k) {
  UCProductRecord record;
  // k is not checked. Records are six bytes long, so k = 2 reads bytes 12 to 17.
  std::memcpy(record.value, table + k * sizeof record.value, sizeof record.value);
  return record;
}
