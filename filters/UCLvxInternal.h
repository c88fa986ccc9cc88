#pragma once
// Helpers shared by the analysis and the processing files of the automatic photo correction.
#include "filters/UCLvxBlock.h"

#include <algorithm>
#include <cstdint>

constexpr int LVX_PARAMETER_BYTES = 56;  // fourteen words: the inner filters' parameters

// Bound of the words read from a block handed in, and of every tone word: far beyond any value an
// analysis produces, small enough that products of three such values fit in 64 bits.
constexpr std::int64_t LVX_BLOCK_VALUE_LIMIT = std::int64_t{1} << 20;
constexpr std::int64_t LVX_TONE_LIMIT = std::int64_t{1} << 24;

inline std::int32_t LvxClampBlockValue(std::int64_t v) {
  return static_cast<std::int32_t>(std::clamp(v, -LVX_BLOCK_VALUE_LIMIT, LVX_BLOCK_VALUE_LIMIT));
}

inline std::int32_t LvxClampTone(std::int64_t v) {
  return static_cast<std::int32_t>(std::clamp(v, -LVX_TONE_LIMIT, LVX_TONE_LIMIT));
}

// A value for IntSqrt.
inline unsigned LvxSqrtArgument(std::int64_t v) {
  return static_cast<unsigned>(std::clamp<std::int64_t>(v, 0, 0xFFFFFFFFLL));
}

// True when the preset and the strength of a block can be used.
bool LvxBlockSwitchesInRange(const LvxSwitches& switches);

// The summary between its logical order and the block's order.
void LvxStoreSummary(const std::int32_t* logical, std::int32_t* stored);
void LvxLoadSummary(const std::int32_t* stored, std::int32_t* logical);

// Maps every entry of a 256-byte table through the spline of the knots, clamped to 0..255.
void LvxApplyCurve(std::uint8_t* table, const int* xs, const int* ys, int count);
// Fills a table with the curve of the knots itself.
void LvxEvaluateCurve(std::uint8_t* table, const int* xs, const int* ys, int count);
void LvxIdentity(std::uint8_t* table);
