#include "ImageProcessing/ImageBlend.h"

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

#ifdef ZUF_BLEND_X86

namespace {

// Four and five streams at once outrun the hardware prefetcher on these machines; reading this
// far ahead keeps them flowing (a prefetch past the end of a buffer does not fault).
constexpr int kAhead = 2048;

inline void Prefetch(const BYTE* p) {
  _mm_prefetch(reinterpret_cast<const char*>(p) + kAhead, _MM_HINT_T0);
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

}  // namespace

void BlendVector(const BYTE* src, const BYTE* mask, BYTE* dst, int count) {
  const __m128i red = _mm_set1_epi32(0x00FF0000);
  const __m128i colour = _mm_set1_epi32(0x00FFFFFF);
  int i = 0;
  for (; i + 4 <= count; i += 4) {
    if (i % 16 == 0) {  // one line of each stream per 16 pixels
      Prefetch(mask + 4 * i);
      Prefetch(src + 4 * i);
      Prefetch(dst + 4 * i);
    }
    __m128i m = _mm_loadu_si128(reinterpret_cast<const __m128i*>(mask + 4 * i));
    const __m128i t = _mm_and_si128(m, red);
    if (_mm_movemask_epi8(_mm_cmpeq_epi32(t, red)) == 0xFFFF) continue;  // clear: d stays
    __m128i s = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + 4 * i));
    __m128i d = _mm_loadu_si128(reinterpret_cast<const __m128i*>(dst + 4 * i));
    if (_mm_movemask_epi8(_mm_cmpeq_epi32(t, _mm_setzero_si128())) == 0xFFFF) {
      // Opaque: s * 255 / 255 is s.
      d = _mm_or_si128(_mm_and_si128(s, colour), _mm_andnot_si128(colour, d));
    } else {
      __m128i mlo, mhi;
      SpreadMask(m, &mlo, &mhi);
      d = Blend4(s, d, mlo, mhi);
    }
    _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + 4 * i), d);
  }
  BlendPlain(src + 4 * i, mask + 4 * i, dst + 4 * i, count - i);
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

ZUF_AVX2 inline __m256i TakeColour(__m256i s, __m256i d) {
  const __m256i colour = _mm256_set1_epi32(0x00FFFFFF);
  return _mm256_or_si256(_mm256_and_si256(s, colour), _mm256_andnot_si256(colour, d));
}

ZUF_AVX2 inline bool All(__m256i equal) { return _mm256_movemask_epi8(equal) == -1; }

ZUF_AVX2 void BlendAvx2(const BYTE* src, const BYTE* mask, BYTE* dst, int count) {
  const __m256i red = _mm256_set1_epi32(0x00FF0000);
  int i = 0;
  for (; i + 8 <= count; i += 8) {
    Prefetch(mask + 4 * i);
    Prefetch(src + 4 * i);
    Prefetch(dst + 4 * i);
    const __m256i m = Load8(mask + 4 * i);
    const __m256i t = _mm256_and_si256(m, red);
    if (All(_mm256_cmpeq_epi32(t, red))) continue;
    const __m256i s = Load8(src + 4 * i), d = Load8(dst + 4 * i);
    if (All(_mm256_cmpeq_epi32(t, _mm256_setzero_si256()))) {
      Store8(dst + 4 * i, TakeColour(s, d));
    } else {
      __m256i mlo, mhi;
      SpreadMask8(m, &mlo, &mhi);
      Store8(dst + 4 * i, Blend8(s, d, mlo, mhi));
    }
  }
  BlendVector(src + 4 * i, mask + 4 * i, dst + 4 * i, count - i);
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

const BlendKernels kSse2 = {BlendVector, CompositeVector};
const BlendKernels kAvx2 = {BlendAvx2, CompositeAvx2};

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
const BlendKernels kPlain = {BlendPlain, CompositePlain};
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
