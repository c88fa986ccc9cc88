// Every instruction-set path of the whole-pixel moves gives the bytes of the plain path, and the
// plain path gives the bytes of copying the three colour bytes one by one. Odd widths and row
// counts reach every tail of every vector loop; both unused-byte positions are checked.
#include "FilterTestSupport.h"

#include "filters/UCCpuLevel.h"
#include "filters/UCPixelMoves.h"
#include "filters/UtilFilter.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

using namespace filtertest;

namespace {

constexpr int kFlip = 2, kRotate = 3;

std::vector<UCCpuLevel> Levels() {
  std::vector<UCCpuLevel> levels;
  for (UCCpuLevel l : {UCCpuLevel::Plain, UCCpuLevel::SSE2, UCCpuLevel::AVX2})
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

// Three colour bytes per pixel, skipping the unused one, as the engine's byte copies do.
void ByteCopy(std::uint8_t* d, const std::uint8_t* s, std::uint32_t keep) {
  for (int b = 0; b < 4; ++b)
    if (((keep >> (8 * b)) & 0xFF) == 0) d[b] = s[b];
}

struct Format {
  const char* name;
  int format;
};
constexpr Format kFormats32[] = {{"BGRX32", UCPF_BGRX32}, {"XRGB32", UCPF_XRGB32}};

TEST(PixelMoves, RowCopiesMatchByteCopiesOnEveryPath) {
  for (UCCpuLevel level : Levels()) {
    const UCPixelMoves& moves = UCPixelMovesFor(level);
    for (const Format& f : kFormats32) {
      const std::uint32_t keep = UCUnusedBits32(f.format);
      for (int n = 0; n <= 41; ++n) {
        SCOPED_TRACE(std::string(UCCpuLevelName(level)) + " " + f.name + " n=" + std::to_string(n));
        const auto src = Noise(4 * n + 4, 7 + n);
        const auto before = Noise(4 * n + 8, 91 + n);  // one guard pixel past the end
        for (bool reverse : {false, true}) {
          auto expect = before, got = before;
          for (int i = 0; i < n; ++i)
            ByteCopy(&expect[4 * i], &src[4 * (reverse ? n - 1 - i : i)], keep);
          (reverse ? moves.reverse32 : moves.copy32)(got.data(), src.data(), n, keep);
          EXPECT_EQ(got, expect) << (reverse ? "reverse" : "copy");
        }
      }
    }
  }
}

TEST(PixelMoves, TurnTilesMatchByteCopiesOnEveryPath) {
  for (UCCpuLevel level : Levels()) {
    const UCPixelMoves& moves = UCPixelMovesFor(level);
    // The table's block must fit the quarter turn's row list.
    EXPECT_GT(moves.turnRows, 0);
    EXPECT_LE(moves.turnRows, kTurnRowsMost);
    EXPECT_GT(moves.turnColumns, 0);
    // Past 16 rows and 32 columns the widest path works in read-ahead tiles: several of them
    // in both directions, with rows and columns left over.
    std::vector<int> counts;
    for (int count = 1; count <= 17; ++count) counts.push_back(count);
    for (int count : {31, 32, 33, 47, 48, 53}) counts.push_back(count);
    for (const Format& f : kFormats32) {
      const std::uint32_t keep = UCUnusedBits32(f.format);
      for (int count : counts)
        for (int width : {1, 2, 3, 4, 5, 7, 8, 9, 15, 16, 17, 23, 31, 32, 33, 64, 71, 100}) {
          for (const auto& [jStep, down] : {std::pair{4, true}, std::pair{-4, false},
                                            std::pair{4, false}, std::pair{-4, true}}) {
            SCOPED_TRACE(std::string(UCCpuLevelName(level)) + " " + f.name + " count=" +
                         std::to_string(count) + " width=" + std::to_string(width) +
                         " jStep=" + std::to_string(jStep) + (down ? " down" : " up"));
            // A source of width rows of count pixels, read down its rows (xStep > 0) or up
            // from the last row (xStep < 0), each row forwards or backwards (jStep): both
            // quarter turns use a mixed pair.
            const std::ptrdiff_t stride = 4 * count + 12;
            const auto src = Noise(static_cast<std::size_t>(stride) * width, count * 31 + width);
            const std::ptrdiff_t xStep = down ? stride : -stride;
            const std::uint8_t* first = src.data() + (down ? 0 : stride * (width - 1)) +
                                        (jStep > 0 ? 0 : 4 * (count - 1));
            const int rowBytes = 4 * width + 8;
            const auto before = Noise(static_cast<std::size_t>(rowBytes) * count, 5 + count);
            auto expect = before, got = before;
            std::vector<std::uint8_t*> rowsE(count), rowsG(count);
            for (int j = 0; j < count; ++j) {
              rowsE[j] = expect.data() + rowBytes * j;
              rowsG[j] = got.data() + rowBytes * j;
            }
            for (int x = 0; x < width; ++x)
              for (int j = 0; j < count; ++j)
                ByteCopy(rowsE[j] + 4 * x, first + x * xStep + j * jStep, keep);
            moves.turn32(rowsG.data(), count, width, first, xStep, jStep, keep);
            EXPECT_EQ(got, expect);
          }
        }
    }
  }
}

TEST(PixelMoves, UnusedBitsOfEachFormat) {
  EXPECT_EQ(UCUnusedBits32(UCPF_BGRX32), 0xFF000000u);
  EXPECT_EQ(UCUnusedBits32(UCPF_XRGB32), 0x000000FFu);
  for (int format : {UCPF_GRAY8, UCPF_RGB24, UCPF_BGR24, UCPF_GRAY16, UCPF_RGB48})
    EXPECT_EQ(UCUnusedBits32(format), 0u) << format;
}

TEST(PixelMoves, LevelInUseIsSupported) {
  EXPECT_LE(UCCpuLevelInUse(), UCCpuLevelSupported());
}

// The flip and rotate filters (through the level in use, which ZUF_CPU forces in the suite's
// other runs) against a pixel-by-pixel model, at widths 1..17 and heights 1..3, every format.
struct FilterFormat {
  const char* name;
  int format;
  int bpp;
  int unused;  // byte of the pixel left alone, -1 for none
};
constexpr FilterFormat kAllFormats[] = {
    {"GRAY8", UCPF_GRAY8, 1, -1},   {"RGB24", UCPF_RGB24, 3, -1},  {"BGR24", UCPF_BGR24, 3, -1},
    {"BGRX32", UCPF_BGRX32, 4, 3},  {"XRGB32", UCPF_XRGB32, 4, 0}, {"GRAY16", UCPF_GRAY16, 2, -1},
    {"RGB48", UCPF_RGB48, 6, -1}};

void ModelCopy(Image& dst, int dx, int dy, const Image& src, int sx, int sy, const FilterFormat& f) {
  const std::uint8_t* s = src.Row(sy) + sx * f.bpp;
  std::uint8_t* d = dst.Row(dy) + dx * f.bpp;
  for (int b = 0; b < f.bpp; ++b)
    if (b != f.unused) d[b] = s[b];
}

TEST(PixelMoves, FlipAndRotateMatchThePixelModelAtOddSizes) {
  for (const FilterFormat& f : kAllFormats)
    for (int h = 1; h <= 3; ++h)
      for (int w = 1; w <= 17; ++w) {
        SCOPED_TRACE(std::string(f.name) + " " + std::to_string(w) + "x" + std::to_string(h) +
                     " level " + UCCpuLevelName(UCCpuLevelInUse()));
        Image src(w, h, f.format, 0, 3);
        FillNoise(src, static_cast<unsigned>(w * 131 + h * 7 + f.format));
        for (int type = 0; type <= 2; ++type) {
          Image dst(w, h, f.format, 0, 3);
          FillNoise(dst, static_cast<unsigned>(w + h + type));
          Image expect = dst;
          for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
              ModelCopy(expect, x, y, src, type == 1 ? x : w - 1 - x, type == 0 ? y : h - 1 - y, f);
          const int params[1] = {type};
          FilterCall call{kFlip, 4, params};
          ASSERT_EQ(ExecuteFilter(src, &dst, call, UCM_BOTH, 0), 0);
          EXPECT_EQ(dst.bytes, expect.bytes) << "flip " << type;
          // In place: the unused bytes are those of the picture itself.
          Image same = src, expectSame = src;
          for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
              ModelCopy(expectSame, x, y, src, type == 1 ? x : w - 1 - x, type == 0 ? y : h - 1 - y, f);
          ASSERT_EQ(ExecuteFilter(same, nullptr, call, UCM_BOTH, 0), 0);
          EXPECT_EQ(same.bytes, expectSame.bytes) << "flip in place " << type;
        }
        for (int direction = 0; direction <= 1; ++direction) {
          Image dst(h, w, f.format, 0, 5);
          FillNoise(dst, static_cast<unsigned>(w * 3 + h + direction));
          Image expect = dst;
          // Direction 0: (x, y) <- (y, H - 1 - x); direction 1: (x, y) <- (W - 1 - y, x).
          for (int y = 0; y < w; ++y)
            for (int x = 0; x < h; ++x)
              ModelCopy(expect, x, y, src, direction == 0 ? y : w - 1 - y,
                        direction == 0 ? h - 1 - x : x, f);
          const int params[1] = {direction};
          FilterCall call{kRotate, 4, params};
          ASSERT_EQ(ExecuteFilter(src, &dst, call, UCM_BOTH, 0), 0);
          EXPECT_EQ(dst.bytes, expect.bytes) << "rotate " << direction;
        }
      }
}

// The quarter turns of 32-bit pictures large enough to cross the turn's blocks in both
// directions and to leave partial tiles at every edge, straight into the destination and in
// output bands of 100 rows (the band buffer keeps its own unused bytes).
TEST(PixelMoves, QuarterTurnsMatchThePixelModelAcrossBlocks) {
  const FilterFormat formats[] = {kAllFormats[3], kAllFormats[4]};
  for (const FilterFormat& f : formats)
    for (const auto& [w, h] : {std::pair{1100, 530}, std::pair{37, 1030}})
      for (int direction = 0; direction <= 1; ++direction) {
        SCOPED_TRACE(std::string(f.name) + " " + std::to_string(w) + "x" + std::to_string(h) +
                     " direction " + std::to_string(direction) + " level " +
                     UCCpuLevelName(UCCpuLevelInUse()));
        Image src(w, h, f.format, 0, 3);
        FillNoise(src, static_cast<unsigned>(w + 17 * h + direction));
        Image dst(h, w, f.format, 0, 5);
        FillNoise(dst, static_cast<unsigned>(w * 3 + h + direction));
        constexpr int kBand = 100;
        Image bandBuffer(h, kBand, f.format, 0, 5);
        FillNoise(bandBuffer, static_cast<unsigned>(w + h * 5 + direction));
        Image expect = dst, band = bandBuffer;
        std::vector<std::uint8_t> expectBands;
        for (int y = 0; y < w; ++y) {
          for (int x = 0; x < h; ++x) {
            const int sx = direction == 0 ? y : w - 1 - y, sy = direction == 0 ? h - 1 - x : x;
            ModelCopy(expect, x, y, src, sx, sy, f);
            ModelCopy(band, x, y % kBand, src, sx, sy, f);
          }
          const std::uint8_t* row = band.Row(y % kBand);
          expectBands.insert(expectBands.end(), row, row + band.stride);
        }
        const int params[1] = {direction};
        FilterCall call{kRotate, 4, params};
        ASSERT_EQ(ExecuteFilter(src, &dst, call, UCM_BOTH, 0), 0);
        EXPECT_TRUE(dst.bytes == expect.bytes) << "into the destination";
        UCImageDesc s = src.Desc(), b = bandBuffer.Desc();
        b.totalLines = w;  // the full output height
        std::vector<std::uint8_t> banded;
        Recorder recorder;
        recorder.answer = [&](int event, UtilFilter* host) {
          if (event == UCFE_OUTPUT_READY) {
            const UCImageDesc* d = host->GetWorkingDestination();
            banded.insert(banded.end(), d->pixels, d->pixels + d->height * d->stride);
          }
          return 0;
        };
        UtilFilter host(&s, &b, kRotate, 4, params);
        host.SetUserData(&recorder);
        ASSERT_EQ(host.Execute(Recorder::Callback, UCM_PROCESS | UCM_BAND_OUTPUT, kBand), 0);
        EXPECT_EQ(recorder.Count(UCFE_OUTPUT_READY), (w + kBand - 1) / kBand);
        EXPECT_TRUE(banded == expectBands) << "in bands";
      }
}

}  // namespace
