#include "filters/UCBlurRows.h"

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#define ZUF_BLUR_X86 1
#endif

namespace {

// The loop bodies are written once and compiled into every table; the vector paths get the
// compiler's wider vectorisation of the same statements.
#define ZUF_INLINE __attribute__((always_inline)) inline

ZUF_INLINE void GatherBody(std::uint8_t* cells, const std::uint8_t* p, int count, UCBlurPixel l) {
  const int bpp = l.bytesPerPixel, r = l.red, g = l.green, b = l.blue;
  for (int k = 0; k < count; ++k, p += bpp, cells += 3) {
    cells[0] = p[r];
    cells[1] = p[g];
    cells[2] = p[b];
  }
}

ZUF_INLINE void ScatterBody(std::uint8_t* o, const std::uint8_t* cells, int count, UCBlurPixel l) {
  const int bpp = l.bytesPerPixel, r = l.red, g = l.green, b = l.blue;
  for (int k = 0; k < count; ++k, o += bpp, cells += 3) {
    o[r] = cells[0];
    o[g] = cells[1];
    o[b] = cells[2];
  }
}

ZUF_INLINE void RoundColourBody(std::uint8_t* __restrict out, const std::uint32_t* __restrict sums,
                                std::uint32_t magic, int shift, int count) {
  for (int k = 0; k < count; ++k)
    out[k] = static_cast<std::uint8_t>(
        (((static_cast<std::uint64_t>(2 * sums[k]) * magic) >> shift) + 1) >> 1);
}

ZUF_INLINE void RoundGrayBody(std::uint8_t* __restrict out, const std::uint32_t* __restrict sums,
                              std::uint32_t magic, int shift, int count) {
  for (int k = 0; k < count; ++k)
    out[k] = static_cast<std::uint8_t>((static_cast<std::uint64_t>(sums[k]) * magic) >> shift);
}

void GatherPlain(std::uint8_t* c, const std::uint8_t* p, int n, UCBlurPixel l) { GatherBody(c, p, n, l); }
void ScatterPlain(std::uint8_t* p, const std::uint8_t* c, int n, UCBlurPixel l) { ScatterBody(p, c, n, l); }
void RoundColourPlain(std::uint8_t* o, const std::uint32_t* s, std::uint32_t m, int sh, int n) {
  RoundColourBody(o, s, m, sh, n);
}
void RoundGrayPlain(std::uint8_t* o, const std::uint32_t* s, std::uint32_t m, int sh, int n) {
  RoundGrayBody(o, s, m, sh, n);
}

const UCBlurRows kPlain = {GatherPlain, ScatterPlain, RoundColourPlain, RoundGrayPlain};

#ifdef ZUF_BLUR_X86

#define ZUF_AVX2 __attribute__((target("avx2")))

// Byte shuffles between four 4-byte pixels and four 3-byte cells (-1 gives a zero byte).
struct Shuffles {
  __m128i gather;
  __m128i scatter;
  __m128i colour;  // the bytes of a pixel the scatter writes
};

ZUF_AVX2 Shuffles MakeShuffles(UCBlurPixel l) {
  alignas(16) std::int8_t g[16], s[16], c[16];
  for (int i = 0; i < 16; ++i) g[i] = s[i] = -1, c[i] = 0;
  const int at[3] = {l.red, l.green, l.blue};
  for (int k = 0; k < 4; ++k)
    for (int n = 0; n < 3; ++n) {
      g[3 * k + n] = static_cast<std::int8_t>(4 * k + at[n]);
      s[4 * k + at[n]] = static_cast<std::int8_t>(3 * k + n);
      c[4 * k + at[n]] = -1;
    }
  return {_mm_load_si128(reinterpret_cast<const __m128i*>(g)),
          _mm_load_si128(reinterpret_cast<const __m128i*>(s)),
          _mm_load_si128(reinterpret_cast<const __m128i*>(c))};
}

// Four pixels a step; each 16-byte store or load of cells reaches 4 bytes past the 12 it uses,
// so the vector loop stops while two more pixels follow and the rest goes one by one.
ZUF_AVX2 void GatherAvx2(std::uint8_t* cells, const std::uint8_t* p, int count, UCBlurPixel l) {
  int k = 0;
  if (l.bytesPerPixel == 4) {
    const Shuffles sh = MakeShuffles(l);
    for (; k + 6 <= count; k += 4) {
      const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 4 * k));
      _mm_storeu_si128(reinterpret_cast<__m128i*>(cells + 3 * k), _mm_shuffle_epi8(v, sh.gather));
    }
  }
  GatherBody(cells + 3 * k, p + static_cast<std::ptrdiff_t>(k) * l.bytesPerPixel, count - k, l);
}

ZUF_AVX2 void ScatterAvx2(std::uint8_t* o, const std::uint8_t* cells, int count, UCBlurPixel l) {
  int k = 0;
  if (l.bytesPerPixel == 4) {
    const Shuffles sh = MakeShuffles(l);
    for (; k + 6 <= count; k += 4) {
      const __m128i c = _mm_loadu_si128(reinterpret_cast<const __m128i*>(cells + 3 * k));
      __m128i* d = reinterpret_cast<__m128i*>(o + 4 * k);
      const __m128i old = _mm_loadu_si128(d);
      const __m128i v = _mm_shuffle_epi8(c, sh.scatter);
      _mm_storeu_si128(d, _mm_or_si128(_mm_and_si128(v, sh.colour), _mm_andnot_si128(sh.colour, old)));
    }
  }
  ScatterBody(o + static_cast<std::ptrdiff_t>(k) * l.bytesPerPixel, cells + 3 * k, count - k, l);
}

// Eight sums a step: the 64-bit products of the even and the odd lanes, shifted (and for
// colour halved with rounding) as the scalar loop does, then cut to their low byte as the
// scalar cast does, so the saturating packs only narrow.
template <bool Colour>
ZUF_AVX2 inline void RoundAvx2(std::uint8_t* o, const std::uint32_t* s, std::uint32_t m, int sh,
                               int n) {
  const __m256i magic = _mm256_set1_epi64x(m);
  const __m128i count = _mm_cvtsi32_si128(sh);
  const __m256i one = _mm256_set1_epi64x(1);
  const __m256i low = _mm256_set1_epi64x(0xFF);
  int k = 0;
  for (; k + 8 <= n; k += 8) {
    __m256i v = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(s + k));
    if (Colour) v = _mm256_slli_epi32(v, 1);  // 2 t, which fits 32 bits
    __m256i even = _mm256_srl_epi64(_mm256_mul_epu32(v, magic), count);
    __m256i odd = _mm256_srl_epi64(_mm256_mul_epu32(_mm256_srli_epi64(v, 32), magic), count);
    if (Colour) {
      even = _mm256_srli_epi64(_mm256_add_epi64(even, one), 1);
      odd = _mm256_srli_epi64(_mm256_add_epi64(odd, one), 1);
    }
    // The byte a cast to 8 bits keeps (the blur's quotients never need more).
    even = _mm256_and_si256(even, low);
    odd = _mm256_and_si256(odd, low);
    const __m256i r = _mm256_or_si256(even, _mm256_slli_epi64(odd, 32));
    const __m128i words = _mm_packus_epi32(_mm256_castsi256_si128(r), _mm256_extracti128_si256(r, 1));
    _mm_storel_epi64(reinterpret_cast<__m128i*>(o + k), _mm_packus_epi16(words, words));
  }
  if (Colour)
    RoundColourBody(o + k, s + k, m, sh, n - k);
  else
    RoundGrayBody(o + k, s + k, m, sh, n - k);
}

ZUF_AVX2 void RoundColourAvx2(std::uint8_t* o, const std::uint32_t* s, std::uint32_t m, int sh, int n) {
  RoundAvx2<true>(o, s, m, sh, n);
}
ZUF_AVX2 void RoundGrayAvx2(std::uint8_t* o, const std::uint32_t* s, std::uint32_t m, int sh, int n) {
  RoundAvx2<false>(o, s, m, sh, n);
}

const UCBlurRows kAvx2 = {GatherAvx2, ScatterAvx2, RoundColourAvx2, RoundGrayAvx2};

#endif

}  // namespace

const UCBlurRows& UCBlurRowsFor(UCCpuLevel level) {
#ifdef ZUF_BLUR_X86
  if (level == UCCpuLevel::AVX2 && UCCpuLevelSupported() == UCCpuLevel::AVX2) return kAvx2;
#else
  (void)level;
#endif
  return kPlain;
}
