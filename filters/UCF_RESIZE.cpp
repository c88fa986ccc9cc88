#include "filters/UCF_RESIZE.h"

#include "filters/UCCpuLevel.h"
#include "filters/UCCubicTable.h"
#include "filters/UCPixelMoves.h"
#include "filters/UCResult.h"
#include "filters/UCRowWriter.h"
#include "filters/UtilFilter.h"

#include <algorithm>
#include <climits>
#include <cstring>

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#endif
#include <optional>
#include <type_traits>
#include <vector>

namespace {

// The samples modes 0 and 1 compute: every sample of the pixel but the unused byte.
struct SampleList {
  int index[4];
  int count = 0;
  explicit SampleList(const UCPixelLayout& l) {
    const int unused = l.bytesPerSample == 1 ? l.unused : -1;
    for (int i = 0; i < l.samplesPerPixel; ++i)
      if (i != unused) index[count++] = i;
  }
};

template <class T>
const T* PixelAt(const UCPixelLayout& l, int x, int y) {
  return reinterpret_cast<const T*>(l.pixels + static_cast<std::ptrdiff_t>(l.stride) * y +
                                    static_cast<std::ptrdiff_t>(x) * l.bytesPerPixel);
}

// Where destination column k reads: byte offset of its left pixel, that of the right one (the
// same pixel at the last column) and the weight of the right one, 0..1023.
struct BilinearColumn {
  std::ptrdiff_t left;
  std::ptrdiff_t right;
  std::uint32_t fx;
  std::uint32_t weights;  // 1024 - fx in the low 16 bits, fx in the high ones
};

// The products of 8-bit samples fit 32 bits ((1024 * 255) * 1024 < 2^31); 16-bit ones need 64.
template <class T>
using BilinearWide = std::conditional_t<sizeof(T) == 1, std::uint32_t, std::int64_t>;

template <class T, int kCount>
void BilinearRow(std::uint8_t* d, int dstBpp, int width, const std::uint8_t* top,
                 const std::uint8_t* below, const BilinearColumn* columns, const int* index,
                 std::uint32_t fy) {
  using W = BilinearWide<T>;
  const W wy1 = fy, wy0 = 1024 - fy;
  for (int k = 0; k < width; ++k, d += dstBpp) {
    const BilinearColumn& c = columns[k];
    const W wx1 = c.fx, wx0 = 1024 - c.fx;
    const T* tl = reinterpret_cast<const T*>(top + c.left);
    const T* tr = reinterpret_cast<const T*>(top + c.right);
    const T* bl = reinterpret_cast<const T*>(below + c.left);
    const T* br = reinterpret_cast<const T*>(below + c.right);
    T* o = reinterpret_cast<T*>(d);
    for (int n = 0; n < kCount; ++n) {
      const int s = index[n];
      o[s] = static_cast<T>(((wy0 * (wx0 * tl[s] + wx1 * tr[s])) >> 20) +
                            ((wy1 * (wx0 * bl[s] + wx1 * br[s])) >> 20));
    }
  }
}

#if defined(__x86_64__) || defined(__i386__)
#define ZUF_RESIZE_X86 1
#define ZUF_AVX2 __attribute__((target("avx2")))

// Columns x .. width - 1 of a row of 8-bit pixels of four bytes one sample at a time: those the
// vector loops leave.
void BilinearTail32(std::uint8_t* d, int x, int width, const std::uint8_t* top,
                    const std::uint8_t* below, const BilinearColumn* columns, std::uint32_t fy,
                    const int* index, int count) {
  for (; x < width; ++x) {
    const BilinearColumn& c = columns[x];
    const std::uint32_t wx1 = c.fx, wx0 = 1024 - c.fx;
    for (int n = 0; n < count; ++n) {
      const int s = index[n];
      const std::uint32_t tl = top[c.left + s], tr = top[c.right + s];
      const std::uint32_t bl = below[c.left + s], br = below[c.right + s];
      d[4 * x + s] = static_cast<std::uint8_t>((((1024 - fy) * (wx0 * tl + wx1 * tr)) >> 20) +
                                               ((fy * (wx0 * bl + wx1 * br)) >> 20));
    }
  }
}

// Where the vector loops read, one array per field so that four columns come in one load: the
// byte offset of each destination column's left pixel and its weights (1024 - fx low, fx high).
// Only the leading columns whose right neighbour is the next pixel (paired: all but the last
// ones, whose right neighbour is the pixel itself) go through the vectors.
struct BilinearGather {
  std::vector<std::int32_t> left;
  std::vector<std::uint32_t> weights;
  int paired = 0;
  explicit BilinearGather(const std::vector<BilinearColumn>& columns)
      : left(columns.size()), weights(columns.size()) {
    for (std::size_t k = 0; k < columns.size(); ++k) {
      left[k] = static_cast<std::int32_t>(columns[k].left);
      weights[k] = columns[k].weights;
    }
    while (paired < static_cast<int>(columns.size()) &&
           columns[paired].right == columns[paired].left + 4)
      ++paired;
  }
};

// Two destination columns of one row of 8-bit pixels of four bytes: each column's left and
// right pixels come in one 8-byte load, are paired sample by sample as 16-bit values and
// weighed in one multiply-add, giving wx0 * left + wx1 * right of every sample (exact in 32
// bits) with the first column in the low 128-bit lane and the second in the high one.
ZUF_AVX2 inline __m256i HorizontalPair(const std::uint8_t* row, std::int32_t first,
                                       std::int32_t second, __m256i weights) {
  const __m256i pairUp = _mm256_setr_epi8(0, 1, 8, 9, 2, 3, 10, 11, 4, 5, 12, 13, 6, 7, 14, 15,
                                          0, 1, 8, 9, 2, 3, 10, 11, 4, 5, 12, 13, 6, 7, 14, 15);
  const __m128i pixels =
      _mm_unpacklo_epi64(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(row + first)),
                         _mm_loadl_epi64(reinterpret_cast<const __m128i*>(row + second)));
  return _mm256_madd_epi16(_mm256_shuffle_epi8(_mm256_cvtepu8_epi16(pixels), pairUp), weights);
}

// Two of the weights of columns x .. x + 3 (four), each spread over the four samples of a lane:
// that of column x + a in the low lane, that of x + b in the high one.
ZUF_AVX2 inline __m256i SpreadWeights(__m256i four, int a, int b) {
  return _mm256_permutevar8x32_epi32(four, _mm256_setr_epi32(a, a, a, a, b, b, b, b));
}

// (wy0 * top) >> 20 + (wy1 * below) >> 20 in each 32-bit lane, truncated as the scalar loop does.
ZUF_AVX2 inline __m256i Vertical(__m256i top, __m256i below, __m256i wy0, __m256i wy1) {
  return _mm256_add_epi32(_mm256_srli_epi32(_mm256_mullo_epi32(top, wy0), 20),
                          _mm256_srli_epi32(_mm256_mullo_epi32(below, wy1), 20));
}

// How far ahead the row loops ask for the bytes they will read: in destination columns, and in
// source bytes.
constexpr int kAhead = 64;
constexpr std::size_t kAheadBytes = 1024;

// One destination row of 8-bit pixels of four bytes, four pixels a step. The unused byte is
// computed too and then masked off (keep); the columns past the paired ones, and the last
// paired ones that make no group of four, go through the scalar loop.
ZUF_AVX2 void BilinearRow32Avx2(std::uint8_t* d, int width, const std::uint8_t* top,
                                const std::uint8_t* below, const BilinearColumn* columns,
                                const BilinearGather& gather, std::uint32_t fy, std::uint32_t keep,
                                const int* index, int count) {
  const __m256i wy0 = _mm256_set1_epi32(static_cast<int>(1024 - fy));
  const __m256i wy1 = _mm256_set1_epi32(static_cast<int>(fy));
  const __m128i k = _mm_set1_epi32(static_cast<int>(keep));
  const std::int32_t* left = gather.left.data();
  int x = 0;
  for (; x + 4 <= gather.paired; x += 4) {
    const __m256i four = _mm256_castsi128_si256(
        _mm_loadu_si128(reinterpret_cast<const __m128i*>(gather.weights.data() + x)));
    // Columns x and x + 2 in one vector, x + 1 and x + 3 in the other: the packs below work
    // within lanes and so bring the four into order.
    const __m256i w02 = SpreadWeights(four, 0, 2), w13 = SpreadWeights(four, 1, 3);
    const std::int32_t* l = left + x;
    // The source rows come from memory once each, jumping from row to row: reading ahead of
    // the columns keeps the loads from waiting on them.
    const std::int32_t ahead = left[std::min(x + kAhead, gather.paired - 1)];
    _mm_prefetch(reinterpret_cast<const char*>(top + ahead), _MM_HINT_T0);
    _mm_prefetch(reinterpret_cast<const char*>(below + ahead), _MM_HINT_T0);
    const __m256i v02 = Vertical(HorizontalPair(top, l[0], l[2], w02),
                                 HorizontalPair(below, l[0], l[2], w02), wy0, wy1);
    const __m256i v13 = Vertical(HorizontalPair(top, l[1], l[3], w13),
                                 HorizontalPair(below, l[1], l[3], w13), wy0, wy1);
    const __m256i words = _mm256_packs_epi32(v02, v13);  // x, x + 1 | x + 2, x + 3
    const __m256i bytes = _mm256_packus_epi16(words, words);
    const __m128i pixels = _mm256_castsi256_si128(_mm256_permute4x64_epi64(bytes, 0x08));
    std::uint8_t* o = d + 4 * x;
    const __m128i old = _mm_loadu_si128(reinterpret_cast<const __m128i*>(o));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(o),
                     _mm_or_si128(_mm_and_si128(old, k), _mm_andnot_si128(k, pixels)));
  }
  BilinearTail32(d, x, width, top, below, columns, fy, index, count);
}

// The row loop above with SSE2 only, two pixels a step: one 8-byte load per pixel and row, its
// left and right samples paired by unpacks for the multiply-add, and the 32-bit vertical
// products made as 64-bit ones in the even and the odd lanes (they stay below 2^28).
inline __m128i HorizontalSse2(const std::uint8_t* row, std::int32_t offset, __m128i weights) {
  const __m128i pixels =
      _mm_unpacklo_epi8(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(row + offset)),
                        _mm_setzero_si128());
  return _mm_madd_epi16(_mm_unpacklo_epi16(pixels, _mm_srli_si128(pixels, 8)), weights);
}

inline __m128i MulShift20Sse2(__m128i h, __m128i w) {
  const __m128i even = _mm_srli_epi64(_mm_mul_epu32(h, w), 20);
  const __m128i odd = _mm_srli_epi64(_mm_mul_epu32(_mm_srli_epi64(h, 32), w), 20);
  return _mm_or_si128(even, _mm_slli_epi64(odd, 32));
}

void BilinearRow32Sse2(std::uint8_t* d, int width, const std::uint8_t* top,
                       const std::uint8_t* below, const BilinearColumn* columns,
                       const BilinearGather& gather, std::uint32_t fy, std::uint32_t keep,
                       const int* index, int count) {
  const __m128i wy0 = _mm_set1_epi32(static_cast<int>(1024 - fy));
  const __m128i wy1 = _mm_set1_epi32(static_cast<int>(fy));
  const __m128i k = _mm_set1_epi32(static_cast<int>(keep));
  const std::int32_t* left = gather.left.data();
  const std::uint32_t* weights = gather.weights.data();
  int x = 0;
  for (; x + 2 <= gather.paired; x += 2) {
    const std::int32_t ahead = left[std::min(x + kAhead, gather.paired - 1)];
    _mm_prefetch(reinterpret_cast<const char*>(top + ahead), _MM_HINT_T0);
    _mm_prefetch(reinterpret_cast<const char*>(below + ahead), _MM_HINT_T0);
    const __m128i wa = _mm_set1_epi32(static_cast<int>(weights[x]));
    const __m128i wb = _mm_set1_epi32(static_cast<int>(weights[x + 1]));
    const __m128i va =
        _mm_add_epi32(MulShift20Sse2(HorizontalSse2(top, left[x], wa), wy0),
                      MulShift20Sse2(HorizontalSse2(below, left[x], wa), wy1));
    const __m128i vb =
        _mm_add_epi32(MulShift20Sse2(HorizontalSse2(top, left[x + 1], wb), wy0),
                      MulShift20Sse2(HorizontalSse2(below, left[x + 1], wb), wy1));
    const __m128i words = _mm_packs_epi32(va, vb);
    const __m128i pixels = _mm_packus_epi16(words, words);
    std::uint8_t* o = d + 4 * x;
    const __m128i old = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(o));
    _mm_storel_epi64(reinterpret_cast<__m128i*>(o),
                     _mm_or_si128(_mm_and_si128(old, k), _mm_andnot_si128(k, pixels)));
  }
  BilinearTail32(d, x, width, top, below, columns, fy, index, count);
}

// The same values in two passes, for pictures made taller, whose destination rows share source
// rows: the horizontal sums wx0 * left + wx1 * right of one source row (every sample of every
// destination column, exact in 32 bits) are made once and kept while rows use them, and each
// destination row only weighs two kept rows.
ZUF_AVX2 void BilinearSums32Avx2(int* sums, int width, const std::uint8_t* row,
                                 const BilinearColumn* columns, const BilinearGather& gather) {
  const std::int32_t* left = gather.left.data();
  int x = 0;
  for (; x + 4 <= gather.paired; x += 4) {
    const __m256i four = _mm256_castsi128_si256(
        _mm_loadu_si128(reinterpret_cast<const __m128i*>(gather.weights.data() + x)));
    const std::int32_t* l = left + x;
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(sums + 4 * x),
                        HorizontalPair(row, l[0], l[1], SpreadWeights(four, 0, 1)));
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(sums + 4 * x + 8),
                        HorizontalPair(row, l[2], l[3], SpreadWeights(four, 2, 3)));
  }
  for (; x < width; ++x) {
    const BilinearColumn& c = columns[x];
    for (int s = 0; s < 4; ++s)
      sums[4 * x + s] = static_cast<int>((1024 - c.fx) * row[c.left + s] + c.fx * row[c.right + s]);
  }
}

// Pixels x and x + 1 weighed: (wy0 * top) >> 20 + (wy1 * below) >> 20 in each sample.
ZUF_AVX2 inline __m256i Weigh2(const int* top, const int* below, int x, __m256i wy0, __m256i wy1) {
  const __m256i t = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(top + 4 * x));
  const __m256i b = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(below + 4 * x));
  return Vertical(t, b, wy0, wy1);
}

ZUF_AVX2 void BilinearWeigh32Avx2(std::uint8_t* d, int width, const int* top, const int* below,
                                  std::uint32_t fy, std::uint32_t keep) {
  const __m256i wy0 = _mm256_set1_epi32(static_cast<int>(1024 - fy));
  const __m256i wy1 = _mm256_set1_epi32(static_cast<int>(fy));
  const __m256i k = _mm256_set1_epi32(static_cast<int>(keep));
  // The packs work within 128-bit halves and leave the pixels as x, x+2, x+4, x+6, x+1, x+3,
  // x+5, x+7; the permutation puts them back in order.
  const __m256i order = _mm256_setr_epi32(0, 4, 1, 5, 2, 6, 3, 7);
  int x = 0;
  for (; x + 8 <= width; x += 8) {
    const __m256i words = _mm256_packs_epi32(Weigh2(top, below, x, wy0, wy1),
                                             Weigh2(top, below, x + 2, wy0, wy1));
    const __m256i words2 = _mm256_packs_epi32(Weigh2(top, below, x + 4, wy0, wy1),
                                              Weigh2(top, below, x + 6, wy0, wy1));
    const __m256i bytes =
        _mm256_permutevar8x32_epi32(_mm256_packus_epi16(words, words2), order);
    std::uint8_t* o = d + 4 * x;
    // The destination is read for its unused bytes, from memory on large pictures: asking for
    // it ahead keeps the loads from waiting on it.
    _mm_prefetch(reinterpret_cast<const char*>(d + 4 * std::min(x + 4 * kAhead, width - 1)),
                 _MM_HINT_T0);
    const __m256i old = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(o));
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(o),
                        _mm256_or_si256(_mm256_and_si256(old, k), _mm256_andnot_si256(k, bytes)));
  }
  for (; x < width; ++x)
    for (int s = 0; s < 4; ++s) {
      if ((keep >> (8 * s)) & 0xFF) continue;
      const std::uint32_t t = static_cast<std::uint32_t>(top[4 * x + s]);
      const std::uint32_t b = static_cast<std::uint32_t>(below[4 * x + s]);
      d[4 * x + s] = static_cast<std::uint8_t>((((1024 - fy) * t) >> 20) + ((fy * b) >> 20));
    }
}
#endif

template <class T>
void Bilinear(UCRowWriter& out, const UCPixelLayout& src, const UCPixelLayout& dst) {
  const SampleList samples(src);
  const std::int64_t sx = static_cast<std::int64_t>(src.width) * 1024 / dst.width;
  const std::int64_t sy = static_cast<std::int64_t>(src.lines) * 1024 / dst.lines;
  const int bpp = src.bytesPerPixel;
  std::vector<BilinearColumn> columns(static_cast<std::size_t>(dst.width));
  for (int k = 0; k < dst.width; ++k) {
    const std::int64_t X = k * sx;
    const int x0 = static_cast<int>(X >> 10);
    const std::ptrdiff_t left = static_cast<std::ptrdiff_t>(x0) * bpp;
    const std::uint32_t fx = static_cast<std::uint32_t>(X & 1023);
    columns[k] = {left, left + (x0 < src.width - 1 ? bpp : 0), fx, (fx << 16) | (1024 - fx)};
  }
#ifdef ZUF_RESIZE_X86
  const std::uint32_t keep = UCUnusedBits32(src.format);
  const bool four = sizeof(T) == 1 && keep != 0 && dst.bytesPerPixel == 4;
  const bool avx2 = four && UCCpuLevelInUse() == UCCpuLevel::AVX2;
  const bool sse2 = four && UCCpuLevelInUse() == UCCpuLevel::SSE2;
#endif
#ifdef ZUF_RESIZE_X86
  std::optional<BilinearGather> gather;
  if (avx2 || sse2) gather.emplace(columns);
  if (avx2 && dst.lines > src.lines) {
    // Two kept rows of sums, each with the source row it holds.
    std::vector<int> kept(static_cast<std::size_t>(dst.width) * 8);
    int* slot[2] = {kept.data(), kept.data() + static_cast<std::size_t>(dst.width) * 4};
    int holds[2] = {-1, -1};
    auto sumsOf = [&](int y, int other) {
      for (int i = 0; i < 2; ++i)
        if (holds[i] == y) return slot[i];
      const int i = holds[0] == other ? 1 : 0;
      BilinearSums32Avx2(slot[i], dst.width,
                         src.pixels + static_cast<std::ptrdiff_t>(src.stride) * y, columns.data(),
                         *gather);
      holds[i] = y;
      return slot[i];
    };
    for (int j = 0; j < dst.lines && out.Row(); ++j) {
      const std::int64_t Y = j * sy;
      const int y0 = static_cast<int>(Y >> 10);
      const int y1 = y0 + 1 < src.lines ? y0 + 1 : y0;
      const int* top = sumsOf(y0, y1);
      const int* below = sumsOf(y1, y0);
      BilinearWeigh32Avx2(out.Row(), dst.width, top, below, static_cast<std::uint32_t>(Y & 1023),
                          keep);
      out.Advance();
    }
    return;
  }
#endif
  auto row = BilinearRow<T, 1>;
  if (samples.count == 3) row = BilinearRow<T, 3>;
  else if (samples.count == 4) row = BilinearRow<T, 4>;
  else if (samples.count == 2) row = BilinearRow<T, 2>;
  for (int j = 0; j < dst.lines && out.Row(); ++j) {
    const std::int64_t Y = j * sy;
    const int y0 = static_cast<int>(Y >> 10);
    const std::uint32_t fy = static_cast<std::uint32_t>(Y & 1023);
    const std::uint8_t* top = src.pixels + static_cast<std::ptrdiff_t>(src.stride) * y0;
    // The last source row has no row below it: it pairs with itself.
    const std::uint8_t* below = y0 + 1 < src.lines ? top + src.stride : top;
#ifdef ZUF_RESIZE_X86
    if (avx2) {
      BilinearRow32Avx2(out.Row(), dst.width, top, below, columns.data(), *gather, fy, keep,
                        samples.index, samples.count);
      out.Advance();
      continue;
    }
    if (sse2) {
      BilinearRow32Sse2(out.Row(), dst.width, top, below, columns.data(), *gather, fy, keep,
                        samples.index, samples.count);
      out.Advance();
      continue;
    }
#endif
    row(out.Row(), dst.bytesPerPixel, dst.width, top, below, columns.data(), samples.index, fy);
    out.Advance();
  }
}

#ifdef ZUF_RESIZE_X86
// The cubic passes for 8-bit pixels of four bytes, every sample (the unused one too) computed in
// 32-bit lanes: the vertical sums stay below 1536 * 255 and the horizontal ones below
// 1536 * 1536 * 255 + 2^19 < 2^31, so the 32-bit arithmetic is exact and gives the scalar
// loop's values. The unused byte of the destination is kept (keep).
ZUF_AVX2 inline __m256i Widen8(const std::uint8_t* p) {
  return _mm256_cvtepu8_epi32(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(p)));
}

ZUF_AVX2 inline __m256i Both(__m128i a, __m128i b) {
  return _mm256_inserti128_si256(_mm256_castsi128_si256(a), b, 1);
}

inline __m128i Load4(const int* p) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p)); }

ZUF_AVX2 void CubicVertical32Avx2(int* b, int width, const std::uint8_t* const* rows,
                                  const std::int16_t* w) {
  const __m256i w0 = _mm256_set1_epi32(w[0]), w1 = _mm256_set1_epi32(w[1]);
  const __m256i w2 = _mm256_set1_epi32(w[2]), w3 = _mm256_set1_epi32(w[3]);
  int x = 0;
  for (; x + 2 <= width; x += 2) {
    const std::ptrdiff_t at = static_cast<std::ptrdiff_t>(x) * 4;
    __m256i v = _mm256_mullo_epi32(Widen8(rows[0] + at), w0);
    v = _mm256_add_epi32(v, _mm256_mullo_epi32(Widen8(rows[1] + at), w1));
    v = _mm256_add_epi32(v, _mm256_mullo_epi32(Widen8(rows[2] + at), w2));
    v = _mm256_add_epi32(v, _mm256_mullo_epi32(Widen8(rows[3] + at), w3));
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(b + at), v);
  }
  for (; x < width; ++x)
    for (int s = 0; s < 4; ++s) {
      const std::ptrdiff_t at = static_cast<std::ptrdiff_t>(x) * 4 + s;
      b[at] = w[0] * rows[0][at] + w[1] * rows[1][at] + w[2] * rows[2][at] + w[3] * rows[3][at];
    }
}

ZUF_AVX2 void CubicHorizontal32Avx2(std::uint8_t* d, int width, const int* buffer,
                                    const int* columns, const std::uint8_t* phases,
                                    const UCCubicRow* table, std::uint32_t keep) {
  const __m128i k = _mm_set1_epi32(static_cast<int>(keep));
  const __m256i round = _mm256_set1_epi32(0x80000);
  int i = 0;
  for (; i + 2 <= width; i += 2) {
    const std::int16_t* ha = table[phases[i]];
    const std::int16_t* hb = table[phases[i + 1]];
    const int* ca = buffer + static_cast<std::ptrdiff_t>(columns[i]) * 4;
    const int* cb = buffer + static_cast<std::ptrdiff_t>(columns[i + 1]) * 4;
    __m256i v = round;
    for (int t = 0; t < 4; ++t)
      v = _mm256_add_epi32(v, _mm256_mullo_epi32(Both(Load4(ca + 4 * t), Load4(cb + 4 * t)),
                                                 Both(_mm_set1_epi32(ha[t]), _mm_set1_epi32(hb[t]))));
    v = _mm256_srai_epi32(v, 20);
    const __m128i words = _mm_packs_epi32(_mm256_castsi256_si128(v), _mm256_extracti128_si256(v, 1));
    const __m128i bytes = _mm_packus_epi16(words, words);  // the clamp to 0..255
    std::uint8_t* o = d + 4 * static_cast<std::ptrdiff_t>(i);
    const __m128i old = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(o));
    _mm_storel_epi64(reinterpret_cast<__m128i*>(o),
                     _mm_or_si128(_mm_and_si128(old, k), _mm_andnot_si128(k, bytes)));
  }
  for (; i < width; ++i) {
    const std::int16_t* h = table[phases[i]];
    const int* c = buffer + static_cast<std::ptrdiff_t>(columns[i]) * 4;
    std::uint8_t* o = d + 4 * static_cast<std::ptrdiff_t>(i);
    for (int s = 0; s < 4; ++s) {
      if ((keep >> (8 * s)) & 0xFF) continue;
      const int v = (h[0] * c[s] + h[1] * c[4 + s] + h[2] * c[8 + s] + h[3] * c[12 + s] + 0x80000) >> 20;
      o[s] = static_cast<std::uint8_t>(std::clamp(v, 0, 255));
    }
  }
}
#endif

template <class T>
void Cubic(UCRowWriter& out, const UCPixelLayout& src, const UCPixelLayout& dst,
           const int* columns, const std::uint8_t* phases, int* buffer) {
  const SampleList samples(src);
  const UCCubicRow* table = GetCubicTable();
  const int spp = src.samplesPerPixel;
  const int count = samples.count;
  const std::int64_t maxValue = static_cast<T>(~T(0));
  const std::int64_t Hs = src.lines, Hd = dst.lines;
  bool avx2 = false;
#ifdef ZUF_RESIZE_X86
  const std::uint32_t keep = UCUnusedBits32(src.format);
  avx2 = sizeof(T) == 1 && keep != 0 && spp == 4 && src.bytesPerPixel == 4 &&
         dst.bytesPerPixel == 4 && UCCpuLevelInUse() == UCCpuLevel::AVX2;
#endif
  for (int j = 0; j < dst.lines && out.Row(); ++j) {
    int y = 0, q = 0;
    if (Hd > 1) {
      y = static_cast<int>(j * (Hs - 1) / (Hd - 1));
      q = static_cast<int>((j * (Hs - 1) * 64 / (Hd - 1)) & 63);
    }
    const std::int16_t* w = table[q];
    const T* rows[4];
    for (int o = 0; o < 4; ++o) {
      const int r = std::clamp(y - 1 + o, 0, src.lines - 1);
      rows[o] = reinterpret_cast<const T*>(src.pixels + static_cast<std::ptrdiff_t>(src.stride) * r);
    }
    // Vertical pass into the row buffer, one padding pixel on the left and two on the right.
    const int step = src.bytesPerPixel / static_cast<int>(sizeof(T));
    int* b = buffer + spp;
#ifdef ZUF_RESIZE_X86
    if (avx2) {
      const std::uint8_t* bytes[4];
      for (int o = 0; o < 4; ++o) bytes[o] = reinterpret_cast<const std::uint8_t*>(rows[o]);
      CubicVertical32Avx2(b, src.width, bytes, w);
    }
#endif
    for (int x = 0; x < (avx2 ? 0 : src.width); ++x, b += spp) {
      const std::ptrdiff_t at = static_cast<std::ptrdiff_t>(x) * step;
      for (int n = 0; n < count; ++n) {
        const int s = samples.index[n];
        b[s] = w[0] * rows[0][at + s] + w[1] * rows[1][at + s] + w[2] * rows[2][at + s] +
               w[3] * rows[3][at + s];
      }
    }
    std::memcpy(buffer, buffer + spp, sizeof(int) * spp);
    const int* last = buffer + static_cast<std::ptrdiff_t>(src.width) * spp;
    std::memcpy(buffer + static_cast<std::ptrdiff_t>(src.width + 1) * spp, last, sizeof(int) * spp);
    std::memcpy(buffer + static_cast<std::ptrdiff_t>(src.width + 2) * spp, last, sizeof(int) * spp);
    // Horizontal pass.
    std::uint8_t* d = out.Row();
#ifdef ZUF_RESIZE_X86
    if (avx2) {
      CubicHorizontal32Avx2(d, dst.width, buffer, columns, phases, table, keep);
      out.Advance();
      continue;
    }
#endif
    for (int i = 0; i < dst.width; ++i, d += dst.bytesPerPixel) {
      const std::int16_t* h = table[phases[i]];
      const int* c = buffer + static_cast<std::ptrdiff_t>(columns[i]) * spp;  // column x - 1
      T* o = reinterpret_cast<T*>(d);
      for (int n = 0; n < count; ++n) {
        const int s = samples.index[n];
        std::int64_t v = static_cast<std::int64_t>(h[0]) * c[s] +
                         static_cast<std::int64_t>(h[1]) * c[spp + s] +
                         static_cast<std::int64_t>(h[2]) * c[2 * spp + s] +
                         static_cast<std::int64_t>(h[3]) * c[3 * spp + s];
        v = (v + 0x80000) >> 20;
        o[s] = static_cast<T>(std::clamp<std::int64_t>(v, 0, maxValue));
      }
    }
    out.Advance();
  }
}

// floor(sum / area) without a division: the double quotient is off by at most one, which the
// two checks put right (sums and areas are far below 2^53).
inline std::uint64_t DivideByArea(std::uint64_t sum, std::uint64_t area, double inverse) {
  std::uint64_t q = static_cast<std::uint64_t>(static_cast<double>(sum) * inverse);
  if (q * area > sum) --q;
  else if ((q + 1) * area <= sum) ++q;
  return q;
}

// Where each destination column of an area average starts in the source and how many source
// columns it takes (the last one takes hx, as the last row takes hy).
struct AreaColumns {
  std::vector<int> first, count;
  AreaColumns(const UCPixelLayout& src, const UCPixelLayout& dst)
      : first(static_cast<std::size_t>(dst.width)), count(first.size()) {
    const int hx = src.width / dst.width;
    const std::int64_t sx = static_cast<std::int64_t>(src.width) * 1024 / dst.width;
    for (int k = 0; k < dst.width; ++k) {
      first[k] = static_cast<int>((k * sx) >> 10);
      count[k] = k == dst.width - 1 ? hx : static_cast<int>(((k + 1) * sx) >> 10) - first[k];
    }
  }
};

// The first source row of destination row j and how many rows it takes.
inline void AreaRows(const UCPixelLayout& src, const UCPixelLayout& dst, int j, int* first,
                     int* rows) {
  const std::int64_t sy = static_cast<std::int64_t>(src.lines) * 1024 / dst.lines;
  *first = static_cast<int>((j * sy) >> 10);
  *rows = j == dst.lines - 1 ? src.lines / dst.lines
                             : static_cast<int>(((j + 1) * sy) >> 10) - *first;
}

// The source rows of one destination row are first summed per sample into a row of column sums
// (a loop the compiler vectorises), then each destination pixel adds its columns.
template <class T, class Sum>
void AreaAverageRows(UCRowWriter& out, const UCPixelLayout& src, const UCPixelLayout& dst) {
  const bool gray = src.samplesPerPixel == 1;
  const int srcIdx[3] = {gray ? 0 : src.red, gray ? 0 : src.green, gray ? 0 : src.blue};
  const int dstIdx[3] = {gray ? 0 : dst.red, gray ? 0 : dst.green, gray ? 0 : dst.blue};
  const int channels = gray ? 1 : 3;
  const int step = src.bytesPerPixel / static_cast<int>(sizeof(T));
  const std::size_t samples = static_cast<std::size_t>(src.width) * step;
  std::vector<Sum> columns(samples);
  const AreaColumns spans(src, dst);
  for (int j = 0; j < dst.lines && out.Row(); ++j) {
    int y0 = 0, rows = 0;
    AreaRows(src, dst, j, &y0, &rows);
    std::fill(columns.begin(), columns.end(), Sum(0));
    for (int y = y0; y < y0 + rows; ++y) {
      const T* p = PixelAt<T>(src, 0, y);
      Sum* c = columns.data();
      for (std::size_t i = 0; i < samples; ++i) c[i] += p[i];
    }
    std::uint8_t* d = out.Row();
    std::uint64_t lastArea = 0;
    double inverse = 0;
    for (int k = 0; k < dst.width; ++k, d += dst.bytesPerPixel) {
      const int cols = spans.count[k];
      const Sum* c = columns.data() + static_cast<std::size_t>(spans.first[k]) * step;
      std::uint64_t sum[3] = {0, 0, 0};
      for (int x = 0; x < cols; ++x, c += step)
        for (int n = 0; n < channels; ++n) sum[n] += c[srcIdx[n]];
      const std::uint64_t area = static_cast<std::uint64_t>(rows) * cols;
      if (area != lastArea) {
        lastArea = area;
        inverse = 1.0 / static_cast<double>(area);
      }
      T* o = reinterpret_cast<T*>(d);
      for (int n = 0; n < channels; ++n)
        o[dstIdx[n]] = static_cast<T>(DivideByArea(sum[n], area, inverse));
    }
    out.Advance();
  }
}

#ifdef ZUF_RESIZE_X86
// The area average of 8-bit pixels of four bytes, source and destination of one format, with
// AVX2 or SSE2: every sample computed in 32-bit lanes and the unused one masked off (keep). It
// needs the column sums of a destination row to fit 16 bits ((hy + 1) * 255 <= 65535) and 257
// areas to fit 31 bits.
bool AreaFitsVector32(const UCPixelLayout& src, const UCPixelLayout& dst) {
  const std::int64_t rowsMost = src.lines / dst.lines + 1, colsMost = src.width / dst.width + 1;
  return rowsMost * 255 <= 0xFFFF && rowsMost * colsMost * 257 <= INT_MAX;
}

// The column sums of rows source rows from row on, 16 bits each: 64 source bytes a step, each
// summed down the rows in registers, so that every sum is stored once.
ZUF_AVX2 inline __m256i Widen16(const std::uint8_t* p) {
  return _mm256_cvtepu8_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p)));
}

ZUF_AVX2 void AreaColumnSums16Avx2(std::uint16_t* sums, std::size_t count, const std::uint8_t* row,
                                   std::ptrdiff_t stride, int rows) {
  std::size_t i = 0;
  for (; i + 64 <= count; i += 64) {
    const std::uint8_t* p = row + i;
    // Each row is read from memory once, as many rows at a time as are summed: reading ahead
    // keeps the loads from waiting on them.
    const std::ptrdiff_t ahead =
        static_cast<std::ptrdiff_t>(std::min(i + kAheadBytes, count - 1) - i);
    _mm_prefetch(reinterpret_cast<const char*>(p + ahead), _MM_HINT_T0);
    __m256i a = Widen16(p), b = Widen16(p + 16), c = Widen16(p + 32), d = Widen16(p + 48);
    for (int y = 1; y < rows; ++y) {
      p += stride;
      _mm_prefetch(reinterpret_cast<const char*>(p + ahead), _MM_HINT_T0);
      a = _mm256_add_epi16(a, Widen16(p));
      b = _mm256_add_epi16(b, Widen16(p + 16));
      c = _mm256_add_epi16(c, Widen16(p + 32));
      d = _mm256_add_epi16(d, Widen16(p + 48));
    }
    __m256i* o = reinterpret_cast<__m256i*>(sums + i);
    _mm256_storeu_si256(o, a);
    _mm256_storeu_si256(o + 1, b);
    _mm256_storeu_si256(o + 2, c);
    _mm256_storeu_si256(o + 3, d);
  }
  for (; i + 16 <= count; i += 16) {
    const std::uint8_t* p = row + i;
    __m256i a = Widen16(p);
    for (int y = 1; y < rows; ++y) a = _mm256_add_epi16(a, Widen16(p += stride));
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(sums + i), a);
  }
  for (; i < count; ++i) {
    unsigned sum = 0;
    for (int y = 0; y < rows; ++y) sum += row[static_cast<std::ptrdiff_t>(y) * stride + i];
    sums[i] = static_cast<std::uint16_t>(sum);
  }
}

ZUF_AVX2 inline __m128i Widen32(const std::uint16_t* p) {
  return _mm_cvtepu16_epi32(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(p)));
}

// The four samples of destination column k added over its source columns, in 32 bits.
ZUF_AVX2 inline __m128i AreaColumn(const std::uint16_t* sums, const AreaColumns& spans, int k) {
  const std::uint16_t* c = sums + static_cast<std::ptrdiff_t>(spans.first[k]) * 4;
  __m128i a = Widen32(c), b = _mm_setzero_si128();
  const int cols = spans.count[k];
  int x = 1;
  for (; x + 2 <= cols; x += 2) {
    a = _mm_add_epi32(a, Widen32(c + 4 * x));
    b = _mm_add_epi32(b, Widen32(c + 4 * x + 4));
  }
  if (x < cols) a = _mm_add_epi32(a, Widen32(c + 4 * x));
  return _mm_add_epi32(a, b);
}

// floor(sum / area) in each lane. The float estimate of the quotient (at most 255, three
// roundings of at most 2^-24 each) is off by less than 2^-15, so once truncated it is off by at
// most one, which the two checks of DivideByArea put right; the products stay below 257 * area.
ZUF_AVX2 inline __m256i DivideByArea8(__m256i sum, __m256i area, __m256 inverse) {
  const __m256i q = _mm256_cvttps_epi32(_mm256_mul_ps(_mm256_cvtepi32_ps(sum), inverse));
  const __m256i product = _mm256_mullo_epi32(q, area);
  const __m256i over = _mm256_cmpgt_epi32(product, sum);  // -1 where q * area > sum
  const __m256i short1 = _mm256_andnot_si256(
      _mm256_cmpgt_epi32(_mm256_add_epi32(product, area), sum), _mm256_set1_epi32(1));
  return _mm256_add_epi32(_mm256_add_epi32(q, over), short1);
}

// One destination row from its 16-bit column sums, four pixels a step; area and inverse hold
// each column's area (rows * columns) and 1 / area.
ZUF_AVX2 void AreaRow32Avx2(std::uint8_t* d, int width, const std::uint16_t* sums,
                            const AreaColumns& spans, const std::int32_t* area,
                            const float* inverse, std::uint32_t keep) {
  const __m128i k = _mm_set1_epi32(static_cast<int>(keep));
  const __m256i spread02 = _mm256_setr_epi32(0, 0, 0, 0, 2, 2, 2, 2);
  const __m256i spread13 = _mm256_setr_epi32(1, 1, 1, 1, 3, 3, 3, 3);
  int x = 0;
  for (; x + 4 <= width; x += 4) {
    const __m256i a =
        _mm256_castsi128_si256(_mm_loadu_si128(reinterpret_cast<const __m128i*>(area + x)));
    const __m256 v = _mm256_castps128_ps256(_mm_loadu_ps(inverse + x));
    // Columns x and x + 2 in one vector, x + 1 and x + 3 in the other, as the packs want them.
    const __m256i q02 = DivideByArea8(
        Both(AreaColumn(sums, spans, x), AreaColumn(sums, spans, x + 2)),
        _mm256_permutevar8x32_epi32(a, spread02), _mm256_permutevar8x32_ps(v, spread02));
    const __m256i q13 = DivideByArea8(
        Both(AreaColumn(sums, spans, x + 1), AreaColumn(sums, spans, x + 3)),
        _mm256_permutevar8x32_epi32(a, spread13), _mm256_permutevar8x32_ps(v, spread13));
    const __m256i words = _mm256_packs_epi32(q02, q13);  // x, x + 1 | x + 2, x + 3
    const __m256i bytes = _mm256_packus_epi16(words, words);
    const __m128i pixels = _mm256_castsi256_si128(_mm256_permute4x64_epi64(bytes, 0x08));
    std::uint8_t* o = d + 4 * static_cast<std::ptrdiff_t>(x);
    const __m128i old = _mm_loadu_si128(reinterpret_cast<const __m128i*>(o));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(o),
                     _mm_or_si128(_mm_and_si128(old, k), _mm_andnot_si128(k, pixels)));
  }
  for (; x < width; ++x) {
    alignas(16) std::uint32_t sum[4];
    _mm_store_si128(reinterpret_cast<__m128i*>(sum), AreaColumn(sums, spans, x));
    for (int s = 0; s < 4; ++s)
      if (!((keep >> (8 * s)) & 0xFF))
        d[4 * x + s] = static_cast<std::uint8_t>(
            DivideByArea(sum[s], static_cast<std::uint64_t>(area[x]), 1.0 / area[x]));
  }
}

// The same steps with SSE2 only, two destination pixels a step; the 32-bit products of the
// checks (below 2^31) are made as 64-bit ones in the even and the odd lanes.
void AreaColumnSums16Sse2(std::uint16_t* sums, std::size_t count, const std::uint8_t* row,
                          std::ptrdiff_t stride, int rows) {
  const __m128i z = _mm_setzero_si128();
  std::size_t i = 0;
  for (; i + 32 <= count; i += 32) {
    const std::uint8_t* p = row + i;
    const std::ptrdiff_t ahead =
        static_cast<std::ptrdiff_t>(std::min(i + kAheadBytes, count - 1) - i);
    __m128i a = z, b = z, c = z, d = z;
    for (int y = 0; y < rows; ++y, p += stride) {
      _mm_prefetch(reinterpret_cast<const char*>(p + ahead), _MM_HINT_T0);
      const __m128i lo = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
      const __m128i hi = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 16));
      a = _mm_add_epi16(a, _mm_unpacklo_epi8(lo, z));
      b = _mm_add_epi16(b, _mm_unpackhi_epi8(lo, z));
      c = _mm_add_epi16(c, _mm_unpacklo_epi8(hi, z));
      d = _mm_add_epi16(d, _mm_unpackhi_epi8(hi, z));
    }
    __m128i* o = reinterpret_cast<__m128i*>(sums + i);
    _mm_storeu_si128(o, a);
    _mm_storeu_si128(o + 1, b);
    _mm_storeu_si128(o + 2, c);
    _mm_storeu_si128(o + 3, d);
  }
  for (; i < count; ++i) {
    unsigned sum = 0;
    for (int y = 0; y < rows; ++y) sum += row[static_cast<std::ptrdiff_t>(y) * stride + i];
    sums[i] = static_cast<std::uint16_t>(sum);
  }
}

inline __m128i AreaColumnSse2(const std::uint16_t* sums, const AreaColumns& spans, int k) {
  const std::uint16_t* c = sums + static_cast<std::ptrdiff_t>(spans.first[k]) * 4;
  const __m128i z = _mm_setzero_si128();
  __m128i a = z, b = z;
  const int cols = spans.count[k];
  int x = 0;
  // Two source columns a load, their sums side by side in the two halves.
  for (; x + 2 <= cols; x += 2) {
    const __m128i two = _mm_loadu_si128(reinterpret_cast<const __m128i*>(c + 4 * x));
    a = _mm_add_epi32(a, _mm_unpacklo_epi16(two, z));
    b = _mm_add_epi32(b, _mm_unpackhi_epi16(two, z));
  }
  if (x < cols)
    a = _mm_add_epi32(
        a, _mm_unpacklo_epi16(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(c + 4 * x)), z));
  return _mm_add_epi32(a, b);
}

inline __m128i MulLo32Sse2(__m128i a, __m128i b) {
  const __m128i even = _mm_mul_epu32(a, b);
  const __m128i odd = _mm_mul_epu32(_mm_srli_epi64(a, 32), _mm_srli_epi64(b, 32));
  return _mm_unpacklo_epi32(_mm_shuffle_epi32(even, _MM_SHUFFLE(0, 0, 2, 0)),
                            _mm_shuffle_epi32(odd, _MM_SHUFFLE(0, 0, 2, 0)));
}

// DivideByArea8 on four lanes.
inline __m128i DivideByArea4Sse2(__m128i sum, __m128i area, __m128 inverse) {
  const __m128i q = _mm_cvttps_epi32(_mm_mul_ps(_mm_cvtepi32_ps(sum), inverse));
  const __m128i product = MulLo32Sse2(q, area);
  const __m128i over = _mm_cmpgt_epi32(product, sum);
  const __m128i short1 =
      _mm_andnot_si128(_mm_cmpgt_epi32(_mm_add_epi32(product, area), sum), _mm_set1_epi32(1));
  return _mm_add_epi32(_mm_add_epi32(q, over), short1);
}

void AreaRow32Sse2(std::uint8_t* d, int width, const std::uint16_t* sums, const AreaColumns& spans,
                   const std::int32_t* area, const float* inverse, std::uint32_t keep) {
  const __m128i k = _mm_set1_epi32(static_cast<int>(keep));
  int x = 0;
  for (; x + 2 <= width; x += 2) {
    const __m128i qa = DivideByArea4Sse2(AreaColumnSse2(sums, spans, x), _mm_set1_epi32(area[x]),
                                         _mm_set1_ps(inverse[x]));
    const __m128i qb = DivideByArea4Sse2(AreaColumnSse2(sums, spans, x + 1),
                                         _mm_set1_epi32(area[x + 1]), _mm_set1_ps(inverse[x + 1]));
    const __m128i words = _mm_packs_epi32(qa, qb);
    const __m128i pixels = _mm_packus_epi16(words, words);
    std::uint8_t* o = d + 4 * static_cast<std::ptrdiff_t>(x);
    const __m128i old = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(o));
    _mm_storel_epi64(reinterpret_cast<__m128i*>(o),
                     _mm_or_si128(_mm_and_si128(old, k), _mm_andnot_si128(k, pixels)));
  }
  for (; x < width; ++x) {
    alignas(16) std::uint32_t sum[4];
    _mm_store_si128(reinterpret_cast<__m128i*>(sum), AreaColumnSse2(sums, spans, x));
    for (int s = 0; s < 4; ++s)
      if (!((keep >> (8 * s)) & 0xFF))
        d[4 * x + s] = static_cast<std::uint8_t>(
            DivideByArea(sum[s], static_cast<std::uint64_t>(area[x]), 1.0 / area[x]));
  }
}

// The row walk of both: column sums, then the row from them.
void AreaAverage32(UCRowWriter& out, const UCPixelLayout& src, const UCPixelLayout& dst,
                   std::uint32_t keep, bool avx2) {
  const AreaColumns spans(src, dst);
  const std::size_t samples = static_cast<std::size_t>(src.width) * 4;
  std::vector<std::uint16_t> sums(samples);
  // The areas of the destination columns and their inverses for one number of rows; a
  // reduction has at most two numbers of rows (hy and hy + 1), so two are kept.
  struct Areas {
    int rows = 0;
    std::vector<std::int32_t> area;
    std::vector<float> inverse;
  } kept[2];
  int replace = 0;
  for (int j = 0; j < dst.lines && out.Row(); ++j) {
    int y0 = 0, rows = 0;
    AreaRows(src, dst, j, &y0, &rows);
    Areas* areas = kept[0].rows == rows ? &kept[0] : kept[1].rows == rows ? &kept[1] : nullptr;
    if (!areas) {
      areas = &kept[replace];
      replace ^= 1;
      areas->rows = rows;
      areas->area.resize(static_cast<std::size_t>(dst.width));
      areas->inverse.resize(areas->area.size());
      for (int k = 0; k < dst.width; ++k) {
        areas->area[k] = rows * spans.count[k];
        areas->inverse[k] = 1.0f / static_cast<float>(areas->area[k]);
      }
    }
    const std::uint8_t* first = PixelAt<std::uint8_t>(src, 0, y0);
    if (avx2) {
      AreaColumnSums16Avx2(sums.data(), samples, first, src.stride, rows);
      AreaRow32Avx2(out.Row(), dst.width, sums.data(), spans, areas->area.data(),
                    areas->inverse.data(), keep);
    } else {
      AreaColumnSums16Sse2(sums.data(), samples, first, src.stride, rows);
      AreaRow32Sse2(out.Row(), dst.width, sums.data(), spans, areas->area.data(),
                    areas->inverse.data(), keep);
    }
    out.Advance();
  }
}
#endif

template <class T>
void AreaAverage(UCRowWriter& out, const UCPixelLayout& src, const UCPixelLayout& dst) {
  // A row of column sums holds at most (source lines / destination lines + 1) samples per entry;
  // 32 bits hold that for every reduction of a picture up to 16 million lines of 8-bit samples.
  const std::uint64_t rowsMost = static_cast<std::uint64_t>(src.lines / dst.lines) + 1;
  const std::uint64_t sampleMost = static_cast<T>(~T(0));
#ifdef ZUF_RESIZE_X86
  const std::uint32_t keep = UCUnusedBits32(src.format);
  const UCCpuLevel level = UCCpuLevelInUse();
  if (sizeof(T) == 1 && keep != 0 && src.format == dst.format && src.bytesPerPixel == 4 &&
      level != UCCpuLevel::Plain && AreaFitsVector32(src, dst)) {
    AreaAverage32(out, src, dst, keep, level == UCCpuLevel::AVX2);
    return;
  }
#endif
  if (rowsMost * sampleMost <= 0xFFFFFFFFull)
    AreaAverageRows<T, std::uint32_t>(out, src, dst);
  else
    AreaAverageRows<T, std::uint64_t>(out, src, dst);
}

}  // namespace

int UCF_RESIZE::GetInfo(const UCImageDesc* source, int parameterLength, const void* parameters,
                        UCFilterInfo* info) {
  if (!info) return UCR_BAD_ARGUMENT;
  FillInfo(info, "Resizing FILTER", 3, 3, UCPF_MASK_ALL, -1, 0);
  if (parameterLength != 8 || !parameters) return UCR_BAD_ARGUMENT;
  int mode = 0;
  std::memcpy(&mode, parameters, sizeof mode);
  int spp = 0, bps = 0;
  if (mode == 1 && source && DecodePixelFormat(source->format, &spp, &bps) == UCR_SUCCESS) {
    const long long W = source->width;
    const long long estimate = 5 * W + 4 * (W + 3) * spp;
    info->memoryEstimate = static_cast<int>(std::min<long long>(estimate, INT_MAX));
  }
  return UCR_SUCCESS;
}

int UCF_RESIZE::Mode() const {
  int mode = -1;
  return ParameterInt(0, &mode) ? mode : -1;
}

int UCF_RESIZE::BuildCubicTables(const UCPixelLayout& src, const UCPixelLayout& dst) {
  const long long Wd = dst.width, Ws = src.width;
  const long long bytes = Wd * static_cast<long long>(sizeof(int)) + Wd +
                          (Ws + 3) * src.samplesPerPixel * static_cast<long long>(sizeof(int)) +
                          static_cast<long long>(sizeof(int));
  if (bytes > INT_MAX || !m_pHost) return UCR_OUT_OF_MEMORY;
  std::uint8_t* buffer = m_pHost->AllocWorkBuffer(0, static_cast<int>(bytes));
  if (!buffer) return UCR_OUT_OF_MEMORY;
  // Ints first, then the row buffer, then the byte-sized phases, so every int is aligned.
  m_pColumns = reinterpret_cast<int*>(buffer);
  m_pRowBuffer = m_pColumns + Wd;
  m_pPhases = reinterpret_cast<std::uint8_t*>(m_pRowBuffer + (Ws + 3) * src.samplesPerPixel);
  for (long long i = 0; i < Wd; ++i) {
    if (Wd == 1) {
      m_pColumns[i] = 0;
      m_pPhases[i] = 0;
      continue;
    }
    // 64-bit products: i * (Ws - 1) * 64 passes 2^32 on large pictures.
    m_pColumns[i] = static_cast<int>(i * (Ws - 1) / (Wd - 1));
    m_pPhases[i] = static_cast<std::uint8_t>((i * (Ws - 1) * 64 / (Wd - 1)) & 63);
  }
  return UCR_SUCCESS;
}

int UCF_RESIZE::Prepare() {
  m_pColumns = nullptr;
  m_pPhases = nullptr;
  m_pRowBuffer = nullptr;
  if (!m_pDestination || !m_pDestination->pixels) return UCR_NO_DESTINATION;
  if (Mode() != 1) return UCR_SUCCESS;
  UCPixelLayout src, dst;
  if (BuildPixelLayout(m_pSource, &src) != UCR_SUCCESS ||
      BuildPixelLayout(m_pDestination, &dst) != UCR_SUCCESS)
    return UCR_UNSUPPORTED;
  if (src.width < 1 || dst.width < 1) return UCR_BAD_ARGUMENT;
  return BuildCubicTables(src, dst);
}

int UCF_RESIZE::ProcessStrip() {
  if (!m_pDestination || !m_pDestination->pixels) return UCR_NO_DESTINATION;
  UCStripLayout layout;
  int result = BuildStripLayout(m_pSource, m_pDestination, &layout);
  if (result != UCR_SUCCESS) return result;
  const UCPixelLayout& src = layout.src;
  const UCPixelLayout& dst = layout.dst;
  const int mode = Mode();
  if (mode < 0 || mode > 2) return UCR_BAD_ARGUMENT;
  if (!src.pixels || src.width < 1 || src.lines < 1 || dst.width < 1 || dst.lines < 1)
    return UCR_BAD_ARGUMENT;
  // Modes 0 and 1 write the source's sample positions; mode 2 places red, green and blue by
  // each layout's indexes, which needs samples of one size and the same kind (gray or colour).
  if (mode != 2 && src.format != dst.format) return UCR_FORMAT_MISMATCH;
  if (mode == 2 && (src.bytesPerSample != dst.bytesPerSample ||
                    (src.samplesPerPixel == 1) != (dst.samplesPerPixel == 1)))
    return UCR_FORMAT_MISMATCH;
  if (mode == 2 && (src.width / dst.width == 0 || src.lines / dst.lines == 0))
    return UCR_UNSUPPORTED;
  if (mode == 1) {
    // The tables come from prepare; a strip sent without it builds them here.
    if (!m_pColumns) {
      result = BuildCubicTables(src, dst);
      if (result != UCR_SUCCESS) return result;
    }
  }
  UCRowWriter out(*this, dst);
  if (!out.Begin()) return UCR_SUCCESS;
  const bool wide = src.bytesPerSample != 1;
  switch (mode) {
    case 0:
      if (wide) Bilinear<std::uint16_t>(out, src, dst);
      else Bilinear<std::uint8_t>(out, src, dst);
      break;
    case 1:
      if (wide) Cubic<std::uint16_t>(out, src, dst, m_pColumns, m_pPhases, m_pRowBuffer);
      else Cubic<std::uint8_t>(out, src, dst, m_pColumns, m_pPhases, m_pRowBuffer);
      break;
    default:
      if (wide) AreaAverage<std::uint16_t>(out, src, dst);
      else AreaAverage<std::uint8_t>(out, src, dst);
      break;
  }
  out.Finish();
  return UCR_SUCCESS;
}

int UCF_RESIZE::EndProcess() {
  if (m_pHost) m_pHost->FreeWorkBuffer(0);
  m_pColumns = nullptr;
  m_pPhases = nullptr;
  m_pRowBuffer = nullptr;
  return UCR_SUCCESS;
}
