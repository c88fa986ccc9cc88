// JPEG files that stop early: a file that lacks only its end marker after whole picture data
// reads as the whole file does, on the whole-picture road and on the row-by-row road of the
// parallel open; a file that stops inside its picture data is refused on both.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include <jpeglib.h>

#include "ImageProcessing/Image.h"
#include "ImageProcessing/JpegFile.h"
#include "tests/imaging/JpegFileTestSupport.h"

using namespace jpegfiletest;
using imagetest::Owned;
using imagetest::WriteFixture;

namespace {

enum class Coding { kBaseline, kRestartEveryRow, kProgressive, kArithmetic };

struct Stream {
  int w, h;
  int components;  // 1 grey, 3 colour
  int hs, vs;      // sampling of the first component (the colour ones stay 1 x 1)
  Coding coding;
};

std::string Describe(const Stream& s) {
  static const char* const kCoding[] = {"baseline", "restart every row", "progressive",
                                        "arithmetic"};
  std::string d = std::to_string(s.w) + "x" + std::to_string(s.h) + " ";
  d += s.components == 1 ? "grey" : "sampling " + std::to_string(s.hs) + "x" + std::to_string(s.vs);
  return d + ", " + kCoding[static_cast<int>(s.coding)];
}

// What cjpeg makes of a picture with these settings, from samples with some texture.
Bytes Encode(const Stream& s) {
  Bytes samples(static_cast<std::size_t>(s.w) * s.h * s.components);
  for (std::size_t i = 0; i < samples.size(); ++i)
    samples[i] = static_cast<std::uint8_t>((i * 37 + i / 7 * 11 + (i * i) % 13) % 251);
  const J_COLOR_SPACE space = s.components == 1 ? JCS_GRAYSCALE : JCS_RGB;
  return jpegtest::LibEncodeSamples(samples, s.w, s.h, space, s.components, [&s](jpeg_compress_struct& info) {
    jpeg_set_quality(&info, 85, TRUE);
    info.comp_info[0].h_samp_factor = s.hs;
    info.comp_info[0].v_samp_factor = s.vs;
    if (s.coding == Coding::kRestartEveryRow) info.restart_in_rows = 1;
    if (s.coding == Coding::kProgressive) jpeg_simple_progression(&info);
    if (s.coding == Coding::kArithmetic) info.arith_code = TRUE;
  });
}

// Sizes on and off the MCU grid, down to one pixel, with every sampling cjpeg offers.
std::vector<Stream> Streams(Coding coding) {
  const int sizes[][2] = {{1, 1}, {8, 8}, {16, 16}, {17, 9}, {37, 23}, {64, 48}, {129, 65}};
  const int samplings[][3] = {{1, 1, 1}, {3, 1, 1}, {3, 2, 1}, {3, 2, 2}, {3, 1, 2}};
  std::vector<Stream> streams;
  for (const auto& size : sizes) {
    for (const auto& sampling : samplings) {
      streams.push_back({size[0], size[1], sampling[0], sampling[1], sampling[2], coding});
    }
  }
  return streams;
}

// The stream up to (not including) byte n.
Bytes Cut(const Bytes& stream, std::size_t n) { return Bytes(stream.begin(), stream.begin() + n); }

// Offset of the last marker of this kind, or 0.
std::size_t LastMarker(const Bytes& stream, int marker) {
  std::size_t at = 0;
  for (const auto& [offset, code] : jpegtest::Markers(stream, 2)) {
    if (code == marker) at = offset;
  }
  return at;
}

// Offset of the last restart marker (RST0 to RST7), or 0.
std::size_t LastRestart(const Bytes& stream) {
  std::size_t at = 0;
  for (const auto& [offset, code] : jpegtest::Markers(stream, 2)) {
    if (code >= 0xD0 && code <= 0xD7) at = offset;
  }
  return at;
}

// The rows the parallel open receives, top row first, 4 bytes a pixel.
class CollectedRows : public ImageRowSink {
 public:
  bool Begin(int width, int height) noexcept override {
    width_ = width;
    rows_.assign(static_cast<std::size_t>(width) * height * 4, 0);
    return true;
  }
  BYTE* Row(int y) noexcept override {
    return rows_.data() + static_cast<std::size_t>(y) * width_ * 4;
  }
  bool RowDone(int) noexcept override { return true; }
  const Bytes& rows() const { return rows_; }

 private:
  int width_ = 0;
  Bytes rows_;
};

// One file read on every road: Load, ReadRaw and the row-by-row read.
struct Reading {
  int load = IMG_FAILED;
  int raw = IMG_FAILED;
  int rows = IMG_FAILED;
  Bytes image;     // Load's pixels
  Bytes rawBytes;  // ReadRaw's bottom-up rows
  Bytes rowBytes;  // the rows handed out one by one
};

Reading Read(const Bytes& stream) {
  const std::string path = WriteFixture("end.jpg", stream);
  Reading r;
  CImage image;
  r.load = CJpegFile().Load(path, &image);
  if (r.load == IMG_OK) r.image = PixelsOf(image).bgra;
  BYTE* raw = nullptr;
  int size[2] = {0, 0};
  r.raw = CJpegFile().ReadRaw(path, &raw, nullptr, size, nullptr);
  if (r.raw == IMG_OK) r.rawBytes = imagetest::Take(raw, std::size_t{4} * size[0] * size[1]);
  CollectedRows sink;
  bool wholeOnly = false;
  r.rows = CImage::ReadRawFileRows(path, nullptr, size, sink, &wholeOnly);
  EXPECT_FALSE(wholeOnly);
  if (r.rows == IMG_OK) r.rowBytes = sink.rows();
  return r;
}

void ExpectRefusedEverywhere(const Bytes& stream, const std::string& what) {
  SCOPED_TRACE(what);
  const Reading r = Read(stream);
  EXPECT_EQ(r.load, IMG_READ_ERROR);
  EXPECT_EQ(r.raw, IMG_READ_ERROR);
  EXPECT_EQ(r.rows, IMG_READ_ERROR);
}

}  // namespace

TEST(JpegFileEnd, AStreamWithoutItsEndMarkerReadsAsTheWholeFileOnEveryRoad) {
  for (const Coding coding : {Coding::kBaseline, Coding::kRestartEveryRow, Coding::kProgressive}) {
    for (const Stream& s : Streams(coding)) {
      SCOPED_TRACE(Describe(s));
      const Bytes whole = Encode(s);
      ASSERT_GE(whole.size(), 4u);
      ASSERT_EQ(whole[whole.size() - 2], 0xFF);
      ASSERT_EQ(whole[whole.size() - 1], 0xD9);
      const Reading expected = Read(whole);
      ASSERT_EQ(expected.load, IMG_OK);
      ASSERT_EQ(expected.raw, IMG_OK);
      ASSERT_EQ(expected.rows, IMG_OK);
      const Reading open = Read(Cut(whole, whole.size() - 2));
      ASSERT_EQ(open.load, IMG_OK);
      ASSERT_EQ(open.raw, IMG_OK);
      ASSERT_EQ(open.rows, IMG_OK);
      EXPECT_EQ(open.image, expected.image);
      EXPECT_EQ(open.rawBytes, expected.rawBytes);
      EXPECT_EQ(open.rowBytes, expected.rowBytes);
    }
  }
}

TEST(JpegFileEnd, AStreamCutInsideItsLastRowOfBlocksIsRefusedOnEveryRoad) {
  for (const Coding coding : {Coding::kBaseline, Coding::kRestartEveryRow}) {
    for (const Stream& s : Streams(coding)) {
      SCOPED_TRACE(Describe(s));
      const Bytes whole = Encode(s);
      const std::size_t end = whole.size() - 2;  // where the end marker starts
      // The last byte of coded data holds the last block's final bits.
      ExpectRefusedEverywhere(Cut(whole, end - 1), "last data byte gone");
      if (coding == Coding::kRestartEveryRow) {
        // The last row of blocks is what follows the last restart marker.
        const std::size_t lastRow = LastRestart(whole) + 2;
        if (lastRow == 2) continue;  // a single row of blocks: no restart marker
        ASSERT_LT(lastRow, end);
        ExpectRefusedEverywhere(Cut(whole, lastRow), "at the start of the last row");
        ExpectRefusedEverywhere(Cut(whole, lastRow + (end - lastRow) / 2),
                                "in the middle of the last row");
      }
    }
  }
}

TEST(JpegFileEnd, AProgressiveStreamCutInsideOrBeforeItsLastScanIsRefusedOnEveryRoad) {
  for (const Stream& s : Streams(Coding::kProgressive)) {
    SCOPED_TRACE(Describe(s));
    const Bytes whole = Encode(s);
    const std::size_t end = whole.size() - 2;
    const std::size_t lastScan = LastMarker(whole, 0xDA);
    const std::size_t lastScanData =
        lastScan + 2 + ((std::size_t{whole[lastScan + 2]} << 8) | whole[lastScan + 3]);
    ASSERT_LT(lastScanData, end);
    // Every row decodes from the earlier scans: only the missing scan data tell.
    ExpectRefusedEverywhere(Cut(whole, end - 1), "last data byte gone");
    ExpectRefusedEverywhere(Cut(whole, lastScanData + (end - lastScanData) / 2),
                            "in the middle of the last scan");
    ExpectRefusedEverywhere(Cut(whole, lastScan), "before the last scan");
  }
}

// Arithmetic-coded data are read on with zeros where a cut left them, without the warning of
// missing bits that Huffman-coded data give.
TEST(JpegFileEnd, AnArithmeticCodedStreamCutInsideItsDataIsRefusedOnEveryRoad) {
  for (const Stream& s : Streams(Coding::kArithmetic)) {
    SCOPED_TRACE(Describe(s));
    const Bytes whole = Encode(s);
    ExpectRefusedEverywhere(Cut(whole, whole.size() - 3), "last data byte gone");
  }
}
