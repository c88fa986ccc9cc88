#include "ImageProcessing/JpegEncoder.h"

#include <bit>
#include <cstdio>
#include <cstring>
#include <ctime>

#include "ImageProcessing/JpegDct.h"
#include "ImageProcessing/JpegEffHead.h"
#include "ImageProcessing/JpegTables.h"

namespace {

using jpegtables::HuffmanSpec;

struct HuffCode {
  std::uint32_t code = 0;
  std::uint32_t length = 0;
};

struct HuffTable {
  HuffCode symbol[256];
};

// Worst case of one MCU: ten blocks of a DC code and 63 AC codes, each code at most 16 bits plus
// 11 value bits, every byte possibly stuffed.
constexpr int kMaxMcuBytes = 10 * 64 * 27 * 2 / 8 + 16;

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
  int restartCounter = 0;
  // Values a band restores when it does not fit.
  int bandStartRow = 0;
  int bandStartRestart = 0;
  // Tables: quantisation values and their reciprocals, natural order.
  std::uint8_t quant[3][64];
  std::uint32_t reciprocal[3][64];
  HuffTable dc[2];
  HuffTable ac[2];
  BYTE scratch[kMaxMcuBytes];
};

thread_local EncoderState t_state;

void BuildQuantTables(EncoderState& s, int quality) {
  jpegtables::ScaleQuantTable(jpegtables::kLuminanceQuant, quality, s.quant[0]);
  jpegtables::ScaleQuantTable(jpegtables::kChrominanceQuant, quality, s.quant[1]);
  jpegtables::ScaleQuantTable(jpegtables::kUnitQuant, 100, s.quant[2]);
  // Division by a value up to 255 as a multiply: exact for magnitudes below 4096, and the
  // coefficients of 8-bit samples stay below 1100.
  for (int t = 0; t < 3; ++t) {
    for (int i = 0; i < 64; ++i) {
      const std::uint32_t q = s.quant[t][i];
      s.reciprocal[t][i] = ((1u << 20) + q - 1) / q;
    }
  }
}

void BuildHuffTable(const HuffmanSpec& spec, HuffTable& table) {
  std::uint16_t codes[256];
  std::uint8_t lengths[256];
  table = HuffTable{};
  jpegtables::GenerateHuffmanCodes(spec.counts, spec.symbolCount, codes, lengths);
  for (int i = 0; i < spec.symbolCount; ++i) {
    table.symbol[spec.symbols[i]] = HuffCode{codes[i], lengths[i]};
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
  return p.width >= 1 && p.width <= 65535 && p.height >= 1 && p.height <= 65535 &&
         p.sampling >= 0 && p.sampling <= 2 && p.quality >= 1 && p.quality <= 100 &&
         p.tableMode == 1;
}

void Put16(BYTE*& p, int v) {
  *p++ = static_cast<BYTE>((v >> 8) & 0xFF);
  *p++ = static_cast<BYTE>(v & 0xFF);
}

void WriteDht(BYTE*& p, int classAndId, const HuffmanSpec& spec) {
  *p++ = static_cast<BYTE>(classAndId);
  std::memcpy(p, spec.counts, 16);
  p += 16;
  std::memcpy(p, spec.symbols, static_cast<std::size_t>(spec.symbolCount));
  p += spec.symbolCount;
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
    std::time_t now = std::time(nullptr);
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

// Appends bits to the entropy-coded output with the 0xFF stuffing.
struct BitWriter {
  std::uint64_t acc = 0;
  int bits = 0;  // bits held in the low end of acc
  BYTE* out = nullptr;

  inline void Put(std::uint32_t code, int length) {
    acc = (acc << length) | code;
    bits += length;
    if (bits >= 32) Drain();
  }
  inline void Drain() {
    // Four bytes at once when none of them is 0xFF (which would need a stuffed 0x00).
    while (bits >= 32) {
      const std::uint32_t word = static_cast<std::uint32_t>(acc >> (bits - 32));
      if ((word & ~((~word & 0x7F7F7F7Fu) + 0x7F7F7F7Fu) & 0x80808080u) != 0) break;
      out[0] = static_cast<BYTE>(word >> 24);
      out[1] = static_cast<BYTE>(word >> 16);
      out[2] = static_cast<BYTE>(word >> 8);
      out[3] = static_cast<BYTE>(word);
      out += 4;
      bits -= 32;
    }
    while (bits >= 8) {
      bits -= 8;
      const BYTE b = static_cast<BYTE>(acc >> bits);
      *out++ = b;
      if (b == 0xFF) *out++ = 0;
    }
    acc &= (std::uint64_t(1) << bits) - 1;
  }
  // Fills the last byte with 1-bits.
  inline void Pad() {
    Drain();
    if (bits > 0) {
      const int fill = 8 - bits;
      Put((1u << fill) - 1, fill);
      Drain();
    }
  }
};

inline int Category(int magnitude) { return std::bit_width(static_cast<unsigned>(magnitude)); }

inline void EncodeBlock(BitWriter& bw, const int* samples, const std::uint32_t* reciprocal, int& pred,
                        const HuffTable& dc, const HuffTable& ac) {
  int coef[64];
  jpegdct::ForwardDct(samples, coef);
  // Quantise in natural order (a loop the compiler vectorises), then reorder.
  int quantised[64];
  for (int i = 0; i < 64; ++i) {
    const int c = coef[i];
    const std::uint32_t m = static_cast<std::uint32_t>(c < 0 ? -c : c);
    const int q = static_cast<int>((m * reciprocal[i]) >> 20);
    quantised[i] = c < 0 ? -q : q;
  }
  int zz[64];
  std::uint64_t nonZero = 0;
  for (int k = 0; k < 64; ++k) {
    const int v = quantised[jpegtables::kZigZagToNatural[k]];
    zz[k] = v;
    nonZero |= std::uint64_t(v != 0) << k;
  }
  // DC difference.
  const int diff = zz[0] - pred;
  pred = zz[0];
  {
    const int s = Category(diff < 0 ? -diff : diff);
    const HuffCode& h = dc.symbol[s];
    bw.Put(h.code, static_cast<int>(h.length));
    if (s) {
      const int v = diff < 0 ? diff - 1 : diff;
      bw.Put(static_cast<std::uint32_t>(v) & ((1u << s) - 1), s);
    }
  }
  // AC terms: runs of zeros between the non-zero positions.
  std::uint64_t rest = nonZero & ~std::uint64_t(1);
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
    const int v = zz[k];
    const int s = Category(v < 0 ? -v : v);
    const HuffCode& h = ac.symbol[(run << 4) | s];
    bw.Put(h.code, static_cast<int>(h.length));
    bw.Put(static_cast<std::uint32_t>(v < 0 ? v - 1 : v) & ((1u << s) - 1), s);
    last = k;
  }
  if (last != 63) {
    const HuffCode& e = ac.symbol[0x00];
    bw.Put(e.code, static_cast<int>(e.length));
  }
}

inline int Clamp128(int v) { return v < -128 ? -128 : (v > 127 ? 127 : v); }

void StartGeometry(EncoderState& s) {
  const JpegEncodeParams& p = s.params;
  s.sampling = p.sampling;
  s.mcuWidth = s.sampling == 0 ? 8 : 16;
  s.mcuHeight = s.sampling == 2 ? 16 : 8;
  s.yBlocks = s.sampling == 0 ? 1 : (s.sampling == 1 ? 2 : 4);
  s.mcusPerRow = (p.width + s.mcuWidth - 1) / s.mcuWidth;
  s.mcuRows = (p.height + s.mcuHeight - 1) / s.mcuHeight;
  s.restartCounter = 0;
  BuildTables(s);
}

// Codes one MCU row whose first picture row is rows (and maskRows). Appends to dst at *outLen.
int CodeMcuRow(EncoderState& s, const BYTE* rows, const BYTE* maskRows, BYTE* dst, int dstSize,
               int* outLen) {
  if (s.mcuRow <= 1) StartGeometry(s);
  const JpegEncodeParams& p = s.params;
  const int width = p.width;
  const bool last = s.mcuRow == s.mcuRows;
  const int firstRow = (s.mcuRow - 1) * s.mcuHeight;
  const int realRows = last ? p.height - firstRow : s.mcuHeight;
  const int mcuW = s.mcuWidth;
  const int mcuH = s.mcuHeight;
  const int stride = width * 3;

  int pred[4] = {0, 0, 0, 0};
  BitWriter bw;
  // Luma and mask work areas hold the MCU at full resolution; chroma only at its sample points.
  int yArea[4][64];
  int mArea[4][64];
  int cb[64];
  int cr[64];
  const BYTE* rowPtr[16];
  const BYTE* maskPtr[16];
  for (int y = 0; y < mcuH; ++y) {
    const int r = y < realRows ? y : realRows - 1;
    rowPtr[y] = rows + static_cast<std::size_t>(r) * stride;
    maskPtr[y] = maskRows ? maskRows + static_cast<std::size_t>(r) * width : nullptr;
  }
  const int chromaStepX = s.sampling == 0 ? 1 : 2;
  const int chromaStepY = s.sampling == 2 ? 2 : 1;

  for (int mx = 0; mx < s.mcusPerRow; ++mx) {
    const int x0 = mx * mcuW;
    const int realCols = (mx == s.mcusPerRow - 1) ? width - x0 : mcuW;
    int col[16];
    for (int x = 0; x < mcuW; ++x) col[x] = x0 + (x < realCols ? x : realCols - 1);

    for (int y = 0; y < mcuH; ++y) {
      const BYTE* src = rowPtr[y];
      int* yDst = yArea[(y >> 3) * (s.yBlocks == 4 ? 2 : 1)] + (y & 7) * 8;
      for (int x = 0; x < mcuW; ++x) {
        const BYTE* px = src + col[x] * 3;
        const int r = px[0], g = px[1], b = px[2];
        yDst[(x >> 3) * 64 + (x & 7)] = Clamp128(((77 * r + 150 * g + 29 * b) >> 8) - 128);
      }
      if ((y % chromaStepY) == 0) {
        const int cy = y / chromaStepY;
        for (int cx = 0; cx < 8; ++cx) {
          const BYTE* px = src + col[cx * chromaStepX] * 3;
          const int r = px[0], g = px[1], b = px[2];
          cb[cy * 8 + cx] = Clamp128((131 * b - 44 * r - 87 * g) >> 8);
          cr[cy * 8 + cx] = Clamp128((131 * r - 110 * g - 21 * b) >> 8);
        }
      }
      if (s.components == 4) {
        const BYTE* m = maskPtr[y];
        int* mDst = mArea[(y >> 3) * (s.yBlocks == 4 ? 2 : 1)] + (y & 7) * 8;
        for (int x = 0; x < mcuW; ++x) mDst[(x >> 3) * 64 + (x & 7)] = m[col[x]] - 128;
      }
    }

    const int spaceLeft = dstSize - *outLen;
    const bool direct = spaceLeft > kMaxMcuBytes;
    BYTE* start = direct ? dst + *outLen : s.scratch;
    bw.out = start;
    for (int b = 0; b < s.yBlocks; ++b)
      EncodeBlock(bw, yArea[b], s.reciprocal[0], pred[0], s.dc[0], s.ac[0]);
    EncodeBlock(bw, cb, s.reciprocal[1], pred[1], s.dc[1], s.ac[1]);
    EncodeBlock(bw, cr, s.reciprocal[1], pred[2], s.dc[1], s.ac[1]);
    if (s.components == 4) {
      for (int b = 0; b < s.yBlocks; ++b)
        EncodeBlock(bw, mArea[b], s.reciprocal[2], pred[3], s.dc[0], s.ac[0]);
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
  if (rows == nullptr || dst == nullptr || outLen == nullptr || dstSize <= 0) return kJpegEncodeError;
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
    const int answer = CodeMcuRow(s, rows + offset * rowStride,
                                  maskRows ? maskRows + offset * params->width : nullptr, dst,
                                  dstSize, outLen);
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
