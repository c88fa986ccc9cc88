#include "ImageProcessing/JpegEncoder.h"

#include <bit>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#define ZUF_JENC_X86 1
#define ZUF_AVX2 __attribute__((target("avx2")))
#endif

#include "ImageProcessing/EncoderClock.h"
#include "ImageProcessing/JpegDct.h"
#include "ImageProcessing/JpegEffHead.h"
#include "ImageProcessing/JpegTables.h"
#include "filters/UCCpuLevel.h"

namespace {

using jpegtables::DhtHuffmanTable;

struct HuffCode {
  std::uint32_t code = 0;
  std::uint32_t length = 0;
};

struct HuffTable {
  HuffCode symbol[256];
};

// Worst case of one MCU: ten blocks at their worst.
constexpr int kMaxMcuBytes = 10 * kJpegMaxBlockBytes + 16;

struct EncoderState {
  int components = 3;
  int mcuRow = 0;  // 0 idle, 1 after the header, n + 1 after the n-th MCU row
  bool headerValid = false;
  JpegEncodeParams params;
  // Geometry, computed at the first MCU row.
  int sampling = 0;
  int mcuWidth = 8;
  int mcuHeight = 8;
  int mcusPerRow = 0;
  int mcuRows = 0;
  int yBlocks = 1;
  bool avx2 = false;  // the two-block transform and the wide colour conversion
  int restartCounter = 0;
  // Values a band restores when it does not fit.
  int bandStartRow = 0;
  int bandStartRestart = 0;
  // Tables: quantisation values and their divisors, natural order.
  std::uint8_t quant[3][64];
  jpegdct::QuantDivisors divisors[3];
  HuffTable dc[2];
  HuffTable ac[2];
  BYTE scratch[kMaxMcuBytes];
  // One MCU row of samples after the colour conversion, level-shifted, with its pad samples.
  int lumaStride = 0;
  int chromaStride = 0;
  std::vector<std::int16_t> lumaPlane;
  std::vector<std::int16_t> cbPlane;
  std::vector<std::int16_t> crPlane;
  std::vector<std::int16_t> maskPlane;
};

thread_local EncoderState t_state;

void BuildQuantTables(EncoderState& s, int quality) {
  jpegtables::ScaleQuantTable(jpegtables::kLuminanceQuant, quality, s.quant[0]);
  jpegtables::ScaleQuantTable(jpegtables::kChrominanceQuant, quality, s.quant[1]);
  jpegtables::ScaleQuantTable(jpegtables::kUnitQuant, 100, s.quant[2]);
  for (int t = 0; t < 3; ++t) jpegdct::BuildQuantDivisors(s.quant[t], s.divisors[t]);
}

void BuildHuffTable(const DhtHuffmanTable& huff, HuffTable& table) {
  std::uint16_t codes[256];
  std::uint8_t lengths[256];
  table = HuffTable{};
  jpegtables::GenerateHuffmanCodes(huff.counts, huff.symbolCount, codes, lengths);
  for (int i = 0; i < huff.symbolCount; ++i) {
    table.symbol[huff.symbols[i]] = HuffCode{codes[i], lengths[i]};
  }
}

void BuildTables(EncoderState& s) {
  BuildQuantTables(s, s.params.quality);
  BuildHuffTable(jpegtables::kLuminanceDc, s.dc[0]);
  BuildHuffTable(jpegtables::kChrominanceDc, s.dc[1]);
  BuildHuffTable(jpegtables::kLuminanceAc, s.ac[0]);
  BuildHuffTable(jpegtables::kChrominanceAc, s.ac[1]);
}

bool ParamsValid(const JpegEncodeParams& p) {
  return p.width >= 1 && p.width <= kJpegMaxSide && p.height >= 1 && p.height <= kJpegMaxSide &&
         p.sampling >= 0 && p.sampling <= 2 && p.quality >= 1 && p.quality <= 100 &&
         p.tableMode == 1;
}

void Put16(BYTE*& p, int v) {
  *p++ = static_cast<BYTE>((v >> 8) & 0xFF);
  *p++ = static_cast<BYTE>(v & 0xFF);
}

void WriteDht(BYTE*& p, int classAndId, const DhtHuffmanTable& huff) {
  *p++ = static_cast<BYTE>(classAndId);
  std::memcpy(p, huff.counts, 16);
  p += 16;
  std::memcpy(p, huff.symbols, static_cast<std::size_t>(huff.symbolCount));
  p += huff.symbolCount;
}

int EncodeHeader(const JpegEncodeParams* params, BYTE* dst, unsigned dstSize, int* outLen,
                 int components) {
  EncoderState& s = t_state;
  s.components = components;
  s.mcuRow = 1;
  s.headerValid = false;
  if (params == nullptr || dst == nullptr || outLen == nullptr) {
    s.mcuRow = 0;
    return kJpegEncodeError;
  }
  if (params->bitsPerPixel != 24) {
    std::printf("\nData is not 24 bits per pixel.\n");
    s.mcuRow = 0;
    return kJpegEncodeError;
  }
  if (dstSize < 1024) {
    std::printf("\nOutput buffer should be more than 1024 bytes.\n");
    s.mcuRow = 0;
    return kJpegEncodeError;
  }
  if (!ParamsValid(*params)) {
    s.mcuRow = 0;
    return kJpegEncodeError;
  }
  s.params = *params;
  BuildQuantTables(s, params->quality);

  BYTE* p = dst;
  *p++ = 0xFF;
  *p++ = 0xD8;
  if (components == 4) {
    const std::time_t now = encoderclock::Now();
    std::tm local{};
    localtime_r(&now, &local);
    p += jpegeff::WriteHeadSegment(p, local);
  }
  const int quantTables = components == 4 ? 3 : 2;
  *p++ = 0xFF;
  *p++ = 0xDB;
  Put16(p, 2 + 65 * quantTables);
  for (int t = 0; t < quantTables; ++t) {
    *p++ = static_cast<BYTE>(t);
    for (int k = 0; k < 64; ++k) *p++ = s.quant[t][jpegtables::kZigZagToNatural[k]];
  }
  *p++ = 0xFF;
  *p++ = 0xC4;
  Put16(p, 418);
  WriteDht(p, 0x00, jpegtables::kLuminanceDc);
  WriteDht(p, 0x10, jpegtables::kLuminanceAc);
  WriteDht(p, 0x01, jpegtables::kChrominanceDc);
  WriteDht(p, 0x11, jpegtables::kChrominanceAc);

  const int yFactors = params->sampling == 0 ? 0x11 : (params->sampling == 1 ? 0x21 : 0x22);
  *p++ = 0xFF;
  *p++ = 0xC0;
  Put16(p, 8 + 3 * components);
  *p++ = 8;
  Put16(p, params->height);
  Put16(p, params->width);
  *p++ = static_cast<BYTE>(components);
  const int factors[4] = {yFactors, 0x11, 0x11, yFactors};
  const int quantIds[4] = {0, 1, 1, 2};
  for (int c = 0; c < components; ++c) {
    *p++ = static_cast<BYTE>(c);
    *p++ = static_cast<BYTE>(factors[c]);
    *p++ = static_cast<BYTE>(quantIds[c]);
  }
  const int mcuWidth = params->sampling == 0 ? 8 : 16;
  *p++ = 0xFF;
  *p++ = 0xDD;
  Put16(p, 4);
  Put16(p, (params->width + mcuWidth - 1) / mcuWidth);
  *p++ = 0xFF;
  *p++ = 0xDA;
  Put16(p, 6 + 2 * components);
  *p++ = static_cast<BYTE>(components);
  const int tables[4] = {0x00, 0x11, 0x11, 0x00};
  for (int c = 0; c < components; ++c) {
    *p++ = static_cast<BYTE>(c);
    *p++ = static_cast<BYTE>(tables[c]);
  }
  *p++ = 0x00;
  *p++ = 0x3F;
  *p++ = 0x00;

  const long length = p - dst;
  if (length > static_cast<long>(dstSize)) {
    std::printf("\nDestination buffer is smaller than required size.\n");
    s.mcuRow = 0;
    return kJpegEncodeError;
  }
  *outLen = static_cast<int>(length);
  s.headerValid = true;
  return kJpegEncodeOk;
}

// Appends bits to the entropy-coded output with the 0xFF stuffing. Bits gather in a 64-bit word
// that goes out eight bytes at a time; whole bytes are also sent after every MCU, so that what an
// MCU produced is known when it ends.
struct BitWriter {
  std::uint64_t acc = 0;
  int free = 64;  // bits not yet used at the top of acc
  BYTE* out = nullptr;

  // length 1..32, code below 2^length.
  inline void Put(std::uint64_t code, int length) {
    if (length < free) {
      acc = (acc << length) | code;
      free -= length;
      return;
    }
    const int over = length - free;
    Emit64((acc << free) | (code >> over));
    acc = code & ((std::uint64_t(1) << over) - 1);
    free = 64 - over;
  }
  inline void Emit64(std::uint64_t word) {
    const std::uint64_t inv = ~word;
    if (((inv - 0x0101010101010101ull) & ~inv & 0x8080808080808080ull) == 0) {
      const std::uint64_t be = __builtin_bswap64(word);
      std::memcpy(out, &be, 8);
      out += 8;
      return;
    }
    for (int shift = 56; shift >= 0; shift -= 8) {
      const BYTE b = static_cast<BYTE>(word >> shift);
      *out++ = b;
      if (b == 0xFF) *out++ = 0;
    }
  }
  // Sends every whole byte held.
  inline void Drain() {
    int bits = 64 - free;
    while (bits >= 8) {
      bits -= 8;
      const BYTE b = static_cast<BYTE>(acc >> bits);
      *out++ = b;
      if (b == 0xFF) *out++ = 0;
    }
    acc &= (std::uint64_t(1) << bits) - 1;
    free = 64 - bits;
  }
  // Fills the last byte with 1-bits.
  inline void Pad() {
    Drain();
    const int bits = 64 - free;
    if (bits > 0) {
      const int fill = 8 - bits;
      Put((1u << fill) - 1, fill);
      Drain();
    }
  }
};

inline int Category(int magnitude) { return std::bit_width(static_cast<unsigned>(magnitude)); }

// Bit k of ZigZagBits()[r][b] is set when zig-zag position k is natural position r * 8 + j for a
// set bit j of b: turns the non-zero pattern of a row into zig-zag positions.
struct ZigZagMaskTable {
  std::uint64_t bits[8][256];
  ZigZagMaskTable() {
    int zigzagOf[64];
    for (int k = 0; k < 64; ++k) zigzagOf[jpegtables::kZigZagToNatural[k]] = k;
    for (int r = 0; r < 8; ++r) {
      for (int b = 0; b < 256; ++b) {
        std::uint64_t m = 0;
        for (int j = 0; j < 8; ++j) {
          if (b & (1 << j)) m |= std::uint64_t(1) << zigzagOf[r * 8 + j];
        }
        bits[r][b] = m;
      }
    }
  }
};
const ZigZagMaskTable& ZigZagBits() {
  static const ZigZagMaskTable table;
  return table;
}

// The non-zero coefficients of a quantised block (natural order) as zig-zag positions.
inline std::uint64_t NonZeroZigZag(const std::int16_t* q, const ZigZagMaskTable& t) {
  std::uint64_t m = 0;
#if defined(__SSE2__)
  const __m128i zero = _mm_setzero_si128();
  for (int r = 0; r < 8; r += 2) {
    const __m128i a =
        _mm_cmpeq_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(q + r * 8)), zero);
    const __m128i b =
        _mm_cmpeq_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(q + r * 8 + 8)), zero);
    const unsigned zeros = static_cast<unsigned>(_mm_movemask_epi8(_mm_packs_epi16(a, b)));
    const unsigned nz = ~zeros & 0xFFFFu;
    m |= t.bits[r][nz & 0xFF] | t.bits[r + 1][nz >> 8];
  }
#else
  for (int r = 0; r < 8; ++r) {
    unsigned nz = 0;
    for (int j = 0; j < 8; ++j) nz |= unsigned(q[r * 8 + j] != 0) << j;
    m |= t.bits[r][nz];
  }
#endif
  return m;
}

// Codes one quantised block (natural order).
inline void EncodeBlock(BitWriter& bw, const std::int16_t* q, int& pred, const HuffTable& dc,
                        const HuffTable& ac, const ZigZagMaskTable& zzBits) {
  // DC difference.
  const int diff = q[0] - pred;
  pred = q[0];
  {
    const int s = Category(diff < 0 ? -diff : diff);
    const HuffCode& h = dc.symbol[s];
    const std::uint32_t v =
        static_cast<std::uint32_t>(diff < 0 ? diff - 1 : diff) & ((1u << s) - 1);
    bw.Put((std::uint64_t(h.code) << s) | v, static_cast<int>(h.length) + s);
  }
  // AC terms: runs of zeros between the non-zero positions.
  std::uint64_t rest = NonZeroZigZag(q, zzBits) & ~std::uint64_t(1);
  int last = 0;
  while (rest) {
    const int k = std::countr_zero(rest);
    rest &= rest - 1;
    int run = k - last - 1;
    while (run >= 16) {
      const HuffCode& z = ac.symbol[0xF0];
      bw.Put(z.code, static_cast<int>(z.length));
      run -= 16;
    }
    const int v = q[jpegtables::kZigZagToNatural[k]];
    const int s = Category(v < 0 ? -v : v);
    const HuffCode& h = ac.symbol[(run << 4) | s];
    const std::uint32_t bits = static_cast<std::uint32_t>(v < 0 ? v - 1 : v) & ((1u << s) - 1);
    bw.Put((std::uint64_t(h.code) << s) | bits, static_cast<int>(h.length) + s);
    last = k;
  }
  if (last != 63) {
    const HuffCode& e = ac.symbol[0x00];
    bw.Put(e.code, static_cast<int>(e.length));
  }
}

inline int Clamp128(int v) { return v < -128 ? -128 : (v > 127 ? 127 : v); }

// The colour formulas of one pixel.
inline std::int16_t LumaOf(const BYTE* px) {
  return static_cast<std::int16_t>(Clamp128(((77 * px[0] + 150 * px[1] + 29 * px[2]) >> 8) - 128));
}
inline std::int16_t CbOf(const BYTE* px) {
  return static_cast<std::int16_t>(Clamp128((131 * px[2] - 44 * px[0] - 87 * px[1]) >> 8));
}
inline std::int16_t CrOf(const BYTE* px) {
  return static_cast<std::int16_t>(Clamp128((131 * px[0] - 110 * px[1] - 21 * px[2]) >> 8));
}

#if defined(__SSE2__)
// 16 packed R, G, B pixels into one register per channel.
inline void LoadRgb16(const BYTE* p, __m128i& r, __m128i& g, __m128i& b) {
  const __m128i t00 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
  const __m128i t01 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 16));
  const __m128i t02 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 32));
  // Four rounds of the same three-way byte interleave undo the packing.
  const __m128i t10 = _mm_unpacklo_epi8(t00, _mm_unpackhi_epi64(t01, t01));
  const __m128i t11 = _mm_unpacklo_epi8(_mm_unpackhi_epi64(t00, t00), t02);
  const __m128i t12 = _mm_unpacklo_epi8(t01, _mm_unpackhi_epi64(t02, t02));
  const __m128i t20 = _mm_unpacklo_epi8(t10, _mm_unpackhi_epi64(t11, t11));
  const __m128i t21 = _mm_unpacklo_epi8(_mm_unpackhi_epi64(t10, t10), t12);
  const __m128i t22 = _mm_unpacklo_epi8(t11, _mm_unpackhi_epi64(t12, t12));
  const __m128i t30 = _mm_unpacklo_epi8(t20, _mm_unpackhi_epi64(t21, t21));
  const __m128i t31 = _mm_unpacklo_epi8(_mm_unpackhi_epi64(t20, t20), t22);
  const __m128i t32 = _mm_unpacklo_epi8(t21, _mm_unpackhi_epi64(t22, t22));
  r = _mm_unpacklo_epi8(t30, _mm_unpackhi_epi64(t31, t31));
  g = _mm_unpacklo_epi8(_mm_unpackhi_epi64(t30, t30), t32);
  b = _mm_unpacklo_epi8(t31, _mm_unpackhi_epi64(t32, t32));
}

// The formulas on eight pixels in 16-bit lanes (0..255). Luma's sum stays below 2^16, so it is
// formed modulo 2^16 and shifted logically. For chroma, x >> 8 is computed as
// ((x - d) / 2 + (d >> 1)) >> 7 with d the odd part of x, so that no lane leaves 16 bits.
inline __m128i Luma8(__m128i r, __m128i g, __m128i b) {
  const __m128i sum = _mm_add_epi16(_mm_add_epi16(_mm_mullo_epi16(r, _mm_set1_epi16(77)),
                                                  _mm_mullo_epi16(g, _mm_set1_epi16(150))),
                                    _mm_mullo_epi16(b, _mm_set1_epi16(29)));
  return _mm_sub_epi16(_mm_srli_epi16(sum, 8), _mm_set1_epi16(128));
}
inline __m128i Clamp8(__m128i v) {
  return _mm_min_epi16(_mm_max_epi16(v, _mm_set1_epi16(-128)), _mm_set1_epi16(127));
}
inline __m128i Cb8(__m128i r, __m128i g, __m128i b) {
  // 131 B - 44 R - 87 G = 2 (65 B - 22 R - 43 G) + (B - G)
  const __m128i half = _mm_sub_epi16(_mm_mullo_epi16(b, _mm_set1_epi16(65)),
                                     _mm_add_epi16(_mm_mullo_epi16(r, _mm_set1_epi16(22)),
                                                   _mm_mullo_epi16(g, _mm_set1_epi16(43))));
  const __m128i h = _mm_add_epi16(half, _mm_srai_epi16(_mm_sub_epi16(b, g), 1));
  return Clamp8(_mm_srai_epi16(h, 7));
}
inline __m128i Cr8(__m128i r, __m128i g, __m128i b) {
  // 131 R - 110 G - 21 B = 2 (65 R - 55 G - 10 B) + (R - B)
  const __m128i half = _mm_sub_epi16(_mm_mullo_epi16(r, _mm_set1_epi16(65)),
                                     _mm_add_epi16(_mm_mullo_epi16(g, _mm_set1_epi16(55)),
                                                   _mm_mullo_epi16(b, _mm_set1_epi16(10))));
  const __m128i h = _mm_add_epi16(half, _mm_srai_epi16(_mm_sub_epi16(r, b), 1));
  return Clamp8(_mm_srai_epi16(h, 7));
}
#endif

// Converts one picture row: luma for every pixel of the row; chroma (when cb is not null) for
// every pixel (step 1) or every second pixel (step 2). Writes `width` luma samples and
// ceil(width / step) chroma samples.
void ConvertRow(const BYTE* src, int width, int step, std::int16_t* y, std::int16_t* cb,
                std::int16_t* cr) {
  int x = 0;
#if defined(__SSE2__)
  const __m128i zero = _mm_setzero_si128();
  const __m128i lowBytes = _mm_set1_epi16(0x00FF);
  for (; x + 16 <= width; x += 16) {
    __m128i r, g, b;
    LoadRgb16(src + x * 3, r, g, b);
    const __m128i rl = _mm_unpacklo_epi8(r, zero), rh = _mm_unpackhi_epi8(r, zero);
    const __m128i gl = _mm_unpacklo_epi8(g, zero), gh = _mm_unpackhi_epi8(g, zero);
    const __m128i bl = _mm_unpacklo_epi8(b, zero), bh = _mm_unpackhi_epi8(b, zero);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(y + x), Luma8(rl, gl, bl));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(y + x + 8), Luma8(rh, gh, bh));
    if (!cb) continue;
    if (step == 1) {
      _mm_storeu_si128(reinterpret_cast<__m128i*>(cb + x), Cb8(rl, gl, bl));
      _mm_storeu_si128(reinterpret_cast<__m128i*>(cb + x + 8), Cb8(rh, gh, bh));
      _mm_storeu_si128(reinterpret_cast<__m128i*>(cr + x), Cr8(rl, gl, bl));
      _mm_storeu_si128(reinterpret_cast<__m128i*>(cr + x + 8), Cr8(rh, gh, bh));
    } else {
      // The even pixels are the low bytes of the 16-bit lanes.
      const __m128i re = _mm_and_si128(r, lowBytes), ge = _mm_and_si128(g, lowBytes),
                    be = _mm_and_si128(b, lowBytes);
      _mm_storeu_si128(reinterpret_cast<__m128i*>(cb + x / 2), Cb8(re, ge, be));
      _mm_storeu_si128(reinterpret_cast<__m128i*>(cr + x / 2), Cr8(re, ge, be));
    }
  }
#endif
  for (int i = x; i < width; ++i) y[i] = LumaOf(src + i * 3);
  if (cb) {
    for (int i = x; i < width; i += step) {
      cb[i / step] = CbOf(src + i * 3);
      cr[i / step] = CrOf(src + i * 3);
    }
  }
}

#ifdef ZUF_JENC_X86
// LoadRgb16 on 32 pixels: the low halves get pixels 0..15, the high halves pixels 16..31, each
// through the same byte interleave (the 256-bit unpacks stay within their halves).
ZUF_AVX2 inline __m256i LoadHalves(const BYTE* lo, const BYTE* hi) {
  return _mm256_inserti128_si256(
      _mm256_castsi128_si256(_mm_loadu_si128(reinterpret_cast<const __m128i*>(lo))),
      _mm_loadu_si128(reinterpret_cast<const __m128i*>(hi)), 1);
}
ZUF_AVX2 inline __m256i HighOf(__m256i v) { return _mm256_unpackhi_epi64(v, v); }
ZUF_AVX2 inline void LoadRgb32(const BYTE* p, __m256i& r, __m256i& g, __m256i& b) {
  const __m256i t00 = LoadHalves(p, p + 48);
  const __m256i t01 = LoadHalves(p + 16, p + 64);
  const __m256i t02 = LoadHalves(p + 32, p + 80);
  const __m256i t10 = _mm256_unpacklo_epi8(t00, HighOf(t01));
  const __m256i t11 = _mm256_unpacklo_epi8(HighOf(t00), t02);
  const __m256i t12 = _mm256_unpacklo_epi8(t01, HighOf(t02));
  const __m256i t20 = _mm256_unpacklo_epi8(t10, HighOf(t11));
  const __m256i t21 = _mm256_unpacklo_epi8(HighOf(t10), t12);
  const __m256i t22 = _mm256_unpacklo_epi8(t11, HighOf(t12));
  const __m256i t30 = _mm256_unpacklo_epi8(t20, HighOf(t21));
  const __m256i t31 = _mm256_unpacklo_epi8(HighOf(t20), t22);
  const __m256i t32 = _mm256_unpacklo_epi8(t21, HighOf(t22));
  r = _mm256_unpacklo_epi8(t30, HighOf(t31));
  g = _mm256_unpacklo_epi8(HighOf(t30), t32);
  b = _mm256_unpacklo_epi8(t31, HighOf(t32));
}

// Luma8, Cb8 and Cr8 on sixteen pixels.
ZUF_AVX2 inline __m256i Luma16(__m256i r, __m256i g, __m256i b) {
  const __m256i sum =
      _mm256_add_epi16(_mm256_add_epi16(_mm256_mullo_epi16(r, _mm256_set1_epi16(77)),
                                        _mm256_mullo_epi16(g, _mm256_set1_epi16(150))),
                       _mm256_mullo_epi16(b, _mm256_set1_epi16(29)));
  return _mm256_sub_epi16(_mm256_srli_epi16(sum, 8), _mm256_set1_epi16(128));
}
ZUF_AVX2 inline __m256i Clamp16(__m256i v) {
  return _mm256_min_epi16(_mm256_max_epi16(v, _mm256_set1_epi16(-128)), _mm256_set1_epi16(127));
}
ZUF_AVX2 inline __m256i Cb16(__m256i r, __m256i g, __m256i b) {
  const __m256i half =
      _mm256_sub_epi16(_mm256_mullo_epi16(b, _mm256_set1_epi16(65)),
                       _mm256_add_epi16(_mm256_mullo_epi16(r, _mm256_set1_epi16(22)),
                                        _mm256_mullo_epi16(g, _mm256_set1_epi16(43))));
  const __m256i h = _mm256_add_epi16(half, _mm256_srai_epi16(_mm256_sub_epi16(b, g), 1));
  return Clamp16(_mm256_srai_epi16(h, 7));
}
ZUF_AVX2 inline __m256i Cr16(__m256i r, __m256i g, __m256i b) {
  const __m256i half =
      _mm256_sub_epi16(_mm256_mullo_epi16(r, _mm256_set1_epi16(65)),
                       _mm256_add_epi16(_mm256_mullo_epi16(g, _mm256_set1_epi16(55)),
                                        _mm256_mullo_epi16(b, _mm256_set1_epi16(10))));
  const __m256i h = _mm256_add_epi16(half, _mm256_srai_epi16(_mm256_sub_epi16(r, b), 1));
  return Clamp16(_mm256_srai_epi16(h, 7));
}

// Stores sixteen samples each from lo (pixels 0..7 and 16..23) and hi (8..15 and 24..31).
ZUF_AVX2 inline void StoreInOrder(std::int16_t* out, __m256i lo, __m256i hi) {
  _mm256_storeu_si256(reinterpret_cast<__m256i*>(out), _mm256_permute2x128_si256(lo, hi, 0x20));
  _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + 16),
                      _mm256_permute2x128_si256(lo, hi, 0x31));
}

// ConvertRow 32 pixels at a time; the rest of the row goes to ConvertRow.
ZUF_AVX2 void ConvertRowAvx2(const BYTE* src, int width, int step, std::int16_t* y,
                             std::int16_t* cb, std::int16_t* cr) {
  const __m256i zero = _mm256_setzero_si256();
  const __m256i lowBytes = _mm256_set1_epi16(0x00FF);
  int x = 0;
  for (; x + 32 <= width; x += 32) {
    __m256i r, g, b;
    LoadRgb32(src + x * 3, r, g, b);
    const __m256i rl = _mm256_unpacklo_epi8(r, zero), rh = _mm256_unpackhi_epi8(r, zero);
    const __m256i gl = _mm256_unpacklo_epi8(g, zero), gh = _mm256_unpackhi_epi8(g, zero);
    const __m256i bl = _mm256_unpacklo_epi8(b, zero), bh = _mm256_unpackhi_epi8(b, zero);
    StoreInOrder(y + x, Luma16(rl, gl, bl), Luma16(rh, gh, bh));
    if (!cb) continue;
    if (step == 1) {
      StoreInOrder(cb + x, Cb16(rl, gl, bl), Cb16(rh, gh, bh));
      StoreInOrder(cr + x, Cr16(rl, gl, bl), Cr16(rh, gh, bh));
    } else {
      // The even pixels, low bytes of the 16-bit lanes, are already in order across the halves.
      const __m256i re = _mm256_and_si256(r, lowBytes), ge = _mm256_and_si256(g, lowBytes),
                    be = _mm256_and_si256(b, lowBytes);
      _mm256_storeu_si256(reinterpret_cast<__m256i*>(cb + x / 2), Cb16(re, ge, be));
      _mm256_storeu_si256(reinterpret_cast<__m256i*>(cr + x / 2), Cr16(re, ge, be));
    }
  }
  if (x < width) {
    // x is even, so the sampled columns of the rest are the same ones.
    ConvertRow(src + x * 3, width - x, step, y + x, cb ? cb + x / step : nullptr,
               cb ? cr + x / step : nullptr);
  }
}
#endif

// ConvertRow at the level in use.
inline void ConvertRowAt(const EncoderState& s, const BYTE* src, int width, int step,
                         std::int16_t* y, std::int16_t* cb, std::int16_t* cr) {
#ifdef ZUF_JENC_X86
  if (s.avx2) {
    ConvertRowAvx2(src, width, step, y, cb, cr);
    return;
  }
#endif
  ConvertRow(src, width, step, y, cb, cr);
}

void StartGeometry(EncoderState& s) {
  const JpegEncodeParams& p = s.params;
  s.sampling = p.sampling;
  s.mcuWidth = s.sampling == 0 ? 8 : 16;
  s.mcuHeight = s.sampling == 2 ? 16 : 8;
  s.yBlocks = s.sampling == 0 ? 1 : (s.sampling == 1 ? 2 : 4);
  s.avx2 = UCCpuLevelInUse() == UCCpuLevel::AVX2;
  s.mcusPerRow = (p.width + s.mcuWidth - 1) / s.mcuWidth;
  s.mcuRows = (p.height + s.mcuHeight - 1) / s.mcuHeight;
  s.restartCounter = 0;
  BuildTables(s);
  // Planes of one MCU row, padded to whole MCUs.
  s.lumaStride = s.mcusPerRow * s.mcuWidth;
  s.chromaStride = s.mcusPerRow * 8;
  const std::size_t luma = static_cast<std::size_t>(s.lumaStride) * s.mcuHeight;
  const std::size_t chroma = static_cast<std::size_t>(s.chromaStride) * 8;
  s.lumaPlane.assign(luma, 0);
  s.cbPlane.assign(chroma, 0);
  s.crPlane.assign(chroma, 0);
  s.maskPlane.assign(s.components == 4 ? luma : 0, 0);
}

// Fills a plane row's pad samples (from `from` to the stride) with the sample before them.
inline void PadRow(std::int16_t* row, int from, int stride) {
  for (int x = from; x < stride; ++x) row[x] = row[from - 1];
}

// Extraction and colour conversion of one MCU row into the planes: the last real column is
// repeated into the pad columns and (in the last MCU row) the last real row into the pad rows.
void ConvertMcuRow(EncoderState& s, const BYTE* rows, const BYTE* maskRows, int realRows) {
  const int width = s.params.width;
  const std::size_t stride = static_cast<std::size_t>(width) * 3;
  const int stepX = s.sampling == 0 ? 1 : 2;
  const int stepY = s.sampling == 2 ? 2 : 1;
  const int chromaCount = (width + stepX - 1) / stepX;
  for (int y = 0; y < s.mcuHeight; ++y) {
    std::int16_t* luma = s.lumaPlane.data() + static_cast<std::size_t>(y) * s.lumaStride;
    const bool chroma = y % stepY == 0;
    std::int16_t* cb = s.cbPlane.data() + static_cast<std::size_t>(y / stepY) * s.chromaStride;
    std::int16_t* cr = s.crPlane.data() + static_cast<std::size_t>(y / stepY) * s.chromaStride;
    std::int16_t* mask = s.components == 4
                             ? s.maskPlane.data() + static_cast<std::size_t>(y) * s.lumaStride
                             : nullptr;
    if (y >= realRows) {
      // A pad row: the same source row as the last real one, so the same samples.
      const int from = realRows - 1;
      std::memcpy(luma, s.lumaPlane.data() + static_cast<std::size_t>(from) * s.lumaStride,
                  sizeof(std::int16_t) * s.lumaStride);
      if (mask)
        std::memcpy(mask, s.maskPlane.data() + static_cast<std::size_t>(from) * s.lumaStride,
                    sizeof(std::int16_t) * s.lumaStride);
      if (chroma) {
        const int cfrom = from / stepY;
        // The chroma row of a pad row reads the last real row too; when that row's own chroma
        // row was converted already (it is a sampled row), copy it, else convert.
        if (from % stepY == 0 && cfrom != y / stepY) {
          std::memcpy(cb, s.cbPlane.data() + static_cast<std::size_t>(cfrom) * s.chromaStride,
                      sizeof(std::int16_t) * s.chromaStride);
          std::memcpy(cr, s.crPlane.data() + static_cast<std::size_t>(cfrom) * s.chromaStride,
                      sizeof(std::int16_t) * s.chromaStride);
        } else {
          const BYTE* src = rows + static_cast<std::size_t>(from) * stride;
          ConvertRowAt(s, src, width, stepX, luma, cb, cr);  // luma is the same values again
          const BYTE* lastPx = src + static_cast<std::size_t>(width - 1) * 3;
          for (int x = chromaCount; x < s.chromaStride; ++x) {
            cb[x] = CbOf(lastPx);
            cr[x] = CrOf(lastPx);
          }
          PadRow(luma, width, s.lumaStride);
        }
      }
      continue;
    }
    const BYTE* src = rows + static_cast<std::size_t>(y) * stride;
    ConvertRowAt(s, src, width, stepX, luma, chroma ? cb : nullptr, chroma ? cr : nullptr);
    PadRow(luma, width, s.lumaStride);
    if (chroma) {
      // Pad chroma samples read the last real column, which need not be a sampled one.
      const BYTE* lastPx = src + static_cast<std::size_t>(width - 1) * 3;
      const std::int16_t cbLast = CbOf(lastPx), crLast = CrOf(lastPx);
      for (int x = chromaCount; x < s.chromaStride; ++x) {
        cb[x] = cbLast;
        cr[x] = crLast;
      }
    }
    if (mask) {
      const BYTE* m = maskRows + static_cast<std::size_t>(y) * width;
      for (int x = 0; x < width; ++x) mask[x] = static_cast<std::int16_t>(m[x] - 128);
      PadRow(mask, width, s.lumaStride);
    }
  }
}

// The quantised blocks of one MCU, natural order, in coding order: Y blocks, Cb, Cr, mask blocks.
struct McuBlocks {
  alignas(16) std::int16_t q[10][64];
};

// Quantises the blocks of MCU mx. With AVX2 the blocks go through the transform two at a time:
// the Y (and mask) blocks side by side, Cb with Cr, and with 1x1 sampling the Y (and mask) block
// of an even MCU with the next MCU's, which `carry` keeps for it (MCUs come in order from 0).
void QuantiseMcu(const EncoderState& s, int mx, McuBlocks& m, McuBlocks& carry) {
  const std::ptrdiff_t ls = s.lumaStride;
  const std::ptrdiff_t cs = s.chromaStride;
  // Offsets of the Y (and mask) blocks inside an MCU: left to right, then top to bottom.
  const std::ptrdiff_t blockAt[4] = {0, 8, 8 * ls, 8 * ls + 8};
  const std::ptrdiff_t at = static_cast<std::ptrdiff_t>(mx) * s.mcuWidth;
  const std::int16_t* planes[2] = {s.lumaPlane.data() + at,
                                   s.components == 4 ? s.maskPlane.data() + at : nullptr};
  const jpegdct::QuantDivisors* planeDivisors[2] = {&s.divisors[0], &s.divisors[2]};
  std::int16_t(*planeOut[2])[64] = {m.q, m.q + s.yBlocks + 2};
  const std::int16_t* cb = s.cbPlane.data() + static_cast<std::ptrdiff_t>(mx) * 8;
  const std::int16_t* cr = s.crPlane.data() + static_cast<std::ptrdiff_t>(mx) * 8;
  const int planeCount = s.components == 4 ? 2 : 1;
  if (!s.avx2) {
    for (int pl = 0; pl < planeCount; ++pl)
      for (int b = 0; b < s.yBlocks; ++b)
        jpegdct::ForwardDctQuantise(planes[pl] + blockAt[b], ls, *planeDivisors[pl],
                                    planeOut[pl][b]);
    jpegdct::ForwardDctQuantise(cb, cs, s.divisors[1], m.q[s.yBlocks]);
    jpegdct::ForwardDctQuantise(cr, cs, s.divisors[1], m.q[s.yBlocks + 1]);
    return;
  }
  for (int pl = 0; pl < planeCount; ++pl) {
    const std::int16_t* plane = planes[pl];
    const jpegdct::QuantDivisors& d = *planeDivisors[pl];
    if (s.yBlocks > 1) {
      for (int b = 0; b < s.yBlocks; b += 2)
        jpegdct::ForwardDctQuantisePairAvx2(plane + blockAt[b], plane + blockAt[b] + 8, ls, d,
                                            planeOut[pl][b], planeOut[pl][b + 1]);
    } else if (mx % 2 == 1) {
      std::memcpy(planeOut[pl][0], carry.q[pl], sizeof(carry.q[pl]));
    } else if (mx + 1 < s.mcusPerRow) {
      jpegdct::ForwardDctQuantisePairAvx2(plane, plane + 8, ls, d, planeOut[pl][0], carry.q[pl]);
    } else {
      jpegdct::ForwardDctQuantise(plane, ls, d, planeOut[pl][0]);
    }
  }
  jpegdct::ForwardDctQuantisePairAvx2(cb, cr, cs, s.divisors[1], m.q[s.yBlocks],
                                      m.q[s.yBlocks + 1]);
}

// Codes one MCU row whose first picture row is rows (and maskRows). Appends to dst at *outLen.
int CodeMcuRow(EncoderState& s, const BYTE* rows, const BYTE* maskRows, BYTE* dst, int dstSize,
               int* outLen) {
  if (s.mcuRow <= 1) StartGeometry(s);
  const JpegEncodeParams& p = s.params;
  const bool last = s.mcuRow == s.mcuRows;
  const int firstRow = (s.mcuRow - 1) * s.mcuHeight;
  const int realRows = last ? p.height - firstRow : s.mcuHeight;
  ConvertMcuRow(s, rows, maskRows, realRows);

  const ZigZagMaskTable& zzBits = ZigZagBits();
  int pred[4] = {0, 0, 0, 0};
  BitWriter bw;
  McuBlocks blocks, carry;

  for (int mx = 0; mx < s.mcusPerRow; ++mx) {
    const int spaceLeft = dstSize - *outLen;
    const bool direct = spaceLeft > kMaxMcuBytes;
    BYTE* start = direct ? dst + *outLen : s.scratch;
    bw.out = start;
    QuantiseMcu(s, mx, blocks, carry);
    int n = 0;
    for (int b = 0; b < s.yBlocks; ++b)
      EncodeBlock(bw, blocks.q[n++], pred[0], s.dc[0], s.ac[0], zzBits);
    EncodeBlock(bw, blocks.q[n++], pred[1], s.dc[1], s.ac[1], zzBits);
    EncodeBlock(bw, blocks.q[n++], pred[2], s.dc[1], s.ac[1], zzBits);
    if (s.components == 4) {
      for (int b = 0; b < s.yBlocks; ++b)
        EncodeBlock(bw, blocks.q[n++], pred[3], s.dc[0], s.ac[0], zzBits);
    }
    bw.Drain();
    const int produced = static_cast<int>(bw.out - start);
    if (spaceLeft - produced <= 0) {
      s.mcuRow = s.bandStartRow;
      s.restartCounter = s.bandStartRestart;
      return kJpegEncodeFull;
    }
    if (!direct) std::memcpy(dst + *outLen, s.scratch, static_cast<std::size_t>(produced));
    *outLen += produced;
  }

  // Close the row: pad the last byte, then a restart marker or EOI.
  BYTE tail[4];
  bw.out = tail;
  bw.Pad();
  int tailLen = static_cast<int>(bw.out - tail);
  tail[tailLen++] = 0xFF;
  tail[tailLen++] = static_cast<BYTE>(last ? 0xD9 : 0xD0 + s.restartCounter);
  const int spaceLeft = dstSize - *outLen - tailLen;
  if (last ? spaceLeft < 0 : spaceLeft <= 0) {
    s.mcuRow = s.bandStartRow;
    s.restartCounter = s.bandStartRestart;
    return kJpegEncodeFull;
  }
  std::memcpy(dst + *outLen, tail, static_cast<std::size_t>(tailLen));
  *outLen += tailLen;
  if (last) {
    s.mcuRow = 0;
    s.headerValid = false;
    return kJpegEncodeFinished;
  }
  s.restartCounter = (s.restartCounter + 1) & 7;
  ++s.mcuRow;
  return kJpegEncodeOk;
}

int EncodeRows(const JpegEncodeParams* params, const BYTE* rows, const BYTE* maskRows, BYTE* dst,
               int dstSize, int* outLen, unsigned rowCount, int components) {
  EncoderState& s = t_state;
  if (rowCount % 16 != 0) return kJpegEncodeError;
  if (params == nullptr) return kJpegEncodeError;
  if (params->bitsPerPixel != 24) {
    std::printf("\nData is not 24 bits per pixel.\n");
    return kJpegEncodeError;
  }
  if (rows == nullptr || dst == nullptr || outLen == nullptr || dstSize <= 0)
    return kJpegEncodeError;
  if (components == 4 && maskRows == nullptr) return kJpegEncodeError;
  // Band calls continue the encoding that a header call of the same variant started, with the
  // same parameters; anything else would code a stream that its head does not describe.
  if (!s.headerValid || s.mcuRow == 0 || s.components != components) return kJpegEncodeError;
  if (std::memcmp(params, &s.params, sizeof(JpegEncodeParams)) != 0) return kJpegEncodeError;

  *outLen = 0;
  s.bandStartRow = s.mcuRow;
  s.bandStartRestart = s.restartCounter;
  const int mcuHeight = params->sampling == 2 ? 16 : 8;
  const unsigned mcuRowsInBand = rowCount / static_cast<unsigned>(mcuHeight);
  const std::size_t rowStride = static_cast<std::size_t>(params->width) * 3;
  for (unsigned i = 0; i < mcuRowsInBand; ++i) {
    const std::size_t offset = static_cast<std::size_t>(i) * mcuHeight;
    const int answer =
        CodeMcuRow(s, rows + offset * rowStride,
                   maskRows ? maskRows + offset * params->width : nullptr, dst, dstSize, outLen);
    if (answer != kJpegEncodeOk) return answer;
  }
  return kJpegEncodeOk;
}

}  // namespace

int EncodeJpegHeader(const JpegEncodeParams* params, BYTE* dst, unsigned dstSize, int* outLen) {
  return EncodeHeader(params, dst, dstSize, outLen, 3);
}

int EncodeEffHeader(const JpegEncodeParams* params, BYTE* dst, unsigned dstSize, int* outLen) {
  return EncodeHeader(params, dst, dstSize, outLen, 4);
}

int EncodeJpegRows(const JpegEncodeParams* params, const BYTE* rows, BYTE* dst, int dstSize,
                   int* outLen, unsigned rowCount) {
  return EncodeRows(params, rows, nullptr, dst, dstSize, outLen, rowCount, 3);
}

int EncodeEffRows(const JpegEncodeParams* params, const BYTE* rows, const BYTE* maskRows, BYTE* dst,
                  int dstSize, int* outLen, unsigned rowCount) {
  return EncodeRows(params, rows, maskRows, dst, dstSize, outLen, rowCount, 4);
}
