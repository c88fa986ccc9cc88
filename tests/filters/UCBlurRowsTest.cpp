// Every instruction-set path of the blur's row loops gives the plain path's bytes: counts that
// reach every tail of the four-pixel steps, every pixel size and sample order, and sums that
// reach the largest values the rounding sees.
#include "filters/UCBlurRows.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

std::vector<UCCpuLevel> Levels() {
  std::vector<UCCpuLevel> levels;
  for (UCCpuLevel l : {UCCpuLevel::SSE2, UCCpuLevel::AVX2})
    if (l <= UCCpuLevelSupported()) levels.push_back(l);
  return levels;
}

std::vector<std::uint8_t> Noise(std::size_t n, unsigned seed) {
  std::vector<std::uint8_t> v(n);
  for (auto& b : v) {
    seed = seed * 1103515245u + 12345u;
    b = static_cast<std::uint8_t>(seed >> 16);
  }
  return v;
}

struct PixelCase {
  const char* name;
  UCBlurPixel layout;
};
constexpr PixelCase kPixels[] = {{"BGRX32", {4, 2, 1, 0}}, {"XRGB32", {4, 1, 2, 3}},
                                 {"RGB24", {3, 0, 1, 2}},  {"BGR24", {3, 2, 1, 0}}};

TEST(BlurRows, GatherAndScatterMatchPlainOnEveryPath) {
  const UCBlurRows& plain = UCBlurRowsFor(UCCpuLevel::Plain);
  for (UCCpuLevel level : Levels()) {
    const UCBlurRows& rows = UCBlurRowsFor(level);
    for (const PixelCase& p : kPixels)
      for (int n = 0; n <= 37; ++n) {
        SCOPED_TRACE(std::string(UCCpuLevelName(level)) + " " + p.name + " n=" + std::to_string(n));
        const int bpp = p.layout.bytesPerPixel;
        const auto pixels = Noise(static_cast<std::size_t>(bpp) * n + 8, 3 + n);
        auto cellsA = Noise(3 * n + 8, 17 + n), cellsB = cellsA;
        plain.gather(cellsA.data(), pixels.data(), n, p.layout);
        rows.gather(cellsB.data(), pixels.data(), n, p.layout);
        EXPECT_EQ(cellsA, cellsB) << "gather";
        auto outA = Noise(static_cast<std::size_t>(bpp) * n + 8, 29 + n), outB = outA;
        plain.scatter(outA.data(), cellsA.data(), n, p.layout);
        rows.scatter(outB.data(), cellsA.data(), n, p.layout);
        EXPECT_EQ(outA, outB) << "scatter";
        // The gather and the scatter undo each other on the colour bytes.
        auto back = outA;
        plain.gather(cellsB.data(), back.data(), n, p.layout);
        EXPECT_TRUE(std::equal(cellsA.begin(), cellsA.begin() + 3 * n, cellsB.begin()));
      }
  }
}

TEST(BlurRows, RoundingMatchesPlainOnEveryPath) {
  const UCBlurRows& plain = UCBlurRowsFor(UCCpuLevel::Plain);
  // Radius 2: N = 4, magic and shift as the blur finds them for it; and a larger norm.
  struct Norm {
    std::uint32_t norm, magic;
    int shift;
  } norms[] = {{4, (1u << 2) / 4 + 1, 2}, {1369, static_cast<std::uint32_t>((1ull << 42) / 1369 + 1), 42}};
  for (UCCpuLevel level : Levels()) {
    const UCBlurRows& rows = UCBlurRowsFor(level);
    for (const Norm& z : norms)
      for (int n = 0; n <= 37; ++n) {
        SCOPED_TRACE(std::string(UCCpuLevelName(level)) + " N=" + std::to_string(z.norm) +
                     " n=" + std::to_string(n));
        std::vector<std::uint32_t> sums(n);
        for (int k = 0; k < n; ++k) sums[k] = (k * 2654435761u) % (255 * z.norm + 1);
        if (n) sums[0] = 255 * z.norm;
        std::vector<std::uint8_t> a(n + 4, 7), b = a;
        plain.roundColour(a.data(), sums.data(), z.magic, z.shift, n);
        rows.roundColour(b.data(), sums.data(), z.magic, z.shift, n);
        EXPECT_EQ(a, b) << "colour";
        plain.roundGray(a.data(), sums.data(), z.magic, z.shift, n);
        rows.roundGray(b.data(), sums.data(), z.magic, z.shift, n);
        EXPECT_EQ(a, b) << "gray";
      }
  }
}

}  // namespace
