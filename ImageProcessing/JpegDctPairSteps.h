#pragma once
// What the DCT files share: the factorisation's constants and, on x86, the steps of the
// two-block AVX2 forms. Those carry one 8x8 block in each 128-bit half; AVX2 unpacks, packs and
// multiply-adds work within halves, so each block goes through the arithmetic of the SSE2
// single-block form.
#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#endif

namespace jpegdct {

constexpr int kConstBits = 13;
constexpr int kPass1Bits = 2;

// The twelve 13-bit constants: round(x * 8192) of the rotation factors.
constexpr int kFix0_298631336 = 2446;
constexpr int kFix0_390180644 = 3196;
constexpr int kFix0_541196100 = 4433;
constexpr int kFix0_765366865 = 6270;
constexpr int kFix0_899976223 = 7373;
constexpr int kFix1_175875602 = 9633;
constexpr int kFix1_501321110 = 12299;
constexpr int kFix1_847759065 = 15137;
constexpr int kFix1_961570560 = 16069;
constexpr int kFix2_053119869 = 16819;
constexpr int kFix2_562915447 = 20995;
constexpr int kFix3_072711026 = 25172;

#if defined(__x86_64__) || defined(__i386__)

#define ZUF_AVX2 __attribute__((target("avx2")))

namespace pairsteps {

struct Wide2 {
  __m256i lo, hi;
};

ZUF_AVX2 inline Wide2 MulAdd2(__m256i x, __m256i y, int kx, int ky) {
  const __m256i k = _mm256_set1_epi32(
      static_cast<int>((static_cast<unsigned>(ky) << 16) | (static_cast<unsigned>(kx) & 0xFFFFu)));
  return {_mm256_madd_epi16(_mm256_unpacklo_epi16(x, y), k),
          _mm256_madd_epi16(_mm256_unpackhi_epi16(x, y), k)};
}
ZUF_AVX2 inline Wide2 Add2(Wide2 a, Wide2 b) {
  return {_mm256_add_epi32(a.lo, b.lo), _mm256_add_epi32(a.hi, b.hi)};
}
ZUF_AVX2 inline Wide2 Sub2(Wide2 a, Wide2 b) {
  return {_mm256_sub_epi32(a.lo, b.lo), _mm256_sub_epi32(a.hi, b.hi)};
}
template <int kShift>
ZUF_AVX2 inline __m256i DescalePack2(Wide2 a) {
  const __m256i half = _mm256_set1_epi32(1 << (kShift - 1));
  return _mm256_packs_epi32(_mm256_srai_epi32(_mm256_add_epi32(a.lo, half), kShift),
                            _mm256_srai_epi32(_mm256_add_epi32(a.hi, half), kShift));
}

ZUF_AVX2 inline void Transpose2(__m256i* r) {
  const __m256i a0 = _mm256_unpacklo_epi16(r[0], r[1]), a1 = _mm256_unpackhi_epi16(r[0], r[1]);
  const __m256i a2 = _mm256_unpacklo_epi16(r[2], r[3]), a3 = _mm256_unpackhi_epi16(r[2], r[3]);
  const __m256i a4 = _mm256_unpacklo_epi16(r[4], r[5]), a5 = _mm256_unpackhi_epi16(r[4], r[5]);
  const __m256i a6 = _mm256_unpacklo_epi16(r[6], r[7]), a7 = _mm256_unpackhi_epi16(r[6], r[7]);
  const __m256i b0 = _mm256_unpacklo_epi32(a0, a2), b1 = _mm256_unpackhi_epi32(a0, a2);
  const __m256i b2 = _mm256_unpacklo_epi32(a1, a3), b3 = _mm256_unpackhi_epi32(a1, a3);
  const __m256i b4 = _mm256_unpacklo_epi32(a4, a6), b5 = _mm256_unpackhi_epi32(a4, a6);
  const __m256i b6 = _mm256_unpacklo_epi32(a5, a7), b7 = _mm256_unpackhi_epi32(a5, a7);
  r[0] = _mm256_unpacklo_epi64(b0, b4);
  r[1] = _mm256_unpackhi_epi64(b0, b4);
  r[2] = _mm256_unpacklo_epi64(b1, b5);
  r[3] = _mm256_unpackhi_epi64(b1, b5);
  r[4] = _mm256_unpacklo_epi64(b2, b6);
  r[5] = _mm256_unpackhi_epi64(b2, b6);
  r[6] = _mm256_unpacklo_epi64(b3, b7);
  r[7] = _mm256_unpackhi_epi64(b3, b7);
}

}  // namespace pairsteps

#endif

}  // namespace jpegdct
