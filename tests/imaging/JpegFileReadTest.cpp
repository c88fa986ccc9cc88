/*
 * Runs small JPEG streams, encoded in memory and written to the test folder, through Load,
 * LoadFitted and ReadRaw of CJpegFile, and checks result codes, sizes, scales and pixels. Expected
 * colours come from known input or from libjpeg's own decode of the same stream. Row order is the
 * main trap: ReadRaw hands out the bottom row first, while the pixel helper takes y from the top,
 * so comparisons flip one of them. A successful raw read leaves its buffer to the test, which
 * wraps or frees it; refused and cancelled reads must leave no pixels behind.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <thread>

#include "ImageProcessing/Image.h"
#include "ImageProcessing/JpegFile.h"
#include "tests/imaging/JpegFileTestSupport.h"

using namespace jpegfiletest;
using imagetest::Owned;
using imagetest::WriteFixture;

namespace {

// 16 x 16, red in the top-left 8 x 8 block, blue elsewhere: a corner that shows orientation.
Bytes RedCorner() {
  // Green is 0 in both colours, so turning a blue pixel red needs only bytes 0 and 2 changed.
  Bytes rgb = Solid(16, 16, 0, 0, 255);
  for (int y = 0; y < 8; ++y) {
    for (int x = 0; x < 8; ++x) {
      std::uint8_t* p = &rgb[(static_cast<std::size_t>(y) * 16 + x) * 3];
      p[0] = 255;
      p[2] = 0;
    }
  }
  return rgb;
}

std::string RgbFile(const std::string& name, const Bytes& rgb, int w, int h) {
  // With 1 x 1 sampling the red square fills exactly one 8 x 8 block in each component, so its
  // colour does not bleed into the blue.
  return WriteFixture(name, jpegtest::LibEncode(rgb, w, h, 100, 1, 1, 0));
}

// libjpeg's decode to red, green, blue rows, top first, with its default upsampling and
// transform: the settings the reader keeps.
Bytes DefaultDecode(const Bytes& stream) {
  jpeg_decompress_struct info;
  jpegtest::ErrorJump err;
  info.err = jpeg_std_error(&err.mgr);
  err.mgr.error_exit = jpegtest::JumpOnError;
  err.mgr.emit_message = jpegtest::Quiet;
  // libjpeg's error exit must not return to its caller, so the handler jumps back here. The empty
  // result then fails the caller's size check instead of passing as a picture.
  if (setjmp(err.jump)) {
    jpeg_destroy_decompress(&info);
    return Bytes();
  }
  jpeg_create_decompress(&info);
  jpeg_mem_src(&info, stream.data(), static_cast<unsigned long>(stream.size()));
  jpeg_read_header(&info, TRUE);
  // This has to stand between reading the header, which sets the default output colour space, and
  // starting the decompression, which fixes it.
  info.out_color_space = JCS_RGB;
  jpeg_start_decompress(&info);
  const std::size_t stride = static_cast<std::size_t>(info.output_width) * 3;
  Bytes rgb(stride * info.output_height);
  // jpeg_read_scanlines advances output_scanline itself, so the target is worked out anew for each
  // row: at width 37 the stride is 111 and row 2 starts at byte 222.
  while (info.output_scanline < info.output_height) {
    JSAMPROW row = rgb.data() + stride * info.output_scanline;
    jpeg_read_scanlines(&info, &row, 1);
  }
  jpeg_finish_decompress(&info);
  jpeg_destroy_decompress(&info);
  return rgb;
}

}  // namespace

TEST(JpegFileRead, ProbeAndMissingFileCodes) {
  // The codes separate three situations: bytes that do not open as a JPEG (wrong first bytes, or a
  // single byte) are unsupported, a JPEG opening without a usable picture is a failure, and an
  // absent file has its own code.
  const std::string notJpeg = WriteFixture("a.jpg", {'B', 'M', 0, 0, 0, 0});
  const std::string noPicture = WriteFixture("b.jpg", {0xFF, 0xD8, 0xFF, 0xD9});
  const std::string tiny = WriteFixture("c.jpg", {0xFF});
  const std::string missing = PathOf("none.jpg");
  // libjpeg meets the end of the stream inside its tables: its error exit comes back to us.
  Bytes header = jpegtest::LibEncode(RedCorner(), 16, 16, 90, 1, 1, 0);
  header.resize(120);
  const std::string cutHeader = WriteFixture("d.jpg", header);
  Bytes badFrame = jpegtest::LibEncode(RedCorner(), 16, 16, 90, 1, 1, 0);
  // The marker and the segment length take two bytes each, so offset 4 of the frame header is the
  // sample precision.
  badFrame[jpegtest::FindSegment(badFrame, 0xC0) + 4] = 12;  // 12-bit samples
  const std::string twelveBit = WriteFixture("e.jpg", badFrame);
  struct Case {
    std::string path;
    int expected;
  } cases[] = {{notJpeg, IMG_UNSUPPORTED},
               {tiny, IMG_UNSUPPORTED},
               {noPicture, IMG_FAILED},
               {cutHeader, IMG_FAILED},
               {twelveBit, IMG_FAILED},
               {missing, IMG_FILE_NOT_FOUND}};
  for (const Case& c : cases) {
    CImage image;
    EXPECT_EQ(CJpegFile().Load(c.path, &image), c.expected) << c.path;
    EXPECT_FALSE(image.IsValid());
    int size[2] = {0, 0};
    double scale = 0;
    EXPECT_EQ(CJpegFile().LoadFitted(c.path, &image, 10, 10, size, &scale, 0, FALSE, nullptr),
              c.expected);
    BYTE* pixels = nullptr;
    EXPECT_EQ(CJpegFile().ReadRaw(c.path, &pixels, nullptr, size, nullptr), c.expected);
    // A failed read leaves the pointer null, so there is nothing to free.
    EXPECT_EQ(pixels, nullptr);
  }
  // The size pointer may be null too, even on the path that fails.
  BYTE* pixels = nullptr;
  EXPECT_EQ(CJpegFile().ReadRaw(noPicture, &pixels, nullptr, nullptr, nullptr), IMG_FAILED);
}

TEST(JpegFileRead, GreyscaleLoadsAsThreeEqualBytes) {
  Bytes grey(24 * 10);
  // The values stay between 40 and 167: sample 73 gives 511 % 256 = 255, halved to 127, plus 40.
  for (std::size_t i = 0; i < grey.size(); ++i) grey[i] = static_cast<std::uint8_t>(i * 7 % 256 / 2 + 40);
  const std::string path =
      WriteFixture("grey.jpg", LibEncodeSpace(grey, 24, 10, JCS_GRAYSCALE, 1));
  CImage image;
  ASSERT_EQ(CJpegFile().Load(path, &image), IMG_OK);
  const Pixels p = PixelsOf(image);
  ASSERT_EQ(p.width, 24);
  ASSERT_EQ(p.height, 10);
  // The reference comes from the file as written, so the loss of the encoding is the same on both
  // sides and the comparison can be exact.
  const jpegtest::Decoded reference = jpegtest::LibDecode(imagetest::ReadBytes(imagetest::NativeFile("grey.jpg")));
  for (int y = 0; y < 10; ++y) {
    for (int x = 0; x < 24; ++x) {
      const std::uint8_t* q = p.At(x, y);
      ASSERT_EQ(q[0], q[1]);
      ASSERT_EQ(q[1], q[2]);
      // libjpeg decodes it both times: the top row stays on top.
      ASSERT_EQ(q[0], reference.pixels[(static_cast<std::size_t>(y) * 24 + x) * 3]);
    }
  }
  BYTE* raw = nullptr;
  int size[2] = {0, 0};
  ASSERT_EQ(CJpegFile().ReadRaw(path, &raw, nullptr, size, nullptr), IMG_OK);
  Owned owner(raw);
  EXPECT_EQ(raw[3], 0);
  EXPECT_EQ(raw[0], raw[1]);
  EXPECT_EQ(raw[0], p.At(0, 9)[0]);  // first buffer row = bottom row
}

TEST(JpegFileRead, RedTopLeftStaysTopLeft) {
  const std::string path = RgbFile("red.jpg", RedCorner(), 16, 16);
  CImage image;
  ASSERT_EQ(CJpegFile().Load(path, &image), IMG_OK);
  const Pixels p = PixelsOf(image);
  // Pixels are stored blue, green, red, so index 2 is red. Both probes lie well inside their
  // blocks, and the tolerance of 8 allows for the lossy coding.
  const std::uint8_t* corner = p.At(1, 1);
  EXPECT_TRUE(Near(corner[2], 255, 8) && Near(corner[1], 0, 8) && Near(corner[0], 0, 8))
      << int(corner[0]) << "," << int(corner[1]) << "," << int(corner[2]);
  const std::uint8_t* other = p.At(14, 14);
  EXPECT_TRUE(Near(other[0], 255, 8) && Near(other[2], 0, 8));

  BYTE* raw = nullptr;
  BYTE* plane = nullptr;
  int size[2] = {0, 0};
  ASSERT_EQ(CJpegFile().ReadRaw(path, &raw, &plane, size, nullptr), IMG_OK);
  Owned rawOwner(raw), planeOwner(plane);
  EXPECT_EQ(size[0], 16);
  EXPECT_EQ(size[1], 16);
  // Bottom-up: the picture's top-left pixel opens the last buffer row.
  const BYTE* last = raw + 15 * 16 * 4;
  EXPECT_TRUE(Near(last[0], 0, 8) && Near(last[1], 0, 8) && Near(last[2], 255, 8));
  EXPECT_EQ(last[3], 0);
  // The plane has one byte per pixel, 16 x 16 = 256, and is all 0 for a file of three components.
  for (int i = 0; i < 256; ++i) ASSERT_EQ(plane[i], 0);
}

// The raw read decodes straight into its final rows: each must hold libjpeg's own color for
// its pixel (blue, green, red, then 0), the bottom row first, as Load's rows do top first, at
// every sampling and at widths that are no multiple of the block or of 4.
TEST(JpegFileRead, RawRowsAreTheDecodedColorsBottomUpWithAZeroFourthByte) {
  struct Case {
    int w, h, hs, vs, progressive;
  };
  // At 2 x 2 sampling the coded unit is 16 x 16 pixels, so 37 x 23 is coded as 48 x 32 and 1 x 1
  // as a full unit. The padding must not reach the output rows.
  const Case cases[] = {{37, 23, 1, 1, 0}, {37, 23, 2, 2, 0}, {50, 17, 2, 1, 0},
                        {33, 41, 2, 2, 1}, {1, 1, 2, 2, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.w << "x" << c.h << " sampling " << c.hs << "x" << c.vs
                                    << (c.progressive ? " progressive" : ""));
    Bytes rgb(static_cast<std::size_t>(c.w) * c.h * 3);
    for (std::size_t i = 0; i < rgb.size(); ++i)
      rgb[i] = static_cast<std::uint8_t>((i * 37 + i / 7 * 11) % 251);
    const Bytes stream = jpegtest::LibEncode(rgb, c.w, c.h, 85, c.hs, c.vs, 0, 0, c.progressive);
    const std::string path = WriteFixture("raw_rows.jpg", stream);
    const Bytes reference = DefaultDecode(stream);
    // Also catches a failed reference decode, which comes back empty.
    ASSERT_EQ(reference.size(), rgb.size());

    BYTE* raw = nullptr;
    int size[2] = {0, 0};
    ASSERT_EQ(CJpegFile().ReadRaw(path, &raw, nullptr, size, nullptr), IMG_OK);
    Owned owner(raw);
    ASSERT_EQ(size[0], c.w);
    ASSERT_EQ(size[1], c.h);
    CImage image;
    ASSERT_EQ(CJpegFile().Load(path, &image), IMG_OK);
    const Pixels loaded = PixelsOf(image);
    for (int y = 0; y < c.h; ++y) {
      for (int x = 0; x < c.w; ++x) {
        // For a picture 37 x 23, top row y = 0 is buffer row 22, which starts at byte 22 * 37 * 4
        // = 3256.
        const BYTE* q = raw + (static_cast<std::size_t>(c.h - 1 - y) * c.w + x) * 4;
        const std::uint8_t* r = &reference[(static_cast<std::size_t>(y) * c.w + x) * 3];
        ASSERT_EQ(q[0], r[2]) << x << "," << y;
        ASSERT_EQ(q[1], r[1]) << x << "," << y;
        ASSERT_EQ(q[2], r[0]) << x << "," << y;
        ASSERT_EQ(q[3], 0) << x << "," << y;
        // Only the three colour bytes are compared; the fourth is checked for the raw buffer
        // alone.
        ASSERT_EQ(std::memcmp(q, loaded.At(x, y), 3), 0) << x << "," << y;
      }
    }
  }
}

// The width decides the scale, 100 / 400 = 0.25. Height 200 becomes 50 rows with 25 free on either
// side, rows 25 to 74. Height 201 covers 51 rows, leaving an odd 49: 25 above and 24 below. Only
// this uneven case shows which way up the picture was placed.
TEST(JpegFileRead, FittedWithFitSizeClearPutsThePictureMirroredInTheTarget) {
  struct Case {
    int height;
    int firstRow;
    int lastRow;
  } cases[] = {{200, 25, 74}, {201, 25, 75}};
  for (const Case& c : cases) {
    const std::string path = RgbFile("fit.jpg", Solid(400, c.height, 0, 255, 0), 400, c.height);
    CImage image;
    int size[2] = {0, 0};
    double scale = 0;
    ASSERT_EQ(CJpegFile().LoadFitted(path, &image, 100, 100, size, &scale, RGB(255, 0, 0), FALSE,
                                     nullptr),
              IMG_OK);
    // The size reported is that of the file's picture, not of the 100 x 100 target.
    EXPECT_EQ(size[0], 400);
    EXPECT_EQ(size[1], c.height);
    EXPECT_DOUBLE_EQ(scale, 0.25);
    const Pixels p = PixelsOf(image);
    ASSERT_EQ(p.width, 100);
    ASSERT_EQ(p.height, 100);
    for (int y = 0; y < 100; ++y) {
      // The picture is green and the background red, so each row must be clearly one or the other.
      const bool inside = y >= c.firstRow && y <= c.lastRow;
      const std::uint8_t* q = p.At(50, y);
      EXPECT_EQ(q[1] > 128, inside) << "height " << c.height << " row " << y;
      EXPECT_EQ(q[2] > 128, !inside) << "height " << c.height << " row " << y;
    }
  }
}

TEST(JpegFileRead, FittedWithFitSizeSetAndSizeLimit) {
  const std::string path = RgbFile("fit.jpg", Solid(400, 200, 10, 20, 30), 400, 200);
  CImage image;
  int size[2] = {0, 0};
  double scale = 0;
  ASSERT_EQ(CJpegFile().LoadFitted(path, &image, 100, 100, size, &scale, 0, TRUE, nullptr), IMG_OK);
  EXPECT_EQ(image.GetWidth(), 100);
  EXPECT_EQ(image.GetHeight(), 50);
  EXPECT_DOUBLE_EQ(scale, 0.25);
  // A target larger than the picture does not enlarge it: the scale stops at 1.
  ASSERT_EQ(CJpegFile().LoadFitted(path, &image, 500, 500, size, &scale, 0, TRUE, nullptr), IMG_OK);
  EXPECT_EQ(image.GetWidth(), 400);
  EXPECT_DOUBLE_EQ(scale, 1.0);

  const int zero[2] = {0, 0};
  // Cleared first, so that the values checked below can only come from the refused call, which
  // still reports the picture's size. The image still holds the previous load, so finding it
  // invalid shows that the refusal empties it.
  size[0] = size[1] = 0;
  scale = 0;
  EXPECT_EQ(CJpegFile().LoadFitted(path, &image, 100, 100, size, &scale, 0, TRUE, zero),
            IMG_CANCELLED);
  EXPECT_EQ(size[0], 400);
  EXPECT_EQ(size[1], 200);
  EXPECT_DOUBLE_EQ(scale, 1.0);
  EXPECT_FALSE(image.IsValid());
  BYTE* raw = nullptr;
  // The limit is a width and a height, and -1 lifts one of them: width 400 is over 399, whatever
  // the height. A limit of 0 is a real one and refuses the picture.
  const int wide[2] = {399, -1};
  EXPECT_EQ(CJpegFile().ReadRaw(path, &raw, nullptr, size, wide), IMG_CANCELLED);
  EXPECT_EQ(raw, nullptr);
  const int none[2] = {-1, -1};
  ASSERT_EQ(CJpegFile().ReadRaw(path, &raw, nullptr, size, none), IMG_OK);
  FreeVirtualMemory(raw);
}

TEST(JpegFileRead, FourComponentsGoThroughTheFourChannelRule) {
  // Our encoder's four-component stream: the decoder gives R, G, B of black and the fourth
  // component from the plane, 255 on the left half and 0 on the right.
  const int w = 32, h = 16;
  Bytes mask(static_cast<std::size_t>(w) * h);
  // The halves meet at x = 16, a block edge, so neither half's blocks mix 255 with 0.
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) mask[static_cast<std::size_t>(y) * w + x] = x < 16 ? 255 : 0;
  const Bytes stream = jpegtest::Encode(jpegtest::Params(w, h, 0, 100), Solid(w, h, 0, 0, 0), &mask);
  const std::string path = WriteFixture("cmyk.jpg", stream);
  CImage image;
  ASSERT_EQ(CJpegFile().Load(path, &image), IMG_OK);
  const Pixels p = PixelsOf(image);
  ASSERT_EQ(p.width, w);
  for (int c = 0; c < 3; ++c) {
    EXPECT_GE(p.At(3, 3)[c], 250) << "fourth byte 255 gives white";
    EXPECT_LE(p.At(28, 12)[c], 1) << "fourth byte 0 gives black";
  }
  BYTE* raw = nullptr;
  int size[2] = {0, 0};
  ASSERT_EQ(CJpegFile().ReadRaw(path, &raw, nullptr, size, nullptr), IMG_OK);
  Owned owner(raw);
  EXPECT_EQ(size[0], w);
  // The first raw pixel is the bottom-left one, in the half whose fourth component is 255, hence
  // white. The fourth output byte is still 0: the component is used up in the colours.
  EXPECT_GE(raw[0], 250);
  EXPECT_EQ(raw[3], 0);
}

TEST(JpegFileRead, ProgressiveOrCutFourComponentFilesGiveReadError) {
  // The samples are flat and the stream is complete, so the progressive coding with four
  // components is what gets refused.
  Bytes cmyk(24 * 24 * 4, 100);
  const std::string progressive =
      WriteFixture("prog.jpg", LibEncodeSpace(cmyk, 24, 24, JCS_CMYK, 4, true));
  CImage image;
  EXPECT_EQ(CJpegFile().Load(progressive, &image), IMG_READ_ERROR);
  EXPECT_FALSE(image.IsValid());

  // Cut inside the entropy-coded data: libjpeg reads the header, the own decoder runs dry.
  const int w = 256, h = 256;
  const Bytes mask = jpegtest::MaskPlane(w, h);
  Bytes stream = jpegtest::Encode(jpegtest::Params(w, h, 0, 90), jpegtest::PhotoLike(w, h), &mask);
  // Two thirds of the stream keeps the headers whole, so the failure comes from the picture data
  // and gives a read error, not the plain failure of a cut header.
  stream.resize(stream.size() * 2 / 3);
  const std::string cut = WriteFixture("cut.jpg", stream);
  EXPECT_EQ(CJpegFile().Load(cut, &image), IMG_READ_ERROR);
  BYTE* raw = nullptr;
  int size[2] = {0, 0};
  EXPECT_EQ(CJpegFile().ReadRaw(cut, &raw, nullptr, size, nullptr), IMG_READ_ERROR);
  EXPECT_EQ(raw, nullptr);
}

TEST(JpegFileRead, CancelDuringTheLoadGivesCancelledAndAnEmptyImage) {
  const int w = 1600, h = 1200;
  const std::string path =
      WriteFixture("big.jpg", jpegtest::LibEncode(jpegtest::PhotoLike(w, h), w, h, 90, 2, 2, 0));
  std::atomic<bool> done{false};
  ImageCancel cancel;
  // The request comes from another thread, at any moment of the load.
  std::thread canceller([&done, &cancel] {
    // Asking again until the load has returned spares the test from depending on one request
    // landing at the right moment.
    while (!done.load()) {
      cancel.Request();
      std::this_thread::yield();
    }
  });
  CImage image;
  int result = IMG_FAILED;
  {
    // Load has no cancel parameter; the scope is what connects the request to it, and it ends
    // before the thread is stopped.
    const ImageCancelScope scope(&cancel);
    result = CJpegFile().Load(path, &image);
  }
  // The flag must be set before the join, or the thread would loop for ever. The join must come
  // before the function ends, since the thread uses its local variables by reference.
  done = true;
  canceller.join();
  EXPECT_EQ(result, IMG_CANCELLED);
  EXPECT_FALSE(image.IsValid());
}
