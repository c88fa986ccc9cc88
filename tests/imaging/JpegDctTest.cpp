// The fast forms of the codec's transforms against the plain ones: the same numbers, bit for bit.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "ImageProcessing/JpegDct.h"
#include "ImageProcessing/JpegTables.h"
#include "filters/UCCpuLevel.h"

namespace {

// A linear congruential generator modulo 2^32. The tests start it from fixed seeds, so a failing
// block number names the same block on the next run, as long as the order of the draws is
// unchanged.
struct Random {
  std::uint32_t state;
  std::uint32_t Next() {
    state = state * 1664525u + 1013904223u;
    // The low bits of such a generator repeat after short periods, so the lowest 8 are dropped,
    // leaving 24 bits.
    return state >> 8;
  }
  // Both ends are included: In(-128, 127) takes the draw modulo 256 and subtracts 128. It needs lo
  // <= hi, and a span above 2^24 would not be covered fully.
  int In(int lo, int hi) {
    return lo + static_cast<int>(Next() % static_cast<std::uint32_t>(hi - lo + 1));
  }
};

TEST(JpegDctFast, DivisionByMultiplyIsExactForEveryTableValue) {
  for (int q = 1; q <= 255; ++q) {
    std::uint8_t table[64];
    // All 64 entries hold the same divisor, so checking the single position 17 below is enough for
    // that value.
    for (auto& v : table) v = static_cast<std::uint8_t>(q);
    jpegdct::QuantDivisors d;
    jpegdct::BuildQuantDivisors(table, d);
    // The limit itself is excluded. The forward test asserts that its coefficients stay below it,
    // which ties this proof to real blocks.
    for (int m = 0; m < jpegdct::kQuantExactLimit; ++m)
      ASSERT_EQ(jpegdct::DivideMagnitude(m, d, 17), m / q) << m << " / " << q;
  }
}

// Blocks that drive the transform to its extremes: flat at both ends, checkerboards, stripes,
// single spikes, and random samples.
std::vector<std::vector<int>> SampleBlocks() {
  std::vector<std::vector<int>> blocks;
  // Calls f(row, column) once per sample in row order. The random generator below relies on that,
  // as each call advances its state.
  auto add = [&](auto f) {
    std::vector<int> b(64);
    for (int i = 0; i < 64; ++i) b[i] = f(i / 8, i % 8);
    blocks.push_back(b);
  };
  add([](int, int) { return -128; });
  add([](int, int) { return 127; });
  add([](int r, int c) { return (r + c) % 2 ? 127 : -128; });
  add([](int r, int c) { return (r + c) % 2 ? -128 : 127; });
  add([](int r, int) { return r % 2 ? 127 : -128; });
  add([](int, int c) { return (c / 2) % 2 ? 127 : -128; });
  // Splits the block into four 4 x 4 quadrants, with equal values in diagonally opposite ones.
  add([](int r, int c) { return ((r ^ c) & 4) ? 127 : -128; });
  add([](int r, int c) { return r == 3 && c == 4 ? 127 : -128; });
  for (int k = 0; k < 64; ++k) {
    // The sign patterns of every cosine pair at full swing.
    add([k](int r, int c) {
      // u and v are the vertical and horizontal frequencies of coefficient k. The cosine of (2r +
      // 1) * u * pi / 16 repeats when the product grows by 32, hence the modulo.
      const int u = k / 8, v = k % 8;
      const int sr = ((2 * r + 1) * u) % 32, sc = ((2 * c + 1) * v) % 32;
      // The cosine is positive in the first and last quarter of the period. For u = 1, row 3 gives
      // 7 and is positive, while row 4 gives 9 and is negative. The values 8 and 24, where it
      // would be zero, cannot occur for u and v up to 7.
      const bool pr = sr < 8 || sr >= 24, pc = sc < 8 || sc >= 24;
      // Each sample takes the sign of the cosine product, so all 64 terms of coefficient (u, v)
      // add up instead of cancelling.
      return pr == pc ? 127 : -128;
    });
  }
  Random rnd{5};
  for (int n = 0; n < 20000; ++n) {
    // Cycles through strong noise, moderate noise and nearly flat blocks. The clamp below keeps
    // sums in the sample range, so the widest spread also yields many samples stuck at -128 or
    // 127.
    const int spread = n % 3 == 0 ? 255 : (n % 3 == 1 ? 40 : 6);
    const int base = rnd.In(-128, 127);
    add([&](int, int) { return std::clamp(base + rnd.In(-spread, spread), -128, 127); });
  }
  return blocks;
}

TEST(JpegDctFast, ForwardWithQuantisationMatchesThePlainForm) {
  std::vector<std::vector<std::uint8_t>> tables;
  for (int quality : {1, 10, 50, 75, 90, 95, 100}) {
    for (const std::uint8_t* base : {jpegtables::kLuminanceQuant, jpegtables::kChrominanceQuant}) {
      std::vector<std::uint8_t> t(64);
      jpegtables::ScaleQuantTable(base, quality, t.data());
      tables.push_back(t);
    }
  }
  // Dividing by 1 leaves the coefficients as they are, so a difference of one in the transform
  // cannot vanish in the rounding of the division.
  tables.push_back(std::vector<std::uint8_t>(64, 1));
  const auto blocks = SampleBlocks();
  for (std::size_t t = 0; t < tables.size(); ++t) {
    SCOPED_TRACE(testing::Message() << "table " << t);
    const auto& table = tables[t];
    jpegdct::QuantDivisors d;
    jpegdct::BuildQuantDivisors(table.data(), d);
    for (std::size_t n = 0; n < blocks.size(); ++n) {
      SCOPED_TRACE(testing::Message() << "block " << n);
      const auto& b = blocks[n];
      int coef[64];
      jpegdct::ForwardDct(b.data(), coef);
      // Stored with a row stride wider than the block, as the encoder's planes are.
      std::int16_t plane[8 * 24];
      for (int i = 0; i < 64; ++i)
        plane[(i / 8) * 24 + 3 + i % 8] = static_cast<std::int16_t>(b[i]);
      std::int16_t fast[64];
      jpegdct::ForwardDctQuantise(plane + 3, 24, d, fast);
      for (int i = 0; i < 64; ++i) {
        // A larger magnitude would leave the range for which the multiplying division was shown to
        // be exact.
        ASSERT_LT(std::abs(coef[i]), jpegdct::kQuantExactLimit);
        // For example, -35 with a table value of 16 must give -2, not -3.
        const int expected = coef[i] / static_cast<int>(table[i]);  // truncates toward zero
        ASSERT_EQ(fast[i], expected) << "position " << i << " q " << int(table[i]);
      }
    }
  }
}

TEST(JpegDctFast, PairedForwardMatchesTheSingleForm) {
  // The paired form uses AVX2 instructions, which a processor without them cannot execute.
  if (UCCpuLevelSupported() != UCCpuLevel::AVX2) GTEST_SKIP() << "no AVX2 on this processor";
  const auto blocks = SampleBlocks();
  for (int quality : {1, 50, 90, 100}) {
    SCOPED_TRACE(testing::Message() << "quality " << quality);
    std::uint8_t table[64];
    jpegtables::ScaleQuantTable(jpegtables::kLuminanceQuant, quality, table);
    jpegdct::QuantDivisors d;
    jpegdct::BuildQuantDivisors(table, d);
    // Pairs overlap by one block, so each block except the first and last is tried in both places.
    // The reference is the single form, which the test above ties to the plain transform.
    for (std::size_t n = 0; n + 1 < blocks.size(); ++n) {
      SCOPED_TRACE(testing::Message() << "blocks " << n << " and " << n + 1);
      // Two different blocks in one plane, apart as the encoder pairs them: side by side (Y) and
      // far apart (Cb with Cr lives in another plane).
      const std::ptrdiff_t stride = 40;
      // Alternates between touching blocks and a gap of 9 columns. The second block then starts at
      // column 9 or 18 and ends by column 25, inside the stride of 40.
      const std::ptrdiff_t apart = n % 2 ? 8 : 17;
      std::vector<std::int16_t> plane(static_cast<std::size_t>(8 * stride));
      for (int i = 0; i < 64; ++i) {
        plane[(i / 8) * stride + 1 + i % 8] = static_cast<std::int16_t>(blocks[n][i]);
        plane[(i / 8) * stride + 1 + apart + i % 8] = static_cast<std::int16_t>(blocks[n + 1][i]);
      }
      const std::int16_t* a = plane.data() + 1;
      const std::int16_t* b = a + apart;
      std::int16_t singleA[64], singleB[64], pairA[64], pairB[64];
      jpegdct::ForwardDctQuantise(a, stride, d, singleA);
      jpegdct::ForwardDctQuantise(b, stride, d, singleB);
      jpegdct::ForwardDctQuantisePairAvx2(a, b, stride, d, pairA, pairB);
      for (int i = 0; i < 64; ++i) {
        ASSERT_EQ(pairA[i], singleA[i]) << "first block, position " << i;
        ASSERT_EQ(pairB[i], singleB[i]) << "second block, position " << i;
      }
    }
  }
}

// The coefficients of a bounded block as the bounded forms take them.
std::array<std::int16_t, 64> Narrow(const std::int32_t* coef) {
  std::array<std::int16_t, 64> narrow;
  // The cast keeps a coefficient only if it fits 16 bits, so callers must pass blocks within the
  // bound.
  for (int i = 0; i < 64; ++i) narrow[static_cast<std::size_t>(i)] = static_cast<std::int16_t>(coef[i]);
  return narrow;
}

void ExpectSameInverse(const std::int32_t* coef) {
  std::int16_t plain[64], fast[64];
  jpegdct::InverseDct(coef, plain);
  // The temporary array from Narrow lives until the end of this statement, long enough for the
  // call.
  jpegdct::InverseDctBounded(Narrow(coef).data(), fast);
  // A failing ASSERT leaves only this helper; the caller's loop goes on with its next block.
  for (int i = 0; i < 64; ++i) ASSERT_EQ(fast[i], plain[i]) << "sample " << i;
}

TEST(JpegDctFast, BoundedInverseMatchesThePlainForm) {
  // The limit is treated as a budget for the sum of the magnitudes of all 64 coefficients, not for
  // each one alone.
  const std::int32_t limit = static_cast<std::int32_t>(jpegdct::kFastInverseLimit);
  std::int32_t coef[64];
  // The whole budget on one coefficient, both signs, at every position.
  for (int k = 0; k < 64; ++k) {
    for (int sign : {1, -1}) {
      for (auto& c : coef) c = 0;
      coef[k] = sign * limit;
      ExpectSameInverse(coef);
    }
  }
  // The budget spread evenly with every sign pattern of a row and of a column.
  for (int pattern = 0; pattern < 256; ++pattern) {
    for (int i = 0; i < 64; ++i) {
      const int bit = pattern >> (i % 8) & 1;
      const int bit2 = pattern >> (i / 8) & 1;
      // The sign depends on one pattern bit for the column and one for the row. With pattern 1,
      // the rest of row 0 and of column 0 is positive, and everything else, the corner included,
      // is negative. Dividing the limit by 64 keeps the sum within the budget.
      coef[i] = (bit ^ bit2 ? 1 : -1) * (limit / 64);
    }
    ExpectSameInverse(coef);
    // ... and concentrated on one row or one column.
    for (auto& c : coef) c = 0;
    // The low three bits of the pattern choose the row and the upper five give the signs, so
    // entries 5 to 7 repeat the signs of entries 0 to 2.
    for (int j = 0; j < 8; ++j)
      coef[(pattern % 8) * 8 + j] = ((pattern >> 3 >> (j % 5)) & 1 ? 1 : -1) * (limit / 8);
    ExpectSameInverse(coef);
    for (auto& c : coef) c = 0;
    for (int j = 0; j < 8; ++j)
      coef[j * 8 + pattern % 8] = ((pattern >> 3 >> (j % 5)) & 1 ? 1 : -1) * (limit / 8);
    ExpectSameInverse(coef);
  }
  // Random blocks within the budget, sparse and dense.
  Random rnd{11};
  for (int n = 0; n < 50000; ++n) {
    for (auto& c : coef) c = 0;
    // Every fourth block visits all 64 positions in order; the others make 1 to 12 random picks,
    // which may hit one position twice.
    const int count = n % 4 == 0 ? 64 : rnd.In(1, 12);
    std::int64_t left = limit;
    for (int i = 0; i < count && left > 0; ++i) {
      const int k = count == 64 ? i : rnd.In(0, 63);
      // A position picked again gives back what it already holds, as its old value is about to be
      // replaced.
      const std::int64_t used = std::abs(coef[k]);
      const int cap = static_cast<int>(std::min<std::int64_t>(left + used, n % 2 ? 2047 : limit));
      const int v = rnd.In(-cap, cap);
      // Keeps left plus the sum of magnitudes equal to the limit. With 100 left and -30 in place,
      // the cap is at most 130; drawing 50 leaves 100 + 30 - 50 = 80. Since the cap is never above
      // left + used, the budget cannot go negative.
      left += used - std::abs(v);
      coef[k] = v;
    }
    ExpectSameInverse(coef);
  }
}

TEST(JpegDctFast, DcOnlyInverseMatchesThePlainForm) {
  std::int32_t coef[64] = {};
  // The DC value is passed at its full 32 bits, without narrowing, so both forms must also agree
  // at the ends of the integer range.
  std::vector<std::int32_t> values = {INT32_MIN, INT32_MIN + 1, -1 << 20, -70000, INT32_MAX};
  for (int v = -5000; v <= 5000; ++v) values.push_back(v);
  for (std::int32_t v : values) {
    // Only the first coefficient is ever written, so the other 63 stay zero, as the DC-only form
    // assumes.
    coef[0] = v;
    std::int16_t plain[64], fast[64];
    jpegdct::InverseDct(coef, plain);
    jpegdct::InverseDctDcOnly(v, fast);
    for (int i = 0; i < 64; ++i) ASSERT_EQ(fast[i], plain[i]) << v;
  }
}

TEST(JpegDctFast, PairedBoundedInverseMatchesThePlainForm) {
  if (UCCpuLevelSupported() != UCCpuLevel::AVX2) GTEST_SKIP() << "no AVX2 on this processor";
  const std::int32_t limit = static_cast<std::int32_t>(jpegdct::kFastInverseLimit);
  // Blocks at the edges of the bound (the whole budget on one coefficient, both signs, every
  // position), then random blocks within it, sparse and dense.
  std::vector<std::vector<std::int32_t>> blocks;
  for (int k = 0; k < 64; ++k) {
    for (int sign : {1, -1}) {
      std::vector<std::int32_t> b(64, 0);
      b[k] = sign * limit;
      blocks.push_back(b);
    }
  }
  Random rnd{29};
  for (int n = 0; n < 20000; ++n) {
    std::vector<std::int32_t> b(64, 0);
    // Dense blocks fall on even and odd n here, so they occur both with the cap of 2047 and with
    // the full budget.
    const int count = n % 3 == 0 ? 64 : rnd.In(1, 12);
    std::int64_t left = limit;
    for (int i = 0; i < count && left > 0; ++i) {
      const int k = count == 64 ? i : rnd.In(0, 63);
      const std::int64_t used = std::abs(b[k]);
      const int cap = static_cast<int>(std::min<std::int64_t>(left + used, n % 2 ? 2047 : limit));
      const int v = rnd.In(-cap, cap);
      left += used - std::abs(v);
      b[k] = v;
    }
    blocks.push_back(b);
  }
  // Every block meets its neighbours in both lanes.
  for (std::size_t n = 0; n + 1 < blocks.size(); ++n) {
    const std::int32_t* a = blocks[n].data();
    const std::int32_t* b = blocks[n + 1].data();
    std::int16_t plainA[64], plainB[64], pairA[64], pairB[64];
    jpegdct::InverseDct(a, plainA);
    jpegdct::InverseDct(b, plainB);
    // The two lanes get different blocks, so a value leaking from one lane into the other would
    // show against the separately computed plain results.
    jpegdct::InverseDctBoundedPairAvx2(Narrow(a).data(), Narrow(b).data(), pairA, pairB);
    for (int i = 0; i < 64; ++i) {
      ASSERT_EQ(pairA[i], plainA[i]) << "blocks " << n << ", first lane, sample " << i;
      ASSERT_EQ(pairB[i], plainB[i]) << "blocks " << n << ", second lane, sample " << i;
    }
  }
}

}  // namespace
