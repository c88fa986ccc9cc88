/*
 * Computes forward and inverse 8 x 8 DCTs in integers, with optional quantisation after the
 * forward one. Each transform is a row pass followed by a column pass; the row pass keeps two
 * extra fraction bits, which the column pass rounds away, so the two can't be swapped or used
 * alone. The scalar passes step through memory with a stride, while the vector passes handle eight
 * lanes at once and need a transpose before each pass. Quantisation reads multipliers that
 * BuildQuantDivisors must have filled beforehand. Nothing is kept between calls: all working
 * storage is local or the caller's.
 */
#include "ImageProcessing/JpegDct.h"
#include "ImageProcessing/JpegDctPairSteps.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
// Depends on the processor family alone, not on SSE2 being enabled for the build: the AVX2 code
// carries its own target attribute, so the rest of the file needs no AVX2.
#define ZUF_DCT_X86 1
#endif

namespace jpegdct {

namespace {


// Adding half the divisor before the shift rounds to nearest, with ties going up: for n = 5, 16
// gives 1, 15 gives 0 and -16 gives 0. n must be at least 1, and negative values rely on an
// arithmetic shift.
template <typename T>
inline T Descale(T x, int n) {
  return (x + (T(1) << (n - 1))) >> n;
}

// One forward 1-D pass over 8 values spaced by `stride`. Outputs 0 and 4 are shifted by
// evenShift (left when positive, descaled when negative); the others descaled by oddDescale.
template <bool kFirstPass>
inline void Forward1D(int* d, int stride) {
  // All eight inputs are read before anything is written, because the results go back into the
  // same places.
  const int d0 = d[0], d1 = d[stride], d2 = d[2 * stride], d3 = d[3 * stride];
  const int d4 = d[4 * stride], d5 = d[5 * stride], d6 = d[6 * stride], d7 = d[7 * stride];
  // Sums of mirrored inputs feed the even outputs and differences feed the odd ones, which splits
  // the work into two independent halves.
  const int tmp0 = d0 + d7, tmp7 = d0 - d7;
  const int tmp1 = d1 + d6, tmp6 = d1 - d6;
  const int tmp2 = d2 + d5, tmp5 = d2 - d5;
  const int tmp3 = d3 + d4, tmp4 = d3 - d4;

  const int tmp10 = tmp0 + tmp3, tmp13 = tmp0 - tmp3;
  const int tmp11 = tmp1 + tmp2, tmp12 = tmp1 - tmp2;

  // Products carry 13 fraction bits. The first pass drops 11 and so leaves its results times 4;
  // the second drops 18, which removes the 13, that factor 4 and the factor 8 built up by both
  // passes. For a block of ones each row gives 8 * 4 = 32, the column sum is 256, and (256 + 16)
  // >> 5 = 8.
  constexpr int kOdd = kFirstPass ? kConstBits - kPass1Bits : kConstBits + kPass1Bits + 3;
  if constexpr (kFirstPass) {
    // A multiplication instead of a left shift, since the sum may be negative.
    d[0] = (tmp10 + tmp11) * (1 << kPass1Bits);
    d[4 * stride] = (tmp10 - tmp11) * (1 << kPass1Bits);
  } else {
    d[0] = Descale(tmp10 + tmp11, kPass1Bits + 3);
    d[4 * stride] = Descale(tmp10 - tmp11, kPass1Bits + 3);
  }
  // Sharing z1 makes this rotation cost three multiplications instead of four.
  const int z1 = (tmp12 + tmp13) * kFix0_541196100;
  d[2 * stride] = Descale(z1 + tmp13 * kFix0_765366865, kOdd);
  d[6 * stride] = Descale(z1 - tmp12 * kFix1_847759065, kOdd);

  int o4 = tmp4, o5 = tmp5, o6 = tmp6, o7 = tmp7;
  // These sums must be taken before o4 to o7 are scaled below, as they need the plain differences.
  int z1o = o4 + o7, z2 = o5 + o6, z3 = o4 + o6, z4 = o5 + o7;
  const int z5 = (z3 + z4) * kFix1_175875602;
  o4 *= kFix0_298631336;
  o5 *= kFix2_053119869;
  o6 *= kFix3_072711026;
  o7 *= kFix1_501321110;
  z1o *= -kFix0_899976223;
  z2 *= -kFix2_562915447;
  z3 *= -kFix1_961570560;
  z4 *= -kFix0_390180644;
  z3 += z5;
  z4 += z5;
  // Each odd output is its own scaled difference plus two of the shared terms; z5 is already
  // inside z3 and z4 and must not be added again.
  d[7 * stride] = Descale(o4 + z1o + z3, kOdd);
  d[5 * stride] = Descale(o5 + z2 + z4, kOdd);
  d[3 * stride] = Descale(o6 + z2 + z3, kOdd);
  d[1 * stride] = Descale(o7 + z1o + z4, kOdd);
}

inline std::int64_t Clamp128(std::int64_t v) { return v < -128 ? -128 : (v > 127 ? 127 : v); }

// One inverse 1-D pass over 8 values spaced by `stride`, descaled by `shift`.
inline void Inverse1D(const std::int64_t* in, int inStride, std::int64_t* out, int outStride,
                      int shift) {
  // Even part.
  std::int64_t z2 = in[2 * inStride], z3 = in[6 * inStride];
  // z1 must be finished before z2 and z3 are reused for inputs 0 and 4.
  std::int64_t z1 = (z2 + z3) * kFix0_541196100;
  const std::int64_t tmp2e = z1 - z3 * kFix1_847759065;
  const std::int64_t tmp3e = z1 + z2 * kFix0_765366865;
  z2 = in[0];
  z3 = in[4 * inStride];
  // Inputs 0 and 4 have no constant of their own, so they are scaled by 8192 to match the 13
  // fraction bits of the other products.
  const std::int64_t tmp0e = (z2 + z3) * (std::int64_t(1) << kConstBits);
  const std::int64_t tmp1e = (z2 - z3) * (std::int64_t(1) << kConstBits);
  const std::int64_t tmp10 = tmp0e + tmp3e, tmp13 = tmp0e - tmp3e;
  const std::int64_t tmp11 = tmp1e + tmp2e, tmp12 = tmp1e - tmp2e;

  // Odd part.
  std::int64_t t0 = in[7 * inStride], t1 = in[5 * inStride], t2 = in[3 * inStride],
               t3 = in[1 * inStride];
  // The inputs are taken in the order 7, 5, 3, 1, so this odd part has the same form as the one in
  // Forward1D.
  z1 = t0 + t3;
  z2 = t1 + t2;
  z3 = t0 + t2;
  std::int64_t z4 = t1 + t3;
  const std::int64_t z5 = (z3 + z4) * kFix1_175875602;
  t0 *= kFix0_298631336;
  t1 *= kFix2_053119869;
  t2 *= kFix3_072711026;
  t3 *= kFix1_501321110;
  z1 *= -kFix0_899976223;
  z2 *= -kFix2_562915447;
  z3 *= -kFix1_961570560;
  z4 *= -kFix0_390180644;
  z3 += z5;
  z4 += z5;
  t0 += z1 + z3;
  t1 += z2 + z4;
  t2 += z2 + z3;
  t3 += z1 + z4;

  // Outputs k and 7 - k share one even term and differ only in the sign of the odd term.
  out[0] = Descale(tmp10 + t3, shift);
  out[7 * outStride] = Descale(tmp10 - t3, shift);
  out[1 * outStride] = Descale(tmp11 + t2, shift);
  out[6 * outStride] = Descale(tmp11 - t2, shift);
  out[2 * outStride] = Descale(tmp12 + t1, shift);
  out[5 * outStride] = Descale(tmp12 - t1, shift);
  out[3 * outStride] = Descale(tmp13 + t0, shift);
  out[4 * outStride] = Descale(tmp13 - t0, shift);
}

}  // namespace

// The samples are copied first and both passes then work in place on the copy, so the input stays
// unchanged.
void ForwardDct(const int* samples, int* coefficients) {
  for (int i = 0; i < 64; ++i) coefficients[i] = samples[i];
  for (int row = 0; row < 8; ++row) Forward1D<true>(coefficients + row * 8, 1);
  for (int col = 0; col < 8; ++col) Forward1D<false>(coefficients + col, 8);
}

void InverseDct(const std::int32_t* coefficients, std::int16_t* samples) {
  std::int64_t in[64];
  std::int64_t work[64];
  for (int i = 0; i < 64; ++i) in[i] = coefficients[i];
  // Pass 1: rows. Rows without AC terms are their DC term times 4 everywhere.
  for (int row = 0; row < 8; ++row) {
    const std::int64_t* r = in + row * 8;
    std::int64_t* w = work + row * 8;
    // The OR is zero only when all seven terms are zero, negative ones included.
    if ((r[1] | r[2] | r[3] | r[4] | r[5] | r[6] | r[7]) == 0) {
      // This equals the full pass: (dc * 8192 + 1024) >> 11 is exactly dc * 4, so the shortcut
      // never changes a result.
      const std::int64_t dc = r[0] * (1 << kPass1Bits);
      for (int i = 0; i < 8; ++i) w[i] = dc;
      continue;
    }
    Inverse1D(r, 1, w, 1, kConstBits - kPass1Bits);
  }
  // Pass 2: columns, with the short path for columns without AC terms.
  std::int64_t col[8];
  for (int c = 0; c < 8; ++c) {
    const std::int64_t* w = work + c;
    if ((w[8] | w[16] | w[24] | w[32] | w[40] | w[48] | w[56]) == 0) {
      // The full pass would give (w * 8192 + 131072) >> 18, which is the same as (w + 16) >> 5. A
      // DC term of 25 arrives here as 100 and gives 116 >> 5 = 3.
      const std::int16_t v = static_cast<std::int16_t>(Clamp128((w[0] + 16) >> 5));
      for (int i = 0; i < 8; ++i) samples[i * 8 + c] = v;
      continue;
    }
    Inverse1D(w, 8, col, 1, kConstBits + kPass1Bits + 3);
    // The limit is applied while the value is still 64 bits wide; narrowing first would let a
    // large value wrap into the valid range.
    for (int i = 0; i < 8; ++i) samples[i * 8 + c] = static_cast<std::int16_t>(Clamp128(col[i]));
  }
}

void BuildQuantDivisors(const std::uint8_t quant[64], QuantDivisors& divisors) {
  for (int i = 0; i < 64; ++i) {
    // A zero entry is treated as 1, which avoids a division by zero and leaves the coefficient
    // unchanged.
    const unsigned q = quant[i] ? quant[i] : 1;
    int shift = 0;
    while ((2u << shift) <= q) ++shift;
    // Rounding up keeps exact multiples from falling one short. For q = 10 the shift is 3, mul is
    // 262144 / 10 rounded up = 26215 and post is 4096; m = 100 gives (400 * 26215) >> 16 = 160,
    // then (160 * 4096) >> 16 = 10. mul is at most 32768, so it fits 16 bits.
    divisors.mul[i] = static_cast<std::uint16_t>(((1u << (15 + shift)) + q - 1) / q);
    divisors.post[i] = static_cast<std::uint16_t>(1u << (15 - shift));
  }
}

// The result still needs limiting: a DC term of 1024 gives 4112 >> 5 = 128, which becomes 127.
// Widening before the multiplication keeps large terms from overflowing.
void InverseDctDcOnly(std::int32_t dc, std::int16_t* samples) {
  // Both passes take their short paths: the DC term times 4, then (x + 16) >> 5.
  const std::int64_t v = Clamp128((static_cast<std::int64_t>(dc) * 4 + 16) >> 5);
  for (int i = 0; i < 64; ++i) samples[i] = static_cast<std::int16_t>(v);
}

#if defined(__SSE2__)

namespace {

// The 1-D passes below multiply pairs of 16-bit lanes into exact 32-bit sums (pmaddwd). Every
// output is written as one sum of products of the pass inputs: the constants of each product
// are the factorisation's constants added up, so in exact integers the sums are the same as the
// factorisation's, and none of them comes near 32 bits for the inputs these passes get.

struct Wide {
  // 32-bit results for eight 16-bit lanes: lanes 0 to 3 in lo, 4 to 7 in hi.
  __m128i lo, hi;
};

inline Wide MulAdd(__m128i x, __m128i y, int kx, int ky) {
  // kx sits in the low half and ky in the high half, matching the order in which x and y are
  // interleaved. The mask stops the sign bits of a negative kx from overwriting ky. Both constants
  // must fit signed 16 bits.
  const __m128i k = _mm_set1_epi32(
      static_cast<int>((static_cast<unsigned>(ky) << 16) | (static_cast<unsigned>(kx) & 0xFFFFu)));
  return {_mm_madd_epi16(_mm_unpacklo_epi16(x, y), k), _mm_madd_epi16(_mm_unpackhi_epi16(x, y), k)};
}
inline Wide Add(Wide a, Wide b) { return {_mm_add_epi32(a.lo, b.lo), _mm_add_epi32(a.hi, b.hi)}; }
inline Wide Sub(Wide a, Wide b) { return {_mm_sub_epi32(a.lo, b.lo), _mm_sub_epi32(a.hi, b.hi)}; }
// Rounds as Descale does, then narrows back to eight lanes in their original order. The pack
// saturates, so an oversized value sticks at the 16-bit limit instead of wrapping.
template <int kShift>
inline __m128i DescalePack(Wide a) {
  const __m128i half = _mm_set1_epi32(1 << (kShift - 1));
  return _mm_packs_epi32(_mm_srai_epi32(_mm_add_epi32(a.lo, half), kShift),
                         _mm_srai_epi32(_mm_add_epi32(a.hi, half), kShift));
}

// Interleaves 16-bit, then 32-bit, then 64-bit units, so that lane j of r[i] becomes what was lane
// i of r[j]. After the second step b0 holds lanes 0 and 1 of the first four rows, and b4 those of
// the last four.
inline void Transpose(__m128i* r) {
  const __m128i a0 = _mm_unpacklo_epi16(r[0], r[1]), a1 = _mm_unpackhi_epi16(r[0], r[1]);
  const __m128i a2 = _mm_unpacklo_epi16(r[2], r[3]), a3 = _mm_unpackhi_epi16(r[2], r[3]);
  const __m128i a4 = _mm_unpacklo_epi16(r[4], r[5]), a5 = _mm_unpackhi_epi16(r[4], r[5]);
  const __m128i a6 = _mm_unpacklo_epi16(r[6], r[7]), a7 = _mm_unpackhi_epi16(r[6], r[7]);
  const __m128i b0 = _mm_unpacklo_epi32(a0, a2), b1 = _mm_unpackhi_epi32(a0, a2);
  const __m128i b2 = _mm_unpacklo_epi32(a1, a3), b3 = _mm_unpackhi_epi32(a1, a3);
  const __m128i b4 = _mm_unpacklo_epi32(a4, a6), b5 = _mm_unpackhi_epi32(a4, a6);
  const __m128i b6 = _mm_unpacklo_epi32(a5, a7), b7 = _mm_unpackhi_epi32(a5, a7);
  r[0] = _mm_unpacklo_epi64(b0, b4);
  r[1] = _mm_unpackhi_epi64(b0, b4);
  r[2] = _mm_unpacklo_epi64(b1, b5);
  r[3] = _mm_unpackhi_epi64(b1, b5);
  r[4] = _mm_unpacklo_epi64(b2, b6);
  r[5] = _mm_unpackhi_epi64(b2, b6);
  r[6] = _mm_unpacklo_epi64(b3, b7);
  r[7] = _mm_unpackhi_epi64(b3, b7);
}

// The odd part shared by both directions: inputs a, b, c, d are the forward pass's tmp4..tmp7
// (the inverse pass's in7, in5, in3, in1); outputs are the forward pass's outputs 7, 5, 3, 1.
inline void OddPart(__m128i a, __m128i b, __m128i c, __m128i d, Wide* o) {
  // Each constant gathers every path of one input through the scalar odd part. For a in output 7
  // that is 2446 - 7373 - 16069 + 9633 = -11363.
  o[0] = Add(MulAdd(a, b, -11363, 9633), MulAdd(c, d, -6436, 2260));
  o[1] = Add(MulAdd(a, b, 9633, 2261), MulAdd(c, d, -11362, 6437));
  o[2] = Add(MulAdd(a, b, -6436, -11362), MulAdd(c, d, -2259, 9633));
  o[3] = Add(MulAdd(a, b, 2260, 6437), MulAdd(c, d, 9633, 11363));
}

// One forward pass over eight lanes: v[k] holds input k of every lane, results replace it.
template <bool kFirstPass>
inline void Forward8(__m128i* v) {
  // Sixteen bits are enough here: samples of -128 to 127 leave the first pass at no more than 4096
  // in magnitude, so a sum of four in the second pass stays within 16384.
  const __m128i tmp0 = _mm_add_epi16(v[0], v[7]), tmp7 = _mm_sub_epi16(v[0], v[7]);
  const __m128i tmp1 = _mm_add_epi16(v[1], v[6]), tmp6 = _mm_sub_epi16(v[1], v[6]);
  const __m128i tmp2 = _mm_add_epi16(v[2], v[5]), tmp5 = _mm_sub_epi16(v[2], v[5]);
  const __m128i tmp3 = _mm_add_epi16(v[3], v[4]), tmp4 = _mm_sub_epi16(v[3], v[4]);
  const __m128i tmp10 = _mm_add_epi16(tmp0, tmp3), tmp13 = _mm_sub_epi16(tmp0, tmp3);
  const __m128i tmp11 = _mm_add_epi16(tmp1, tmp2), tmp12 = _mm_sub_epi16(tmp1, tmp2);
  constexpr int kOdd = kFirstPass ? kConstBits - kPass1Bits : kConstBits + kPass1Bits + 3;
  if constexpr (kFirstPass) {
    v[0] = _mm_slli_epi16(_mm_add_epi16(tmp10, tmp11), kPass1Bits);
    v[4] = _mm_slli_epi16(_mm_sub_epi16(tmp10, tmp11), kPass1Bits);
  } else {
    // The sum of the two may reach 2^15 in magnitude: add it in 32 bits.
    v[0] = DescalePack<kPass1Bits + 3>(MulAdd(tmp10, tmp11, 1, 1));
    v[4] = DescalePack<kPass1Bits + 3>(MulAdd(tmp10, tmp11, 1, -1));
  }
  // Output 2 is tmp12 * 4433 + tmp13 * (4433 + 6270), the scalar form with z1 multiplied out.
  v[2] =
      DescalePack<kOdd>(MulAdd(tmp12, tmp13, kFix0_541196100, kFix0_541196100 + kFix0_765366865));
  v[6] =
      DescalePack<kOdd>(MulAdd(tmp12, tmp13, kFix0_541196100 - kFix1_847759065, kFix0_541196100));
  Wide o[4];
  OddPart(tmp4, tmp5, tmp6, tmp7, o);
  v[7] = DescalePack<kOdd>(o[0]);
  v[5] = DescalePack<kOdd>(o[1]);
  v[3] = DescalePack<kOdd>(o[2]);
  v[1] = DescalePack<kOdd>(o[3]);
}

// One inverse pass over eight lanes, descaled by kShift.
template <int kShift>
inline void Inverse8(__m128i* v) {
  const Wide tmp0 = MulAdd(v[0], v[4], 1 << kConstBits, 1 << kConstBits);
  const Wide tmp1 = MulAdd(v[0], v[4], 1 << kConstBits, -(1 << kConstBits));
  const Wide tmp2 = MulAdd(v[2], v[6], kFix0_541196100, kFix0_541196100 - kFix1_847759065);
  const Wide tmp3 = MulAdd(v[2], v[6], kFix0_541196100 + kFix0_765366865, kFix0_541196100);
  const Wide tmp10 = Add(tmp0, tmp3), tmp13 = Sub(tmp0, tmp3);
  const Wide tmp11 = Add(tmp1, tmp2), tmp12 = Sub(tmp1, tmp2);
  Wide t[4];
  // The results come back in the order of outputs 7, 5, 3, 1, so t[3] pairs with tmp10 and t[0]
  // with tmp13. All inputs have been read by now, and v can be overwritten.
  OddPart(v[7], v[5], v[3], v[1], t);
  v[0] = DescalePack<kShift>(Add(tmp10, t[3]));
  v[7] = DescalePack<kShift>(Sub(tmp10, t[3]));
  v[1] = DescalePack<kShift>(Add(tmp11, t[2]));
  v[6] = DescalePack<kShift>(Sub(tmp11, t[2]));
  v[2] = DescalePack<kShift>(Add(tmp12, t[1]));
  v[5] = DescalePack<kShift>(Sub(tmp12, t[1]));
  v[3] = DescalePack<kShift>(Add(tmp13, t[0]));
  v[4] = DescalePack<kShift>(Sub(tmp13, t[0]));
}

}  // namespace

void ForwardDctQuantise(const std::int16_t* samples, std::ptrdiff_t stride,
                        const QuantDivisors& divisors, std::int16_t* quantised) {
  __m128i v[8];
  for (int r = 0; r < 8; ++r)
    v[r] = _mm_loadu_si128(reinterpret_cast<const __m128i*>(samples + r * stride));
  // Forward8 combines whole registers, so the block is turned to let register k hold sample k of
  // every row. The second transpose turns it back for the columns and leaves the result in natural
  // order.
  Transpose(v);
  Forward8<true>(v);
  Transpose(v);
  Forward8<false>(v);
  for (int r = 0; r < 8; ++r) {
    // The mask is 0 or -1. XOR and subtraction with it give the magnitude here and put the sign
    // back after the division, so quotients round towards zero: -57 divided by 10 gives -5.
    const __m128i sign = _mm_srai_epi16(v[r], 15);
    const __m128i magnitude = _mm_sub_epi16(_mm_xor_si128(v[r], sign), sign);
    // The aligned loads rely on the 16-byte alignment of the arrays in QuantDivisors; each row of
    // eight values is 16 bytes.
    const __m128i mul = _mm_load_si128(reinterpret_cast<const __m128i*>(divisors.mul + r * 8));
    const __m128i post = _mm_load_si128(reinterpret_cast<const __m128i*>(divisors.post + r * 8));
    // The high-half multiplies are unsigned, and four times the magnitude must fit 16 bits, hence
    // the limit of 2^14.
    const __m128i q = _mm_mulhi_epu16(_mm_mulhi_epu16(_mm_slli_epi16(magnitude, 2), mul), post);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(quantised + r * 8),
                     _mm_sub_epi16(_mm_xor_si128(q, sign), sign));
  }
}

void InverseDctBounded(const std::int16_t* coefficients, std::int16_t* samples) {
  __m128i v[8];
  for (int r = 0; r < 8; ++r)
    v[r] = _mm_loadu_si128(reinterpret_cast<const __m128i*>(coefficients + r * 8));
  // Rows first: after the transpose lane r holds row r.
  Transpose(v);
  // Row results must fit 16 bits for the next pass. The largest constant is 11363 / 8192, about
  // 1.387, so a coefficient sum of 5900 gives at most about 5900 * 4 * 1.387 = 32733, just below
  // 32767. The caller has to keep to that limit.
  Inverse8<kConstBits - kPass1Bits>(v);
  Transpose(v);
  Inverse8<kConstBits + kPass1Bits + 3>(v);
  const __m128i lo = _mm_set1_epi16(-128), hi = _mm_set1_epi16(127);
  for (int r = 0; r < 8; ++r) {
    _mm_storeu_si128(reinterpret_cast<__m128i*>(samples + r * 8),
                     _mm_min_epi16(_mm_max_epi16(v[r], lo), hi));
  }
}

#else  // no SSE2: the plain forms, which give the same numbers

void ForwardDctQuantise(const std::int16_t* samples, std::ptrdiff_t stride,
                        const QuantDivisors& divisors, std::int16_t* quantised) {
  int in[64];
  int coef[64];
  for (int r = 0; r < 8; ++r)
    for (int c = 0; c < 8; ++c) in[r * 8 + c] = samples[r * stride + c];
  ForwardDct(in, coef);
  for (int i = 0; i < 64; ++i) {
    // Dividing the magnitude and restoring the sign afterwards truncates towards zero, as the
    // vector form does.
    const int m = DivideMagnitude(coef[i] < 0 ? -coef[i] : coef[i], divisors, i);
    quantised[i] = static_cast<std::int16_t>(coef[i] < 0 ? -m : m);
  }
}

void InverseDctBounded(const std::int16_t* coefficients, std::int16_t* samples) {
  std::int32_t wide[64];
  for (int i = 0; i < 64; ++i) wide[i] = coefficients[i];
  InverseDct(wide, samples);
}

#endif

#ifdef ZUF_DCT_X86

namespace {

// The SSE2 forward pass above in 256-bit registers: every operation works within each 128-bit
// half, so the low half carries one block and the high half another, each through exactly the
// arithmetic of the single-block form.

using namespace pairsteps;

// Shifts and constants must stay equal to those of Forward8 and OddPart, or a block's coefficients
// would depend on whether it was coded alone or in a pair.
template <bool kFirstPass>
ZUF_AVX2 inline void Forward8x2(__m256i* v) {
  const __m256i tmp0 = _mm256_add_epi16(v[0], v[7]), tmp7 = _mm256_sub_epi16(v[0], v[7]);
  const __m256i tmp1 = _mm256_add_epi16(v[1], v[6]), tmp6 = _mm256_sub_epi16(v[1], v[6]);
  const __m256i tmp2 = _mm256_add_epi16(v[2], v[5]), tmp5 = _mm256_sub_epi16(v[2], v[5]);
  const __m256i tmp3 = _mm256_add_epi16(v[3], v[4]), tmp4 = _mm256_sub_epi16(v[3], v[4]);
  const __m256i tmp10 = _mm256_add_epi16(tmp0, tmp3), tmp13 = _mm256_sub_epi16(tmp0, tmp3);
  const __m256i tmp11 = _mm256_add_epi16(tmp1, tmp2), tmp12 = _mm256_sub_epi16(tmp1, tmp2);
  constexpr int kOdd = kFirstPass ? kConstBits - kPass1Bits : kConstBits + kPass1Bits + 3;
  if constexpr (kFirstPass) {
    v[0] = _mm256_slli_epi16(_mm256_add_epi16(tmp10, tmp11), kPass1Bits);
    v[4] = _mm256_slli_epi16(_mm256_sub_epi16(tmp10, tmp11), kPass1Bits);
  } else {
    v[0] = DescalePack2<kPass1Bits + 3>(MulAdd2(tmp10, tmp11, 1, 1));
    v[4] = DescalePack2<kPass1Bits + 3>(MulAdd2(tmp10, tmp11, 1, -1));
  }
  v[2] = DescalePack2<kOdd>(
      MulAdd2(tmp12, tmp13, kFix0_541196100, kFix0_541196100 + kFix0_765366865));
  v[6] = DescalePack2<kOdd>(
      MulAdd2(tmp12, tmp13, kFix0_541196100 - kFix1_847759065, kFix0_541196100));
  // The odd part with the constants of OddPart.
  v[7] = DescalePack2<kOdd>(
      Add2(MulAdd2(tmp4, tmp5, -11363, 9633), MulAdd2(tmp6, tmp7, -6436, 2260)));
  v[5] = DescalePack2<kOdd>(
      Add2(MulAdd2(tmp4, tmp5, 9633, 2261), MulAdd2(tmp6, tmp7, -11362, 6437)));
  v[3] = DescalePack2<kOdd>(
      Add2(MulAdd2(tmp4, tmp5, -6436, -11362), MulAdd2(tmp6, tmp7, -2259, 9633)));
  v[1] = DescalePack2<kOdd>(
      Add2(MulAdd2(tmp4, tmp5, 2260, 6437), MulAdd2(tmp6, tmp7, 9633, 11363)));
}

}  // namespace

// The processor isn't checked here; the caller must know that AVX2 is present before calling.
ZUF_AVX2 void ForwardDctQuantisePairAvx2(const std::int16_t* a, const std::int16_t* b,
                                         std::ptrdiff_t stride, const QuantDivisors& divisors,
                                         std::int16_t* quantisedA, std::int16_t* quantisedB) {
  __m256i v[8];
  for (int r = 0; r < 8; ++r)
    v[r] = _mm256_inserti128_si256(
        _mm256_castsi128_si256(_mm_loadu_si128(reinterpret_cast<const __m128i*>(a + r * stride))),
        _mm_loadu_si128(reinterpret_cast<const __m128i*>(b + r * stride)), 1);
  // Transposes each half separately, so the two blocks never mix.
  Transpose2(v);
  Forward8x2<true>(v);
  Transpose2(v);
  Forward8x2<false>(v);
  for (int r = 0; r < 8; ++r) {
    const __m256i sign = _mm256_srai_epi16(v[r], 15);
    const __m256i magnitude = _mm256_sub_epi16(_mm256_xor_si256(v[r], sign), sign);
    // Both blocks use the same table, so one row of eight divisors is copied into both halves.
    const __m256i mul = _mm256_broadcastsi128_si256(
        _mm_load_si128(reinterpret_cast<const __m128i*>(divisors.mul + r * 8)));
    const __m256i post = _mm256_broadcastsi128_si256(
        _mm_load_si128(reinterpret_cast<const __m128i*>(divisors.post + r * 8)));
    const __m256i q =
        _mm256_mulhi_epu16(_mm256_mulhi_epu16(_mm256_slli_epi16(magnitude, 2), mul), post);
    const __m256i out = _mm256_sub_epi16(_mm256_xor_si256(q, sign), sign);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(quantisedA + r * 8),
                     _mm256_castsi256_si128(out));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(quantisedB + r * 8),
                     _mm256_extracti128_si256(out, 1));
  }
}

#else

// The same signature on other processors lets callers use the pair form without a platform
// condition.
void ForwardDctQuantisePairAvx2(const std::int16_t* a, const std::int16_t* b,
                                std::ptrdiff_t stride, const QuantDivisors& divisors,
                                std::int16_t* quantisedA, std::int16_t* quantisedB) {
  ForwardDctQuantise(a, stride, divisors, quantisedA);
  ForwardDctQuantise(b, stride, divisors, quantisedB);
}

#endif

}  // namespace jpegdct
