#include <gtest/gtest.h>

#include <string>
#include <thread>

#include "ImageProcessing/JpegDct.h"
#include "ImageProcessing/JpegDecoder.h"
#include "tests/imaging/JpegTestUtil.h"

using namespace jpegtest;

namespace {

// Our decoder's YCbCr conversion applied to raw component values, as libjpeg hands them out for
// a four-component stream: the reference for our own EFF output.
void ConvertLikeOurs(const std::uint8_t* ycc, std::uint8_t* rgb) {
  auto clamp = [](int v) { return static_cast<std::uint8_t>(std::clamp(v, 0, 255)); };
  const int y = ycc[0] - 128, cb = ycc[1] - 128, cr = ycc[2] - 128;
  rgb[0] = clamp((256 * y + 359 * cr + 32768) >> 8);
  rgb[1] = clamp((8192 * y - 2819 * cb - 5850 * cr + 1048576) >> 13);
  rgb[2] = clamp((4096 * y + 7258 * cb + 524288) >> 12);
}

// Our output against libjpeg's. The inverse DCT runs rows first (libjpeg: columns first), so
// each component may differ by 1; the colour conversion rounds down where libjpeg rounds, and
// multiplies a chroma difference by up to 1.77. Almost every sample is within 2; none may be
// further than 4 away.
void ExpectNearReference(const Bytes& ours, const Bytes& reference, const std::string& what) {
  ASSERT_EQ(ours.size(), reference.size()) << what;
  std::size_t beyond2 = 0;
  int worst = 0;
  for (std::size_t i = 0; i < ours.size(); ++i) {
    const int d = std::abs(ours[i] - reference[i]);
    worst = std::max(worst, d);
    beyond2 += d > 2;
  }
  EXPECT_LE(worst, 4) << what;
  EXPECT_LE(static_cast<double>(beyond2) / static_cast<double>(ours.size()), 0.002) << what;
}

int MaxDifference(const Bytes& a, const Bytes& b) {
  if (a.size() != b.size()) return 1000;
  int worst = 0;
  for (std::size_t i = 0; i < a.size(); ++i) worst = std::max(worst, std::abs(a[i] - b[i]));
  return worst;
}

Bytes Eff(int w, int h, int sampling, int quality = 90, unsigned seed = 1) {
  const Bytes rgb = PhotoLike(w, h, seed);
  const Bytes mask = MaskPlane(w, h);
  return Encode(Params(w, h, sampling, quality), rgb, &mask);
}

TEST(JpegDecoderStreams, OwnEffStreamsDecodeToFourBytesAPixel) {
  const int w = 61, h = 35;
  for (int sampling = 0; sampling <= 2; ++sampling) {
    const Bytes s = Eff(w, h, sampling);
    const OurDecode ours = Decode(s, 5000);
    ASSERT_EQ(ours.lastAnswer, kJpegDecodeFinished) << sampling;
    EXPECT_EQ(ours.picture.width, w);
    EXPECT_EQ(ours.picture.height, h);
    ASSERT_EQ(ours.picture.pixels.size(), static_cast<std::size_t>(w) * h * 4);
    // libjpeg gives the raw planes; converted with our formulas they must agree with our output.
    const Decoded lib = LibDecode(s);
    ASSERT_TRUE(lib.ok);
    Bytes expected(lib.pixels.size());
    for (std::size_t i = 0; i < lib.pixels.size(); i += 4) {
      ConvertLikeOurs(&lib.pixels[i], &expected[i]);
      expected[i + 3] = lib.pixels[i + 3];
    }
    ExpectNearReference(ours.picture.pixels, expected, "sampling " + std::to_string(sampling));
    // And the mask is the source mask, within the transforms' rounding.
    const Bytes mask = MaskPlane(w, h);
    int worst = 0;
    for (std::size_t i = 0; i < mask.size(); ++i)
      worst = std::max(worst, std::abs(ours.picture.pixels[i * 4 + 3] - mask[i]));
    EXPECT_LE(worst, 1);
  }
}

TEST(JpegDecoderStreams, ReferenceLibraryStreamsMatchTheReferenceDecode) {
  const int w = 197, h = 131;
  const Bytes rgb = PhotoLike(w, h, 9);
  const int factors[3][2] = {{1, 1}, {2, 1}, {2, 2}};
  for (const auto& f : factors) {
    for (int quality : {75, 95}) {
      const Bytes s = LibEncode(rgb, w, h, quality, f[0], f[1], 1);
      const Decoded lib = LibDecode(s);
      ASSERT_TRUE(lib.ok);
      const OurDecode ours = Decode(s, 5000);
      ASSERT_EQ(ours.lastAnswer, kJpegDecodeFinished) << f[0] << "x" << f[1];
      ExpectNearReference(ours.picture.pixels, lib.pixels,
                          std::to_string(f[0]) + "x" + std::to_string(f[1]) + " q" +
                              std::to_string(quality));
    }
  }
}

TEST(JpegDecoderStreams, EveryChunkSizeGivesTheSameOutput) {
  const Bytes s = Eff(40, 34, 2, 90, 4);
  ASSERT_LT(s.size(), 5000u);
  const OurDecode whole = Decode(s, s.size());
  ASSERT_EQ(whole.lastAnswer, kJpegDecodeFinished);
  for (std::size_t chunk = 1; chunk <= 5000; ++chunk) {
    const OurDecode split = Decode(s, chunk, 8192);
    ASSERT_EQ(split.lastAnswer, kJpegDecodeFinished) << "chunk " << chunk;
    ASSERT_EQ(split.picture.pixels, whole.picture.pixels) << "chunk " << chunk;
  }
}

TEST(JpegDecoderStreams, EverySplitPointGivesTheSameOutput) {
  // Two chunks split at every offset: inside segment heads, inside restart markers (between FF
  // and Dn), inside MCUs. A small output buffer also keeps a part row waiting in out.
  const Bytes s = Eff(20, 9, 0, 80, 6);
  const OurDecode whole = Decode(s, s.size());
  ASSERT_EQ(whole.lastAnswer, kJpegDecodeFinished);
  const int oneRow = 20 * 8 * 4;
  for (std::size_t at = 1; at < s.size(); ++at) {
    for (int outSize : {4096, oneRow}) {
      ResetJpegDecoder();
      Bytes out(static_cast<std::size_t>(outSize));
      Bytes pixels;
      int produced = 0, w = 0, h = 0, rw = 0, rc = 0;
      int answer = kJpegDecodeOutputFull;
      const std::uint8_t* chunks[2] = {s.data(), s.data() + at};
      const int lengths[2] = {static_cast<int>(at), static_cast<int>(s.size() - at)};
      int c = 0;
      for (int calls = 0; calls < 100 && c < 2; ++calls) {
        answer = DecodeJpegStream(chunks[c], lengths[c], out.data(), outSize, &produced, &w, &h,
                                  &rw, &rc, 0);
        if (answer != kJpegDecodeNeedInput)
          pixels.insert(pixels.end(), out.begin(), out.begin() + produced);
        if (answer == kJpegDecodeFinished || answer == kJpegDecodeFailed) break;
        if (answer != kJpegDecodeOutputFull) ++c;
      }
      ASSERT_EQ(answer, kJpegDecodeFinished) << "split at " << at << " out " << outSize;
      ASSERT_EQ(pixels, whole.picture.pixels) << "split at " << at;
    }
  }
}

TEST(JpegDecoderStreams, OutputBufferOfOneMcuRow) {
  const int w = 30, h = 37;  // sampling 2: three MCU rows, the last holding 5 rows
  const Bytes s = Eff(w, h, 2);
  const int oneRow = 16 * w * 4;
  const OurDecode d = Decode(s, 100000, oneRow);
  const std::vector<int> expected = {kJpegDecodeOutputFull, kJpegDecodeOutputFull,
                                     kJpegDecodeFinished};
  EXPECT_EQ(d.answers, expected);
  EXPECT_EQ(d.picture.pixels, Decode(s, 100000).picture.pixels);
  // Smaller than one MCU row: refused when the scan starts.
  EXPECT_EQ(Decode(s, 100000, oneRow - 1).lastAnswer, kJpegDecodeFailed);
}

TEST(JpegDecoderStreams, SinglePixel) {
  const Bytes rgb = {200, 100, 50};
  const Bytes mask = {7};
  const Bytes s = Encode(Params(1, 1, 0, 100), rgb, &mask);
  const OurDecode d = Decode(s, 5000);
  EXPECT_EQ(d.answers, std::vector<int>{kJpegDecodeFinished});
  ASSERT_EQ(d.picture.pixels.size(), 4u);
  EXPECT_NEAR(d.picture.pixels[0], 200, 3);
  EXPECT_NEAR(d.picture.pixels[1], 100, 3);
  EXPECT_NEAR(d.picture.pixels[2], 50, 3);
  EXPECT_EQ(d.picture.pixels[3], 7);
}

TEST(JpegDecoderStreams, ThreeComponentOwnStreams) {
  const int w = 45, h = 29;
  const Bytes rgb = PhotoLike(w, h, 2);
  for (int sampling = 0; sampling <= 2; ++sampling) {
    const Bytes s = Encode(Params(w, h, sampling, 90), rgb, nullptr);
    const OurDecode d = Decode(s, 777);
    ASSERT_EQ(d.lastAnswer, kJpegDecodeFinished);
    ASSERT_EQ(d.picture.pixels.size(), static_cast<std::size_t>(w) * h * 3);
    ExpectNearReference(d.picture.pixels, LibDecode(s).pixels, "sampling " + std::to_string(sampling));
  }
}

// One 8x8 unit of which only the luminance has coefficients: DC 2, and the AC coefficient of the
// table's second symbol (the first is the end of the block), its value given by the two bits
// in `scan`. Every table value is `quant`, in a 16-bit table.
Bytes OneUnit(std::uint16_t quant, std::uint8_t acSymbol, std::uint8_t scan) {
  Bytes s = {0xFF, 0xD8, 0xFF, 0xDB, 0x00, 0x83, 0x10};
  for (int k = 0; k < 64; ++k) {
    s.push_back(static_cast<std::uint8_t>(quant >> 8));
    s.push_back(static_cast<std::uint8_t>(quant));
  }
  const Bytes frame = {0xFF, 0xC0, 0x00, 0x11, 8, 0, 8, 0, 8, 3, 1, 0x11, 0, 2, 0x11, 0, 3, 0x11, 0};
  s.insert(s.end(), frame.begin(), frame.end());
  // Two codes of two bits in each table. DC: "00" is a difference of 0, "01" one of two bits;
  // AC: "00" ends the block.
  const Bytes tables = {0xFF, 0xC4, 0x00, 0x28};
  s.insert(s.end(), tables.begin(), tables.end());
  for (const std::uint8_t tableClass : {0x00, 0x10}) {
    s.push_back(tableClass);
    for (int length = 1; length <= 16; ++length) s.push_back(length == 2 ? 2 : 0);
    s.push_back(0x00);
    s.push_back(tableClass ? acSymbol : 0x02);
  }
  const Bytes rest = {
      0xFF, 0xDA, 0x00, 0x0C, 3, 1, 0x00, 2, 0x00, 3, 0x00, 0, 63, 0,
      // Y: DC 01 10, AC 01 and its bits, end 00; Cb and Cr: DC 00, end 00; then ones.
      static_cast<std::uint8_t>(0x64 | scan), 0x00, 0x3F, 0xFF, 0xD9};
  s.insert(s.end(), rest.begin(), rest.end());
  return s;
}

// Large products come out as the plain inverse transform of them at full width gives. With
// 32767 and a first coefficient of 2 they do not fit 16 bits, and cut to them they are -2, a
// block near mid-grey where the whole one is white in columns 0 to 5 and black in 6 and 7; with
// 32769, a table value beyond what 16-bit lanes hold, they are cut to 2. With 1973 and 3 at
// row 2, column 1 they fit, but are beyond what the narrow transform may take: it gives four
// samples one too high.
TEST(JpegDecoderStreams, LargeProductsKeepTheirValue) {
  struct Case {
    std::uint16_t quant;
    std::uint8_t acSymbol, scan;
    int position, value;
  };
  for (const Case c : {Case{32767, 0x02, 0x2, 1, 2}, Case{1973, 0x72, 0x3, 17, 3},
                       Case{32769, 0x02, 0x2, 1, 2}}) {
    std::int32_t coefficients[64] = {};
    coefficients[0] = 2 * c.quant;
    coefficients[c.position] = c.value * c.quant;
    std::int16_t samples[64];
    jpegdct::InverseDct(coefficients, samples);
    const OurDecode d = Decode(OneUnit(c.quant, c.acSymbol, c.scan), 5000);
    ASSERT_EQ(d.lastAnswer, kJpegDecodeFinished) << c.quant;
    ASSERT_EQ(d.picture.pixels.size(), 8u * 8u * 3u) << c.quant;
    for (int i = 0; i < 64; ++i) {
      const int want = samples[i] + 128;
      if (c.quant != 1973) {
        ASSERT_EQ(want, i % 8 < 6 ? 255 : 0) << i;
      }
      for (int k = 0; k < 3; ++k) {
        EXPECT_EQ(d.picture.pixels[static_cast<std::size_t>(i * 3 + k)], want)
            << c.quant << " sample " << i << " colour " << k;
      }
    }
  }
}

TEST(JpegDecoderThreads, DecodesOnTwoThreadsDoNotMeet) {
  const Bytes a = Eff(64, 48, 2, 90, 1), b = Eff(48, 64, 0, 70, 2);
  const Bytes refA = Decode(a, 5000).picture.pixels, refB = Decode(b, 5000).picture.pixels;
  Bytes gotA, gotB;
  std::thread ta([&] {
    for (int i = 0; i < 30; ++i) gotA = Decode(a, 97).picture.pixels;
  });
  std::thread tb([&] {
    for (int i = 0; i < 30; ++i) gotB = Decode(b, 131).picture.pixels;
  });
  ta.join();
  tb.join();
  EXPECT_EQ(gotA, refA);
  EXPECT_EQ(gotB, refB);
}

// ---- Refused and damaged streams ----

Bytes Patched(Bytes s, std::size_t at, std::initializer_list<std::uint8_t> bytes) {
  for (std::uint8_t b : bytes) s.at(at++) = b;
  return s;
}

// Inserts a segment right after SOI.
Bytes WithSegment(const Bytes& s, const Bytes& segment) {
  // Sized first: growing a two-byte vector trips g++ 12's bounds warning at -O3.
  Bytes r(s.size() + segment.size());
  std::copy(s.begin(), s.begin() + 2, r.begin());
  std::copy(segment.begin(), segment.end(), r.begin() + 2);
  std::copy(s.begin() + 2, s.end(), r.begin() + 2 + static_cast<std::ptrdiff_t>(segment.size()));
  return r;
}

TEST(JpegDecoderRefusals, RefusedStreamsAnswerOne) {
  const Bytes good = Eff(24, 16, 0);
  ASSERT_EQ(Decode(good, 5000).lastAnswer, kJpegDecodeFinished);
  const std::size_t dqt = FindSegment(good, 0xDB);
  const std::size_t dht = FindSegment(good, 0xC4);
  const std::size_t sof = FindSegment(good, 0xC0);
  const std::size_t sos = FindSegment(good, 0xDA);
  struct Case {
    const char* name;
    Bytes stream;
  };
  Bytes tooManySymbols = {0xFF, 0xC4, 0x01, 0x15, 0x00};  // 16 counts totalling 272
  for (int i = 0; i < 16; ++i) tooManySymbols.push_back(17);
  tooManySymbols.resize(4 + 0x115 - 2 + 2, 0);
  Bytes overfull = {0xFF, 0xC4, 0x00, 0x16, 0x00, 3};  // three codes of one bit
  for (int i = 1; i < 16; ++i) overfull.push_back(0);
  overfull.insert(overfull.end(), {0, 1, 2});
  const Case cases[] = {
      {"no SOI", Patched(good, 1, {0xD9})},
      {"progressive frame", Patched(good, sof + 1, {0xC2})},
      {"12-bit frame", Patched(good, sof + 1, {0xC1})},
      {"precision 12 in SOF0", Patched(good, sof + 4, {12})},
      {"two components", Patched(good, sof + 9, {2})},
      {"width 0", Patched(good, sof + 7, {0, 0})},
      {"height 0", Patched(good, sof + 5, {0, 0})},
      {"sampling factor 0", Patched(good, sof + 11, {0x01})},
      {"sampling factor 5", Patched(good, sof + 11, {0x51})},
      {"arithmetic coding table", WithSegment(good, {0xFF, 0xCC, 0, 4, 0, 0})},
      {"quantisation id 4", Patched(good, dqt + 4, {0x04})},
      {"quantisation precision 2", Patched(good, dqt + 4, {0x20})},
      {"fourth quantisation table", WithSegment(good, [] {
         Bytes d = {0xFF, 0xDB, 0x00, 0xC5};
         for (int t = 0; t < 3; ++t) {
           d.push_back(static_cast<std::uint8_t>(t == 2 ? 3 : t + 1));
           d.insert(d.end(), 64, 1);
         }
         return d;
       }())},
      {"Huffman id 2", Patched(good, dht + 4, {0x02})},
      {"Huffman class 2", Patched(good, dht + 4, {0x20})},
      {"more than 256 symbols", WithSegment(good, tooManySymbols)},
      {"over-full Huffman table", WithSegment(good, overfull)},
      {"segment length 0", Patched(good, dqt + 2, {0, 0})},
      {"segment length 1", Patched(good, dht + 2, {0, 1})},
      {"DQT shorter than its table", Patched(good, dqt + 2, {0, 40})},
      {"APP0 with another name", WithSegment(good, {0xFF, 0xE0, 0, 7, 'A', 'B', 'C', 'D', 0})},
      {"EOI before the scan", Patched(good, dqt, {0xFF, 0xD9})},
      {"no marker where a segment starts", Patched(good, dqt, {0x00})},
      {"scan component not in the frame", Patched(good, sos + 5, {9})},
      {"scan of two components", Patched(good, sos + 4, {2})},
      {"scan names a missing AC table", Patched(good, sos + 6, {0x01})},
      {"frame names a missing quantisation table", Patched(good, sof + 12, {3})},
      {"restart marker replaced", [&] {
         Bytes s = good;
         const auto m = Markers(s, ScanStart(s));
         s[m[0].first + 1] = 0xD9;  // EOI where RST0 belongs
         return s;
       }()},
      {"restart marker missing", [&] {
         Bytes s = good;
         const auto m = Markers(s, ScanStart(s));
         s.erase(s.begin() + static_cast<std::ptrdiff_t>(m[0].first),
                 s.begin() + static_cast<std::ptrdiff_t>(m[0].first) + 2);
         return s;
       }()},
  };
  for (const Case& c : cases) {
    for (std::size_t chunk : {std::size_t{5000}, std::size_t{3}}) {
      EXPECT_EQ(Decode(c.stream, chunk).lastAnswer, kJpegDecodeFailed) << c.name << " chunk " << chunk;
    }
  }
}

TEST(JpegDecoderRefusals, RestartIntervalInsideAnMcuRow) {
  const Bytes rgb = PhotoLike(40, 16, 3);
  const Bytes s = LibEncode(rgb, 40, 16, 90, 1, 1, 0, 1);  // RST after every MCU, 5 per row
  EXPECT_EQ(Decode(s, 5000).lastAnswer, kJpegDecodeFailed);
  const Bytes p = LibEncode(rgb, 40, 16, 90, 1, 1, 0, 0, true);  // progressive
  EXPECT_EQ(Decode(p, 5000).lastAnswer, kJpegDecodeFailed);
}

TEST(JpegDecoderRefusals, SkippedSegmentsAndLaterApp0) {
  const Bytes good = Eff(16, 16, 1);
  const Bytes ref = Decode(good, 5000).picture.pixels;
  // A comment and an unknown application segment before the tables are skipped.
  const Bytes extra = WithSegment(WithSegment(good, {0xFF, 0xFE, 0, 5, 'a', 'b', 'c'}),
                                  {0xFF, 0xE9, 0, 2});
  EXPECT_EQ(Decode(extra, 5000).picture.pixels, ref);
  // A first APP0 "JFIF" keeps the colour conversion.
  const Bytes jfif = WithSegment(good, {0xFF, 0xE0, 0, 7, 'J', 'F', 'I', 'F', 0});
  EXPECT_EQ(Decode(jfif, 5000).picture.pixels, ref);
}

TEST(JpegDecoderRefusals, DirectColourHandling) {
  // The first APP0 "MRVA" hands out the component values themselves (plus 128).
  const Bytes good = Eff(16, 8, 0, 100);
  const Bytes direct = WithSegment(good, {0xFF, 0xE0, 0, 7, 'M', 'R', 'V', 'A', 0});
  const OurDecode d = Decode(direct, 5000);
  ASSERT_EQ(d.lastAnswer, kJpegDecodeFinished);
  // libjpeg hands out the same raw planes; only the order of the inverse DCT's passes differs.
  const Decoded lib = LibDecode(good);
  EXPECT_LE(MaxDifference(d.picture.pixels, lib.pixels), 1);
  // A second APP0 sets the conversion back.
  Bytes reordered = WithSegment(good, {0xFF, 0xE0, 0, 2});
  reordered = WithSegment(reordered, {0xFF, 0xE0, 0, 7, 'M', 'R', 'V', 'A', 0});
  EXPECT_EQ(Decode(reordered, 5000).picture.pixels, Decode(good, 5000).picture.pixels);
}

TEST(JpegDecoderRefusals, TruncatedStreamsFailAndNeverLoop) {
  const Bytes good = Eff(24, 20, 2);
  for (std::size_t cut = 0; cut < good.size() - 2; ++cut) {
    const Bytes s(good.begin(), good.begin() + static_cast<std::ptrdiff_t>(cut));
    for (std::size_t chunk : {std::size_t{5000}, std::size_t{7}}) {
      const OurDecode d = Decode(s, chunk, 8192);
      // The last rows need the bytes before EOI; a stream cut there cannot finish.
      EXPECT_EQ(d.lastAnswer, kJpegDecodeFailed) << "cut " << cut << " chunk " << chunk;
      EXPECT_LT(d.answers.size(), s.size() + 10);
    }
  }
}

TEST(JpegDecoderRefusals, CorruptEntropyDataNeverReadsOutOfBounds) {
  // Random damage in the coded data: any answer is fine, but it must come (under the sanitizer
  // build this also checks every read and write).
  const Bytes good = Eff(48, 32, 2, 90, 8);
  const std::size_t scan = ScanStart(good);
  std::uint32_t state = 99;
  for (int trial = 0; trial < 300; ++trial) {
    Bytes s = good;
    for (int k = 0; k < 1 + trial % 5; ++k) {
      state = state * 1664525u + 1013904223u;
      const std::size_t at = scan + (state >> 8) % (s.size() - scan);
      state = state * 1664525u + 1013904223u;
      s[at] = static_cast<std::uint8_t>(state >> 24);
    }
    const OurDecode d = Decode(s, 1 + trial % 200, 16384);
    EXPECT_TRUE(d.lastAnswer == kJpegDecodeFailed || d.lastAnswer == kJpegDecodeFinished);
    if (d.lastAnswer == kJpegDecodeFinished) {
      EXPECT_EQ(d.picture.pixels.size(), 48u * 32 * 4);
    }
  }
}

TEST(JpegDecoderRefusals, ArgumentsAndReset) {
  const Bytes good = Eff(16, 16, 0);
  Bytes out(307200);
  int produced = 0, w = 0, h = 0, rw = 0, rc = 0;
  // A first chunk may hold only the first byte of SOI, but it must be that byte.
  const Bytes notSoi = {0xD8};
  EXPECT_EQ(DecodeJpegStream(notSoi.data(), 1, out.data(), 307200, &produced, &w, &h, &rw, &rc, 0),
            kJpegDecodeFailed);
  EXPECT_EQ(DecodeJpegStream(good.data(), 1, out.data(), 307200, &produced, &w, &h, &rw, &rc, 0),
            kJpegDecodeNeedInput);
  EXPECT_EQ(DecodeJpegStream(notSoi.data(), 1, out.data(), 307200, &produced, &w, &h, &rw, &rc, 0),
            kJpegDecodeNeedInput);  // FF D8 now, and the segments follow
  const Bytes noSegment = {0x00, 0x00};
  EXPECT_EQ(DecodeJpegStream(noSegment.data(), 2, out.data(), 307200, &produced, &w, &h, &rw, &rc,
                             0),
            kJpegDecodeNeedInput);  // four bytes are needed to judge a segment head
  EXPECT_EQ(DecodeJpegStream(noSegment.data(), 2, out.data(), 307200, &produced, &w, &h, &rw, &rc,
                             0),
            kJpegDecodeFailed);
  EXPECT_EQ(DecodeJpegStream(nullptr, 0, out.data(), 307200, &produced, &w, &h, &rw, &rc, 0),
            kJpegDecodeFailed);
  // Reset in the middle of a stream: the next call must start a new one.
  EXPECT_EQ(DecodeJpegStream(good.data(), 100, out.data(), 307200, &produced, &w, &h, &rw, &rc, 0),
            kJpegDecodeNeedInput);
  EXPECT_EQ(w, 0);
  ResetJpegDecoder();
  EXPECT_EQ(DecodeJpegStream(good.data() + 100, 50, out.data(), 307200, &produced, &w, &h, &rw, &rc,
                             0),
            kJpegDecodeFailed);
  EXPECT_EQ(DecodeJpegStream(good.data(), static_cast<int>(good.size()), out.data(), 307200,
                             &produced, &w, &h, &rw, &rc, 0),
            kJpegDecodeFinished);
  EXPECT_EQ(w, 16);
  EXPECT_EQ(h, 16);
  EXPECT_EQ(rw, 16);
  EXPECT_EQ(rc, 16);
  EXPECT_EQ(produced, 16 * 16 * 4);
}

}  // namespace
