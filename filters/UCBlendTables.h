#pragma once
// Tables shared by the blend filters: the soft-light curve and the 256 x 256 blend table of the
// twelve blend modes. UCFilterMerge (filters/UCFilterMerge.h) owns and applies such a table.
#include <cstdint>

// Blend modes; the blend table's row is the base value, its column the layer value.
enum UCBlendMode : int {
  UCBM_NORMAL = 0,       // the layer
  UCBM_DIFFERENCE = 1,
  UCBM_BURN = 2,
  UCBM_DODGE = 3,
  UCBM_MULTIPLY = 4,
  UCBM_DARKEN = 5,
  UCBM_LIGHTEN = 6,
  UCBM_HARD_LIGHT = 7,   // chosen by the layer value, clamped to 0..255
  UCBM_SOFT_LIGHT = 8,
  UCBM_SCREEN = 9,
  UCBM_OVERLAY = 10,     // chosen by the base value
  UCBM_COLOUR = 11,      // a fixed colour laid on through the layer value
  UCBM_COUNT = 12,
};

constexpr int UCBM_TABLE_BYTES = 65536;   // 256 x 256 results
constexpr int UCBM_WEIGHT_COUNT = 256;    // signed 16-bit weights, mode 11 only
constexpr int UCBM_PRODUCT_BYTES = 1536;  // mode 11: 256 records of three 16-bit products

// 256 entries, 255 * F(i / 255) with F(v) = ((16v - 12)v + 4)v for v <= 0.25 and sqrt(v) above,
// rounded half up; entry 254 holds 255. Starts 0, 4, 8, 12, 15; [64] = 128, [128] = 181.
extern const std::int32_t SoftLightCurve[256];

// Fills a blend table of UCBM_TABLE_BYTES for mode and opacity (clamped to 0..11 and 0..100).
// Modes 0..10: table[a * 256 + b] = (a * C + f(a, b) * D) >> 10, C = ((100 - o) * 1024) div 100,
// D = (o * 1024) div 100. Mode 11: weights[v] = min(255, (o * (255 - v)) div 100) and the table
// starts with the product records (k * red, k * green, k * blue) for k = 0..255, in native
// order; colour is red, green, blue or null for black. Either pointer may be null to skip it.
void MakeMergeTable(std::uint8_t* table, std::int16_t* weights, int mode, int opacity,
                    const std::uint8_t* colour);

// One mode-11 product record: value[0] = k * red, value[1] = k * green, value[2] = k * blue.
struct UCProductRecord {
  std::uint16_t value[3] = {};
};
// Record k (0..255) of a mode-11 table.
UCProductRecord MergeProduct(const std::uint8_t* table, int k);
