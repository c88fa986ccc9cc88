// InverseDctBounded on two blocks at once with AVX2: one block in each 128-bit lane. AVX2 unpacks,
// packs and multiply-adds work within lanes, so every step is the SSE2 step of InverseDctBounded
// done twice side by side (each output one exact sum of products of 16-bit inputs, the same
// sums), giving the same numbers.
#include "ImageProcessing/JpegDct.h"
#include "ImageProcessing/JpegDctPairSteps.h"

namespace jpegdct {

#if defined(__x86_64__) || defined(__i386__)

namespace {

using namespace pairsteps;

ZUF_AVX2 inline void OddPart2(__m256i a, __m256i b, __m256i c, __m256i d, Wide2* o) {
  o[0] = Add2(MulAdd2(a, b, -11363, 9633), MulAdd2(c, d, -6436, 2260));
  o[1] = Add2(MulAdd2(a, b, 9633, 2261), MulAdd2(c, d, -11362, 6437));
  o[2] = Add2(MulAdd2(a, b, -6436, -11362), MulAdd2(c, d, -2259, 9633));
  o[3] = Add2(MulAdd2(a, b, 2260, 6437), MulAdd2(c, d, 9633, 11363));
}

template <int kShift>
ZUF_AVX2 inline void Inverse8x2(__m256i* v) {
  const Wide2 tmp0 = MulAdd2(v[0], v[4], 1 << kConstBits, 1 << kConstBits);
  const Wide2 tmp1 = MulAdd2(v[0], v[4], 1 << kConstBits, -(1 << kConstBits));
  const Wide2 tmp2 = MulAdd2(v[2], v[6], kFix0_541196100, kFix0_541196100 - kFix1_847759065);
  const Wide2 tmp3 = MulAdd2(v[2], v[6], kFix0_541196100 + kFix0_765366865, kFix0_541196100);
  const Wide2 tmp10 = Add2(tmp0, tmp3), tmp13 = Sub2(tmp0, tmp3);
  const Wide2 tmp11 = Add2(tmp1, tmp2), tmp12 = Sub2(tmp1, tmp2);
  Wide2 t[4];
  OddPart2(v[7], v[5], v[3], v[1], t);
  v[0] = DescalePack2<kShift>(Add2(tmp10, t[3]));
  v[7] = DescalePack2<kShift>(Sub2(tmp10, t[3]));
  v[1] = DescalePack2<kShift>(Add2(tmp11, t[2]));
  v[6] = DescalePack2<kShift>(Sub2(tmp11, t[2]));
  v[2] = DescalePack2<kShift>(Add2(tmp12, t[1]));
  v[5] = DescalePack2<kShift>(Sub2(tmp12, t[1]));
  v[3] = DescalePack2<kShift>(Add2(tmp13, t[0]));
  v[4] = DescalePack2<kShift>(Sub2(tmp13, t[0]));
}

}  // namespace

ZUF_AVX2 void InverseDctBoundedPairAvx2(const std::int16_t* first, const std::int16_t* second,
                                    std::int16_t* firstSamples, std::int16_t* secondSamples) {
  __m256i v[8];
  for (int r = 0; r < 8; ++r) {
    // Lane 0: row r of the first block, lane 1: row r of the second.
    v[r] = _mm256_inserti128_si256(
        _mm256_castsi128_si256(_mm_loadu_si128(reinterpret_cast<const __m128i*>(first + r * 8))),
        _mm_loadu_si128(reinterpret_cast<const __m128i*>(second + r * 8)), 1);
  }
  Transpose2(v);
  Inverse8x2<kConstBits - kPass1Bits>(v);
  Transpose2(v);
  Inverse8x2<kConstBits + kPass1Bits + 3>(v);
  const __m256i lo = _mm256_set1_epi16(-128), hi = _mm256_set1_epi16(127);
  for (int r = 0; r < 8; ++r) {
    const __m256i s = _mm256_min_epi16(_mm256_max_epi16(v[r], lo), hi);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(firstSamples + r * 8), _mm256_castsi256_si128(s));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(secondSamples + r * 8),
                     _mm256_extracti128_si256(s, 1));
  }
}

#else

void InverseDctBoundedPairAvx2(const std::int16_t* first, const std::int16_t* second,
                               std::int16_t* firstSamples, std::int16_t* secondSamples) {
  InverseDctBounded(first, firstSamples);
  InverseDctBounded(second, secondSamples);
}

#endif

}  // namespace jpegdct
