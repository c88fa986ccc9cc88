#include "ImageProcessing/JpegDct.h"

namespace jpegdct {

namespace {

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

template <typename T>
inline T Descale(T x, int n) {
  return (x + (T(1) << (n - 1))) >> n;
}

// One forward 1-D pass over 8 values spaced by `stride`. Outputs 0 and 4 are shifted by
// evenShift (left when positive, descaled when negative); the others descaled by oddDescale.
template <bool kFirstPass>
inline void Forward1D(int* d, int stride) {
  const int d0 = d[0], d1 = d[stride], d2 = d[2 * stride], d3 = d[3 * stride];
  const int d4 = d[4 * stride], d5 = d[5 * stride], d6 = d[6 * stride], d7 = d[7 * stride];
  const int tmp0 = d0 + d7, tmp7 = d0 - d7;
  const int tmp1 = d1 + d6, tmp6 = d1 - d6;
  const int tmp2 = d2 + d5, tmp5 = d2 - d5;
  const int tmp3 = d3 + d4, tmp4 = d3 - d4;

  const int tmp10 = tmp0 + tmp3, tmp13 = tmp0 - tmp3;
  const int tmp11 = tmp1 + tmp2, tmp12 = tmp1 - tmp2;

  constexpr int kOdd = kFirstPass ? kConstBits - kPass1Bits : kConstBits + kPass1Bits + 3;
  if constexpr (kFirstPass) {
    d[0] = (tmp10 + tmp11) * (1 << kPass1Bits);
    d[4 * stride] = (tmp10 - tmp11) * (1 << kPass1Bits);
  } else {
    d[0] = Descale(tmp10 + tmp11, kPass1Bits + 3);
    d[4 * stride] = Descale(tmp10 - tmp11, kPass1Bits + 3);
  }
  const int z1 = (tmp12 + tmp13) * kFix0_541196100;
  d[2 * stride] = Descale(z1 + tmp13 * kFix0_765366865, kOdd);
  d[6 * stride] = Descale(z1 - tmp12 * kFix1_847759065, kOdd);

  int o4 = tmp4, o5 = tmp5, o6 = tmp6, o7 = tmp7;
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
  std::int64_t z1 = (z2 + z3) * kFix0_541196100;
  const std::int64_t tmp2e = z1 - z3 * kFix1_847759065;
  const std::int64_t tmp3e = z1 + z2 * kFix0_765366865;
  z2 = in[0];
  z3 = in[4 * inStride];
  const std::int64_t tmp0e = (z2 + z3) * (std::int64_t(1) << kConstBits);
  const std::int64_t tmp1e = (z2 - z3) * (std::int64_t(1) << kConstBits);
  const std::int64_t tmp10 = tmp0e + tmp3e, tmp13 = tmp0e - tmp3e;
  const std::int64_t tmp11 = tmp1e + tmp2e, tmp12 = tmp1e - tmp2e;

  // Odd part.
  std::int64_t t0 = in[7 * inStride], t1 = in[5 * inStride], t2 = in[3 * inStride],
               t3 = in[1 * inStride];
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
    if ((r[1] | r[2] | r[3] | r[4] | r[5] | r[6] | r[7]) == 0) {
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
      const std::int16_t v = static_cast<std::int16_t>(Clamp128((w[0] + 16) >> 5));
      for (int i = 0; i < 8; ++i) samples[i * 8 + c] = v;
      continue;
    }
    Inverse1D(w, 8, col, 1, kConstBits + kPass1Bits + 3);
    for (int i = 0; i < 8; ++i) samples[i * 8 + c] = static_cast<std::int16_t>(Clamp128(col[i]));
  }
}

}  // namespace jpegdct
