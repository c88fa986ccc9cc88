#include "filters/UCPixelMoves.h"

#include "filters/UCImageDesc.h"

#include <cstring>

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#define ZUF_MOVES_X86 1
#endif

namespace {

inline std::uint32_t Load32(const std::uint8_t* p) {
  std::uint32_t v;
  std::memcpy(&v, p, 4);
  return v;
}

inline void Put32(std::uint8_t* d, std::uint32_t s, std::uint32_t keep) {
  const std::uint32_t v = (Load32(d) & keep) | (s & ~keep);
  std::memcpy(d, &v, 4);
}

void CopyPlain(std::uint8_t* d, const std::uint8_t* s, int n, std::uint32_t keep) {
  for (int i = 0; i < n; ++i) Put32(d + 4 * i, Load32(s + 4 * i), keep);
}

void ReversePlain(std::uint8_t* d, const std::uint8_t* s, int n, std::uint32_t keep) {
  for (int i = 0; i < n; ++i) Put32(d + 4 * i, Load32(s + 4 * (n - 1 - i)), keep);
}

// Every line of the run of bytes at address a. An address, not a pointer: the next tile may lie
// past the picture, where a prefetch does no harm but pointer arithmetic is not allowed.
inline void AheadRun(std::uintptr_t a, std::ptrdiff_t bytes) {
  for (std::ptrdiff_t i = 0; i < bytes; i += 64) __builtin_prefetch(reinterpret_cast<const char*>(a + i));
  __builtin_prefetch(reinterpret_cast<const char*>(a + bytes - 1));
}

// The order and read-ahead of a turn in 8 x 8 blocks. A tile visits each of its rows, source
// and destination, for a short run on a page of its own: too short for the hardware to see a
// stream, so every line would be a demand miss. The turn of a whole band goes from tile to tile
// down the source (the destination columns to the right, or to the left when the source rows
// climb), so each group of eight source rows fetches its share of the next tile's lines while
// it works on this one. Eight source rows at a time, each along its whole run of count pixels,
// the groups going down the source (the last columns first when the columns climb it):
// measured the fastest order for both directions. The kernels copy these into locals: the
// pixel stores may alias any memory the loop would otherwise have to read again.
struct TurnPlan {
  std::ptrdiff_t down;         // bytes from one source row to the next one down
  std::uintptr_t nextSource;   // the next tile's first source run
  std::ptrdiff_t nextColumns;  // bytes from this tile's destination runs to the next tile's
  int rows8, columns8, groups, rowsPerGroup;
};

inline TurnPlan PlanTurn(int count, int width, const std::uint8_t* first, std::ptrdiff_t xStep,
                         int jStep) {
  TurnPlan p;
  p.down = xStep < 0 ? -xStep : xStep;
  p.nextSource = reinterpret_cast<std::uintptr_t>(first) + (xStep < 0 ? p.down : width * p.down) +
                 (jStep < 0 ? (count - 1) * jStep : 0);
  p.nextColumns = xStep < 0 ? -4 * width : 4 * width;
  p.rows8 = count / 8 * 8;
  p.columns8 = width / 8 * 8;
  p.groups = p.columns8 / 8;
  p.rowsPerGroup = p.groups > 0 ? (count + p.groups - 1) / p.groups : 0;
  return p;
}

// Group g's share of the next tile: its eight source rows and some destination rows.
inline void FetchNextTile(std::uint8_t* const* rows, int g, int count, int width,
                          const TurnPlan& plan) {
  for (int i = 8 * g; i < 8 * g + 8; ++i) AheadRun(plan.nextSource + i * plan.down, 4 * count);
  for (int j = g * plan.rowsPerGroup; j < count && j < (g + 1) * plan.rowsPerGroup; ++j)
    AheadRun(reinterpret_cast<std::uintptr_t>(rows[j]) + plan.nextColumns, 4 * width);
}

// Columns [x0, width) of rows [j0, count) one pixel at a time.
void TurnRest(std::uint8_t* const* rows, int j0, int count, int x0, int width,
              const std::uint8_t* first, std::ptrdiff_t xStep, int jStep, std::uint32_t keep) {
  for (int x = x0; x < width; ++x) {
    const std::uint8_t* s = first + x * xStep + j0 * jStep;
    for (int j = j0; j < count; ++j, s += jStep) Put32(rows[j] + 4 * x, Load32(s), keep);
  }
}

// The plain turn: 8 x 8 blocks in the plan's order, each source run read along its row and
// each destination row written along its run, then the edges pixel by pixel.
void TurnPlain(std::uint8_t* const* rows, int count, int width, const std::uint8_t* first,
               std::ptrdiff_t xStep, int jStep, std::uint32_t keep) {
  const TurnPlan plan = PlanTurn(count, width, first, xStep, jStep);
  const int rows8 = plan.rows8, columns8 = plan.columns8, groups = plan.groups;
  for (int g = 0; g < groups; ++g) {
    const int x = (xStep < 0 ? groups - 1 - g : g) * 8;
    FetchNextTile(rows, g, count, width, plan);
    for (int j = 0; j < rows8; j += 8) {
      std::uint32_t block[8][8];
      const std::uint8_t* s = first + x * xStep + j * jStep;
      for (int i = 0; i < 8; ++i, s += xStep)
        for (int k = 0; k < 8; ++k) block[k][i] = Load32(s + k * jStep);
      for (int k = 0; k < 8; ++k) {
        std::uint8_t* d = rows[j + k] + 4 * x;
        for (int i = 0; i < 8; ++i) Put32(d + 4 * i, block[k][i], keep);
      }
    }
  }
  TurnRest(rows, 0, rows8, columns8, width, first, xStep, jStep, keep);
  TurnRest(rows, rows8, count, 0, width, first, xStep, jStep, keep);
}

// Blocks of 64 x 64: each source row is visited for 64 pixels at a time, long enough for the
// page lookups not to set the pace, and the block stays in the first cache levels.
const UCPixelMoves kPlain = {CopyPlain, ReversePlain, TurnPlain, 64, 64};

#ifdef ZUF_MOVES_X86

inline __m128i Load(const std::uint8_t* p) {
  return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
}
inline void Put(std::uint8_t* d, __m128i s, __m128i keep) {
  const __m128i v = _mm_or_si128(_mm_and_si128(Load(d), keep), _mm_andnot_si128(keep, s));
  _mm_storeu_si128(reinterpret_cast<__m128i*>(d), v);
}

void CopySse2(std::uint8_t* d, const std::uint8_t* s, int n, std::uint32_t keep) {
  const __m128i k = _mm_set1_epi32(static_cast<int>(keep));
  int i = 0;
  for (; i + 8 <= n; i += 8) {
    const __m128i a = Load(s + 4 * i), b = Load(s + 4 * i + 16);
    Put(d + 4 * i, a, k);
    Put(d + 4 * i + 16, b, k);
  }
  for (; i + 4 <= n; i += 4) Put(d + 4 * i, Load(s + 4 * i), k);
  CopyPlain(d + 4 * i, s + 4 * i, n - i, keep);
}

void ReverseSse2(std::uint8_t* d, const std::uint8_t* s, int n, std::uint32_t keep) {
  const __m128i k = _mm_set1_epi32(static_cast<int>(keep));
  int i = 0;
  for (; i + 4 <= n; i += 4)
    Put(d + 4 * i, _mm_shuffle_epi32(Load(s + 4 * (n - 4 - i)), 0x1B), k);
  ReversePlain(d + 4 * i, s, n - i, keep);
}

// Loads pixel j..j+3 of a source row (in j order) when the row runs backwards.
inline __m128i LoadRun4(const std::uint8_t* s, int jStep) {
  return jStep > 0 ? Load(s) : _mm_shuffle_epi32(Load(s - 12), 0x1B);
}

// Four destination rows from four source runs: out[j][i] = in[i][j].
inline void Transpose4(__m128i* r) {
  const __m128i t0 = _mm_unpacklo_epi32(r[0], r[1]), t1 = _mm_unpackhi_epi32(r[0], r[1]);
  const __m128i t2 = _mm_unpacklo_epi32(r[2], r[3]), t3 = _mm_unpackhi_epi32(r[2], r[3]);
  r[0] = _mm_unpacklo_epi64(t0, t2);
  r[1] = _mm_unpackhi_epi64(t0, t2);
  r[2] = _mm_unpacklo_epi64(t1, t3);
  r[3] = _mm_unpackhi_epi64(t1, t3);
}

// Columns [x0, width) of rows j0..j0+3 in 4 x 4 blocks, the last columns one by one.
inline void TurnRows4Sse2(std::uint8_t* const* rows, int j0, int x0, int width,
                          const std::uint8_t* first, std::ptrdiff_t xStep, int jStep,
                          std::uint32_t keep) {
  const __m128i k = _mm_set1_epi32(static_cast<int>(keep));
  int x = x0;
  for (; x + 4 <= width; x += 4) {
    const std::uint8_t* s = first + x * xStep + j0 * jStep;
    __m128i r[4];
    for (int i = 0; i < 4; ++i) r[i] = LoadRun4(s + i * xStep, jStep);
    Transpose4(r);
    for (int j = 0; j < 4; ++j) Put(rows[j0 + j] + 4 * x, r[j], k);
  }
  for (; x < width; ++x) {
    const std::uint8_t* s = first + x * xStep + j0 * jStep;
    for (int j = 0; j < 4; ++j) Put32(rows[j0 + j] + 4 * x, Load32(s + j * jStep), keep);
  }
}

// The 4 x 4 block of destination rows j0..j0+3 and columns x..x+3.
inline void TurnBlock4Sse2(std::uint8_t* const* rows, int j0, int x, const std::uint8_t* first,
                           std::ptrdiff_t xStep, int jStep, __m128i keep) {
  const std::uint8_t* s = first + x * xStep + j0 * jStep;
  __m128i r[4];
  for (int i = 0; i < 4; ++i) r[i] = LoadRun4(s + i * xStep, jStep);
  Transpose4(r);
  for (int j = 0; j < 4; ++j) Put(rows[j0 + j] + 4 * x, r[j], keep);
}

// Rows [j0, count) (fewer than eight) of every column: four at a time, then one by one.
inline void TurnRowsLeftSse2(std::uint8_t* const* rows, int j0, int count, int width,
                             const std::uint8_t* first, std::ptrdiff_t xStep, int jStep,
                             std::uint32_t keep) {
  int j = j0;
  for (; j + 4 <= count; j += 4) TurnRows4Sse2(rows, j, 0, width, first, xStep, jStep, keep);
  TurnRest(rows, j, count, 0, width, first, xStep, jStep, keep);
}

// 8 x 8 blocks as four 4 x 4 ones, in the plan's order with its read-ahead, where the source
// rows climb.
void TurnSse2(std::uint8_t* const* rows, int count, int width, const std::uint8_t* first,
              std::ptrdiff_t xStep, int jStep, std::uint32_t keep) {
  if (xStep > 0) {
    // Source rows going down with the destination columns: four destination rows at a time
    // along the whole tile measured faster here than the blocks below.
    TurnRowsLeftSse2(rows, 0, count, width, first, xStep, jStep, keep);
    return;
  }
  const __m128i k = _mm_set1_epi32(static_cast<int>(keep));
  const TurnPlan plan = PlanTurn(count, width, first, xStep, jStep);
  const int rows8 = plan.rows8, columns8 = plan.columns8, groups = plan.groups;
  for (int g = 0; g < groups; ++g) {
    const int x = (xStep < 0 ? groups - 1 - g : g) * 8;
    FetchNextTile(rows, g, count, width, plan);
    for (int j = 0; j < rows8; j += 8) {
      TurnBlock4Sse2(rows, j, x, first, xStep, jStep, k);
      TurnBlock4Sse2(rows, j, x + 4, first, xStep, jStep, k);
      TurnBlock4Sse2(rows, j + 4, x, first, xStep, jStep, k);
      TurnBlock4Sse2(rows, j + 4, x + 4, first, xStep, jStep, k);
    }
  }
  for (int j = 0; j + 4 <= rows8; j += 4)
    TurnRows4Sse2(rows, j, columns8, width, first, xStep, jStep, keep);
  TurnRowsLeftSse2(rows, rows8, count, width, first, xStep, jStep, keep);
}

const UCPixelMoves kSse2 = {CopySse2, ReverseSse2, TurnSse2, 64, 64};

#define ZUF_AVX2 __attribute__((target("avx2")))

ZUF_AVX2 inline __m256i Load8(const std::uint8_t* p) {
  return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
}
ZUF_AVX2 inline void Put8(std::uint8_t* d, __m256i s, __m256i keep) {
  const __m256i v = _mm256_or_si256(_mm256_and_si256(Load8(d), keep), _mm256_andnot_si256(keep, s));
  _mm256_storeu_si256(reinterpret_cast<__m256i*>(d), v);
}

// The destination is read as well as written, one stream more than a copy; reading this far
// ahead keeps the three streams flowing (a prefetch past the end of a row does not fault).
constexpr int kAhead = 2048;

inline void Ahead(const std::uint8_t* p) {
  _mm_prefetch(reinterpret_cast<const char*>(p) + kAhead, _MM_HINT_T0);
}

ZUF_AVX2 void CopyAvx2(std::uint8_t* d, const std::uint8_t* s, int n, std::uint32_t keep) {
  const __m256i k = _mm256_set1_epi32(static_cast<int>(keep));
  int i = 0;
  for (; i + 16 <= n; i += 16) {
    Ahead(s + 4 * i);
    Ahead(d + 4 * i);
    const __m256i a = Load8(s + 4 * i), b = Load8(s + 4 * i + 32);
    Put8(d + 4 * i, a, k);
    Put8(d + 4 * i + 32, b, k);
  }
  for (; i + 8 <= n; i += 8) Put8(d + 4 * i, Load8(s + 4 * i), k);
  CopyPlain(d + 4 * i, s + 4 * i, n - i, keep);
}

ZUF_AVX2 void ReverseAvx2(std::uint8_t* d, const std::uint8_t* s, int n, std::uint32_t keep) {
  const __m256i k = _mm256_set1_epi32(static_cast<int>(keep));
  const __m256i backwards = _mm256_setr_epi32(7, 6, 5, 4, 3, 2, 1, 0);
  int i = 0;
  for (; i + 16 <= n; i += 16) {
    Ahead(d + 4 * i);
    _mm_prefetch(reinterpret_cast<const char*>(s + 4 * (n - 16 - i)) - kAhead, _MM_HINT_T0);
    Put8(d + 4 * i, _mm256_permutevar8x32_epi32(Load8(s + 4 * (n - 8 - i)), backwards), k);
    Put8(d + 4 * i + 32, _mm256_permutevar8x32_epi32(Load8(s + 4 * (n - 16 - i)), backwards), k);
  }
  for (; i + 8 <= n; i += 8)
    Put8(d + 4 * i, _mm256_permutevar8x32_epi32(Load8(s + 4 * (n - 8 - i)), backwards), k);
  ReversePlain(d + 4 * i, s, n - i, keep);
}

// Eight destination rows from eight source runs: out[j][i] = in[i][j].
// The loops over the eight registers are unrolled by request: at -O2 they would otherwise keep
// the registers in memory.
ZUF_AVX2 inline void Transpose8(__m256i* r) {
  __m256i t[8], u[8];
#pragma GCC unroll 8
  for (int i = 0; i < 8; i += 2) {
    t[i] = _mm256_unpacklo_epi32(r[i], r[i + 1]);
    t[i + 1] = _mm256_unpackhi_epi32(r[i], r[i + 1]);
  }
#pragma GCC unroll 8
  for (int i = 0; i < 8; i += 4) {
    u[i] = _mm256_unpacklo_epi64(t[i], t[i + 2]);
    u[i + 1] = _mm256_unpackhi_epi64(t[i], t[i + 2]);
    u[i + 2] = _mm256_unpacklo_epi64(t[i + 1], t[i + 3]);
    u[i + 3] = _mm256_unpackhi_epi64(t[i + 1], t[i + 3]);
  }
#pragma GCC unroll 8
  for (int i = 0; i < 4; ++i) {
    r[i] = _mm256_permute2x128_si256(u[i], u[i + 4], 0x20);
    r[i + 4] = _mm256_permute2x128_si256(u[i], u[i + 4], 0x31);
  }
}

// The 8 x 8 block of destination rows j..j+7 and columns x..x+7. The way the source rows run
// (kForward: jStep > 0) is a template argument so that -O2 builds need not test it per block.
template <bool kForward>
ZUF_AVX2 inline void TurnBlock8Avx2(std::uint8_t* const* rows, int j, int x,
                                    const std::uint8_t* first, std::ptrdiff_t xStep, int jStep,
                                    __m256i keep) {
  const __m256i backwards = _mm256_setr_epi32(7, 6, 5, 4, 3, 2, 1, 0);
  const std::uint8_t* s = first + x * xStep + j * jStep;
  __m256i r[8];
#pragma GCC unroll 8
  for (int i = 0; i < 8; ++i)
    r[i] = kForward ? Load8(s + i * xStep)
                    : _mm256_permutevar8x32_epi32(Load8(s + i * xStep - 28), backwards);
  Transpose8(r);
#pragma GCC unroll 8
  for (int i = 0; i < 8; ++i) Put8(rows[j + i] + 4 * x, r[i], keep);
}

// A band of a few rows in 8 x 8 blocks, tile to tile down the source with the plan's
// read-ahead, then the edges four rows at a time.
template <bool kForward>
ZUF_AVX2 void TurnBandAvx2(std::uint8_t* const* rows, int count, int width,
                           const std::uint8_t* first, std::ptrdiff_t xStep, int jStep,
                           std::uint32_t keep) {
  const __m256i k = _mm256_set1_epi32(static_cast<int>(keep));
  const TurnPlan plan = PlanTurn(count, width, first, xStep, jStep);
  const int rows8 = plan.rows8, columns8 = plan.columns8, groups = plan.groups;
  for (int g = 0; g < groups; ++g) {
    const int x = (xStep < 0 ? groups - 1 - g : g) * 8;
    FetchNextTile(rows, g, count, width, plan);
    for (int j = 0; j < rows8; j += 8)
      TurnBlock8Avx2<kForward>(rows, j, x, first, xStep, jStep, k);
  }
  for (int j = 0; j < rows8; j += 8) {
    TurnRows4Sse2(rows, j, columns8, width, first, xStep, jStep, keep);
    TurnRows4Sse2(rows, j + 4, columns8, width, first, xStep, jStep, keep);
  }
  if (rows8 < count)
    TurnSse2(rows + rows8, count - rows8, width, first + rows8 * jStep, xStep, jStep, keep);
}

// Tiles of 16 destination rows by 32 columns: each source run of a tile is one line and each
// destination run two, so no fetched line is left half used. Every tile visits 16 source rows
// and 16 destination rows on pages of their own, too briefly for the hardware to see a stream,
// so each asks for the lines of the tile kTilesAhead further on while it works (one tile ahead
// measured too close to hide the wait, three no better than two). The tiles go down the source
// (the columns to the right, or to the left when the source rows climb), band by band.
constexpr int kTileRows = 16;
constexpr int kTileColumns = 32;
constexpr int kTilesAhead = 2;

template <bool kForward>
ZUF_AVX2 void TurnTilesAvx2(std::uint8_t* const* rows, int count, int width,
                            const std::uint8_t* first, std::ptrdiff_t xStep, int jStep,
                            __m256i keep) {
  const int across = width / kTileColumns;
  const int tiles = count / kTileRows * across;
  const auto column = [&](int t) {
    const int c = t % across;
    return (xStep < 0 ? across - 1 - c : c) * kTileColumns;
  };
  // The source run of a tile row starts at its first pixel and goes the way of jStep.
  const std::ptrdiff_t runStart = kForward ? 0 : (kTileRows - 1) * jStep;
  const std::uintptr_t source = reinterpret_cast<std::uintptr_t>(first);
  for (int t = 0; t < tiles; ++t) {
    const int j0 = t / across * kTileRows, x0 = column(t);
    const int n = t + kTilesAhead;
    const int nj = n / across * kTileRows, nx = n < tiles ? column(n) : 0;
    for (int g = 0; g < kTileColumns / 8; ++g) {
      if (n < tiles) {
        for (int i = 8 * g; i < 8 * g + 8; ++i)
          AheadRun(source + (nx + i) * xStep + nj * jStep + runStart, 4 * kTileRows);
        for (int j = 4 * g; j < 4 * g + 4; ++j)
          AheadRun(reinterpret_cast<std::uintptr_t>(rows[nj + j]) + 4 * nx, 4 * kTileColumns);
      }
      const int x = x0 + (xStep < 0 ? kTileColumns / 8 - 1 - g : g) * 8;
      TurnBlock8Avx2<kForward>(rows, j0, x, first, xStep, jStep, keep);
      TurnBlock8Avx2<kForward>(rows, j0 + 8, x, first, xStep, jStep, keep);
    }
  }
}

// The tiles, then the columns right of them in 8 x 8 blocks and four-row runs, then the rows
// below them as a band.
template <bool kForward>
ZUF_AVX2 void TurnWayAvx2(std::uint8_t* const* rows, int count, int width,
                          const std::uint8_t* first, std::ptrdiff_t xStep, int jStep,
                          std::uint32_t keep) {
  const __m256i k = _mm256_set1_epi32(static_cast<int>(keep));
  const int rows16 = count / kTileRows * kTileRows;
  const int columns32 = width / kTileColumns * kTileColumns;
  TurnTilesAvx2<kForward>(rows, rows16, width, first, xStep, jStep, k);
  for (int j = 0; j < rows16; j += 8) {
    int x = columns32;
    for (; x + 8 <= width; x += 8) TurnBlock8Avx2<kForward>(rows, j, x, first, xStep, jStep, k);
    TurnRows4Sse2(rows, j, x, width, first, xStep, jStep, keep);
    TurnRows4Sse2(rows, j + 4, x, width, first, xStep, jStep, keep);
  }
  if (rows16 < count)
    TurnBandAvx2<kForward>(rows + rows16, count - rows16, width, first + rows16 * jStep, xStep,
                           jStep, keep);
}

ZUF_AVX2 void TurnAvx2(std::uint8_t* const* rows, int count, int width, const std::uint8_t* first,
                       std::ptrdiff_t xStep, int jStep, std::uint32_t keep) {
  if (jStep > 0)
    TurnWayAvx2<true>(rows, count, width, first, xStep, jStep, keep);
  else
    TurnWayAvx2<false>(rows, count, width, first, xStep, jStep, keep);
}

// The tiles read ahead for themselves, so the block can be large: blocks of 256 to 1024 square
// measured alike; 512 x 512 keeps the pages a block touches (one to two thousand) within the
// reach of a second-level TLB.
const UCPixelMoves kAvx2 = {CopyAvx2, ReverseAvx2, TurnAvx2, kTurnRowsMost, 512};

#endif

}  // namespace

const UCPixelMoves& UCPixelMovesFor(UCCpuLevel level) {
#ifdef ZUF_MOVES_X86
  if (level == UCCpuLevel::AVX2 && UCCpuLevelSupported() == UCCpuLevel::AVX2) return kAvx2;
  if (level >= UCCpuLevel::SSE2) return kSse2;
#else
  (void)level;
#endif
  return kPlain;
}

void UCFetchAhead(const std::uint8_t* p, std::size_t bytes) {
  if (bytes > 0) AheadRun(reinterpret_cast<std::uintptr_t>(p), static_cast<std::ptrdiff_t>(bytes));
}

std::uint32_t UCUnusedBits32(int format) {
  if (format == UCPF_BGRX32) return 0xFF000000u;
  if (format == UCPF_XRGB32) return 0x000000FFu;
  return 0;
}
