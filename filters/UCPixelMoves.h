#pragma once
// Whole-pixel moves of 32-bit pixels for the flip and quarter-turn filters. A pixel moves as one
// 4-byte word; the bits set in keep (the unused byte) stay as the destination had them, so the
// result is that of copying the three colour bytes one by one. One table per instruction set,
// all giving the same bits.
#include "filters/UCCpuLevel.h"

#include <cstddef>
#include <cstdint>

struct UCPixelMoves {
  // d[i] := s[i] for i < n (copy) or d[i] := s[n - 1 - i] (reverse); d and s do not overlap.
  void (*copy32)(std::uint8_t* d, const std::uint8_t* s, int n, std::uint32_t keep);
  void (*reverse32)(std::uint8_t* d, const std::uint8_t* s, int n, std::uint32_t keep);
  // A transposing tile: rows[j] + 4 * x := first + x * xStep + j * jStep for j < count and
  // x < width, where jStep is +4 or -4 (the neighbouring pixel of a source row) and xStep is a
  // source row stride of either sign.
  void (*turn32)(std::uint8_t* const* rows, int count, int width, const std::uint8_t* first,
                 std::ptrdiff_t xStep, int jStep, std::uint32_t keep);
  // The most destination rows and columns a quarter turn hands to one turn32 call: the block
  // the tile's order and read-ahead are laid out for.
  int turnRows, turnColumns;
};

// The largest turnRows of any table.
constexpr int kTurnRowsMost = 512;

const UCPixelMoves& UCPixelMovesFor(UCCpuLevel level);
inline const UCPixelMoves& UCPixelMovesInUse() { return UCPixelMovesFor(UCCpuLevelInUse()); }

// Asks for the lines of [p, p + bytes) ahead of their use; never faults, changes no bits.
void UCFetchAhead(const std::uint8_t* p, std::size_t bytes);

// The bits of a 32-bit pixel word of the format that are not colour: the unused byte of BGRX
// (last) or XRGB (first); 0 for a format that is not 32-bit.
std::uint32_t UCUnusedBits32(int format);
