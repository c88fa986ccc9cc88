#include "ImageProcessing/JpegDecoder.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <utility>
#include <vector>

#if defined(__SSE2__)
#include <immintrin.h>
#endif

#include "ImageProcessing/JpegDct.h"
#include "ImageProcessing/JpegTables.h"
#include "filters/UCCpuLevel.h"

namespace {

// Ten bits hold the code and value bits of nearly nine in ten coefficients of a photo at high
// quality (nine bits: eight in ten), and the four tables still fit the first cache level.
constexpr int kLookBits = 10;
constexpr int kMaxBlocksPerMcu = 10;

struct AcFast {
  std::int16_t value = 0;   // the EXTENDed coefficient; 0 for symbol 0, the end of the block
                            // (in a DC table the difference 0)
  std::uint8_t run = 0;     // zeros before it
  std::uint8_t length = 0;  // code and value bits together; 0: decode the long way
};

struct HuffTable {
  bool defined = false;
  int count = 0;
  std::uint8_t symbols[256] = {};
  std::int32_t mincode[17] = {};
  std::int32_t maxcode[17] = {};
  std::int32_t valptr[17] = {};
  // Codes of up to kLookBits bits: (length << 8) | symbol, 0 for a longer code.
  std::uint16_t look[1 << kLookBits] = {};
  // Codes whose value bits also fit the lookahead: the coefficient (or, in a DC table, the
  // difference) decoded in one step.
  AcFast fast[1 << kLookBits] = {};
};

struct QuantTable {
  bool defined = false;
  int id = 0;
  std::uint16_t natural[64] = {};
};

struct Component {
  int id = 0;
  int h = 1;
  int v = 1;
  int tq = 0;
  int dc = 0;
  int ac = 0;
};

enum class Phase { kSoi, kSegments, kRows, kRestart };

struct Context {
  bool active = false;
  std::vector<std::uint8_t> input;  // every byte of the stream not yet consumed
  std::size_t pos = 0;
  bool holdsChunk = false;  // the chunk repeated after "output full" is already held
  Phase phase = Phase::kSegments;

  bool sawApp0 = false;
  bool direct = false;
  // The colour transform of an Adobe APP14 segment (0 none, 1 YCbCr, 2 YCCK); -1 without one.
  int adobeTransform = -1;
  int restartInterval = 0;

  bool frameSeen = false;
  int width = 0;
  int height = 0;
  int components = 0;
  Component comp[4];
  QuantTable quant[3];
  HuffTable huff[4];  // class * 2 + id

  // Scan.
  int scanOrder[4] = {0, 1, 2, 3};
  int blockComp[kMaxBlocksPerMcu] = {};  // frame component of each block in decoding order
  // The tables of each block in decoding order.
  const HuffTable* dcTable[kMaxBlocksPerMcu] = {};
  const HuffTable* acTable[kMaxBlocksPerMcu] = {};
  int blocksPerMcu = 0;
  int mcuWidth = 8;
  int mcuHeight = 8;
  int mcusPerRow = 0;
  int mcuRows = 0;
  bool useDirect = false;
  bool invertInks = false;  // the first three samples are inverted inks (Adobe CMYK)
  bool common = false;    // one of the three common layouts
  bool avx2 = false;      // the AVX2 kernels may run
  bool bgr = false;       // pixels come out blue, green, red
  int blockBase[4] = {};  // first block of each frame component within an MCU
  std::uint16_t compQuant[4][64] = {};
  // Whether every value of the component's quantisation table is below 2^15, so that the 16-bit
  // multiplies of the vector dequantisation hold it.
  bool quant16[4] = {};
  // Per frame component and MCU pixel: where its sample lies among the MCU's decoded blocks.
  std::vector<std::uint16_t> sampleOffset[4];
  int mcuX = 0;
  int mcuY = 0;
  int pred[4] = {0, 0, 0, 0};
  std::uint64_t acc = 0;
  int bits = 0;
  int pendingRowOffset = 0;
};

thread_local Context t_ctx;

void Release(Context& c) {
  c.active = false;
  c.holdsChunk = false;
  std::vector<std::uint8_t>().swap(c.input);
  c.pos = 0;
}

void Start(Context& c) {
  c.active = true;
  c.input.clear();
  c.pos = 0;
  c.holdsChunk = false;
  c.phase = Phase::kSoi;
  c.sawApp0 = false;
  c.direct = false;
  c.adobeTransform = -1;
  c.restartInterval = 0;
  c.frameSeen = false;
  c.width = c.height = c.components = 0;
  for (auto& q : c.quant) q.defined = false;
  for (auto& h : c.huff) h.defined = false;
  c.mcuX = c.mcuY = 0;
  c.acc = 0;
  c.bits = 0;
  c.pendingRowOffset = 0;
}

inline int Be16(const std::uint8_t* p) { return (p[0] << 8) | p[1]; }

bool HandleDqt(Context& c, const std::uint8_t* p, int len) {
  int off = 0;
  while (off < len) {
    const int pq = p[off] >> 4;
    const int tq = p[off] & 15;
    if (pq > 1 || tq > 3) return false;
    const int need = 1 + 64 * (pq ? 2 : 1);
    if (len - off < need) return false;
    QuantTable* slot = nullptr;
    for (auto& q : c.quant) {
      if (q.defined && q.id == tq) slot = &q;
    }
    for (auto& q : c.quant) {
      if (!slot && !q.defined) slot = &q;
    }
    if (!slot) return false;  // a fourth table id: the context holds three
    const std::uint8_t* v = p + off + 1;
    for (int k = 0; k < 64; ++k) {
      slot->natural[jpegtables::kZigZagToNatural[k]] =
          static_cast<std::uint16_t>(pq ? Be16(v + 2 * k) : v[k]);
    }
    slot->defined = true;
    slot->id = tq;
    off += need;
  }
  return true;
}

bool BuildHuffTable(HuffTable& t, const std::uint8_t counts[16], const std::uint8_t* symbols,
                    int total) {
  std::uint16_t codes[256];
  std::uint8_t lengths[256];
  if (!jpegtables::GenerateHuffmanCodes(counts, total, codes, lengths)) return false;
  t.count = total;
  std::memcpy(t.symbols, symbols, static_cast<std::size_t>(total));
  int k = 0;
  for (int l = 1; l <= 16; ++l) {
    const int n = counts[l - 1];
    if (n == 0) {
      t.maxcode[l] = -1;
      t.mincode[l] = 0;
      t.valptr[l] = 0;
      continue;
    }
    t.valptr[l] = k;
    t.mincode[l] = codes[k];
    k += n;
    t.maxcode[l] = codes[k - 1];
  }
  std::memset(t.look, 0, sizeof(t.look));
  for (int i = 0; i < total; ++i) {
    if (lengths[i] > kLookBits) continue;
    const int shift = kLookBits - lengths[i];
    const int first = codes[i] << shift;
    for (int j = 0; j < (1 << shift); ++j) {
      t.look[first + j] = static_cast<std::uint16_t>((lengths[i] << 8) | symbols[i]);
    }
  }
  // A coefficient symbol (size 1..15) whose code and value bits fit the lookahead, and symbol 0.
  for (int peek = 0; peek < (1 << kLookBits); ++peek) {
    t.fast[peek] = AcFast{};
    const std::uint16_t e = t.look[peek];
    if (!e) continue;
    const int length = e >> 8;
    const int rs = e & 0xFF;
    const int size = rs & 15;
    if (rs == 0) {
      t.fast[peek] = AcFast{0, 0, static_cast<std::uint8_t>(length)};
      continue;
    }
    if (size == 0 || length + size > kLookBits) continue;
    const int bits = (peek >> (kLookBits - length - size)) & ((1 << size) - 1);
    const int value = bits < (1 << (size - 1)) ? bits - (1 << size) + 1 : bits;
    t.fast[peek] = AcFast{static_cast<std::int16_t>(value), static_cast<std::uint8_t>(rs >> 4),
                          static_cast<std::uint8_t>(length + size)};
  }
  t.defined = true;
  return true;
}

bool HandleDht(Context& c, const std::uint8_t* p, int len) {
  int off = 0;
  while (off < len) {
    if (len - off < 17) return false;
    const int tc = p[off] >> 4;
    const int th = p[off] & 15;
    if (tc > 1 || th > 1) return false;  // baseline: DC and AC tables 0 and 1
    const std::uint8_t* counts = p + off + 1;
    int total = 0;
    for (int i = 0; i < 16; ++i) total += counts[i];
    if (total > 256 || len - off - 17 < total) return false;
    if (!BuildHuffTable(c.huff[tc * 2 + th], counts, p + off + 17, total)) return false;
    off += 17 + total;
  }
  return true;
}

bool HandleSof0(Context& c, const std::uint8_t* p, int len) {
  if (len < 6 || p[0] != 8) return false;
  const int height = Be16(p + 1);
  const int width = Be16(p + 3);
  const int n = p[5];
  if ((n != 3 && n != 4) || len < 6 + 3 * n || width == 0 || height == 0) return false;
  for (int i = 0; i < n; ++i) {
    Component& k = c.comp[i];
    k.id = p[6 + 3 * i];
    k.h = p[7 + 3 * i] >> 4;
    k.v = p[7 + 3 * i] & 15;
    k.tq = p[8 + 3 * i];
    if (k.h < 1 || k.h > 4 || k.v < 1 || k.v > 4 || k.tq > 3) return false;
    for (int j = 0; j < i; ++j) {
      if (c.comp[j].id == k.id) return false;
    }
  }
  c.width = width;
  c.height = height;
  c.components = n;
  c.frameSeen = true;
  return true;
}

bool HandleApp0(Context& c, const std::uint8_t* p, int len) {
  if (c.sawApp0) {
    c.direct = false;
    return true;
  }
  c.sawApp0 = true;
  if (len >= 5 && std::memcmp(p, "JFIF", 5) == 0) {
    c.direct = false;
    return true;
  }
  if (len >= 5 && std::memcmp(p, "MRVA", 5) == 0) {
    c.direct = true;
    return true;
  }
  return false;
}

// "Adobe", version, two flag words, transform. A shorter or other APP14 is skipped, as is the
// rest of the segment; the last one before the scan counts.
void HandleApp14(Context& c, const std::uint8_t* p, int len) {
  if (len >= 12 && std::memcmp(p, "Adobe", 5) == 0) c.adobeTransform = p[11];
}

bool StartScan(Context& c, const std::uint8_t* p, int len) {
  if (!c.frameSeen || len < 1) return false;
  const int ns = p[0];
  if (ns != c.components || len < 1 + 2 * ns + 3) return false;
  bool seen[4] = {false, false, false, false};
  for (int i = 0; i < ns; ++i) {
    const int id = p[1 + 2 * i];
    int j = 0;
    while (j < c.components && c.comp[j].id != id) ++j;
    if (j == c.components || seen[j]) return false;
    seen[j] = true;
    c.scanOrder[i] = j;
    c.comp[j].dc = p[2 + 2 * i] >> 4;
    c.comp[j].ac = p[2 + 2 * i] & 15;
    if (c.comp[j].dc > 1 || c.comp[j].ac > 1) return false;
  }
  int hmax = 1, vmax = 1;
  for (int j = 0; j < c.components; ++j) {
    hmax = std::max(hmax, c.comp[j].h);
    vmax = std::max(vmax, c.comp[j].v);
  }
  c.mcuWidth = 8 * hmax;
  c.mcuHeight = 8 * vmax;
  c.mcusPerRow = (c.width + c.mcuWidth - 1) / c.mcuWidth;
  c.mcuRows = (c.height + c.mcuHeight - 1) / c.mcuHeight;
  int blocks = 0;
  for (int j = 0; j < c.components; ++j) {
    const Component& k = c.comp[j];
    // Each component's own geometry must give the same MCU grid.
    const int compWidth = (c.width * k.h + hmax - 1) / hmax;
    const int compHeight = (c.height * k.v + vmax - 1) / vmax;
    if ((compWidth + 8 * k.h - 1) / (8 * k.h) != c.mcusPerRow ||
        (compHeight + 8 * k.v - 1) / (8 * k.v) != c.mcuRows)
      return false;
    // Samples are replicated, so every factor must divide the largest one; a stream whose
    // factors do not is refused rather than decoded with misplaced samples. This holds for the
    // fourth component too, which keeps its own factors.
    if (hmax % k.h != 0 || vmax % k.v != 0) return false;
    blocks += k.h * k.v;
  }
  if (blocks > kMaxBlocksPerMcu) return false;
  for (int j = 0; j < c.components; ++j) {
    const Component& k = c.comp[j];
    const QuantTable* q = nullptr;
    for (const auto& t : c.quant) {
      if (t.defined && t.id == k.tq) q = &t;
    }
    if (!q || !c.huff[k.dc].defined || !c.huff[2 + k.ac].defined) return false;
    std::memcpy(c.compQuant[j], q->natural, sizeof(q->natural));
    c.quant16[j] = *std::max_element(q->natural, q->natural + 64) < 0x8000;
  }
  // The three common layouts (Y 1x1, 2x1 or 2x2 over 1x1 chroma, a fourth component laid out
  // like Y) honour the direct colour handling; every other layout is converted as YCbCr.
  const Component& y = c.comp[0];
  bool common = c.comp[1].h == 1 && c.comp[1].v == 1 && c.comp[2].h == 1 && c.comp[2].v == 1 &&
                ((y.h == 2 && y.v == 2) || (y.h == 2 && y.v == 1) || (y.h == 1 && y.v == 1));
  if (c.components == 4 && (c.comp[3].h != y.h || c.comp[3].v != y.v)) common = false;
  if (c.adobeTransform >= 0) {
    // An Adobe segment says itself how the samples are coded, whatever the layout: transform 0
    // stores R, G, B (three components) or inverted C, M, Y, K (four) as they are; any other
    // value is YCbCr or YCCK. The first three outputs of four components are the inks the YCCK
    // transform gives (255 - its stored form), so inverted CMYK is turned into that form.
    c.useDirect = c.adobeTransform == 0;
    c.invertInks = c.useDirect && c.components == 4;
  } else {
    c.useDirect = common && c.direct;
    c.invertInks = false;
  }
  // The vector road knows the direct and YCbCr forms of the common layouts only.
  c.common = common && !c.invertInks;
  c.avx2 = UCCpuLevelInUse() == UCCpuLevel::AVX2;

  int blockBase[4] = {0, 0, 0, 0};
  int b = 0;
  for (int i = 0; i < ns; ++i) {
    const int j = c.scanOrder[i];
    blockBase[j] = b;
    for (int n = 0; n < c.comp[j].h * c.comp[j].v; ++n) {
      c.dcTable[b] = &c.huff[c.comp[j].dc];
      c.acTable[b] = &c.huff[2 + c.comp[j].ac];
      c.blockComp[b++] = j;
    }
  }
  c.blocksPerMcu = b;
  for (int j = 0; j < 4; ++j) c.blockBase[j] = blockBase[j];
  for (int j = 0; j < c.components; ++j) {
    const Component& k = c.comp[j];
    const int sx = hmax / k.h;
    const int sy = vmax / k.v;
    auto& table = c.sampleOffset[j];
    table.assign(static_cast<std::size_t>(c.mcuWidth * c.mcuHeight), 0);
    for (int py = 0; py < c.mcuHeight; ++py) {
      for (int px = 0; px < c.mcuWidth; ++px) {
        const int cx = px / sx;
        const int cy = py / sy;
        const int block = blockBase[j] + (cy >> 3) * k.h + (cx >> 3);
        table[static_cast<std::size_t>(py * c.mcuWidth + px)] =
            static_cast<std::uint16_t>(block * 64 + (cy & 7) * 8 + (cx & 7));
      }
    }
  }
  for (int& p0 : c.pred) p0 = 0;
  c.acc = 0;
  c.bits = 0;
  c.mcuX = c.mcuY = 0;
  return true;
}

enum class Step { kDone, kNeedInput, kFailed };

// Marker segments up to and including SOS. Each segment is handled once it is whole.
Step ReadSegments(Context& c) {
  if (c.phase == Phase::kSoi) {
    // A first chunk may hold only the first byte of SOI.
    if (c.input.size() - c.pos < 2) return Step::kNeedInput;
    if (c.input[c.pos] != 0xFF || c.input[c.pos + 1] != 0xD8) return Step::kFailed;
    c.pos += 2;
    c.phase = Phase::kSegments;
  }
  while (c.phase == Phase::kSegments) {
    const std::size_t avail = c.input.size() - c.pos;
    if (avail < 4) return Step::kNeedInput;
    const std::uint8_t* p = c.input.data() + c.pos;
    if (p[0] != 0xFF) return Step::kFailed;
    const int marker = p[1];
    const int length = Be16(p + 2);
    if (length < 2) return Step::kFailed;
    if (avail < static_cast<std::size_t>(length) + 2) return Step::kNeedInput;
    const std::uint8_t* body = p + 4;
    const int len = length - 2;
    bool ok = true;
    switch (marker) {
      case 0xC0:
        ok = HandleSof0(c, body, len);
        break;
      case 0xC1: case 0xC2: case 0xC3: case 0xC5: case 0xC6: case 0xC7:
      case 0xC9: case 0xCA: case 0xCB: case 0xCC: case 0xCD: case 0xCE: case 0xCF:
        ok = false;  // other coding processes
        break;
      case 0xC4:
        ok = HandleDht(c, body, len);
        break;
      case 0xDB:
        ok = HandleDqt(c, body, len);
        break;
      case 0xDD:
        ok = len >= 2;
        if (ok) c.restartInterval = Be16(body);
        break;
      case 0xE0:
        ok = HandleApp0(c, body, len);
        break;
      case 0xEE:
        HandleApp14(c, body, len);
        break;
      case 0xD9:
        ok = false;  // no picture
        break;
      case 0xDA:
        ok = StartScan(c, body, len);
        if (ok) c.phase = Phase::kRows;
        break;
      default:
        break;  // application segments, comments and the rest are skipped
    }
    if (!ok) return Step::kFailed;
    c.pos += static_cast<std::size_t>(length) + 2;
  }
  return Step::kDone;
}

// Takes into acc the whole bytes of the eight at p that fit beside bits (at most 56), when none
// of those is 0xFF (a stuffed byte or a marker, which the careful roads read); the count taken,
// 0 when one is.
__attribute__((always_inline)) inline int TakeWholeBytes(std::uint64_t& acc, int& bits,
                                                         const std::uint8_t* p) {
  std::uint64_t word;
  std::memcpy(&word, p, 8);
  word = __builtin_bswap64(word);
  const int n = (64 - bits) >> 3;
  const std::uint64_t inv = ~word;
  const std::uint64_t ff = (inv - 0x0101010101010101ull) & ~inv & 0x8080808080808080ull;
  if ((ff & (~std::uint64_t(0) << (64 - 8 * n))) != 0) return 0;
  acc = n == 8 ? word : (acc << (8 * n)) | (word >> (64 - 8 * n));
  bits += 8 * n;
  return n;
}

// Bit reader over the held input. When it meets a marker or the end of the held bytes it feeds
// zero bits and counts them, so that an MCU that needed them can be told apart afterwards.
struct BitReader {
  const std::uint8_t* data;
  std::size_t end;
  std::size_t pos;
  std::uint64_t acc;
  int bits;
  int zeroBits = 0;
  bool markerHit = false;

  // Tops the bits up to more than 56.
  inline void Fill() {
    if (bits > 56) return;
    if (zeroBits == 0 && end - pos >= 8) {
      if (const int n = TakeWholeBytes(acc, bits, data + pos)) {
        pos += static_cast<std::size_t>(n);
        return;
      }
    }
    FillSlow();
  }
  void FillSlow() {
    if (zeroBits == 0) {
      while (bits <= 56) {
        if (pos >= end) break;
        const std::uint8_t b = data[pos];
        if (b == 0xFF) {
          if (pos + 1 >= end) break;
          if (data[pos + 1] != 0) {
            markerHit = true;
            break;
          }
          pos += 2;
        } else {
          ++pos;
        }
        acc = (acc << 8) | b;
        bits += 8;
      }
    }
    while (bits <= 56) {
      acc <<= 8;
      bits += 8;
      zeroBits += 8;
    }
  }
  // Whether fewer than 57 stream bits follow the current point: then a reader that tops up
  // before every symbol has met the end of the held bytes (or a marker) here.
  bool NearEnd() {
    if (zeroBits == 0) Fill();
    return zeroBits > 0 && bits - zeroBits < 57;
  }
  inline std::uint32_t Peek(int n) const {
    return static_cast<std::uint32_t>(acc >> (bits - n)) & ((1u << n) - 1);
  }
  inline std::uint32_t Get(int n) {
    const std::uint32_t v = Peek(n);
    bits -= n;
    return v;
  }
};

inline bool DecodeSymbol(BitReader& br, const HuffTable& t, int& symbol) {
  const std::uint16_t e = t.look[br.Peek(kLookBits)];
  if (e) {
    br.bits -= e >> 8;
    symbol = e & 0xFF;
    return true;
  }
  // Longer codes, length by length as the standard decodes them.
  const std::int32_t code16 = static_cast<std::int32_t>(br.Peek(16));
  for (int l = kLookBits + 1; l <= 16; ++l) {
    const std::int32_t code = code16 >> (16 - l);
    if (code <= t.maxcode[l]) {
      const std::int32_t index = t.valptr[l] + code - t.mincode[l];
      if (index < 0 || index >= t.count) return false;
      br.bits -= l;
      symbol = t.symbols[index];
      return true;
    }
  }
  return false;
}

inline int Extend(std::uint32_t v, int s) {
  return v < (1u << (s - 1)) ? static_cast<int>(v) - (1 << s) + 1 : static_cast<int>(v);
}

// Decodes one block into coef, which must be all zero: the coefficients as the stream codes them,
// in natural order, not yet dequantised (Dequantise does that for the whole block at once).
// acSet receives whether any coefficient past the DC term was set (a block without any is its DC
// term alone). On failure the reader is left where the failing symbol starts.
bool DecodeBlock(BitReader& br, const HuffTable& dc, const HuffTable& ac, int& pred,
                 std::int16_t* coef, bool& acSet) {
  acSet = false;
  br.Fill();
  int s = 0;
  const int dcStart = br.bits;
  int diff = 0;
  // A size symbol (no run) whose code and value bits fit the lookahead: the difference at once.
  const AcFast df = dc.fast[br.Peek(kLookBits)];
  if (df.length && df.run == 0) {
    br.bits -= df.length;
    diff = df.value;
  } else {
    if (!DecodeSymbol(br, dc, s)) return false;
    if (s > 15) {
      br.bits = dcStart;
      return false;
    }
    if (s) diff = Extend(br.Get(s), s);
  }
  // Coefficients are 16-bit quantities; a damaged stream must not overflow the predictor.
  const int value = static_cast<std::int16_t>(pred + diff);
  pred = value;
  coef[0] = static_cast<std::int16_t>(value);
  for (int k = 1; k < 64;) {
    // A code and its value bits take at most 31 bits.
    if (br.bits < 32) br.Fill();
    const int start = br.bits;
    const AcFast f = ac.fast[br.Peek(kLookBits)];
    if (f.length) {
      br.bits -= f.length;
      if (f.value == 0) break;
      k += f.run;
      if (k > 63) {
        br.bits = start;
        return false;
      }
      coef[jpegtables::kZigZagToNatural[k]] = f.value;
      acSet = true;
      ++k;
      continue;
    }
    int rs = 0;
    if (!DecodeSymbol(br, ac, rs)) return false;
    const int r = rs >> 4;
    s = rs & 15;
    if (rs == 0x00) break;
    if (rs == 0xF0) {
      k += 16;
      continue;
    }
    k += r;
    if (k > 63) {
      br.bits = start;
      return false;
    }
    if (s) {
      coef[jpegtables::kZigZagToNatural[k]] = static_cast<std::int16_t>(Extend(br.Get(s), s));
      acSet = true;
    }
    ++k;
  }
  return true;
}

// Dequantisation of a decoded block for the inverse transforms. Within the bounded transform's
// limit (the absolute products adding up to at most kFastInverseLimit) every product fits 16
// bits; the vector forms find out with 16-bit multiplies, whose high halves show any product
// that does not fit, and leave the raw values as they were when the block is beyond it.
// The products as 32-bit values, for the plain inverse transform.
void DequantiseWide(const std::int16_t* coef, const std::uint16_t* quant, std::int32_t* wide) {
  for (int i = 0; i < 64; ++i) wide[i] = coef[i] * static_cast<std::int32_t>(quant[i]);
}

// The products in place when they are within the limit (true); else false, coef unchanged.
bool DequantiseBounded(std::int16_t* coef, const std::uint16_t* quant) {
  std::int64_t sum = 0;
  for (int i = 0; i < 64; ++i) {
    const std::int64_t v = coef[i] * static_cast<std::int64_t>(quant[i]);
    sum += v < 0 ? -v : v;
  }
  if (sum > jpegdct::kFastInverseLimit) return false;
  for (int i = 0; i < 64; ++i) coef[i] = static_cast<std::int16_t>(coef[i] * quant[i]);
  return true;
}

#if defined(__SSE2__)
// DequantiseBounded eight lanes at a time, for a table whose values are below 2^15.
bool DequantiseBoundedSse2(std::int16_t* coef, const std::uint16_t* quant) {
  const __m128i zero = _mm_setzero_si128();
  const __m128i ones = _mm_set1_epi16(1);
  __m128i fits = _mm_set1_epi16(-1);
  __m128i sum = zero;
  for (int i = 0; i < 64; i += 8) {
    const __m128i v = _mm_load_si128(reinterpret_cast<const __m128i*>(coef + i));
    const __m128i q = _mm_loadu_si128(reinterpret_cast<const __m128i*>(quant + i));
    const __m128i lo = _mm_mullo_epi16(v, q);
    fits = _mm_and_si128(fits, _mm_cmpeq_epi16(_mm_mulhi_epi16(v, q), _mm_srai_epi16(lo, 15)));
    // |lo|, with -32768 taken as 32767: beyond the limit either way.
    const __m128i magnitude = _mm_max_epi16(lo, _mm_subs_epi16(zero, lo));
    sum = _mm_add_epi32(sum, _mm_madd_epi16(magnitude, ones));
  }
  if (_mm_movemask_epi8(fits) != 0xFFFF) return false;
  sum = _mm_add_epi32(sum, _mm_shuffle_epi32(sum, 0x4E));
  sum = _mm_add_epi32(sum, _mm_shuffle_epi32(sum, 0xB1));
  if (_mm_cvtsi128_si32(sum) > jpegdct::kFastInverseLimit) return false;
  for (int i = 0; i < 64; i += 8) {
    __m128i* p = reinterpret_cast<__m128i*>(coef + i);
    _mm_store_si128(p, _mm_mullo_epi16(_mm_load_si128(p),
                                       _mm_loadu_si128(reinterpret_cast<const __m128i*>(quant + i))));
  }
  return true;
}
#endif

inline std::uint8_t Clamp255(int v) {
  return static_cast<std::uint8_t>(v < 0 ? 0 : (v > 255 ? 255 : v));
}

void OutputMcu(const Context& c, const std::int16_t* samples, std::uint8_t* rowStart) {
  const int n = c.components;
  const int x0 = c.mcuX * c.mcuWidth;
  const int cols = std::min(c.mcuWidth, c.width - x0);
  const int rows = std::min(c.mcuHeight, c.height - c.mcuY * c.mcuHeight);
  const std::size_t stride = static_cast<std::size_t>(c.width) * n;
  const std::uint16_t* o0 = c.sampleOffset[0].data();
  const std::uint16_t* o1 = c.sampleOffset[1].data();
  const std::uint16_t* o2 = c.sampleOffset[2].data();
  const std::uint16_t* o3 = n == 4 ? c.sampleOffset[3].data() : nullptr;
  // Where the first colour goes, and the third.
  const int i0 = c.bgr ? 2 : 0;
  const int i2 = 2 - i0;
  for (int y = 0; y < rows; ++y) {
    std::uint8_t* dst =
        rowStart + static_cast<std::size_t>(y) * stride + static_cast<std::size_t>(x0) * n;
    const int base = y * c.mcuWidth;
    if (c.invertInks) {
      for (int x = 0; x < cols; ++x) {
        dst[i0] = static_cast<std::uint8_t>(127 - samples[o0[base + x]]);
        dst[1] = static_cast<std::uint8_t>(127 - samples[o1[base + x]]);
        dst[i2] = static_cast<std::uint8_t>(127 - samples[o2[base + x]]);
        dst[3] = static_cast<std::uint8_t>(samples[o3[base + x]] + 128);
        dst += n;
      }
      continue;
    }
    if (c.useDirect) {
      for (int x = 0; x < cols; ++x) {
        dst[i0] = static_cast<std::uint8_t>(samples[o0[base + x]] + 128);
        dst[1] = static_cast<std::uint8_t>(samples[o1[base + x]] + 128);
        dst[i2] = static_cast<std::uint8_t>(samples[o2[base + x]] + 128);
        if (o3) dst[3] = static_cast<std::uint8_t>(samples[o3[base + x]] + 128);
        dst += n;
      }
      continue;
    }
    for (int x = 0; x < cols; ++x) {
      const int yy = samples[o0[base + x]];
      const int cb = samples[o1[base + x]];
      const int cr = samples[o2[base + x]];
      dst[i0] = Clamp255((256 * yy + 359 * cr + 32768) >> 8);
      dst[1] = Clamp255((8192 * yy - 2819 * cb - 5850 * cr + 1048576) >> 13);
      dst[i2] = Clamp255((4096 * yy + 7258 * cb + 524288) >> 12);
      if (o3) dst[3] = static_cast<std::uint8_t>(samples[o3[base + x]] + 128);
      dst += n;
    }
  }
}

// Eight pixels of one row of a common-layout MCU: y and the fourth component as 8 samples,
// cb and cr as 8 samples each (already spread over the pixels they cover).
#if defined(__SSE2__)
// The pixels come back as four bytes each (R, G, B, fourth component): pixels 0-3 in lo,
// 4-7 in hi.
inline void ConvertEight(const Context& c, __m128i y, __m128i cb, __m128i cr, __m128i k,
                         __m128i* lo, __m128i* hi) {
  const __m128i bias = _mm_set1_epi16(128);
  __m128i r, g, b;
  if (c.useDirect) {
    r = _mm_add_epi16(y, bias);
    g = _mm_add_epi16(cb, bias);
    b = _mm_add_epi16(cr, bias);
  } else {
    // The formulas with the constants split so that every lane stays in 16 bits:
    // R = Y + 128 + Cr + (103 Cr >> 8); B = Y + 128 + 2 Cb + floor(-934 Cb / 4096);
    // G = Y + 128 + floor((-2819 Cb - 5850 Cr) / 8192) in 32-bit lanes.
    const __m128i yb = _mm_add_epi16(y, bias);
    r = _mm_add_epi16(_mm_add_epi16(yb, cr),
                      _mm_srai_epi16(_mm_mullo_epi16(cr, _mm_set1_epi16(103)), 8));
    b = _mm_add_epi16(_mm_add_epi16(yb, _mm_add_epi16(cb, cb)),
                      _mm_mulhi_epi16(cb, _mm_set1_epi16(-14944)));
    const __m128i kg = _mm_set1_epi32(static_cast<int>((static_cast<unsigned>(-5850) << 16) |
                                                       (static_cast<unsigned>(-2819) & 0xFFFFu)));
    const __m128i glo = _mm_srai_epi32(_mm_madd_epi16(_mm_unpacklo_epi16(cb, cr), kg), 13);
    const __m128i ghi = _mm_srai_epi32(_mm_madd_epi16(_mm_unpackhi_epi16(cb, cr), kg), 13);
    g = _mm_add_epi16(yb, _mm_packs_epi32(glo, ghi));
  }
  const __m128i r8 = _mm_packus_epi16(r, r), g8 = _mm_packus_epi16(g, g);
  const __m128i b8 = _mm_packus_epi16(b, b);
  const __m128i k8 = _mm_packus_epi16(_mm_add_epi16(k, bias), _mm_setzero_si128());
  const __m128i first = c.bgr ? b8 : r8, third = c.bgr ? r8 : b8;
  const __m128i rg = _mm_unpacklo_epi8(first, g8), bk = _mm_unpacklo_epi8(third, k8);
  *lo = _mm_unpacklo_epi16(rg, bk);
  *hi = _mm_unpackhi_epi16(rg, bk);
}

// Eight 3-byte pixels from the 4-byte ones, stored straight from the registers: each 64-bit
// lane packs its two pixels into six bytes and the lanes go out as overlapping 8-byte stores
// (each later one overwrites the two spare bytes of the one before), the last as 4 + 2 bytes so
// that nothing past the 24 is written. No byte passes through memory that is read back at once.
inline void StoreEightAsThree(std::uint8_t* d, __m128i lo, __m128i hi) {
  const __m128i first = _mm_set1_epi64x(0x0000000000FFFFFFll);
  const __m128i second = _mm_set1_epi64x(0x0000FFFFFF000000ll);
  lo = _mm_or_si128(_mm_and_si128(lo, first), _mm_and_si128(_mm_srli_epi64(lo, 8), second));
  hi = _mm_or_si128(_mm_and_si128(hi, first), _mm_and_si128(_mm_srli_epi64(hi, 8), second));
  _mm_storel_epi64(reinterpret_cast<__m128i*>(d), lo);
  _mm_storel_epi64(reinterpret_cast<__m128i*>(d + 6), _mm_unpackhi_epi64(lo, lo));
  _mm_storel_epi64(reinterpret_cast<__m128i*>(d + 12), hi);
  const __m128i last = _mm_unpackhi_epi64(hi, hi);
  const std::int32_t four = _mm_cvtsi128_si32(last);
  const std::uint16_t two = static_cast<std::uint16_t>(_mm_extract_epi16(last, 2));
  std::memcpy(d + 18, &four, 4);
  std::memcpy(d + 22, &two, 2);
}
#endif

// The three common layouts: Y 1x1, 2x1 or 2x2 over 1x1 chroma, a fourth component laid out
// like Y. The same numbers as OutputMcu, eight pixels at a time.
void OutputCommonMcu(const Context& c, const std::int16_t* samples, std::uint8_t* rowStart) {
#if defined(__SSE2__)
  const int n = c.components;
  const int x0 = c.mcuX * c.mcuWidth;
  const int cols = std::min(c.mcuWidth, c.width - x0);
  const int rows = std::min(c.mcuHeight, c.height - c.mcuY * c.mcuHeight);
  const std::size_t stride = static_cast<std::size_t>(c.width) * n;
  const int hy = c.comp[0].h, vy = c.comp[0].v;
  const std::int16_t* yBase = samples + c.blockBase[0] * 64;
  const std::int16_t* cbBase = samples + c.blockBase[1] * 64;
  const std::int16_t* crBase = samples + c.blockBase[2] * 64;
  const std::int16_t* kBase = n == 4 ? samples + c.blockBase[3] * 64 : nullptr;
  alignas(16) std::uint8_t four[32];
  for (int y = 0; y < rows; ++y) {
    std::uint8_t* dst =
        rowStart + static_cast<std::size_t>(y) * stride + static_cast<std::size_t>(x0) * n;
    const int yRow = (y >> 3) * hy * 64 + (y & 7) * 8;
    const int cRow = (y / vy) * 8;
    const __m128i cbRow = _mm_load_si128(reinterpret_cast<const __m128i*>(cbBase + cRow));
    const __m128i crRow = _mm_load_si128(reinterpret_cast<const __m128i*>(crBase + cRow));
    for (int gx = 0; gx < hy; ++gx) {
      const int count = std::min(8, cols - gx * 8);
      if (count <= 0) break;
      const __m128i yv = _mm_load_si128(reinterpret_cast<const __m128i*>(yBase + yRow + gx * 64));
      const __m128i kv =
          kBase ? _mm_load_si128(reinterpret_cast<const __m128i*>(kBase + yRow + gx * 64))
                : _mm_setzero_si128();
      __m128i cb = cbRow, cr = crRow;
      if (hy == 2) {
        cb = gx ? _mm_unpackhi_epi16(cbRow, cbRow) : _mm_unpacklo_epi16(cbRow, cbRow);
        cr = gx ? _mm_unpackhi_epi16(crRow, crRow) : _mm_unpacklo_epi16(crRow, crRow);
      }
      __m128i lo, hi;
      ConvertEight(c, yv, cb, cr, kv, &lo, &hi);
      std::uint8_t* d = dst + gx * 8 * n;
      if (count == 8) {
        if (n == 4) {
          _mm_storeu_si128(reinterpret_cast<__m128i*>(d), lo);
          _mm_storeu_si128(reinterpret_cast<__m128i*>(d + 16), hi);
        } else {
          StoreEightAsThree(d, lo, hi);
        }
        continue;
      }
      // The last pixels of a row: through a small buffer.
      _mm_store_si128(reinterpret_cast<__m128i*>(four), lo);
      _mm_store_si128(reinterpret_cast<__m128i*>(four + 16), hi);
      if (n == 4) {
        std::memcpy(d, four, static_cast<std::size_t>(count) * 4);
      } else {
        for (int i = 0; i < count; ++i) std::memcpy(d + 3 * i, four + 4 * i, 3);
      }
    }
  }
#else
  OutputMcu(c, samples, rowStart);
#endif
}

#if defined(__SSE2__)
#define ZUF_AVX2 __attribute__((target("avx2")))

// ConvertEight on sixteen pixels: the same steps on both 128-bit lanes.
ZUF_AVX2 inline void ConvertSixteen(bool direct, __m256i y, __m256i cb, __m256i cr, __m256i* r,
                                    __m256i* g, __m256i* b) {
  const __m256i bias = _mm256_set1_epi16(128);
  if (direct) {
    *r = _mm256_add_epi16(y, bias);
    *g = _mm256_add_epi16(cb, bias);
    *b = _mm256_add_epi16(cr, bias);
    return;
  }
  const __m256i yb = _mm256_add_epi16(y, bias);
  *r = _mm256_add_epi16(_mm256_add_epi16(yb, cr),
                        _mm256_srai_epi16(_mm256_mullo_epi16(cr, _mm256_set1_epi16(103)), 8));
  *b = _mm256_add_epi16(_mm256_add_epi16(yb, _mm256_add_epi16(cb, cb)),
                        _mm256_mulhi_epi16(cb, _mm256_set1_epi16(-14944)));
  const __m256i kg = _mm256_set1_epi32(static_cast<int>((static_cast<unsigned>(-5850) << 16) |
                                                        (static_cast<unsigned>(-2819) & 0xFFFFu)));
  const __m256i glo = _mm256_srai_epi32(_mm256_madd_epi16(_mm256_unpacklo_epi16(cb, cr), kg), 13);
  const __m256i ghi = _mm256_srai_epi32(_mm256_madd_epi16(_mm256_unpackhi_epi16(cb, cr), kg), 13);
  *g = _mm256_add_epi16(yb, _mm256_packs_epi32(glo, ghi));
}

// The eight pixels of lane 0 as 24 bytes R, G, B at d0, those of lane 1 at d1.
ZUF_AVX2 inline void StoreTwoEightsAsThree(std::uint8_t* d0, std::uint8_t* d1, __m256i r,
                                           __m256i g, __m256i b) {
  const __m256i rg = _mm256_packus_epi16(r, g);  // each lane: R0..R7 G0..G7
  const __m256i bb = _mm256_packus_epi16(b, b);  // each lane: B0..B7 twice
  constexpr char z = -128;                       // a zero byte
  const __m256i headRg = _mm256_setr_epi8(0, 8, z, 1, 9, z, 2, 10, z, 3, 11, z, 4, 12, z, 5,
                                          0, 8, z, 1, 9, z, 2, 10, z, 3, 11, z, 4, 12, z, 5);
  const __m256i headB = _mm256_setr_epi8(z, z, 0, z, z, 1, z, z, 2, z, z, 3, z, z, 4, z,
                                         z, z, 0, z, z, 1, z, z, 2, z, z, 3, z, z, 4, z);
  const __m256i tailRg = _mm256_setr_epi8(13, z, 6, 14, z, 7, 15, z, z, z, z, z, z, z, z, z,
                                          13, z, 6, 14, z, 7, 15, z, z, z, z, z, z, z, z, z);
  const __m256i tailB = _mm256_setr_epi8(z, 5, z, z, 6, z, z, 7, z, z, z, z, z, z, z, z,
                                         z, 5, z, z, 6, z, z, 7, z, z, z, z, z, z, z, z);
  const __m256i head =
      _mm256_or_si256(_mm256_shuffle_epi8(rg, headRg), _mm256_shuffle_epi8(bb, headB));
  const __m256i tail =
      _mm256_or_si256(_mm256_shuffle_epi8(rg, tailRg), _mm256_shuffle_epi8(bb, tailB));
  _mm_storeu_si128(reinterpret_cast<__m128i*>(d0), _mm256_castsi256_si128(head));
  _mm_storel_epi64(reinterpret_cast<__m128i*>(d0 + 16), _mm256_castsi256_si128(tail));
  _mm_storeu_si128(reinterpret_cast<__m128i*>(d1), _mm256_extracti128_si256(head, 1));
  _mm_storel_epi64(reinterpret_cast<__m128i*>(d1 + 16), _mm256_extracti128_si256(tail, 1));
}

// The eight pixels of lane 0 as 32 bytes R, G, B, k at d0, those of lane 1 at d1 (k already
// biased).
ZUF_AVX2 inline void StoreTwoEightsAsFour(std::uint8_t* d0, std::uint8_t* d1, __m256i r,
                                          __m256i g, __m256i b, __m256i k) {
  const __m256i rg = _mm256_packus_epi16(r, g);  // each lane: R0..R7 G0..G7
  const __m256i bk = _mm256_packus_epi16(b, k);  // each lane: B0..B7 K0..K7
  const __m256i rb = _mm256_unpacklo_epi8(rg, bk);  // R0 B0 R1 B1 ...
  const __m256i gk = _mm256_unpackhi_epi8(rg, bk);  // G0 K0 G1 K1 ...
  const __m256i lo = _mm256_unpacklo_epi8(rb, gk);  // pixels 0-3 of each lane
  const __m256i hi = _mm256_unpackhi_epi8(rb, gk);  // pixels 4-7 of each lane
  _mm_storeu_si128(reinterpret_cast<__m128i*>(d0), _mm256_castsi256_si128(lo));
  _mm_storeu_si128(reinterpret_cast<__m128i*>(d0 + 16), _mm256_castsi256_si128(hi));
  _mm_storeu_si128(reinterpret_cast<__m128i*>(d1), _mm256_extracti128_si256(lo, 1));
  _mm_storeu_si128(reinterpret_cast<__m128i*>(d1 + 16), _mm256_extracti128_si256(hi, 1));
}

// Sixteen converted pixels out, in the stream's pixel order, with the fourth component when
// there is one.
ZUF_AVX2 inline void StoreSixteen(const Context& c, std::uint8_t* d0, std::uint8_t* d1,
                                  __m256i r, __m256i g, __m256i b, const __m256i* k) {
  if (c.bgr) std::swap(r, b);
  if (k) {
    StoreTwoEightsAsFour(d0, d1, r, g, b, _mm256_add_epi16(*k, _mm256_set1_epi16(128)));
  } else {
    StoreTwoEightsAsThree(d0, d1, r, g, b);
  }
}

// OutputCommonMcu for an MCU wholly inside the picture (with an even row count when Y is 1x1),
// sixteen pixels a step: the two halves of a row when Y is two blocks wide, else two rows of one
// block. A fourth component is laid out like Y.
ZUF_AVX2 void OutputCommonMcuAvx2(const Context& c, const std::int16_t* samples,
                                  std::uint8_t* rowStart, int rows) {
  const int n = c.components;
  const std::size_t stride = static_cast<std::size_t>(c.width) * n;
  std::uint8_t* dst0 = rowStart + static_cast<std::size_t>(c.mcuX * c.mcuWidth) * n;
  const std::int16_t* yBase = samples + c.blockBase[0] * 64;
  const std::int16_t* cbBase = samples + c.blockBase[1] * 64;
  const std::int16_t* crBase = samples + c.blockBase[2] * 64;
  const std::int16_t* kBase = n == 4 ? samples + c.blockBase[3] * 64 : nullptr;
  const bool direct = c.useDirect;
  if (c.comp[0].h == 1) {
    for (int y = 0; y < rows; y += 2) {
      const __m256i yv = _mm256_load_si256(reinterpret_cast<const __m256i*>(yBase + y * 8));
      const __m256i cb = _mm256_load_si256(reinterpret_cast<const __m256i*>(cbBase + y * 8));
      const __m256i cr = _mm256_load_si256(reinterpret_cast<const __m256i*>(crBase + y * 8));
      __m256i r, g, b;
      ConvertSixteen(direct, yv, cb, cr, &r, &g, &b);
      std::uint8_t* d = dst0 + static_cast<std::size_t>(y) * stride;
      if (kBase) {
        const __m256i kv = _mm256_load_si256(reinterpret_cast<const __m256i*>(kBase + y * 8));
        StoreSixteen(c, d, d + stride, r, g, b, &kv);
      } else {
        StoreSixteen(c, d, d + stride, r, g, b, nullptr);
      }
    }
    return;
  }
  // Each chroma sample covers two pixels of the row: lane 0 spreads samples 0-3, lane 1 4-7.
  const __m256i spread = _mm256_setr_epi8(0, 1, 0, 1, 2, 3, 2, 3, 4, 5, 4, 5, 6, 7, 6, 7,
                                          8, 9, 8, 9, 10, 11, 10, 11, 12, 13, 12, 13, 14, 15, 14, 15);
  const int vy = c.comp[0].v;
  const std::size_t half = static_cast<std::size_t>(8) * n;
  for (int y = 0; y < rows; ++y) {
    const int yOffset = (y >> 3) * 128 + (y & 7) * 8;
    const std::int16_t* yRow = yBase + yOffset;
    const int cRow = (y / vy) * 8;
    const __m256i yv = _mm256_inserti128_si256(
        _mm256_castsi128_si256(_mm_load_si128(reinterpret_cast<const __m128i*>(yRow))),
        _mm_load_si128(reinterpret_cast<const __m128i*>(yRow + 64)), 1);
    const __m256i cb = _mm256_shuffle_epi8(
        _mm256_broadcastsi128_si256(_mm_load_si128(reinterpret_cast<const __m128i*>(cbBase + cRow))),
        spread);
    const __m256i cr = _mm256_shuffle_epi8(
        _mm256_broadcastsi128_si256(_mm_load_si128(reinterpret_cast<const __m128i*>(crBase + cRow))),
        spread);
    __m256i r, g, b;
    ConvertSixteen(direct, yv, cb, cr, &r, &g, &b);
    std::uint8_t* d = dst0 + static_cast<std::size_t>(y) * stride;
    if (kBase) {
      const std::int16_t* kRow = kBase + yOffset;
      const __m256i kv = _mm256_inserti128_si256(
          _mm256_castsi128_si256(_mm_load_si128(reinterpret_cast<const __m128i*>(kRow))),
          _mm_load_si128(reinterpret_cast<const __m128i*>(kRow + 64)), 1);
      StoreSixteen(c, d, d + half, r, g, b, &kv);
    } else {
      StoreSixteen(c, d, d + half, r, g, b, nullptr);
    }
  }
}

// DequantiseBoundedSse2 sixteen lanes at a time.
ZUF_AVX2 bool DequantiseBoundedAvx2(std::int16_t* coef, const std::uint16_t* quant) {
  const __m256i zero = _mm256_setzero_si256();
  const __m256i ones = _mm256_set1_epi16(1);
  __m256i fits = _mm256_set1_epi16(-1);
  __m256i sum = zero;
  __m256i products[4];
  for (int i = 0; i < 4; ++i) {
    const __m256i v = _mm256_load_si256(reinterpret_cast<const __m256i*>(coef + 16 * i));
    const __m256i q = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(quant + 16 * i));
    const __m256i lo = _mm256_mullo_epi16(v, q);
    fits = _mm256_and_si256(
        fits, _mm256_cmpeq_epi16(_mm256_mulhi_epi16(v, q), _mm256_srai_epi16(lo, 15)));
    const __m256i magnitude = _mm256_max_epi16(lo, _mm256_subs_epi16(zero, lo));
    sum = _mm256_add_epi32(sum, _mm256_madd_epi16(magnitude, ones));
    products[i] = lo;
  }
  if (_mm256_movemask_epi8(fits) != -1) return false;
  __m128i s4 = _mm_add_epi32(_mm256_castsi256_si128(sum), _mm256_extracti128_si256(sum, 1));
  s4 = _mm_add_epi32(s4, _mm_shuffle_epi32(s4, 0x4E));
  s4 = _mm_add_epi32(s4, _mm_shuffle_epi32(s4, 0xB1));
  if (_mm_cvtsi128_si32(s4) > jpegdct::kFastInverseLimit) return false;
  for (int i = 0; i < 4; ++i)
    _mm256_store_si256(reinterpret_cast<__m256i*>(coef + 16 * i), products[i]);
  return true;
}

#undef ZUF_AVX2
#endif

inline std::size_t RowBytes(const Context& c, int mcuRow) {
  const int rows = std::min(c.mcuHeight, c.height - mcuRow * c.mcuHeight);
  return static_cast<std::size_t>(rows) * static_cast<std::size_t>(c.width) *
         static_cast<std::size_t>(c.components);
}

// The entropy-coded blocks of the next unit into coef[first...] from the context's bit position;
// on success the position, bits and predictions move past it. Else its blocks are cleared and
// failure says whether more input may help (kJpegDecodeNeedInput) or not (kJpegDecodeFailed).
template <typename Clear>
bool DecodeUnit(Context& c, int first, std::int16_t (*coef)[64], bool* acSet, Clear& clearBlocks,
                int& failure) {
  BitReader br{c.input.data(), c.input.size(), c.pos, c.acc, c.bits};
  int pred[4] = {c.pred[0], c.pred[1], c.pred[2], c.pred[3]};
  bool ok = true;
  int decoded = 0;
  for (int b = 0; b < c.blocksPerMcu && ok; ++b) {
    const int at = first + b;
    ok = DecodeBlock(br, *c.dcTable[b], *c.acTable[b], pred[c.blockComp[b]], coef[at], acSet[at]);
    decoded = b + 1;
  }
  if (!ok) {
    clearBlocks(first, decoded);
    // An invalid code near the end of the held bytes may read zero bits that stand for bytes
    // still to come: more input helps unless a marker stands there.
    failure = !br.NearEnd() || br.markerHit ? kJpegDecodeFailed : kJpegDecodeNeedInput;
    return false;
  }
  if (br.bits < br.zeroBits) {
    clearBlocks(first, decoded);
    // Bits beyond the held bytes were needed: more input helps unless a marker stands there.
    failure = br.markerHit ? kJpegDecodeFailed : kJpegDecodeNeedInput;
    return false;
  }
  // The unit is whole: drop the zero bits and keep the state.
  c.acc = br.zeroBits >= 64 ? 0 : br.acc >> br.zeroBits;
  c.bits = br.bits - br.zeroBits;
  c.pos = br.pos;
  for (int j = 0; j < 4; ++j) c.pred[j] = pred[j];
  return true;
}

// A symbol whose code is longer than the lookahead, from the 16 bits at the top of the bits:
// the standard's decoding length by length. The code's length << 8 | the symbol, or -1 for a code
// the table does not hold.
int LongSymbol(const HuffTable& t, std::uint32_t code16) {
  for (int l = kLookBits + 1; l <= 16; ++l) {
    const std::int32_t code = static_cast<std::int32_t>(code16 >> (16 - l));
    if (code <= t.maxcode[l]) {
      const std::int32_t index = t.valptr[l] + code - t.mincode[l];
      if (index < 0 || index >= t.count) return -1;
      return (l << 8) | t.symbols[index];
    }
  }
  return -1;
}

// What a byte-by-byte refill of DecodeUnitFast's bits gives: the bits and how many bytes it
// took, or bits -1 at a marker or the end of the held bytes. Sixteen bytes, so it comes back in
// registers and the caller's bits never go to memory.
struct ByteFill {
  std::uint64_t acc;
  std::int32_t bits;
  std::int32_t used;
};

// The refill for eight bytes that hold a 0xFF or lie at the end: byte by byte, each stuffed zero
// dropped.
ByteFill FillBytes(std::uint64_t acc, int bits, const std::uint8_t* p, const std::uint8_t* end) {
  const std::uint8_t* const start = p;
  while (bits <= 56) {
    if (end - p < 2) return ByteFill{acc, -1, 0};
    const std::uint8_t b = *p;
    if (b == 0xFF) {
      if (p[1] != 0) return ByteFill{acc, -1, 0};
      p += 2;
    } else {
      ++p;
    }
    acc = (acc << 8) | b;
    bits += 8;
  }
  return ByteFill{acc, bits, static_cast<std::int32_t>(p - start)};
}

// Tops the bits up to more than 56 (as BitReader::Fill): the whole bytes at once when none of
// them is 0xFF; false at a marker or the end of the held bytes. Always inlined, so that its
// arguments stay the caller's registers.
__attribute__((always_inline)) inline bool Refill(std::uint64_t& acc, int& bits,
                                                  const std::uint8_t*& p,
                                                  const std::uint8_t* end) {
  if (end - p >= 8) {
    if (const int n = TakeWholeBytes(acc, bits, p)) {
      p += n;
      return true;
    }
  }
  const ByteFill filled = FillBytes(acc, bits, p, end);
  if (filled.bits < 0) return false;
  acc = filled.acc;
  bits = filled.bits;
  p += filled.used;
  return true;
}

inline std::uint32_t PeekBits(std::uint64_t acc, int bits, int n) {
  return static_cast<std::uint32_t>(acc >> (bits - n)) & ((1u << n) - 1);
}

// DecodeUnit for the bulk of a scan, the way it is mostly called: with the bit state in
// registers, and without the careful decoder's accounting for the end of the held bytes and for
// markers. It gives up (false), the context as it was and the blocks it wrote cleared, when a
// refill would pass the held bytes or meets a marker, and at any code the careful decoder refuses;
// DecodeUnit then decodes the unit again and answers as always. Both take the same bits and give
// the same coefficients.
template <typename Clear>
bool DecodeUnitFast(Context& c, int first, std::int16_t (*coef)[64], bool* acSet,
                    Clear& clearBlocks) {
  const std::uint8_t* const data = c.input.data();
  const std::uint8_t* const end = data + c.input.size();
  const std::uint8_t* p = data + c.pos;
  std::uint64_t acc = c.acc;
  int bits = c.bits;
  int pred[4] = {c.pred[0], c.pred[1], c.pred[2], c.pred[3]};
  int b = 0;
  for (; b < c.blocksPerMcu; ++b) {
    const int j = c.blockComp[b];
    std::int16_t* const block = coef[first + b];

    // A DC code and its value bits take at most 31 bits.
    if (bits < 32 && !Refill(acc, bits, p, end)) goto giveUp;
    {
      const HuffTable* const t = c.dcTable[b];
      int diff = 0;
      const std::uint32_t at = PeekBits(acc, bits, kLookBits);
      const AcFast df = t->fast[at];
      if (df.length && df.run == 0) {
        bits -= df.length;
        diff = df.value;
      } else {
        int e = t->look[at];
        if (!e) e = LongSymbol(*t, PeekBits(acc, bits, 16));
        if (e < 0 || (e & 0xFF) > 15) goto giveUp;
        bits -= e >> 8;
        const int size = e & 0xFF;
        if (size) {
          diff = Extend(PeekBits(acc, bits, size), size);
          bits -= size;
        }
      }
      const int value = static_cast<std::int16_t>(pred[j] + diff);
      pred[j] = value;
      block[0] = static_cast<std::int16_t>(value);
    }

    {
      // Only the bits, the position and the table stay in registers through the loop. Whether a
      // coefficient was set is told by where the loop ends: past the first position, unless the
      // block held only runs of zeros, for which acSet is true too (its transform is then the
      // DC term's all the same).
      const HuffTable* const t = c.acTable[b];
      int k = 1;
      while (k < 64) {
        // A code and its value bits take at most 31 bits.
        if (bits < 32 && !Refill(acc, bits, p, end)) goto giveUp;
        const std::uint32_t at = PeekBits(acc, bits, kLookBits);
        const AcFast v = t->fast[at];
        if (v.length) {
          bits -= v.length;
          if (v.value == 0) break;
          k += v.run;
          if (k > 63) goto giveUp;
          block[jpegtables::kZigZagToNatural[k]] = v.value;
          ++k;
          continue;
        }
        int e = t->look[at];
        if (!e) {
          e = LongSymbol(*t, PeekBits(acc, bits, 16));
          if (e < 0) goto giveUp;
        }
        bits -= e >> 8;
        const int rs = e & 0xFF;
        if (rs == 0x00) break;
        if (rs == 0xF0) {
          k += 16;
          continue;
        }
        k += rs >> 4;
        if (k > 63) goto giveUp;
        const int size = rs & 15;
        if (size) {
          block[jpegtables::kZigZagToNatural[k]] =
              static_cast<std::int16_t>(Extend(PeekBits(acc, bits, size), size));
          bits -= size;
        }
        ++k;
      }
      acSet[first + b] = k > 1;
    }
  }
  c.pos = static_cast<std::size_t>(p - data);
  c.acc = acc;
  c.bits = bits;
  for (int j = 0; j < 4; ++j) c.pred[j] = pred[j];
  return true;

giveUp:
  // The block under way may hold coefficients anywhere.
  acSet[first + b] = true;
  clearBlocks(first, b + 1);
  return false;
}

// The next unit into coef[first...]: DecodeUnitFast where it can, else the careful DecodeUnit.
template <typename Clear>
bool DecodeNextUnit(Context& c, int first, std::int16_t (*coef)[64], bool* acSet,
                    Clear& clearBlocks, int& failure) {
  return DecodeUnitFast(c, first, coef, acSet, clearBlocks) ||
         DecodeUnit(c, first, coef, acSet, clearBlocks, failure);
}

// One unit's samples out into its place in the rows at rowStart (at c.mcuX, c.mcuY).
void OutputUnit(const Context& c, const std::int16_t* samples, std::uint8_t* rowStart) {
  if (c.common) {
#if defined(__SSE2__)
    const int rows = std::min(c.mcuHeight, c.height - c.mcuY * c.mcuHeight);
    if (c.avx2 && c.width - c.mcuX * c.mcuWidth >= c.mcuWidth &&
        (c.comp[0].h == 2 || rows % 2 == 0)) {
      OutputCommonMcuAvx2(c, samples, rowStart, rows);
    } else {
      OutputCommonMcu(c, samples, rowStart);
    }
#else
    OutputCommonMcu(c, samples, rowStart);
#endif
  } else {
    OutputMcu(c, samples, rowStart);
  }
}

// Result of decoding rows: an answer of the interface.
int DecodeRows(Context& c, std::uint8_t* out, std::size_t outSize, std::size_t& produced,
               bool streamEnded) {
  produced = 0;
  if (RowBytes(c, c.mcuY) > outSize) return kJpegDecodeFailed;
  if (c.mcuX > 0 && c.pendingRowOffset > 0) {
    // Only the MCUs decoded so far hold samples: move those parts of the rows.
    const std::size_t stride = static_cast<std::size_t>(c.width) * c.components;
    const std::size_t done = static_cast<std::size_t>(c.mcuX) * c.mcuWidth * c.components;
    const int rows = std::min(c.mcuHeight, c.height - c.mcuY * c.mcuHeight);
    for (int r = 0; r < rows; ++r) {
      const std::size_t at = static_cast<std::size_t>(r) * stride;
      std::memmove(out + at, out + c.pendingRowOffset + at, std::min(done, stride));
    }
  }
  c.pendingRowOffset = 0;
  std::size_t rowBase = 0;
  // Coefficient blocks stay zero between MCUs: each MCU clears what it set.
  // Room for two units of the odd-sized layout (three blocks each), else for one.
  alignas(32) std::int16_t coef[kMaxBlocksPerMcu][64];
  std::memset(coef, 0, sizeof(coef));
  bool acSet[kMaxBlocksPerMcu];
  alignas(32) std::int16_t samples[kMaxBlocksPerMcu * 64];
  const bool pairUnits = c.avx2 && c.blocksPerMcu % 2 == 1 && 2 * c.blocksPerMcu <= kMaxBlocksPerMcu;
  auto clearBlocks = [&](int first, int blocks) {
    for (int b = first; b < first + blocks; ++b) {
      // A few vector stores clear a whole block faster than a scatter over the positions set
      // (and than the string store a memset of this size becomes).
      if (acSet[b]) {
#if defined(__SSE2__)
        __m128i* p = reinterpret_cast<__m128i*>(coef[b]);
        for (int i = 0; i < 8; ++i) _mm_store_si128(p + i, _mm_setzero_si128());
#else
        std::memset(coef[b], 0, sizeof(coef[b]));
#endif
      } else {
        coef[b][0] = 0;
      }
    }
  };

  auto needInput = [&]() {
    if (streamEnded) return kJpegDecodeFailed;
    c.pendingRowOffset = static_cast<int>(rowBase);
    return produced > 0 ? kJpegDecodeRows : kJpegDecodeNeedInput;
  };

  for (;;) {
    if (c.phase == Phase::kRestart) {
      if (c.input.size() - c.pos < 2) return needInput();
      const std::uint8_t* p = c.input.data() + c.pos;
      if (p[0] != 0xFF || p[1] < 0xD0 || p[1] > 0xD7) return kJpegDecodeFailed;
      c.pos += 2;
      for (int& p0 : c.pred) p0 = 0;
      c.acc = 0;
      c.bits = 0;
      c.phase = Phase::kRows;
    }

    // The first unit's blocks from 0; the next unit's, when two are taken at once, after them.
    int failure = kJpegDecodeNeedInput;
    if (!DecodeNextUnit(c, 0, coef, acSet, clearBlocks, failure)) {
      return failure == kJpegDecodeFailed ? kJpegDecodeFailed : needInput();
    }
    // Units of an odd number of blocks (three components at 1x1) are taken two at a time within
    // a row, so that the two-block inverse transform pairs the last block of one with the next
    // unit's first. A next unit still waiting for its bytes leaves the first to go alone.
    int units = 1;
    if (pairUnits && c.mcuX + 1 < c.mcusPerRow) {
      if (DecodeNextUnit(c, c.blocksPerMcu, coef, acSet, clearBlocks, failure)) {
        units = 2;
      } else if (failure == kJpegDecodeFailed) {
        clearBlocks(0, c.blocksPerMcu);
        return kJpegDecodeFailed;
      }
    }
    const int blocks = units * c.blocksPerMcu;

    int bounded[2 * kMaxBlocksPerMcu];
    int boundedCount = 0;
    for (int b = 0; b < blocks; ++b) {
      std::int16_t* block = samples + b * 64;
      const int j = c.blockComp[b % c.blocksPerMcu];
      const std::uint16_t* quant = c.compQuant[j];
      if (!acSet[b]) {
        jpegdct::InverseDctDcOnly(coef[b][0] * static_cast<std::int32_t>(quant[0]), block);
        continue;
      }
      bool withinBound;
#if defined(__SSE2__)
      if (c.quant16[j]) {
        withinBound = c.avx2 ? DequantiseBoundedAvx2(coef[b], quant)
                             : DequantiseBoundedSse2(coef[b], quant);
      } else {
        withinBound = DequantiseBounded(coef[b], quant);
      }
#else
      withinBound = DequantiseBounded(coef[b], quant);
#endif
      if (withinBound) {
        bounded[boundedCount++] = b;
      } else {
        std::int32_t wide[64];
        DequantiseWide(coef[b], quant, wide);
        jpegdct::InverseDct(wide, block);
      }
    }
    int i = 0;
    if (c.avx2) {
      // Two blocks a step, in whatever order they come.
      for (; i + 1 < boundedCount; i += 2) {
        const int a = bounded[i], b = bounded[i + 1];
        jpegdct::InverseDctBoundedPairAvx2(coef[a], coef[b], samples + a * 64, samples + b * 64);
      }
    }
    for (; i < boundedCount; ++i) {
      jpegdct::InverseDctBounded(coef[bounded[i]], samples + bounded[i] * 64);
    }
    clearBlocks(0, blocks);
    for (int u = 0; u < units; ++u) {
      if (u > 0) ++c.mcuX;  // the next unit of the same row
      OutputUnit(c, samples + u * c.blocksPerMcu * 64, out + rowBase);
    }

    if (++c.mcuX < c.mcusPerRow) continue;
    c.mcuX = 0;
    produced += RowBytes(c, c.mcuY);
    rowBase = produced;
    ++c.mcuY;
    if (c.mcuY == c.mcuRows) return kJpegDecodeFinished;
    if (c.restartInterval != 0) {
      // Only the unused bits of the current byte may remain before the marker.
      if (c.bits >= 8) return kJpegDecodeFailed;
      c.phase = Phase::kRestart;
    }
    if (produced + RowBytes(c, c.mcuY) > outSize) {
      c.holdsChunk = true;
      return kJpegDecodeOutputFull;
    }
  }
}

}  // namespace

int DecodeJpegStream(const BYTE* chunk, int chunkLength, BYTE* out, int outSize, int* produced,
                     int* width, int* height, int* rowWidth, int* rowCount, int /*variant*/) {
  return DecodeJpegStreamInOrder(JpegPixelOrder::kRgb, chunk, chunkLength, out, outSize, produced,
                                 width, height, rowWidth, rowCount);
}

int DecodeJpegStreamInOrder(JpegPixelOrder order, const BYTE* chunk, int chunkLength, BYTE* out,
                            int outSize, int* produced, int* width, int* height, int* rowWidth,
                            int* rowCount) {
  int dummy[5];
  if (!produced) produced = &dummy[0];
  if (!width) width = &dummy[1];
  if (!height) height = &dummy[2];
  if (!rowWidth) rowWidth = &dummy[3];
  if (!rowCount) rowCount = &dummy[4];
  *produced = 0;
  *width = *height = *rowWidth = *rowCount = 0;

  Context& c = t_ctx;
  bool streamEnded = false;
  if (!c.active) {
    if (chunk == nullptr || chunkLength < 1 || chunk[0] != 0xFF ||
        (chunkLength >= 2 && chunk[1] != 0xD8))
      return kJpegDecodeFailed;
    Start(c);
    c.bgr = order == JpegPixelOrder::kBgr;
    c.input.assign(chunk, chunk + chunkLength);
  } else if (c.holdsChunk) {
    c.holdsChunk = false;
  } else {
    if (chunkLength < 0 || (chunkLength > 0 && chunk == nullptr)) {
      Release(c);
      return kJpegDecodeFailed;
    }
    c.input.erase(c.input.begin(), c.input.begin() + static_cast<std::ptrdiff_t>(c.pos));
    c.pos = 0;
    c.input.insert(c.input.end(), chunk, chunk + chunkLength);
    streamEnded = chunkLength == 0;
  }
  if (outSize < 0 || (out == nullptr && outSize > 0)) {
    Release(c);
    return kJpegDecodeFailed;
  }

  if (c.phase == Phase::kSoi || c.phase == Phase::kSegments) {
    const Step step = ReadSegments(c);
    if (step == Step::kFailed || (step == Step::kNeedInput && streamEnded)) {
      Release(c);
      return kJpegDecodeFailed;
    }
    if (step == Step::kNeedInput) return kJpegDecodeNeedInput;
  }

  *width = c.width;
  *height = c.height;
  *rowWidth = c.width;
  std::size_t made = 0;
  const int answer = out ? DecodeRows(c, out, static_cast<std::size_t>(outSize), made, streamEnded)
                         : kJpegDecodeFailed;
  if (answer == kJpegDecodeFailed) {
    Release(c);
    return answer;
  }
  *produced = static_cast<int>(made);
  *rowCount = static_cast<int>(made / (static_cast<std::size_t>(c.width) * c.components));
  if (answer == kJpegDecodeFinished) Release(c);
  return answer;
}

void ResetJpegDecoder() { Release(t_ctx); }
