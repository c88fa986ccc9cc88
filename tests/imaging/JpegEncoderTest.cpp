/*
 * Checks the JPEG and EFF encoder on three levels: the constant tables, the bytes of the head, and
 * whole streams. An encoding starts with a header call, which writes everything up to the scan
 * data, and goes on with band calls that append coded rows until one answers finished. The encoder
 * keeps its place between these calls, so many tests depend on their order. Streams are judged by
 * walking their markers, by comparing them byte for byte with another encoding, or by decoding
 * them with libjpeg.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <ctime>
#include <string>
#include <thread>

#include "ImageProcessing/EncoderClock.h"
#include "ImageProcessing/JpegEffHead.h"
#include "ImageProcessing/JpegEncoder.h"
#include "ImageProcessing/JpegTables.h"
#include "tests/imaging/JpegTestUtil.h"

using namespace jpegtest;

namespace {

// Makes one header call with a buffer of exactly `size` bytes and returns just the bytes written,
// or an empty vector if the call is refused. The default of 1024 is the smallest size the encoder
// accepts. A successful call also leaves an encoding under way on this thread, although no band
// follows here.
Bytes Head(const JpegEncodeParams& p, bool eff, int* answer = nullptr, unsigned size = 1024) {
  Bytes dst(size);
  int len = -1;
  const int a = eff ? EncodeEffHeader(&p, dst.data(), size, &len)
                    : EncodeJpegHeader(&p, dst.data(), size, &len);
  if (answer) *answer = a;
  if (a != kJpegEncodeOk) return {};
  dst.resize(static_cast<std::size_t>(len));
  return dst;
}

// The 64 values of quantisation table t as written (zig-zag order) in the DQT segment.
std::vector<int> WrittenQuant(const Bytes& head, int t) {
  // Relies on all tables sharing one DQT segment. The marker and length take 4 bytes, then each
  // table takes 65: an id byte and 64 values. Table 1 therefore starts at dqt + 69.
  const std::size_t dqt = FindSegment(head, 0xDB);
  std::vector<int> v;
  if (dqt == std::string::npos) return v;
  const std::size_t at = dqt + 4 + static_cast<std::size_t>(t) * 65;
  EXPECT_EQ(head[at], t);
  for (int k = 0; k < 64; ++k) v.push_back(head[at + 1 + k]);
  return v;
}

// The scale is 5000 / q below quality 50 and 200 - 2q from there on, in percent, and each entry
// becomes (base * scale + 50) / 100, held to 1..255. Quality 50 gives 100%, the base tables
// themselves. Quality 100 gives 0%, so each entry is raised to 1. Quality 1 gives 5000%, where
// even a base value of 10 becomes 500 and is cut to 255.
TEST(JpegEncoderTables, QualityScalingWritesTheDocumentedTables) {
  const Bytes q50 = Head(Params(16, 16, 0, 50), true);
  const Bytes q100 = Head(Params(16, 16, 0, 100), true);
  const Bytes q1 = Head(Params(16, 16, 0, 1), false);
  const Bytes q75 = Head(Params(16, 16, 0, 75), false);
  for (int k = 0; k < 64; ++k) {
    // The segment lists values in zig-zag order while the base tables are in natural order, so
    // position k has to be compared with entry n.
    const int n = jpegtables::kZigZagToNatural[k];
    EXPECT_EQ(WrittenQuant(q50, 0)[k], jpegtables::kLuminanceQuant[n]);
    EXPECT_EQ(WrittenQuant(q50, 1)[k], jpegtables::kChrominanceQuant[n]);
    EXPECT_EQ(WrittenQuant(q50, 2)[k], 1);  // the mask table is always ones
    EXPECT_EQ(WrittenQuant(q100, 0)[k], 1);
    EXPECT_EQ(WrittenQuant(q100, 1)[k], 1);
    EXPECT_EQ(WrittenQuant(q1, 0)[k], 255);
    EXPECT_EQ(WrittenQuant(q1, 1)[k], 255);
  }
  // At quality 75 the scale is 50%: (16 * 50 + 50) / 100 = 8, (11 * 50 + 50) / 100 = 6 and (17 *
  // 50 + 50) / 100 = 9.
  EXPECT_EQ(WrittenQuant(q75, 0)[0], 8);  // 16 -> 8
  EXPECT_EQ(WrittenQuant(q75, 0)[1], 6);  // 11 -> 6
  EXPECT_EQ(WrittenQuant(q75, 1)[0], 9);  // 17 -> 8.5 -> 9
  // The base tables are the standard's: K.1 starts 16 11 10 16, K.2 starts 17 18 24 47.
  EXPECT_EQ(jpegtables::kLuminanceQuant[63], 99);
  EXPECT_EQ(jpegtables::kChrominanceQuant[3], 47);
}

TEST(JpegEncoderTables, QuantAndHuffmanTablesMatchTheReferenceLibrary) {
  // libjpeg scales the same base tables with the same formula; its standard Huffman tables are the
  // typical tables of the standard.
  jpeg_compress_struct info;
  // The error manager has to be in place before jpeg_create_compress, and the colour space before
  // jpeg_set_defaults, which derives its settings from it. No compression is started; the struct
  // serves only as a source of tables.
  jpeg_error_mgr err;
  info.err = jpeg_std_error(&err);
  jpeg_create_compress(&info);
  info.in_color_space = JCS_RGB;
  info.input_components = 3;
  jpeg_set_defaults(&info);
  for (int q = 1; q <= 100; ++q) {
    // TRUE keeps libjpeg's values within 255, the most that the one-byte entries of our DQT
    // segment can hold.
    jpeg_set_quality(&info, q, TRUE);
    const Bytes head = Head(Params(8, 8, 0, q), false);
    for (int t = 0; t < 2; ++t) {
      const std::vector<int> ours = WrittenQuant(head, t);
      for (int k = 0; k < 64; ++k) {
        ASSERT_EQ(ours[k], info.quant_tbl_ptrs[t]->quantval[jpegtables::kZigZagToNatural[k]])
            << "quality " << q << " table " << t << " position " << k;
      }
    }
  }
  // Both arrays must keep the same order, DC before AC and luminance before chrominance, because
  // they are compared index by index.
  const jpegtables::DhtHuffmanTable* ours[4] = {&jpegtables::kLuminanceDc, &jpegtables::kChrominanceDc,
                                           &jpegtables::kLuminanceAc, &jpegtables::kChrominanceAc};
  JHUFF_TBL* theirs[4] = {info.dc_huff_tbl_ptrs[0], info.dc_huff_tbl_ptrs[1],
                          info.ac_huff_tbl_ptrs[0], info.ac_huff_tbl_ptrs[1]};
  for (int t = 0; t < 4; ++t) {
    int total = 0;
    for (int l = 0; l < 16; ++l) {
      // libjpeg leaves bits[0] unused and stores the number of codes of length n in bits[n],
      // whereas our counts start with length 1 at index 0.
      EXPECT_EQ(ours[t]->counts[l], theirs[t]->bits[l + 1]) << "table " << t << " length " << l;
      total += ours[t]->counts[l];
    }
    // This stops the test before the symbol loop if the counts and the symbol total disagree, as
    // the loop below is bounded by that total.
    ASSERT_EQ(total, ours[t]->symbolCount);
    for (int i = 0; i < total; ++i) EXPECT_EQ(ours[t]->symbols[i], theirs[t]->huffval[i]);
  }
  jpeg_destroy_compress(&info);
}

// Rebuilds the order from its rule instead of from a second table. On diagonal s, row and column
// add up to s; even diagonals run upwards from row s, odd ones downwards from row 0. Diagonal 1
// gives entries 1 and 8, diagonal 2 gives 16, 9 and 2.
TEST(JpegEncoderTables, ZigZagOrderWalksTheAntiDiagonals) {
  int k = 0;
  for (int s = 0; s < 15; ++s) {
    for (int i = 0; i <= s; ++i) {
      const int a = (s % 2 == 0) ? s - i : i;  // row
      const int b = s - a;                      // column
      // From diagonal 8 on, part of the walk lies outside the 8x8 block. Those steps are passed
      // over without advancing k, which is why k must end at 64.
      if (a > 7 || b > 7) continue;
      EXPECT_EQ(jpegtables::kZigZagToNatural[k], a * 8 + b) << "position " << k;
      ++k;
    }
  }
  EXPECT_EQ(k, 64);
}

TEST(JpegEncoderHead, ThreeComponentHeadLayout) {
  const Bytes head = Head(Params(100, 10, 1, 90), false);
  ASSERT_GE(head.size(), 4u);
  EXPECT_EQ(head[0], 0xFF);
  EXPECT_EQ(head[1], 0xD8);
  EXPECT_EQ(head[2], 0xFF);
  EXPECT_EQ(head[3], 0xDB);  // no APP0
  // The length counts its own 2 bytes and two tables of 65: 2 + 130 = 132.
  EXPECT_EQ((head[4] << 8) | head[5], 132);
  const std::size_t dht = FindSegment(head, 0xC4);
  ASSERT_NE(dht, std::string::npos);
  // One segment holds all four Huffman tables: 2 length bytes, 4 * 17 bytes of ids and counts, and
  // 12 + 162 + 12 + 162 symbols, 418 in all.
  EXPECT_EQ((head[dht + 2] << 8) | head[dht + 3], 418);
  EXPECT_EQ(head[dht + 4], 0x00);
  // Past the first table's id, 16 counts and 12 DC symbols comes the next id, 0x10: the luminance
  // AC table directly follows the luminance DC table.
  EXPECT_EQ(head[dht + 4 + 17 + 12], 0x10);
  const std::size_t sof = FindSegment(head, 0xC0);
  ASSERT_NE(sof, std::string::npos);
  // Height (10) comes before width (100). Sampling 1 shows as 0x21 for luminance, twice as wide as
  // the chroma planes but equally high. Both chroma components share quantisation table 1.
  const Bytes sofExpected = {0xFF, 0xC0, 0, 17, 8, 0, 10, 0, 100, 3, 0, 0x21, 0, 1, 0x11, 1, 2, 0x11, 1};
  EXPECT_EQ(Bytes(head.begin() + sof, head.begin() + sof + 19), sofExpected);
  const std::size_t dri = FindSegment(head, 0xDD);
  ASSERT_NE(dri, std::string::npos);
  // The restart interval is one row of MCUs: 100 pixels at 16 per MCU round up to 7.
  EXPECT_EQ(Bytes(head.begin() + dri, head.begin() + dri + 6), (Bytes{0xFF, 0xDD, 0, 4, 0, 7}));
  const std::size_t sos = FindSegment(head, 0xDA);
  ASSERT_NE(sos, std::string::npos);
  EXPECT_EQ(Bytes(head.begin() + sos, head.end()),
            (Bytes{0xFF, 0xDA, 0, 12, 3, 0, 0x00, 1, 0x11, 2, 0x11, 0x00, 0x3F, 0x00}));
}

TEST(JpegEncoderHead, EffHeadLayout) {
  const Bytes head = Head(Params(33, 20, 2, 90), true);
  // The sum is SOI 2, APP5 95, DQT 199, DHT 420, SOF 22, DRI 6 and SOS 16. A further segment or a
  // longer banner changes it, and the 1024-byte minimum for the destination has to stay above it.
  ASSERT_EQ(head.size(), 760u);  // the largest head there is
  EXPECT_EQ(Bytes(head.begin(), head.begin() + 6), (Bytes{0xFF, 0xD8, 0xFF, 0xE5, 0, 93}));
  // The explicit length of 8 keeps the NUL after the name in the comparison; without it the string
  // would end at 7 characters.
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(&head[6]), 8), std::string("EFFHEAD\0", 8));
  EXPECT_EQ(head[14 + 51], 0);  // the banner's NUL ends its field
  EXPECT_NE(head[14 + 50], 0);
  EXPECT_EQ(Bytes(head.begin() + 66, head.begin() + 74), (Bytes{1, 0, 0, 0, 0, 1, 0, 1}));
  // Bytes 74 to 81 hold the date and 82 to 89 the time. The head is stamped when the test runs, so
  // only the form can be checked here; TimestampFields covers the values.
  for (int i = 74; i < 82; ++i) EXPECT_TRUE(head[i] >= '0' && head[i] <= '9');
  // Passes for either 'A' or 'P', since the hour of the test run decides which it is.
  EXPECT_EQ(head[88], head[88] == 'A' ? 'A' : 'P');
  EXPECT_EQ(head[89], 'M');
  EXPECT_EQ(Bytes(head.begin() + 90, head.begin() + 97), (Bytes{0, 0, 0, 0, 0, 0, 0}));
  EXPECT_EQ(head[97], 0xFF);
  EXPECT_EQ(head[98], 0xDB);
  EXPECT_EQ((head[99] << 8) | head[100], 197);
  const std::size_t sof = FindSegment(head, 0xC0);
  ASSERT_NE(sof, std::string::npos);
  // The mask is component 3. Its 0x22 equals the luminance factors, so it is stored at full
  // resolution even when chroma is halved both ways, and it has quantisation table 2 to itself.
  EXPECT_EQ(Bytes(head.begin() + sof, head.begin() + sof + 22),
            (Bytes{0xFF, 0xC0, 0, 20, 8, 0, 20, 0, 33, 4, 0, 0x22, 0, 1, 0x11, 1, 2, 0x11, 1, 3,
                   0x22, 2}));
  const std::size_t dri = FindSegment(head, 0xDD);
  EXPECT_EQ(head[dri + 5], 3);  // ceil(33 / 16)
  const std::size_t sos = FindSegment(head, 0xDA);
  // The mask is coded with the luminance Huffman tables (0x00), so the EFF head needs a third
  // quantisation table but no further Huffman tables.
  EXPECT_EQ(Bytes(head.begin() + sos + 4, head.begin() + sos + 13),
            (Bytes{4, 0, 0x00, 1, 0x11, 2, 0x11, 3, 0x00}));
}

TEST(JpegEncoderHead, TimestampFields) {
  struct Case {
    int h, m, s;
    const char* time;
  };
  const Case cases[] = {{0, 5, 9, "000509AM"},  {23, 5, 9, "110509PM"}, {12, 30, 5, "123005AM"},
                        {13, 30, 5, "133005AM"}, {14, 30, 5, "023005PM"}, {11, 59, 59, "115959AM"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.time);
    std::tm t{};
    // std::tm counts years from 1900 and months from 0, so month 2 has to come out as "03".
    t.tm_year = 2024 - 1900;
    t.tm_mon = 2;
    t.tm_mday = 7;
    t.tm_hour = c.h;
    t.tm_min = c.m;
    t.tm_sec = c.s;
    // Each field is exactly 8 characters with no room for a terminating NUL, so the strings below
    // are built with an explicit length.
    char date[8], time[8];
    jpegeff::FormatTimestamp(t, date, time);
    EXPECT_EQ(std::string(date, 8), "20240307");
    EXPECT_EQ(std::string(time, 8), c.time);
  }
}

TEST(JpegEncoderArguments, RefusedArguments) {
  int answer = -1;
  // The message goes to standard output and its exact text is checked. Each capture must be read
  // back before the next one starts.
  testing::internal::CaptureStdout();
  Head(Params(8, 8, 0, 90), false, &answer, 1023);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "\nOutput buffer should be more than 1024 bytes.\n");
  EXPECT_EQ(answer, kJpegEncodeError);
  // Exactly 1024 bytes are enough, one more than the size refused above.
  Head(Params(8, 8, 0, 90), true, &answer, 1024);
  EXPECT_EQ(answer, kJpegEncodeOk);

  JpegEncodeParams bpp = Params(8, 8, 0, 90);
  bpp.bitsPerPixel = 32;
  testing::internal::CaptureStdout();
  Head(bpp, false, &answer);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "\nData is not 24 bits per pixel.\n");
  EXPECT_EQ(answer, kJpegEncodeError);

  // Values the header could not describe or the tables could not be built from.
  const JpegEncodeParams bad[] = {Params(8, 8, 3, 90), Params(8, 8, -1, 90), Params(8, 8, 0, 0),
                                  Params(8, 8, 0, 101), Params(0, 8, 0, 90), Params(8, 0, 0, 90),
                                  Params(65536, 8, 0, 90)};
  // Outside the accepted values are samplings other than 0 to 2, qualities other than 1 to 100,
  // empty pictures, and a width of 65536, which does not fit the 16-bit field of the frame header.
  for (const JpegEncodeParams& p : bad) {
    Head(p, false, &answer);
    EXPECT_EQ(answer, kJpegEncodeError) << p.width << "x" << p.height << " s" << p.sampling
                                        << " q" << p.quality;
    // No encoding is under way after a refused head.
    Bytes rgb(64 * 3), dst(4096);
    int len = 0;
    EXPECT_EQ(EncodeJpegRows(&p, rgb.data(), dst.data(), 4096, &len, 32), kJpegEncodeError);
  }
}

// Walks through one encoding in order. A refused band call must leave the encoding as it was:
// after three refusals in a row, the correct call still finishes the picture. The EFF half checks
// the same in the other direction.
TEST(JpegEncoderArguments, BandCallsMustFollowTheirHead) {
  const JpegEncodeParams p = Params(16, 16, 0, 90);
  // The buffers hold just the 16 rows of the picture although the calls below pass 32, so the
  // encoder may read only rows that lie within the height.
  Bytes rgb(16 * 16 * 3, 100), mask(16 * 16, 0), dst(100000);
  int len = 0;
  ASSERT_EQ(EncodeJpegHeader(&p, dst.data(), 100000, &len), kJpegEncodeOk);
  testing::internal::CaptureStdout();
  EXPECT_EQ(EncodeJpegRows(&p, rgb.data(), dst.data(), 100000, &len, 8), kJpegEncodeError);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "");  // rowCount errors print nothing
  EXPECT_EQ(EncodeEffRows(&p, rgb.data(), mask.data(), dst.data(), 100000, &len, 32),
            kJpegEncodeError);  // a JPEG head does not promise a mask
  // Band calls must repeat the parameters given to the header call; a different quality alone is
  // enough for a refusal.
  JpegEncodeParams other = p;
  other.quality = 80;
  EXPECT_EQ(EncodeJpegRows(&other, rgb.data(), dst.data(), 100000, &len, 32), kJpegEncodeError);
  EXPECT_EQ(EncodeJpegRows(&p, rgb.data(), dst.data(), 100000, &len, 32), kJpegEncodeFinished);
  // Finished: nothing more to code until the next head.
  EXPECT_EQ(EncodeJpegRows(&p, rgb.data(), dst.data(), 100000, &len, 32), kJpegEncodeError);

  // An EFF head binds the caller to a mask: neither a null mask nor the plain JPEG band call is
  // accepted, and both refusals leave the encoding open for the correct call.
  ASSERT_EQ(EncodeEffHeader(&p, dst.data(), 100000, &len), kJpegEncodeOk);
  EXPECT_EQ(EncodeEffRows(&p, rgb.data(), nullptr, dst.data(), 100000, &len, 32), kJpegEncodeError);
  EXPECT_EQ(EncodeJpegRows(&p, rgb.data(), dst.data(), 100000, &len, 32), kJpegEncodeError);
  EXPECT_EQ(EncodeEffRows(&p, rgb.data(), mask.data(), dst.data(), 100000, &len, 32),
            kJpegEncodeFinished);
}

// Each MCU row but the last ends in a restart marker and the last in EOI, so a stream has as many
// markers as MCU rows. The 80-row picture has ten, which takes the marker number past D7 and back
// to D0.
TEST(JpegEncoderStream, RestartMarkersAfterEveryMcuRowButTheLast) {
  struct Case {
    int w, h, sampling, rows;
  };
  // The last field is the number of MCU rows. An MCU is 16 rows high at sampling 2 and 8
  // otherwise, so 17 rows at sampling 2 make 2, and 33 rows at sampling 1 make 5.
  const Case cases[] = {{100, 10, 0, 2}, {1, 1, 0, 1}, {20, 80, 0, 10}, {33, 17, 2, 2},
                        {40, 33, 1, 5}};
  for (const Case& c : cases) {
    const JpegEncodeParams p = Params(c.w, c.h, c.sampling, 90);
    const Bytes rgb = PhotoLike(c.w, c.h);
    const Bytes s = Encode(p, rgb, nullptr);
    const std::size_t scan = ScanStart(s);
    const auto markers = Markers(s, scan);
    ASSERT_EQ(static_cast<int>(markers.size()), c.rows) << c.w << "x" << c.h;
    for (int i = 0; i + 1 < c.rows; ++i) EXPECT_EQ(markers[i].second, 0xD0 + (i % 8));
    EXPECT_EQ(markers.back().second, 0xD9);
    EXPECT_EQ(markers.back().first, s.size() - 2);
    const std::size_t dri = FindSegment(s, 0xDD);
    const int mcuW = c.sampling == 0 ? 8 : 16;
    EXPECT_EQ((s[dri + 4] << 8) | s[dri + 5], (c.w + mcuW - 1) / mcuW);
    // Every 0xFF of the coded data is stuffed.
    for (std::size_t i = scan; i + 1 < s.size(); ++i) {
      // A 0xFF may be followed only by the stuffed zero, a restart marker or EOI. The extra step
      // keeps the second byte of a pair from being read as the start of another.
      if (s[i] == 0xFF) {
        EXPECT_TRUE(s[i + 1] == 0x00 || (s[i + 1] >= 0xD0 && s[i + 1] <= 0xD7) || s[i + 1] == 0xD9);
        ++i;
      }
    }
  }
}

TEST(JpegEncoderStream, SingleBandFinishesShortPictures) {
  // 100 x 10 at sampling 0 and 33 x 17 at sampling 2 both fit in one band of 32 rows.
  for (const auto& [w, h, s] : {std::tuple{100, 10, 0}, std::tuple{33, 17, 2}, std::tuple{1, 1, 0}}) {
    const JpegEncodeParams p = Params(w, h, s, 90);
    const Bytes rgb = PhotoLike(w, h);
    Bytes dst(400000);
    int len = 0;
    ASSERT_EQ(EncodeJpegHeader(&p, dst.data(), 400000, &len), kJpegEncodeOk);
    EXPECT_EQ(EncodeJpegRows(&p, rgb.data(), dst.data(), 400000, &len, 32), kJpegEncodeFinished);
  }
}

TEST(JpegEncoderStream, PaddingRepeatsTheLastColumnAndRow) {
  // 100 x 10 codes exactly like the 104 x 16 picture made by repeating column 99 and row 9.
  const Bytes rgb = PhotoLike(100, 10);
  Bytes padded(104 * 16 * 3);
  for (int y = 0; y < 16; ++y) {
    for (int x = 0; x < 104; ++x) {
      const int sx = std::min(x, 99), sy = std::min(y, 9);
      for (int c = 0; c < 3; ++c) padded[(y * 104 + x) * 3 + c] = rgb[(sy * 100 + sx) * 3 + c];
    }
  }
  for (int sampling = 0; sampling <= 2; ++sampling) {
    const Bytes a = Encode(Params(100, 10, sampling, 85), rgb, nullptr);
    const Bytes b = Encode(Params(104, 16, sampling, 85), padded, nullptr);
    if (sampling == 0) {
      // Compared from the scan on, because the heads record different picture sizes.
      EXPECT_EQ(Bytes(a.begin() + ScanStart(a), a.end()), Bytes(b.begin() + ScanStart(b), b.end()));
    } else {
      // With 16-pixel MCUs the pad column count differs (112 vs 104), only the first MCU rows'
      // leading MCUs compare; the whole streams must still decode to the same visible pixels.
      const Decoded da = LibDecode(a), db = LibDecode(b);
      // The decoded rows are 300 and 312 bytes long, so each picture is indexed with its own
      // stride, and the repeated columns of the wider one are left out.
      ASSERT_TRUE(da.ok && db.ok);
      for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 300; ++x)
          EXPECT_EQ(da.pixels[y * 300 + x], db.pixels[y * 312 + x]) << sampling;
    }
  }
}

// With R = G = B both chroma differences are 0, stored as 128. The mask is there to make a
// four-component stream, whose planes come back raw; a three-component one would be converted to
// RGB and hide the chroma values.
TEST(JpegEncoderStream, GreyPicturesHaveNeutralChroma) {
  Bytes rgb(24 * 16 * 3);
  for (std::size_t i = 0; i < rgb.size(); i += 3) rgb[i] = rgb[i + 1] = rgb[i + 2] = static_cast<std::uint8_t>(i / 3 % 256);
  const Bytes mask(24 * 16, 0);
  const Bytes s = Encode(Params(24, 16, 0, 90), rgb, &mask);
  const Decoded d = LibDecode(s);  // raw planes: Y, Cb + 128, Cr + 128, mask
  ASSERT_TRUE(d.ok);
  ASSERT_EQ(d.components, 4);
  for (std::size_t i = 0; i < 24 * 16; ++i) {
    EXPECT_EQ(d.pixels[i * 4 + 1], 128);
    EXPECT_EQ(d.pixels[i * 4 + 2], 128);
  }
}

TEST(JpegEncoderStream, DecodesWithTheReferenceLibraryCloseToTheSource) {
  const int w = 203, h = 157;
  const Bytes rgb = PhotoLike(w, h, 7);
  // The limits fall with the sampling, since chroma is kept in full at 0, halved across at 1 and
  // halved both ways at 2. The size is no multiple of 8 or 16, so padded edge blocks are decoded
  // too.
  const double minimum[3] = {38.0, 31.0, 28.0};
  for (int sampling = 0; sampling <= 2; ++sampling) {
    const Bytes s = Encode(Params(w, h, sampling, 90), rgb, nullptr);
    const Decoded d = LibDecode(s);
    ASSERT_TRUE(d.ok);
    ASSERT_EQ(d.width, w);
    ASSERT_EQ(d.height, h);
    ASSERT_EQ(d.components, 3);
    const double psnr = Psnr(rgb.data(), d.pixels.data(), rgb.size());
    EXPECT_GE(psnr, minimum[sampling]) << "sampling " << sampling;
  }
}

TEST(JpegEncoderStream, EffMaskSurvivesAsTheFourthPlane) {
  const int w = 75, h = 41;
  const Bytes rgb = PhotoLike(w, h, 3);
  const Bytes mask = MaskPlane(w, h);
  for (int sampling = 0; sampling <= 2; ++sampling) {
    const Bytes s = Encode(Params(w, h, sampling, 90), rgb, &mask);
    const Decoded d = LibDecode(s);
    ASSERT_TRUE(d.ok);
    ASSERT_EQ(d.components, 4);
    // Coded with a table of ones: blocks of one value come back exactly, the rest within the
    // rounding of the two transforms.
    int worst = 0;
    for (std::size_t i = 0; i < mask.size(); ++i)
      worst = std::max(worst, std::abs(d.pixels[i * 4 + 3] - mask[i]));
    EXPECT_LE(worst, 1) << "sampling " << sampling;
    // Only whole blocks on the 8x8 grid are examined; those at the right and bottom edges also
    // contain padding. A block of one value v has only a DC coefficient, 8 * (v - 128), which a
    // table of ones keeps unchanged, hence the exact comparison.
    for (int by = 0; by + 8 <= h; by += 8) {
      for (int bx = 0; bx + 8 <= w; bx += 8) {
        bool flat = true;
        for (int y = 0; y < 8; ++y)
          for (int x = 0; x < 8; ++x) flat = flat && mask[(by + y) * w + bx + x] == mask[by * w + bx];
        if (!flat) continue;
        for (int y = 0; y < 8; ++y)
          for (int x = 0; x < 8; ++x)
            ASSERT_EQ(d.pixels[((by + y) * w + bx + x) * 4 + 3], mask[(by + y) * w + bx + x]);
      }
    }
  }
}

// A full destination must put the encoder back to the start of the band, including the number of
// the next restart marker. If a failed attempt moved that on, the repeated band would carry other
// markers than the reference. Only the repeated call's bytes are added to the stream.
TEST(JpegEncoderStream, FullDestinationAnswersThreeAndTheBandCanBeRepeated) {
  const int w = 64, h = 96;
  const JpegEncodeParams p = Params(w, h, 0, 95);
  const Bytes rgb = PhotoLike(w, h, 5);
  const Bytes reference = Encode(p, rgb, nullptr);
  Bytes big(400000), small(300);
  int len = 0;
  ASSERT_EQ(EncodeJpegHeader(&p, big.data(), 400000, &len), kJpegEncodeOk);
  Bytes stream(big.begin(), big.begin() + len);
  for (int row = 0; row < h; row += 32) {
    const std::uint8_t* rows = rgb.data() + static_cast<std::size_t>(row) * w * 3;
    // A band whose coded rows need more than 300 bytes does not fit...
    const int first = EncodeJpegRows(&p, rows, small.data(), 300, &len, 32);
    ASSERT_EQ(first, kJpegEncodeFull) << row;
    EXPECT_LT(len, 300);
    // ...and coded again into a larger block it gives the bytes of an undisturbed encoding.
    const int again = EncodeJpegRows(&p, rows, big.data(), 400000, &len, 32);
    // The bands start at rows 0, 32 and 64; only the last reaches row 96 and answers finished.
    EXPECT_EQ(again, row + 32 >= h ? kJpegEncodeFinished : kJpegEncodeOk);
    stream.insert(stream.end(), big.begin(), big.begin() + len);
  }
  EXPECT_EQ(stream, reference);
}

TEST(JpegEncoderStream, ExactFitOfTheLastRowIsAccepted) {
  // The closing EOI may fill the block to its last byte; a restart marker may not.
  const JpegEncodeParams p = Params(8, 8, 0, 90);
  const Bytes rgb = PhotoLike(8, 8);
  Bytes dst(400000);
  int len = 0;
  ASSERT_EQ(EncodeJpegHeader(&p, dst.data(), 400000, &len), kJpegEncodeOk);
  ASSERT_EQ(EncodeJpegRows(&p, rgb.data(), dst.data(), 400000, &len, 16), kJpegEncodeFinished);
  const int needed = len;
  // A finished encoding takes no more bands, so the second measurement needs a head of its own.
  // The attempt with one byte too few then leaves that encoding open for the exact one.
  ASSERT_EQ(EncodeJpegHeader(&p, dst.data(), 400000, &len), kJpegEncodeOk);
  EXPECT_EQ(EncodeJpegRows(&p, rgb.data(), dst.data(), needed - 1, &len, 16), kJpegEncodeFull);
  EXPECT_EQ(EncodeJpegRows(&p, rgb.data(), dst.data(), needed, &len, 16), kJpegEncodeFinished);
  EXPECT_EQ(len, needed);
}

TEST(JpegEncoderThreads, EncodingsOnTwoThreadsDoNotMeet) {
  // The EFF header carries the time of the encoding: one time for all, so every byte compares.
  const encoderclock::FixedTime written(1704153600);
  const Bytes a = PhotoLike(120, 90, 11), b = PhotoLike(90, 120, 12);
  const Bytes mask = MaskPlane(90, 120);
  const Bytes refA = Encode(Params(120, 90, 2, 90), a, nullptr);
  const Bytes refB = Encode(Params(90, 120, 0, 70), b, &mask);
  Bytes gotA, gotB;
  // Both threads interleave their band calls; each must see only its own encoding.
  std::thread ta([&] {
    for (int i = 0; i < 20; ++i) gotA = Encode(Params(120, 90, 2, 90), a, nullptr);
  });
  std::thread tb([&] {
    for (int i = 0; i < 20; ++i) gotB = Encode(Params(90, 120, 0, 70), b, &mask);
  });
  ta.join();
  tb.join();
  EXPECT_EQ(gotA, refA);
  EXPECT_EQ(gotB, refB);
}

}  // namespace
