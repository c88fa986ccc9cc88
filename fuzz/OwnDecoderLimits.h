#pragma once
// Whether a JPEG stream is within what the program's own streaming decoder takes, by the limits
// its description gives and the stream's bytes alone: one baseline frame (SOF0, 8-bit samples)
// of three or four components, a first APP0 of "JFIF" or "MRVA" when there is one, at most
// three quantisation table ids, Huffman tables of classes 0 and 1 with ids 0 and 1, one scan of
// every component, whole factor ratios and at most ten blocks an MCU, restart markers (when
// there is an interval) only at the ends of MCU rows, and no coded run past a block's end. The
// picture targets ask it together with libjpeg's reading (LibjpegReference.h): a stream both
// take is one the decoder must read, so a refusal of it is a finding. (libjpeg passes over a
// run past a block's end without a warning, and takes restart markers at any interval.)
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <set>
#include <vector>

namespace fuzzowndecoder {

namespace detail {

struct Huffman {
  bool defined = false;
  int maxCode[18] = {};  // largest code of each length, -1 when none
  int valueIndex[17] = {};
  int firstCode[17] = {};
  std::vector<std::uint8_t> symbols;
};

inline void Build(Huffman* h, const std::uint8_t* counts, const std::uint8_t* symbols, int total) {
  h->defined = true;
  h->symbols.assign(symbols, symbols + total);
  int code = 0, index = 0;
  for (int length = 1; length <= 16; ++length) {
    h->valueIndex[length] = index;
    h->firstCode[length] = code;
    code += counts[length - 1];
    index += counts[length - 1];
    h->maxCode[length] = counts[length - 1] ? code - 1 : -1;
    code <<= 1;
  }
  h->maxCode[17] = 0x7FFFFFFF;
}

// The entropy-coded bytes as bits, FF 00 as FF; stops (end) at any other marker.
struct Bits {
  const std::uint8_t* data;
  std::size_t size, at;
  std::uint32_t buffer = 0;
  int count = 0;
  bool end = false;

  int Bit() {
    if (count == 0) {
      if (at >= size || (data[at] == 0xFF && (at + 1 >= size || data[at + 1] != 0x00))) {
        end = true;
        return 0;
      }
      buffer = data[at];
      at += data[at] == 0xFF ? 2 : 1;
      count = 8;
    }
    --count;
    return static_cast<int>(buffer >> count & 1);
  }
  int Get(int n) {
    int v = 0;
    for (int i = 0; i < n; ++i) v = v << 1 | Bit();
    return v;
  }
  // The symbol, or -1 for a code no table entry has.
  int Decode(const Huffman& h) {
    int code = Bit();
    int length = 1;
    while (length <= 16 && code > h.maxCode[length]) {
      code = code << 1 | Bit();
      ++length;
    }
    if (length > 16 || end) return -1;
    const int index = h.valueIndex[length] + code - h.firstCode[length];
    return index < static_cast<int>(h.symbols.size()) ? h.symbols[static_cast<std::size_t>(index)] : -1;
  }
};

struct Component {
  int id = 0, h = 1, v = 1, dc = 0, ac = 0;
};

}  // namespace detail

inline bool Takes(const std::uint8_t* data, std::size_t size) {
  using detail::Huffman;
  if (size < 4 || data[0] != 0xFF || data[1] != 0xD8) return false;
  Huffman tables[2][2];
  std::set<int> quantIds;
  std::vector<detail::Component> frame;
  int width = 0, height = 0;
  unsigned interval = 0;
  bool app0Seen = false;
  std::size_t at = 2;
  for (;;) {
    if (at + 4 > size || data[at] != 0xFF) return false;
    const int marker = data[at + 1];
    const std::size_t length = std::size_t{data[at + 2]} << 8 | data[at + 3];
    if (length < 2 || at + 2 + length > size) return false;
    const std::uint8_t* p = data + at + 4;
    const std::size_t n = length - 2;
    if (marker == 0xC0) {
      if (!frame.empty() || n < 6 || p[0] != 8) return false;
      height = p[1] << 8 | p[2];
      width = p[3] << 8 | p[4];
      const int count = p[5];
      if ((count != 3 && count != 4) || n < 6 + 3u * count || width == 0 || height == 0) return false;
      for (int i = 0; i < count; ++i) {
        detail::Component c;
        c.id = p[6 + 3 * i];
        c.h = p[7 + 3 * i] >> 4;
        c.v = p[7 + 3 * i] & 15;
        if (c.h < 1 || c.h > 4 || c.v < 1 || c.v > 4) return false;
        for (const detail::Component& other : frame) {
          if (other.id == c.id) return false;
        }
        frame.push_back(c);
      }
    } else if ((marker >= 0xC1 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8) || marker == 0xD9) {
      return false;  // another coding process, arithmetic coding's tables, or no picture
    } else if (marker == 0xC4) {
      for (std::size_t off = 0; off < n;) {
        if (n - off < 17) return false;
        const int tc = p[off] >> 4, th = p[off] & 15;
        if (tc > 1 || th > 1) return false;
        int total = 0;
        for (int i = 0; i < 16; ++i) total += p[off + 1 + i];
        if (total > 256 || n - off - 17 < static_cast<std::size_t>(total)) return false;
        detail::Build(&tables[tc][th], p + off + 1, p + off + 17, total);
        off += 17 + static_cast<std::size_t>(total);
      }
    } else if (marker == 0xDB) {
      for (std::size_t off = 0; off < n;) {
        const int pq = p[off] >> 4, tq = p[off] & 15;
        const std::size_t need = 1 + (pq ? 128 : 64);
        if (pq > 1 || tq > 3 || n - off < need) return false;
        quantIds.insert(tq);
        off += need;
      }
      if (quantIds.size() > 3) return false;
    } else if (marker == 0xDD) {
      if (n < 2) return false;
      interval = p[0] << 8 | p[1];
    } else if (marker == 0xE0) {
      if (!app0Seen && !(n >= 5 && (std::memcmp(p, "JFIF", 5) == 0 || std::memcmp(p, "MRVA", 5) == 0))) return false;
      app0Seen = true;
    } else if (marker == 0xDA) {
      if (frame.empty() || n < 1 || p[0] != frame.size() || n < 1 + 2 * frame.size() + 3) return false;
      std::vector<bool> named(frame.size(), false);
      for (std::size_t i = 0; i < frame.size(); ++i) {
        std::size_t j = 0;
        while (j < frame.size() && frame[j].id != p[1 + 2 * i]) ++j;
        if (j == frame.size() || named[j]) return false;
        named[j] = true;
        frame[j].dc = p[2 + 2 * i] >> 4;
        frame[j].ac = p[2 + 2 * i] & 15;
        if (frame[j].dc > 1 || frame[j].ac > 1 || !tables[0][frame[j].dc].defined || !tables[1][frame[j].ac].defined) {
          return false;
        }
      }
      at += 2 + length;
      break;
    }
    at += 2 + length;
  }
  int hmax = 1, vmax = 1, blocks = 0;
  for (const detail::Component& c : frame) {
    hmax = c.h > hmax ? c.h : hmax;
    vmax = c.v > vmax ? c.v : vmax;
    blocks += c.h * c.v;
  }
  for (const detail::Component& c : frame) {
    if (hmax % c.h != 0 || vmax % c.v != 0) return false;
  }
  if (blocks > 10) return false;
  const long mcusPerRow = (width + 8L * hmax - 1) / (8L * hmax);
  const long mcuRows = (height + 8L * vmax - 1) / (8L * vmax);
  if (interval != 0 && interval != mcusPerRow && mcuRows > 1) return false;
  // The coded blocks, MCU by MCU: every symbol a table has, no run past a block's end.
  detail::Bits bits{data, size, at};
  for (long row = 0; row < mcuRows; ++row) {
    for (long mcu = 0; mcu < mcusPerRow; ++mcu) {
      for (const detail::Component& c : frame) {
        for (int b = 0; b < c.h * c.v; ++b) {
          const int s = bits.Decode(tables[0][c.dc]);
          if (s < 0 || s > 15) return false;
          bits.Get(s);
          for (int k = 1; k < 64;) {
            const int rs = bits.Decode(tables[1][c.ac]);
            if (rs < 0) return false;
            if (rs == 0x00) break;
            if (rs == 0xF0) {
              k += 16;
              continue;
            }
            k += rs >> 4;
            if (k > 63) return false;
            bits.Get(rs & 15);
            ++k;
          }
          if (bits.end) return false;
        }
      }
    }
    if (interval != 0 && row + 1 < mcuRows) {
      // The row's last bits are padding; then RSTn.
      bits.count = 0;
      if (bits.at + 2 > size || data[bits.at] != 0xFF || data[bits.at + 1] < 0xD0 || data[bits.at + 1] > 0xD7) {
        return false;
      }
      bits.at += 2;
    }
  }
  return true;
}

}  // namespace fuzzowndecoder
