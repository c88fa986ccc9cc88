// The colour transform of the Adobe APP14 segment, as print and photo programs write it, read
// by the own decoder: the pictures are made here with libjpeg's compressor and must read like
// djpeg reads them (and like the colours they were made from).
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>

#include <jpeglib.h>

#include "ImageProcessing/Image.h"
#include "ImageProcessing/JpegDecoder.h"
#include "ImageProcessing/JpegFile.h"
#include "tests/imaging/JpegFileTestSupport.h"
#include "tests/imaging/OutsideReader.h"

namespace {

using jpegfiletest::Bytes;
using jpegfiletest::Pixels;

struct Encoding {
  J_COLOR_SPACE input;   // of the samples handed in
  int components;
  J_COLOR_SPACE stored;  // in the stream
  bool adobe;            // write the APP14 segment
  int factors[4][2];     // h, v per component; 0 keeps libjpeg's default
};

Bytes Encode(const Bytes& samples, int w, int h, const Encoding& e) {
  jpeg_compress_struct info;
  jpeg_error_mgr err;
  info.err = jpeg_std_error(&err);
  jpeg_create_compress(&info);
  unsigned char* mem = nullptr;
  unsigned long size = 0;
  jpeg_mem_dest(&info, &mem, &size);
  info.image_width = static_cast<JDIMENSION>(w);
  info.image_height = static_cast<JDIMENSION>(h);
  info.input_components = e.components;
  info.in_color_space = e.input;
  jpeg_set_defaults(&info);
  jpeg_set_colorspace(&info, e.stored);
  jpeg_set_quality(&info, 95, TRUE);
  info.write_Adobe_marker = e.adobe ? TRUE : FALSE;
  for (int c = 0; c < e.components; ++c) {
    if (e.factors[c][0] == 0) continue;
    info.comp_info[c].h_samp_factor = e.factors[c][0];
    info.comp_info[c].v_samp_factor = e.factors[c][1];
  }
  jpeg_start_compress(&info, TRUE);
  while (info.next_scanline < info.image_height) {
    JSAMPROW row = const_cast<JSAMPROW>(samples.data() + static_cast<std::size_t>(w) *
                                                             e.components * info.next_scanline);
    jpeg_write_scanlines(&info, &row, 1);
  }
  jpeg_finish_compress(&info);
  Bytes out(mem, mem + size);
  jpeg_destroy_compress(&info);
  std::free(mem);
  return out;
}

// Side by side patches 16 pixels wide, each of one sample tuple.
Bytes Patches(const std::vector<Bytes>& tuples, int h) {
  const int w = static_cast<int>(tuples.size()) * 16;
  const std::size_t n = tuples[0].size();
  Bytes s;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) s.insert(s.end(), tuples[static_cast<std::size_t>(x / 16)].begin(),
                                          tuples[static_cast<std::size_t>(x / 16)].begin() + static_cast<std::ptrdiff_t>(n));
  return s;
}

void ExpectNearRgb(const Pixels& p, int x, int y, int r, int g, int b, const char* what) {
  const std::uint8_t* px = p.At(x, y);
  EXPECT_TRUE(jpegfiletest::Near(px[2], r, 6) && jpegfiletest::Near(px[1], g, 6) &&
              jpegfiletest::Near(px[0], b, 6))
      << what << " at " << x << "," << y << ": " << int{px[2]} << "," << int{px[1]} << ","
      << int{px[0]} << " instead of " << r << "," << g << "," << b;
}

// Every pixel within 6 of djpeg's reading of the same file, when djpeg is installed.
void ExpectLikeDjpeg(const Pixels& p, const std::string& native, bool noSmooth = false) {
  const outsidereader::Rgb ref = outsidereader::Djpeg(native, noSmooth);
  if (!ref.ok) {
    std::printf("djpeg not available: %s checked against its colours only\n", native.c_str());
    return;
  }
  ASSERT_EQ(ref.width, p.width);
  ASSERT_EQ(ref.height, p.height);
  int worst = 0;
  for (int y = 0; y < p.height; ++y) {
    for (int x = 0; x < p.width; ++x) {
      for (int c = 0; c < 3; ++c) worst = std::max(worst, std::abs(p.At(x, y)[2 - c] - ref.At(x, y)[c]));
    }
  }
  EXPECT_LE(worst, 6) << "largest difference from djpeg";
}

}  // namespace

TEST(JpegColourTransform, FourComponentAdobeFilesReadAsDjpegReadsThem) {
  // Inverted inks as Adobe stores them: red, green, blue, a mid grey from black, white, a mix.
  const std::vector<Bytes> inks = {{255, 0, 0, 255},     {0, 255, 0, 255},   {0, 0, 255, 255},
                                   {255, 255, 255, 128}, {255, 255, 255, 255}, {200, 100, 50, 220}};
  const int h = 16;
  const Bytes samples = Patches(inks, h);
  const struct {
    const char* why;
    Encoding encoding;
  } cases[] = {
      {"CMYK, transform 0", {JCS_CMYK, 4, JCS_CMYK, true, {{1, 1}, {1, 1}, {1, 1}, {1, 1}}}},
      {"YCCK, transform 2", {JCS_CMYK, 4, JCS_YCCK, true, {{1, 1}, {1, 1}, {1, 1}, {1, 1}}}},
      {"YCCK, Y and K 2x2", {JCS_CMYK, 4, JCS_YCCK, true, {{2, 2}, {1, 1}, {1, 1}, {2, 2}}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.why);
    const std::string path = imagetest::WriteFixture("adobe.jpg", Encode(samples, 96, h, c.encoding));
    CImage image;
    ASSERT_EQ(CJpegFile().Load(path, &image), IMG_OK);
    const Pixels p = jpegfiletest::PixelsOf(image);
    ASSERT_EQ(p.width, 96);
    ExpectNearRgb(p, 8, 8, 255, 0, 0, "red");
    ExpectNearRgb(p, 24, 8, 0, 255, 0, "green");
    ExpectNearRgb(p, 40, 8, 0, 0, 255, "blue");
    ExpectNearRgb(p, 56, 8, 128, 128, 128, "grey");
    ExpectNearRgb(p, 72, 8, 255, 255, 255, "white");
    ExpectNearRgb(p, 88, 8, 200 * 220 / 255, 100 * 220 / 255, 50 * 220 / 255, "mix");
    ExpectLikeDjpeg(p, imagetest::NativeFile("adobe.jpg"), true);
  }
}

TEST(JpegColourTransform, TheFourthComponentKeepsItsOwnSamplingFactors) {
  // Black varies from column to column while C, M, Y stay flat; K is sampled 2x2 and the inks
  // 1x1, so a decoder that laid K out like the first component would smear it.
  const int w = 64, h = 32;
  Bytes samples;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) samples.insert(samples.end(), {255, 200, 120, static_cast<std::uint8_t>(x < 32 ? 255 : 60)});
  const Encoding e{JCS_CMYK, 4, JCS_CMYK, true, {{1, 1}, {1, 1}, {1, 1}, {2, 2}}};
  const std::string path = imagetest::WriteFixture("k22.jpg", Encode(samples, w, h, e));
  CImage image;
  ASSERT_EQ(CJpegFile().Load(path, &image), IMG_OK);
  const Pixels p = jpegfiletest::PixelsOf(image);
  ExpectNearRgb(p, 8, 16, 255, 200, 120, "no black");
  ExpectNearRgb(p, 56, 16, 60, 200 * 60 / 255, 120 * 60 / 255, "dark");
  ExpectLikeDjpeg(p, imagetest::NativeFile("k22.jpg"), true);
}

TEST(JpegColourTransform, FactorsThatDoNotDivideTheLargestAreRefusedAtTheScan) {
  const int w = 48, h = 8;
  const Bytes samples(static_cast<std::size_t>(w) * h * 4, 128);
  const Encoding e{JCS_CMYK, 4, JCS_CMYK, true, {{2, 1}, {1, 1}, {1, 1}, {1, 1}}};
  const Bytes stream = Encode(samples, w, h, e);
  const std::size_t sof = jpegtest::FindSegment(stream, 0xC0);
  ASSERT_NE(sof, std::string::npos);
  const std::size_t scan = jpegtest::ScanStart(stream);
  // The factors byte of component c sits at SOF + 11 + 3c.
  const struct {
    const char* why;
    int c0, c1;  // factors bytes of the first two components
    int answer;  // for the segments up to the scan
  } cases[] = {
      {"as written", 0x21, 0x11, kJpegDecodeNeedInput},
      {"4 and 2 divide", 0x41, 0x21, kJpegDecodeNeedInput},
      {"2 does not divide 3", 0x31, 0x21, kJpegDecodeFailed},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.why);
    Bytes head(stream.begin(), stream.begin() + static_cast<std::ptrdiff_t>(scan));
    head[sof + 11] = static_cast<std::uint8_t>(c.c0);
    head[sof + 14] = static_cast<std::uint8_t>(c.c1);
    ResetJpegDecoder();
    Bytes out(307200);
    int produced = -1;
    EXPECT_EQ(DecodeJpegStream(head.data(), static_cast<int>(head.size()), out.data(),
                               static_cast<int>(out.size()), &produced, nullptr, nullptr, nullptr,
                               nullptr, 0),
              c.answer);
    EXPECT_EQ(produced, 0);
    ResetJpegDecoder();
  }
  EXPECT_TRUE(jpegtest::Decode(stream, 1000).picture.ok) << "the stream as written decodes";
}

TEST(JpegColourTransform, ThreeComponentStreamsOfTheOwnDecoderHonourTheMarker) {
  const std::vector<Bytes> colours = {{255, 0, 0}, {0, 255, 0}, {0, 0, 255}, {128, 128, 128}};
  const int h = 16;
  const Bytes samples = Patches(colours, h);
  const struct {
    const char* why;
    Encoding encoding;
  } cases[] = {
      {"RGB, transform 0", {JCS_RGB, 3, JCS_RGB, true, {{1, 1}, {1, 1}, {1, 1}}}},
      {"RGB, transform 0, 2x2 first component", {JCS_RGB, 3, JCS_RGB, true, {{2, 2}, {1, 1}, {1, 1}}}},
      {"YCbCr, transform 1", {JCS_RGB, 3, JCS_YCbCr, true, {{1, 1}, {1, 1}, {1, 1}}}},
      {"YCbCr without the marker", {JCS_RGB, 3, JCS_YCbCr, false, {{2, 2}, {1, 1}, {1, 1}}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.why);
    const Bytes stream = Encode(samples, 64, h, c.encoding);
    imagetest::WriteFixture("three.jpg", stream);
    CImage image;
    ASSERT_EQ(CJpegFile().DecodeMemory(stream.data(), static_cast<int>(stream.size()), &image), 1);
    const Pixels p = jpegfiletest::PixelsOf(image);
    ASSERT_EQ(p.width, 64);
    ExpectNearRgb(p, 8, 8, 255, 0, 0, "red");
    ExpectNearRgb(p, 24, 8, 0, 255, 0, "green");
    ExpectNearRgb(p, 40, 8, 0, 0, 255, "blue");
    ExpectNearRgb(p, 56, 8, 128, 128, 128, "grey");
    ExpectLikeDjpeg(p, imagetest::NativeFile("three.jpg"), true);
  }
}
