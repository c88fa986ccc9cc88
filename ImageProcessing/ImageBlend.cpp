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
  int i = 0;
  for (; i + 4 <= count; i += 4) {
    __m128i m = _mm_loadu_si128(reinterpret_cast<const __m128i*>(mask + 4 * i));
    __m128i d = _mm_loadu_si128(reinterpret_cast<const __m128i*>(dst + 4 * i));
    __m128i s = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + 4 * i));
    __m128i mlo, mhi;
    SpreadMask(m, &mlo, &mhi);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + 4 * i), Blend4(s, d, mlo, mhi));
  }
  BlendPlain(src + 4 * i, mask + 4 * i, dst + 4 * i, count - i);
}

void CompositeVector(const BYTE* src, const BYTE* srcMask, BYTE* dst, BYTE* dstMask, int count) {
  const __m128i red = _mm_set1_epi32(0x00FF0000);
  const __m128i colour = _mm_set1_epi32(0x00FFFFFF);
  int i = 0;
  for (; i + 4 <= count; i += 4) {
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

#else

void BlendVector(const BYTE* src, const BYTE* mask, BYTE* dst, int count) {
  BlendPlain(src, mask, dst, count);
}

void CompositeVector(const BYTE* src, const BYTE* srcMask, BYTE* dst, BYTE* dstMask, int count) {
  CompositePlain(src, srcMask, dst, dstMask, count);
}

#endif

}  // namespace imageblend
