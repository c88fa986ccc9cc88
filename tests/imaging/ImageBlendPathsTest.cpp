// Every instruction-set path of the mask blends gives the plain path's bytes: on rows of every
// length up to a few vectors (each tail), with masks of runs (the skip and copy paths) and
// mixed masks, starting at every offset.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "ImageProcessing/ImageBlend.h"

namespace {

std::vector<UCCpuLevel> Levels() {
  std::vector<UCCpuLevel> levels;
  for (UCCpuLevel l : {UCCpuLevel::SSE2, UCCpuLevel::AVX2})
    if (l <= UCCpuLevelSupported()) levels.push_back(l);
  return levels;
}

// Mask kinds: every value mixed, runs of clear/opaque/soft, only clear and opaque.
enum class MaskKind { Mixed, Runs, ClearAndOpaque };
constexpr MaskKind kKinds[] = {MaskKind::Mixed, MaskKind::Runs, MaskKind::ClearAndOpaque};

std::vector<BYTE> Mask(std::mt19937& rng, int n, MaskKind kind, int run) {
  std::vector<BYTE> m(4 * n);
  for (auto& b : m) b = static_cast<BYTE>(rng());
  BYTE value = 0;
  for (int i = 0; i < n; ++i) {
    if (kind == MaskKind::Mixed) {
      const int r = static_cast<int>(rng() % 4);
      m[4 * i + 2] = r == 0 ? 0 : r == 1 ? 255 : static_cast<BYTE>(rng());
      continue;
    }
    if (i % run == 0) {
      const int r = static_cast<int>(rng() % 3);
      value = r == 0 ? 0 : r == 1 ? 255 : (kind == MaskKind::Runs ? static_cast<BYTE>(rng()) : 0);
    }
    m[4 * i + 2] = value;
  }
  return m;
}

TEST(ImageBlendPaths, BlendMatchesPlainOnEveryPathAndLength) {
  std::mt19937 rng(11);
  for (UCCpuLevel level : Levels()) {
    const imageblend::BlendKernels& k = imageblend::BlendKernelsFor(level);
    for (MaskKind kind : kKinds)
      for (int n = 0; n <= 40; ++n)
        for (int run : {1, 4, 8, 13}) {
          SCOPED_TRACE(std::string(UCCpuLevelName(level)) + " kind " +
                       std::to_string(static_cast<int>(kind)) + " n=" + std::to_string(n) +
                       " run=" + std::to_string(run));
          std::vector<BYTE> src(4 * n + 4), d1(4 * n + 4);
          for (auto& b : src) b = static_cast<BYTE>(rng());
          for (auto& b : d1) b = static_cast<BYTE>(rng());
          const std::vector<BYTE> mask = Mask(rng, n, kind, run);
          std::vector<BYTE> d2 = d1;
          imageblend::BlendPlain(src.data(), mask.data(), d1.data(), n);
          k.blend(src.data(), mask.data(), d2.data(), n);
          ASSERT_EQ(d1, d2);
        }
  }
}

TEST(ImageBlendPaths, CompositeMatchesPlainOnEveryPathAndLength) {
  std::mt19937 rng(12);
  for (UCCpuLevel level : Levels()) {
    const imageblend::BlendKernels& k = imageblend::BlendKernelsFor(level);
    for (MaskKind srcKind : kKinds)
      for (MaskKind dstKind : kKinds)
        for (int n = 0; n <= 40; ++n)
          for (int run : {1, 8, 13}) {
            SCOPED_TRACE(std::string(UCCpuLevelName(level)) + " kinds " +
                         std::to_string(static_cast<int>(srcKind)) + "/" +
                         std::to_string(static_cast<int>(dstKind)) + " n=" + std::to_string(n) +
                         " run=" + std::to_string(run));
            std::vector<BYTE> src(4 * n + 4), d1(4 * n + 4);
            for (auto& b : src) b = static_cast<BYTE>(rng());
            for (auto& b : d1) b = static_cast<BYTE>(rng());
            const std::vector<BYTE> sm = Mask(rng, n, srcKind, run);
            std::vector<BYTE> m1 = Mask(rng, n, dstKind, run + 3);
            std::vector<BYTE> d2 = d1, m2 = m1;
            imageblend::CompositePlain(src.data(), sm.data(), d1.data(), m1.data(), n);
            k.composite(src.data(), sm.data(), d2.data(), m2.data(), n);
            ASSERT_EQ(d1, d2);
            ASSERT_EQ(m1, m2);
          }
  }
}

TEST(ImageBlendPaths, PlainTableIsThePlainKernels) {
  const imageblend::BlendKernels& k = imageblend::BlendKernelsFor(UCCpuLevel::Plain);
  EXPECT_EQ(k.blend, &imageblend::BlendPlain);
  EXPECT_EQ(k.composite, &imageblend::CompositePlain);
}

}  // namespace
