#pragma once
// The row loops of the blur around its sums: gathering the colour samples of a row into 3-byte
// cells, rounding the window sums of a line and storing the rounded cells back into pixels. One
// table per instruction set, all giving the same bytes.
#include "filters/UCCpuLevel.h"

#include <cstdint>

// Sample positions inside a pixel of bpp bytes.
struct UCBlurPixel {
  int bytesPerPixel;
  int red, green, blue;
};

struct UCBlurRows {
  // cells[3k..3k+2] := red, green, blue of pixel k, for k < count.
  void (*gather)(std::uint8_t* cells, const std::uint8_t* pixels, int count, UCBlurPixel layout);
  // red, green, blue of pixel k := cells[3k..3k+2]; every other byte of the pixels stays.
  void (*scatter)(std::uint8_t* pixels, const std::uint8_t* cells, int count, UCBlurPixel layout);
  // out[k] := (((2 sums[k]) * magic >> shift) + 1) >> 1, in 64 bits (colour).
  void (*roundColour)(std::uint8_t* out, const std::uint32_t* sums, std::uint32_t magic, int shift,
                      int count);
  // out[k] := sums[k] * magic >> shift, in 64 bits (gray).
  void (*roundGray)(std::uint8_t* out, const std::uint32_t* sums, std::uint32_t magic, int shift,
                    int count);
};

const UCBlurRows& UCBlurRowsFor(UCCpuLevel level);
inline const UCBlurRows& UCBlurRowsInUse() { return UCBlurRowsFor(UCCpuLevelInUse()); }
