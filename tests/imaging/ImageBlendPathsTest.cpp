// Every instruction-set path of the mask blends gives the plain path's bytes: on rows of every
// length up to a few vectors (each tail), with masks of runs (the skip and copy paths) and
// mixed masks, starting at every offset.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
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

// Rows as the callers hand them: anywhere in a buffer, so that the source, its mask and the
// destination each start at any place in a cache line (whole pixels from a 64-byte boundary,
// and a destination off its 4-byte grid), with lengths around every block size.
TEST(ImageBlendPaths, BlendMatchesPlainAtEveryAlignment) {
  std::mt19937 rng(13);
  const int lengths[] = {1, 2, 7, 8, 9, 15, 16, 17, 23, 31, 32, 33, 47, 48, 63, 64, 65, 79, 130, 1001};
  const int shifts[] = {0, 4, 12, 28, 32, 60, 2};  // bytes from a 64-byte boundary
  // A row's bytes placed shift bytes past the first 64-byte boundary of a buffer.
  struct Placed {
    std::vector<BYTE> buffer;
    BYTE* at = nullptr;
    Placed(const std::vector<BYTE>& bytes, int shift) : buffer(bytes.size() + 128) {
      const auto p = reinterpret_cast<std::uintptr_t>(buffer.data());
      at = buffer.data() + (64 - p % 64) % 64 + shift;
      std::copy(bytes.begin(), bytes.end(), at);
    }
    std::vector<BYTE> Bytes(size_t n) const { return std::vector<BYTE>(at, at + n); }
  };
  for (UCCpuLevel level : Levels()) {
    const imageblend::BlendKernels& k = imageblend::BlendKernelsFor(level);
    for (int n : lengths)
      for (int srcShift : shifts)
        for (int maskShift : shifts)
          for (int dstShift : shifts)
            for (MaskKind kind : kKinds) {
              const int run = 1 + static_cast<int>(rng() % 40);
              SCOPED_TRACE(std::string(UCCpuLevelName(level)) + " n=" + std::to_string(n) +
                           " shifts " + std::to_string(srcShift) + "/" + std::to_string(maskShift) +
                           "/" + std::to_string(dstShift) + " kind " +
                           std::to_string(static_cast<int>(kind)) + " run=" + std::to_string(run));
              // Eight spare pixels after the row show anything written past its end.
              std::vector<BYTE> pixels(4 * n + 32), under(4 * n + 32);
              for (auto& b : pixels) b = static_cast<BYTE>(rng());
              for (auto& b : under) b = static_cast<BYTE>(rng());
              std::vector<BYTE> m = Mask(rng, n + 8, kind, run);
              const Placed src(pixels, srcShift), mask(m, maskShift);
              Placed expect(under, dstShift), got(under, dstShift);
              imageblend::BlendPlain(src.at, mask.at, expect.at, n);
              k.blend(src.at, mask.at, got.at, n);
              ASSERT_EQ(expect.Bytes(under.size()), got.Bytes(under.size()));
            }
  }
}

// Every mask value over every source and destination byte, in blocks of one value (the skip,
// copy and blend of whole blocks) and with the values changing from pixel to pixel.
TEST(ImageBlendPaths, BlendMatchesPlainForEveryMaskValue) {
  const int n = 256 * 256;
  std::vector<BYTE> src(4 * n), dst(4 * n), mask(4 * n);
  for (int i = 0; i < n; ++i) {
    const BYTE s = static_cast<BYTE>(i), d = static_cast<BYTE>(i >> 8);
    const BYTE bytes[4] = {s, d, static_cast<BYTE>(s ^ d), static_cast<BYTE>(s + d)};
    for (int c = 0; c < 4; ++c) {
      src[4 * i + c] = bytes[c];
      dst[4 * i + c] = bytes[3 - c];
    }
  }
  for (UCCpuLevel level : Levels()) {
    const imageblend::BlendKernels& k = imageblend::BlendKernelsFor(level);
    for (int value = 0; value < 256; ++value) {
      for (int varied = 0; varied < 2; ++varied) {
        SCOPED_TRACE(std::string(UCCpuLevelName(level)) + " mask " + std::to_string(value) +
                     (varied ? " varied" : " uniform"));
        for (int i = 0; i < n; ++i) {
          mask[4 * i] = static_cast<BYTE>(i * 7);
          mask[4 * i + 1] = static_cast<BYTE>(i * 3);
          mask[4 * i + 2] = static_cast<BYTE>(varied ? value + i * 97 : value);
          mask[4 * i + 3] = static_cast<BYTE>(i);
        }
        std::vector<BYTE> expect = dst, got = dst;
        imageblend::BlendPlain(src.data(), mask.data(), expect.data(), n);
        k.blend(src.data(), mask.data(), got.data(), n);
        ASSERT_EQ(expect, got);
      }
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

TEST(ImageBlendPaths, GatherMatchesPlainOnEveryLength) {
  std::mt19937 rng(14);
  const int width = 97;
  std::vector<BYTE> row(4 * width + 3);
  for (auto& b : row) b = static_cast<BYTE>(rng());
  for (UCCpuLevel level : Levels())
    for (int n = 0; n <= 40; ++n)
      for (int shift = 0; shift < 4; ++shift) {
        SCOPED_TRACE(std::string(UCCpuLevelName(level)) + " n=" + std::to_string(n) +
                     " shift=" + std::to_string(shift));
        std::vector<int> columns(n);
        for (int& c : columns) c = static_cast<int>(rng() % width);
        std::vector<DWORD> expect(n + 1, 7), got(n + 1, 7);
        imageblend::GatherPlain(row.data() + shift, columns.data(), expect.data(), n);
        imageblend::BlendKernelsFor(level).gather(row.data() + shift, columns.data(), got.data(), n);
        ASSERT_EQ(expect, got);
      }
}

TEST(ImageBlendPaths, PlainTableIsThePlainKernels) {
  const imageblend::BlendKernels& k = imageblend::BlendKernelsFor(UCCpuLevel::Plain);
  EXPECT_EQ(k.blend, &imageblend::BlendPlain);
  EXPECT_EQ(k.composite, &imageblend::CompositePlain);
  EXPECT_EQ(k.gather, &imageblend::GatherPlain);
}

}  // namespace
