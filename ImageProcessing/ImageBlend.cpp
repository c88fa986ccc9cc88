#include "ImageProcessing/ImageBlend.h"

#include <cstdint>
#include <cstring>

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#define ZUF_BLEND_X86 1
#endif

namespace imageblend {

namespace {

// floor(n / q) for n < 2^17 and q in 2..255 by one multiplication.
struct Reciprocals {
  unsigned long long m[256];
  Reciprocals() {
    m[0] = m[1] = 0;
    for (unsigned q = 2; q < 256; ++q) m[q] = (1ULL << 32) / q + 1;
  }
};
const Reciprocals kRecip;


inline void CompositeOne(const BYTE* s, const BYTE* sm, BYTE* d, BYTE* dm) {
  unsigned h = sm[2], g = dm[2];
  if (h == 0 || g == 255) {
    d[0] = s[0];
    d[1] = s[1];
    d[2] = s[2];
    dm[2] = static_cast<BYTE>(h);
  } else if (h == 255) {
  } else if (g == 0) {
    for (int k = 0; k < 3; ++k) d[k] = static_cast<BYTE>((s[k] * (255 - h) + d[k] * h) / 255);
  } else {
    unsigned t = (g * h) / 255;
    unsigned long long r = kRecip.m[255 - t];
    for (int k = 0; k < 3; ++k) {
      unsigned n = (d[k] * (255 - g) * h) / 255 + s[k] * (255 - h);
      d[k] = static_cast<BYTE>((n * r) >> 32);
    }
    dm[2] = static_cast<BYTE>(t);
  }
}

}  // namespace

void BlendPlain(const BYTE* src, const BYTE* mask, BYTE* dst, int count) {
  for (int i = 0; i < count; ++i) {
    unsigned m = mask[4 * i + 2];
    for (int k = 0; k < 3; ++k) {
      BYTE& d = dst[4 * i + k];
      d = static_cast<BYTE>((src[4 * i + k] * (255 - m) + d * m) / 255);
    }
  }
}

void CompositePlain(const BYTE* src, const BYTE* srcMask, BYTE* dst, BYTE* dstMask, int count) {
  for (int i = 0; i < count; ++i) CompositeOne(src + 4 * i, srcMask + 4 * i, dst + 4 * i, dstMask + 4 * i);
}

void GatherPlain(const BYTE* row, const int* columns, DWORD* out, int count) {
  for (int k = 0; k < count; ++k) std::memcpy(out + k, row + 4 * static_cast<std::size_t>(columns[k]), 4);
}

#ifdef ZUF_BLEND_X86

namespace {

// Four and five streams at once outrun the hardware prefetcher on these machines; asking for each
// stream's lines ahead keeps them flowing (a prefetch past the end of a buffer does not fault).
// The blend's three streams do best a few lines ahead; farther, lines come in too early and go
// out again before they are used.
constexpr int kAhead = 2048;
constexpr int kBlendAhead = 512;

template <int ahead = kAhead>
inline void Prefetch(const BYTE* p) {
  _mm_prefetch(reinterpret_cast<const char*>(p) + ahead, _MM_HINT_T0);
}

// Transparency of four pixels, repeated in every 16-bit lane of their channels: lo for pixels 0
// and 1, hi for 2 and 3.
inline void SpreadMask(__m128i m, __m128i* lo, __m128i* hi) {
  __m128i v = _mm_and_si128(_mm_srli_epi32(m, 16), _mm_set1_epi32(0xFF));
  v = _mm_or_si128(v, _mm_slli_epi32(v, 16));
  *lo = _mm_unpacklo_epi32(v, v);
  *hi = _mm_unpackhi_epi32(v, v);
}

inline __m128i Div255x16(__m128i x) {
  __m128i t = _mm_add_epi16(_mm_add_epi16(x, _mm_set1_epi16(1)), _mm_srli_epi16(x, 8));
  return _mm_srli_epi16(t, 8);
}

// (s * (255 - m) + d * m) / 255 on four pixels; byte 3 of d kept.
inline __m128i Blend4(__m128i s, __m128i d, __m128i mlo, __m128i mhi) {
  const __m128i zero = _mm_setzero_si128();
  const __m128i c255 = _mm_set1_epi16(255);
  __m128i slo = _mm_unpacklo_epi8(s, zero), shi = _mm_unpackhi_epi8(s, zero);
  __m128i dlo = _mm_unpacklo_epi8(d, zero), dhi = _mm_unpackhi_epi8(d, zero);
  __m128i xlo = _mm_add_epi16(_mm_mullo_epi16(slo, _mm_sub_epi16(c255, mlo)), _mm_mullo_epi16(dlo, mlo));
  __m128i xhi = _mm_add_epi16(_mm_mullo_epi16(shi, _mm_sub_epi16(c255, mhi)), _mm_mullo_epi16(dhi, mhi));
  __m128i r = _mm_packus_epi16(Div255x16(xlo), Div255x16(xhi));
  const __m128i colour = _mm_set1_epi32(0x00FFFFFF);
  return _mm_or_si128(_mm_and_si128(r, colour), _mm_andnot_si128(colour, d));
}

// Pixels before dst reaches a boundary of align bytes (less than align / 4; none when dst is
// off the pixel grid).
inline int LeadIn(const BYTE* dst, unsigned align) {
  const auto p = reinterpret_cast<std::uintptr_t>(dst);
  return p % 4 ? 0 : static_cast<int>(((align - p % align) % align) / 4);
}

}  // namespace

// The vector blends go a cache line of each stream (sixteen pixels) a step: a line of clear
// mask reads neither source nor destination, a line of opaque mask takes the source's colours,
// any other blends. The steps start where dst is aligned. The first and the last vector of the
// row are worked out before any step stores over their pixels and stored last, so the pixels
// they share with the steps come out the same and no pixel is left to a slower loop; the last
// is read only when the steps reach it, not ahead of the row.
void BlendVector(const BYTE* src, const BYTE* mask, BYTE* dst, int count) {
  if (count < 4) {
    BlendPlain(src, mask, dst, count);
    return;
  }
  auto blend = [&](int at) {
    __m128i mlo, mhi;
    SpreadMask(_mm_loadu_si128(reinterpret_cast<const __m128i*>(mask + 4 * at)), &mlo, &mhi);
    return Blend4(_mm_loadu_si128(reinterpret_cast<const __m128i*>(src + 4 * at)),
                  _mm_loadu_si128(reinterpret_cast<const __m128i*>(dst + 4 * at)), mlo, mhi);
  };
  const int last = count - 4;
  const __m128i head = blend(0);
  const __m128i red = _mm_set1_epi32(0x00FF0000);
  const __m128i colour = _mm_set1_epi32(0x00FFFFFF);
  const __m128i zero = _mm_setzero_si128();
  int i = LeadIn(dst, 16);
  for (; i + 16 <= last; i += 16) {
    const BYTE* m = mask + 4 * i;
    Prefetch<kBlendAhead>(m);
    Prefetch<kBlendAhead>(src + 4 * i);
    Prefetch<kBlendAhead>(dst + 4 * i);
    const __m128i m0 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(m));
    const __m128i m1 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(m + 16));
    const __m128i m2 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(m + 32));
    const __m128i m3 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(m + 48));
    const __m128i both = _mm_and_si128(_mm_and_si128(m0, m1), _mm_and_si128(m2, m3));
    if (_mm_movemask_epi8(_mm_cmpeq_epi32(_mm_and_si128(both, red), red)) == 0xFFFF) continue;
    const __m128i any = _mm_or_si128(_mm_or_si128(m0, m1), _mm_or_si128(m2, m3));
    const BYTE* s = src + 4 * i;
    BYTE* d = dst + 4 * i;
    if (_mm_movemask_epi8(_mm_cmpeq_epi32(_mm_and_si128(any, red), zero)) == 0xFFFF) {
      // Opaque: s * 255 / 255 is s.
      for (int k = 0; k < 64; k += 16) {
        const __m128i sv = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + k));
        const __m128i dv = _mm_loadu_si128(reinterpret_cast<const __m128i*>(d + k));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(d + k),
                         _mm_or_si128(_mm_and_si128(sv, colour), _mm_andnot_si128(colour, dv)));
      }
      continue;
    }
    const __m128i mv[4] = {m0, m1, m2, m3};
    for (int k = 0; k < 4; ++k) {
      __m128i mlo, mhi;
      SpreadMask(mv[k], &mlo, &mhi);
      const __m128i sv = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + 16 * k));
      const __m128i dv = _mm_loadu_si128(reinterpret_cast<const __m128i*>(d + 16 * k));
      _mm_storeu_si128(reinterpret_cast<__m128i*>(d + 16 * k), Blend4(sv, dv, mlo, mhi));
    }
  }
  const __m128i tail = blend(last);
  for (; i + 4 <= count; i += 4) _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + 4 * i), blend(i));
  _mm_storeu_si128(reinterpret_cast<__m128i*>(dst), head);
  _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + 4 * last), tail);
}

void CompositeVector(const BYTE* src, const BYTE* srcMask, BYTE* dst, BYTE* dstMask, int count) {
  const __m128i red = _mm_set1_epi32(0x00FF0000);
  const __m128i colour = _mm_set1_epi32(0x00FFFFFF);
  int i = 0;
  for (; i + 4 <= count; i += 4) {
    if (i % 16 == 0) {
      Prefetch(srcMask + 4 * i);
      Prefetch(dstMask + 4 * i);
      Prefetch(src + 4 * i);
      Prefetch(dst + 4 * i);
    }
    __m128i sm = _mm_loadu_si128(reinterpret_cast<const __m128i*>(srcMask + 4 * i));
    __m128i dm = _mm_loadu_si128(reinterpret_cast<const __m128i*>(dstMask + 4 * i));
    __m128i h = _mm_and_si128(sm, red), g = _mm_and_si128(dm, red);
    int hOpaque = _mm_movemask_epi8(_mm_cmpeq_epi32(h, _mm_setzero_si128()));
    int gClear = _mm_movemask_epi8(_mm_cmpeq_epi32(g, red));
    int hClear = _mm_movemask_epi8(_mm_cmpeq_epi32(h, red));
    int gOpaque = _mm_movemask_epi8(_mm_cmpeq_epi32(g, _mm_setzero_si128()));
    if ((hOpaque | gClear) == 0xFFFF) {
      // Every pixel takes the source colour and transparency.
      __m128i s = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + 4 * i));
      __m128i d = _mm_loadu_si128(reinterpret_cast<const __m128i*>(dst + 4 * i));
      d = _mm_or_si128(_mm_and_si128(s, colour), _mm_andnot_si128(colour, d));
      _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + 4 * i), d);
      dm = _mm_or_si128(_mm_andnot_si128(red, dm), h);
      _mm_storeu_si128(reinterpret_cast<__m128i*>(dstMask + 4 * i), dm);
      continue;
    }
    if (hClear == 0xFFFF && gClear == 0) continue;  // nothing of the source shows
    if (gOpaque == 0xFFFF) {
      // An opaque destination: the plain blend, the mask stays 0 (h = 0 and 255 included).
      __m128i s = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + 4 * i));
      __m128i d = _mm_loadu_si128(reinterpret_cast<const __m128i*>(dst + 4 * i));
      __m128i mlo, mhi;
      SpreadMask(sm, &mlo, &mhi);
      _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + 4 * i), Blend4(s, d, mlo, mhi));
      continue;
    }
    for (int k = 0; k < 4; ++k)
      CompositeOne(src + 4 * (i + k), srcMask + 4 * (i + k), dst + 4 * (i + k), dstMask + 4 * (i + k));
  }
  CompositePlain(src + 4 * i, srcMask + 4 * i, dst + 4 * i, dstMask + 4 * i, count - i);
}

// The same kernels eight pixels at a time. The 256-bit unpacks work within each 128-bit half, so
// pixels 0, 1, 4, 5 go to the low words and 2, 3, 6, 7 to the high ones; the mask is spread the
// same way and the pack puts them back in order.
#define ZUF_AVX2 __attribute__((target("avx2")))

namespace {

ZUF_AVX2 inline __m256i Load8(const BYTE* p) {
  return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
}
ZUF_AVX2 inline void Store8(BYTE* p, __m256i v) {
  _mm256_storeu_si256(reinterpret_cast<__m256i*>(p), v);
}

ZUF_AVX2 inline void SpreadMask8(__m256i m, __m256i* lo, __m256i* hi) {
  __m256i v = _mm256_and_si256(_mm256_srli_epi32(m, 16), _mm256_set1_epi32(0xFF));
  v = _mm256_or_si256(v, _mm256_slli_epi32(v, 16));
  *lo = _mm256_unpacklo_epi32(v, v);
  *hi = _mm256_unpackhi_epi32(v, v);
}

ZUF_AVX2 inline __m256i Div255x16x16(__m256i x) {
  __m256i t = _mm256_add_epi16(_mm256_add_epi16(x, _mm256_set1_epi16(1)), _mm256_srli_epi16(x, 8));
  return _mm256_srli_epi16(t, 8);
}

ZUF_AVX2 inline __m256i Blend8(__m256i s, __m256i d, __m256i mlo, __m256i mhi) {
  const __m256i zero = _mm256_setzero_si256();
  const __m256i c255 = _mm256_set1_epi16(255);
  __m256i slo = _mm256_unpacklo_epi8(s, zero), shi = _mm256_unpackhi_epi8(s, zero);
  __m256i dlo = _mm256_unpacklo_epi8(d, zero), dhi = _mm256_unpackhi_epi8(d, zero);
  __m256i xlo = _mm256_add_epi16(_mm256_mullo_epi16(slo, _mm256_sub_epi16(c255, mlo)),
                                 _mm256_mullo_epi16(dlo, mlo));
  __m256i xhi = _mm256_add_epi16(_mm256_mullo_epi16(shi, _mm256_sub_epi16(c255, mhi)),
                                 _mm256_mullo_epi16(dhi, mhi));
  __m256i r = _mm256_packus_epi16(Div255x16x16(xlo), Div255x16x16(xhi));
  const __m256i colour = _mm256_set1_epi32(0x00FFFFFF);
  return _mm256_or_si256(_mm256_and_si256(r, colour), _mm256_andnot_si256(colour, d));
}

// The colour bytes of s, byte 3 of d.
ZUF_AVX2 inline __m256i TakeColour(__m256i s, __m256i d) {
  return _mm256_blendv_epi8(d, s, _mm256_set1_epi32(0x00FFFFFF));
}

ZUF_AVX2 inline bool All(__m256i equal) { return _mm256_movemask_epi8(equal) == -1; }

// (s * (255 - m) + d * m) / 255 on eight pixels by one multiply-add of byte pairs: the weights
// (255 - m, m) as unsigned bytes, the pixels less 128 as signed ones, and 128 * 255 added back
// (every sum fits 16 bits); x / 255 is (x * 0x8081) >> 23 for every 16-bit x. Byte 3 of d kept.
ZUF_AVX2 inline __m256i BlendPairs8(__m256i s, __m256i d, __m256i m) {
  const __m256i bias = _mm256_set1_epi8(static_cast<char>(0x80));
  const __m256i complement = _mm256_set1_epi16(0x00FF);  // (m, m) to (255 - m, m)
  const __m256i spreadLo = _mm256_setr_epi8(2, 2, 2, 2, 2, 2, 2, 2, 6, 6, 6, 6, 6, 6, 6, 6, 2, 2, 2,
                                            2, 2, 2, 2, 2, 6, 6, 6, 6, 6, 6, 6, 6);
  const __m256i spreadHi = _mm256_setr_epi8(10, 10, 10, 10, 10, 10, 10, 10, 14, 14, 14, 14, 14, 14,
                                            14, 14, 10, 10, 10, 10, 10, 10, 10, 10, 14, 14, 14, 14,
                                            14, 14, 14, 14);
  const __m256i offset = _mm256_set1_epi16(128 * 255);
  const __m256i reciprocal = _mm256_set1_epi16(static_cast<short>(0x8081));
  const __m256i sb = _mm256_xor_si256(s, bias), db = _mm256_xor_si256(d, bias);
  __m256i lo = _mm256_maddubs_epi16(_mm256_xor_si256(_mm256_shuffle_epi8(m, spreadLo), complement),
                                    _mm256_unpacklo_epi8(sb, db));
  __m256i hi = _mm256_maddubs_epi16(_mm256_xor_si256(_mm256_shuffle_epi8(m, spreadHi), complement),
                                    _mm256_unpackhi_epi8(sb, db));
  lo = _mm256_srli_epi16(_mm256_mulhi_epu16(_mm256_add_epi16(lo, offset), reciprocal), 7);
  hi = _mm256_srli_epi16(_mm256_mulhi_epu16(_mm256_add_epi16(hi, offset), reciprocal), 7);
  return TakeColour(_mm256_packus_epi16(lo, hi), d);
}

// Every red byte 255 (clear), and every red byte 0 (opaque).
ZUF_AVX2 inline bool AllClear(__m256i m) { return _mm256_testc_si256(m, _mm256_set1_epi32(0x00FF0000)); }
ZUF_AVX2 inline bool AllOpaque(__m256i m) { return _mm256_testz_si256(m, _mm256_set1_epi32(0x00FF0000)); }

ZUF_AVX2 inline void BlendStep8(const BYTE* s, const BYTE* m, BYTE* d) {
  const __m256i mv = Load8(m);
  if (AllClear(mv)) return;
  const __m256i sv = Load8(s), dv = Load8(d);
  Store8(d, AllOpaque(mv) ? TakeColour(sv, dv) : BlendPairs8(sv, dv, mv));
}

// As BlendVector, eight pixels a vector.
ZUF_AVX2 void BlendAvx2(const BYTE* src, const BYTE* mask, BYTE* dst, int count) {
  if (count < 8) {
    BlendVector(src, mask, dst, count);
    return;
  }
  const int last = count - 8;
  const __m256i head = BlendPairs8(Load8(src), Load8(dst), Load8(mask));
  int i = LeadIn(dst, 32);
  for (; i + 16 <= last; i += 16) {
    const BYTE* m = mask + 4 * i;
    const BYTE* s = src + 4 * i;
    BYTE* d = dst + 4 * i;
    Prefetch<kBlendAhead>(m);
    Prefetch<kBlendAhead>(s);
    Prefetch<kBlendAhead>(d);
    const __m256i m0 = Load8(m), m1 = Load8(m + 32);
    if (AllClear(_mm256_and_si256(m0, m1))) continue;
    const __m256i s0 = Load8(s), s1 = Load8(s + 32);
    const __m256i d0 = Load8(d), d1 = Load8(d + 32);
    if (AllOpaque(_mm256_or_si256(m0, m1))) {
      Store8(d, TakeColour(s0, d0));
      Store8(d + 32, TakeColour(s1, d1));
    } else {
      Store8(d, BlendPairs8(s0, d0, m0));
      Store8(d + 32, BlendPairs8(s1, d1, m1));
    }
  }
  const __m256i tail = BlendPairs8(Load8(src + 4 * last), Load8(dst + 4 * last), Load8(mask + 4 * last));
  for (; i + 8 <= count; i += 8) BlendStep8(src + 4 * i, mask + 4 * i, dst + 4 * i);
  Store8(dst, head);
  Store8(dst + 4 * last, tail);
}

ZUF_AVX2 void CompositeAvx2(const BYTE* src, const BYTE* srcMask, BYTE* dst, BYTE* dstMask,
                            int count) {
  const __m256i red = _mm256_set1_epi32(0x00FF0000);
  const __m256i zero = _mm256_setzero_si256();
  int i = 0;
  for (; i + 8 <= count; i += 8) {
    Prefetch(srcMask + 4 * i);
    Prefetch(dstMask + 4 * i);
    Prefetch(src + 4 * i);
    Prefetch(dst + 4 * i);
    const __m256i sm = Load8(srcMask + 4 * i), dm = Load8(dstMask + 4 * i);
    const __m256i h = _mm256_and_si256(sm, red), g = _mm256_and_si256(dm, red);
    const __m256i hOpaque = _mm256_cmpeq_epi32(h, zero), gClear = _mm256_cmpeq_epi32(g, red);
    if (All(_mm256_or_si256(hOpaque, gClear))) {
      // Every pixel takes the source colour and transparency.
      Store8(dst + 4 * i, TakeColour(Load8(src + 4 * i), Load8(dst + 4 * i)));
      Store8(dstMask + 4 * i, _mm256_or_si256(_mm256_andnot_si256(red, dm), h));
      continue;
    }
    const int gClearBits = _mm256_movemask_epi8(gClear);
    if (All(_mm256_cmpeq_epi32(h, red)) && gClearBits == 0) continue;  // nothing shows
    if (All(_mm256_cmpeq_epi32(g, zero))) {
      // An opaque destination: the plain blend, the mask stays 0.
      __m256i mlo, mhi;
      SpreadMask8(sm, &mlo, &mhi);
      Store8(dst + 4 * i, Blend8(Load8(src + 4 * i), Load8(dst + 4 * i), mlo, mhi));
      continue;
    }
    CompositeVector(src + 4 * i, srcMask + 4 * i, dst + 4 * i, dstMask + 4 * i, 8);
  }
  CompositeVector(src + 4 * i, srcMask + 4 * i, dst + 4 * i, dstMask + 4 * i, count - i);
}

ZUF_AVX2 void GatherAvx2(const BYTE* row, const int* columns, DWORD* out, int count) {
  int k = 0;
  for (; k + 8 <= count; k += 8) {
    const __m256i at = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(columns + k));
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + k),
                        _mm256_i32gather_epi32(reinterpret_cast<const int*>(row), at, 4));
  }
  GatherPlain(row, columns + k, out + k, count - k);
}

const BlendKernels kSse2 = {BlendVector, CompositeVector, GatherPlain};
const BlendKernels kAvx2 = {BlendAvx2, CompositeAvx2, GatherAvx2};

}  // namespace

#else

void BlendVector(const BYTE* src, const BYTE* mask, BYTE* dst, int count) {
  BlendPlain(src, mask, dst, count);
}

void CompositeVector(const BYTE* src, const BYTE* srcMask, BYTE* dst, BYTE* dstMask, int count) {
  CompositePlain(src, srcMask, dst, dstMask, count);
}

#endif

namespace {
const BlendKernels kPlain = {BlendPlain, CompositePlain, GatherPlain};
}

const BlendKernels& BlendKernelsFor(UCCpuLevel level) {
#ifdef ZUF_BLEND_X86
  if (level == UCCpuLevel::AVX2 && UCCpuLevelSupported() == UCCpuLevel::AVX2) return kAvx2;
  if (level >= UCCpuLevel::SSE2) return kSse2;
#else
  (void)level;
#endif
  return kPlain;
}

}  // namespace imageblend
