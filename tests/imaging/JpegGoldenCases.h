#pragma once
// The pictures, streams and drivers behind the codec's pinned-output test: every case is coded or
// decoded and reduced to an FNV-1a 64 checksum of everything the codec hands back (bytes, answers,
// sizes). Kept apart from the test so that the checksums can be listed again from the same cases.
#include <algorithm>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include "ImageProcessing/JpegDecoder.h"
#include "ImageProcessing/JpegEncoder.h"

namespace jpeggolden {

using Bytes = std::vector<std::uint8_t>;

struct Fnv1a64 {
  std::uint64_t h = 0xcbf29ce484222325ull;
  void Add(const std::uint8_t* p, std::size_t n) {
    for (std::size_t i = 0; i < n; ++i) {
      h ^= p[i];
      h *= 0x100000001b3ull;
    }
  }
  void Add(const Bytes& b) { Add(b.data(), b.size()); }
  void AddInt(std::int64_t v) {
    std::uint8_t b[8];
    for (int i = 0; i < 8; ++i)
      b[i] = static_cast<std::uint8_t>(static_cast<std::uint64_t>(v) >> (8 * i));
    Add(b, 8);
  }
};

inline std::uint32_t NextRandom(std::uint32_t& state) {
  state = state * 1664525u + 1013904223u;
  return state >> 8;
}

inline std::uint8_t Clip(int v) {
  return static_cast<std::uint8_t>(v < 0 ? 0 : (v > 255 ? 255 : v));
}

enum class Kind { kPhoto, kNoise, kBars };

// Integer-only pictures so that the inputs are the same on every machine.
// kPhoto: gradients, soft texture, hard-edged saturated patches; kNoise: every byte random (large
// coefficients, long codes, many stuffed bytes); kBars: pure colours in bars that are not aligned
// to the blocks (clamped chroma, sharp edges), with flat areas between them.
inline Bytes Picture(int w, int h, Kind kind, std::uint32_t seed = 7) {
  Bytes rgb(static_cast<std::size_t>(w) * h * 3);
  std::uint32_t state = seed;
  static const std::uint8_t kBarColours[8][3] = {{255, 255, 255}, {0, 0, 0},      {255, 0, 0},
                                                 {0, 255, 0},     {0, 0, 255},    {255, 255, 0},
                                                 {0, 255, 255},   {128, 128, 128}};
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      std::uint8_t* p = &rgb[(static_cast<std::size_t>(y) * w + x) * 3];
      if (kind == Kind::kNoise) {
        const std::uint32_t r = NextRandom(state);
        p[0] = static_cast<std::uint8_t>(r);
        p[1] = static_cast<std::uint8_t>(r >> 8);
        p[2] = static_cast<std::uint8_t>(r >> 16);
        continue;
      }
      if (kind == Kind::kBars) {
        const std::uint8_t* c = kBarColours[(x / 5 + y / 11) % 8];
        p[0] = c[0];
        p[1] = c[1];
        p[2] = c[2];
        continue;
      }
      const int n = static_cast<int>(NextRandom(state) % 5) - 2;
      const int tri = (x * 7) % 64 < 32 ? (x * 7) % 32 : 31 - (x * 7) % 32;
      int r = 40 + (x * 170) / w + (((x * y) >> 6) & 15);
      int g = 30 + (y * 190) / h + tri;
      int b = 60 + ((x + 2 * y) * 140) / (w + 2 * h);
      if ((x / 37 + y / 29) % 5 == 0) {
        r = 250;
        g = 10;
        b = 40;
      }
      p[0] = Clip(r + n);
      p[1] = Clip(g + n);
      p[2] = Clip(b + n);
    }
  }
  return rgb;
}

// Opaque centre, transparent rim, a soft edge between; noisy for the noise pictures.
inline Bytes Mask(int w, int h, Kind kind) {
  Bytes m(static_cast<std::size_t>(w) * h);
  std::uint32_t state = 99;
  const int radius = (w < h ? w : h) / 3;
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      const int dx = 2 * x - w, dy = 2 * y - h;
      const int d2 = (dx * dx + dy * dy) / 4 - radius * radius;
      int v = 128 + d2 / 4;
      if (kind == Kind::kNoise) v = static_cast<int>(NextRandom(state) & 255);
      m[static_cast<std::size_t>(y) * w + x] = Clip(v);
    }
  }
  return m;
}

// Bytes 74..89 of an EFF stream hold the local date and time of the encoding.
constexpr std::size_t kEffTimestampAt = 74;
constexpr std::size_t kEffTimestampBytes = 16;

struct EncodeCase {
  int width;
  int height;
  int sampling;
  int quality;
  bool eff;
  Kind kind;
  int dstSize = 400000;  // small sizes meet "destination full" and code the band again
  unsigned bandRows = 32;
};

inline std::string Name(const EncodeCase& c) {
  static const char* kinds[] = {"photo", "noise", "bars"};
  return std::string(c.eff ? "eff " : "jpeg ") + std::to_string(c.width) + "x" +
         std::to_string(c.height) + " s" + std::to_string(c.sampling) + " q" +
         std::to_string(c.quality) + " " + kinds[static_cast<int>(c.kind)] +
         (c.dstSize != 400000 ? " dst" + std::to_string(c.dstSize) : "") +
         (c.bandRows != 32 ? " band" + std::to_string(c.bandRows) : "");
}

// Header call, then bands from the top. A band that does not fit is coded again into a buffer
// 64 KB larger. Every answer and length goes into `answers`.
inline Bytes EncodeStream(const EncodeCase& c, std::vector<int>& answers) {
  JpegEncodeParams p;
  p.width = c.width;
  p.height = c.height;
  p.sampling = c.sampling;
  p.quality = c.quality;
  const Bytes rgb = Picture(c.width, c.height, c.kind);
  const Bytes mask = Mask(c.width, c.height, c.kind);
  int dstSize = c.dstSize;
  Bytes dst(static_cast<std::size_t>(dstSize) + 1024 * 1024);
  Bytes stream;
  int len = 0;
  int a = c.eff ? EncodeEffHeader(&p, dst.data(), static_cast<unsigned>(dstSize), &len)
                : EncodeJpegHeader(&p, dst.data(), static_cast<unsigned>(dstSize), &len);
  answers.push_back(a);
  answers.push_back(len);
  if (a != kJpegEncodeOk) return stream;
  stream.insert(stream.end(), dst.begin(), dst.begin() + len);
  for (int row = 0; row < c.height;) {
    const std::size_t at = static_cast<std::size_t>(row) * c.width;
    a = c.eff ? EncodeEffRows(&p, rgb.data() + at * 3, mask.data() + at, dst.data(), dstSize, &len,
                              c.bandRows)
              : EncodeJpegRows(&p, rgb.data() + at * 3, dst.data(), dstSize, &len, c.bandRows);
    answers.push_back(a);
    answers.push_back(len);
    if (a == kJpegEncodeFull) {
      dstSize += 65536;
      if (dstSize > static_cast<int>(dst.size())) break;
      continue;
    }
    stream.insert(stream.end(), dst.begin(), dst.begin() + len);
    if (a != kJpegEncodeOk) break;
    row += static_cast<int>(c.bandRows);
  }
  return stream;
}

inline std::uint64_t EncodeHash(const EncodeCase& c, Bytes* streamOut = nullptr) {
  std::vector<int> answers;
  Bytes s = EncodeStream(c, answers);
  if (streamOut) *streamOut = s;
  if (c.eff && s.size() >= kEffTimestampAt + kEffTimestampBytes) {
    for (std::size_t i = 0; i < kEffTimestampBytes; ++i) s[kEffTimestampAt + i] = 0;
  }
  Fnv1a64 f;
  for (int v : answers) f.AddInt(v);
  f.Add(s);
  return f.h;
}

inline std::vector<EncodeCase> EncodeCases() {
  std::vector<EncodeCase> cases;
  const int sizes[][2] = {{1, 1}, {17, 9}, {100, 10}, {16, 16}, {33, 47}, {1023, 767}};
  for (const auto& sz : sizes) {
    for (int sampling = 0; sampling <= 2; ++sampling) {
      for (int quality : {1, 50, 75, 90, 100}) {
        for (bool eff : {false, true}) {
          cases.push_back({sz[0], sz[1], sampling, quality, eff, Kind::kPhoto});
        }
      }
    }
  }
  for (int sampling = 0; sampling <= 2; ++sampling) {
    for (int quality : {1, 75, 100}) {
      for (bool eff : {false, true}) {
        cases.push_back({131, 67, sampling, quality, eff, Kind::kNoise});
        cases.push_back({131, 67, sampling, quality, eff, Kind::kBars});
      }
    }
  }
  cases.push_back({257, 100, 0, 100, true, Kind::kNoise, 20000});
  cases.push_back({257, 100, 2, 90, false, Kind::kPhoto, 2000});
  cases.push_back({200, 77, 1, 90, true, Kind::kPhoto, 400000, 16});
  cases.push_back({200, 77, 2, 75, false, Kind::kBars, 400000, 64});
  return cases;
}

// Drives the decoder the way the picture files do (chunks of chunkSize, the last one shorter;
// the same out buffer throughout) and checksums the answers, sizes and every produced byte.
inline std::uint64_t DecodeHash(const Bytes& stream, std::size_t chunkSize, int outSize = 307200) {
  Fnv1a64 f;
  ResetJpegDecoder();
  Bytes out(static_cast<std::size_t>(outSize));
  std::size_t offset = 0;
  std::size_t len = chunkSize < stream.size() ? chunkSize : stream.size();
  for (int calls = 0; calls < 10000000; ++calls) {
    int produced = 0, w = 0, h = 0, rw = 0, rc = 0;
    const int answer =
        DecodeJpegStream(len ? stream.data() + offset : nullptr, static_cast<int>(len), out.data(),
                         outSize, &produced, &w, &h, &rw, &rc, 0);
    f.AddInt(answer);
    f.AddInt(produced);
    f.AddInt(w);
    f.AddInt(h);
    f.AddInt(rw);
    f.AddInt(rc);
    if (answer == kJpegDecodeRows || answer == kJpegDecodeOutputFull ||
        answer == kJpegDecodeFinished) {
      f.Add(out.data(), static_cast<std::size_t>(produced));
    }
    if (answer == kJpegDecodeFinished || answer == kJpegDecodeFailed) break;
    if (answer == kJpegDecodeRows || answer == kJpegDecodeNeedInput) {
      offset += len;
      const std::size_t left = stream.size() - offset;
      len = chunkSize < left ? chunkSize : left;
    }
  }
  return f.h;
}

inline Bytes ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The streams made by the reference library for the decoder cases (tests/data/imaging/jpegcodec).
inline const std::vector<std::string>& ReferenceStreamNames() {
  static const std::vector<std::string> names = {
      "ref-s11-q75-rst1-97x61.jpg",    "ref-s21-q90-rst2-333x251.jpg",
      "ref-s22-q90-rst1-333x251.jpg",  "ref-s11-q50-17x9.jpg",
      "ref-s22-q100-noise-64x64.jpg",  "ref-s21-q95-rstmcu-120x40.jpg",
      "ref-s12-q80-general-70x50.jpg", "ref-grey-q75-40x30.jpg",
      "ref-cmyk-q85-rst1-75x45.jpg",   "ref-ycck-q85-rst1-75x45.jpg",
      "ref-progressive-q75-48x32.jpg", "ref-s22-q60-rst1-1023x767.jpg",
  };
  return names;
}

// Replaces the five identifier bytes of the first APP0 ("JFIF\0") by "MRVA\0".
inline Bytes WithDirectApp0(Bytes s) {
  for (std::size_t i = 2; i + 9 <= s.size(); ++i) {
    if (s[i] == 0xFF && s[i + 1] == 0xE0) {
      const char id[5] = {'M', 'R', 'V', 'A', 0};
      for (int k = 0; k < 5; ++k) s[i + 4 + k] = static_cast<std::uint8_t>(id[k]);
      break;
    }
  }
  return s;
}

// Inserts an APP0 "MRVA" segment right after SOI.
inline Bytes WithDirectSegment(const Bytes& s) {
  const std::uint8_t seg[] = {0xFF, 0xE0, 0, 7, 'M', 'R', 'V', 'A', 0};
  Bytes r(s.size() + sizeof(seg));
  std::copy(s.begin(), s.begin() + 2, r.begin());
  std::copy(seg, seg + sizeof(seg), r.begin() + 2);
  std::copy(s.begin() + 2, s.end(), r.begin() + 2 + sizeof(seg));
  return r;
}

// Every quantisation table rewritten with 16-bit values, each the old one times `factor` and at
// most `cap`: products that no longer fit 16 bits (with values of 32767, those of even
// coefficients come back near 0 when cut to 16 bits), or table values of 2^15 and more. The
// coefficients then decode to other samples, but the same on every road.
inline Bytes WithWideTables(const Bytes& s, int factor, int cap) {
  Bytes r(s.begin(), s.begin() + 2);
  std::size_t i = 2;
  while (i + 4 <= s.size() && s[i] == 0xFF && s[i + 1] != 0xDA) {
    const std::size_t length = (static_cast<std::size_t>(s[i + 2]) << 8) | s[i + 3];
    if (s[i + 1] != 0xDB) {
      r.insert(r.end(), s.begin() + static_cast<std::ptrdiff_t>(i),
               s.begin() + static_cast<std::ptrdiff_t>(i + 2 + length));
      i += 2 + length;
      continue;
    }
    Bytes tables;
    for (std::size_t t = i + 4; t + 65 <= i + 2 + length; t += 65) {
      tables.push_back(static_cast<std::uint8_t>(0x10 | (s[t] & 15)));
      for (int k = 1; k <= 64; ++k) {
        const int v = std::min(cap, s[t + static_cast<std::size_t>(k)] * factor);
        tables.push_back(static_cast<std::uint8_t>(v >> 8));
        tables.push_back(static_cast<std::uint8_t>(v));
      }
    }
    r.push_back(0xFF);
    r.push_back(0xDB);
    r.push_back(static_cast<std::uint8_t>((tables.size() + 2) >> 8));
    r.push_back(static_cast<std::uint8_t>(tables.size() + 2));
    r.insert(r.end(), tables.begin(), tables.end());
    i += 2 + length;
  }
  r.insert(r.end(), s.begin() + static_cast<std::ptrdiff_t>(i), s.end());
  return r;
}

// Damages the entropy-coded data: each position from `first` on in steps of `step` gets `value`.
inline Bytes Damaged(Bytes s, std::size_t first, std::size_t step, std::uint8_t value) {
  for (std::size_t i = first; i + 2 < s.size(); i += step) s[i] = value;
  return s;
}

// Every decoder case: our own streams (from the encoder cases), the reference library's streams,
// and damaged or altered versions of both. Answers name and checksum per case.
inline std::vector<std::pair<std::string, std::uint64_t>> DecodeHashes(
    const std::string& fixtures) {
  std::vector<std::pair<std::string, std::uint64_t>> r;
  for (const EncodeCase& c : EncodeCases()) {
    if (c.dstSize != 400000 || c.bandRows != 32) continue;
    std::vector<int> answers;
    const Bytes s = EncodeStream(c, answers);
    r.emplace_back("decode " + Name(c), DecodeHash(s, 5000));
  }
  {
    std::vector<int> answers;
    const Bytes s = EncodeStream({61, 35, 2, 90, true, Kind::kPhoto}, answers);
    r.emplace_back("decode own chunk1", DecodeHash(s, 1));
    r.emplace_back("decode own chunk7 out1row", DecodeHash(s, 7, 16 * 61 * 4));
    r.emplace_back("decode own direct", DecodeHash(WithDirectSegment(s), 333));
    r.emplace_back("decode own wide tables 32767",
                   DecodeHash(WithWideTables(s, 32767, 32767), 5000));
    r.emplace_back("decode own wide tables x3000",
                   DecodeHash(WithWideTables(s, 3000, 65535), 5000));
    for (std::uint8_t v : {0x00, 0xFF, 0x5A}) {
      r.emplace_back("decode own damaged " + std::to_string(v),
                     DecodeHash(Damaged(s, 900, 97, v), 5000));
    }
  }
  for (const std::string& name : ReferenceStreamNames()) {
    const Bytes s = ReadFile(fixtures + "/" + name);
    Fnv1a64 f;
    f.Add(s);
    r.emplace_back("fixture " + name, f.h);  // the fixture itself, so a changed file shows
    r.emplace_back("decode " + name, DecodeHash(s, 5000));
    r.emplace_back("decode " + name + " chunk13", DecodeHash(s, 13, 60000));
    r.emplace_back("decode " + name + " direct", DecodeHash(WithDirectApp0(s), 5000));
    r.emplace_back("decode " + name + " damaged",
                   DecodeHash(Damaged(s, s.size() / 2, 61, 0x7B), 5000));
  }
  return r;
}

inline std::vector<std::pair<std::string, std::uint64_t>> EncodeHashes() {
  std::vector<std::pair<std::string, std::uint64_t>> r;
  for (const EncodeCase& c : EncodeCases()) r.emplace_back("encode " + Name(c), EncodeHash(c));
  return r;
}

}  // namespace jpeggolden
