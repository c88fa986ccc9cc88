// The filter front ends: descriptors, preconditions, engine results and progress messages.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "CUtilFilter/GaussianBlur.h"
#include "CUtilFilter/Resize.h"
#include "CUtilFilter/Rotate.h"
#include "ImageProcessing/Image.h"
#include "tests/imaging/RecordingWindow.h"

namespace {

using imagetest::RecordingWindow;

// Pixel (x, y), y from the top, of a 32-bit bottom-up image.
BYTE* PixelAt(CImage& image, int x, int y) {
  // The last stored row is the top one. In a 3 x 2 image with 12 bytes per row, pixel (0, 0) is at
  // byte 12 and pixel (0, 1) at byte 0. Coordinates are not checked, so callers must stay inside
  // the image.
  return image.GetBits() + (image.GetHeight() - 1 - y) * image.GetWidthBytes() + 4 * x;
}

// Writes the three colour bytes and leaves the fourth as Create made it.
void FillImage(CImage& image, BYTE b, BYTE g, BYTE r) {
  for (int y = 0; y < image.GetHeight(); ++y)
    for (int x = 0; x < image.GetWidth(); ++x) {
      BYTE* p = PixelAt(image, x, y);
      p[0] = b;
      p[1] = g;
      p[2] = r;
    }
}

// A white image with one black pixel in its middle.
void MakeDot(CImage& image, int size) {
  ASSERT_TRUE(image.Create(size, size));
  FillImage(image, 255, 255, 255);
  // Integer division gives (4, 4) for size 9, the true centre, and (12, 12) for size 24.
  BYTE* p = PixelAt(image, size / 2, size / 2);
  p[0] = p[1] = p[2] = 0;
}

// Copies the whole buffer, fourth bytes included, so comparing two results is stricter than
// comparing colours.
std::vector<BYTE> BytesOf(const CImage& image) {
  const BYTE* bits = image.GetBits();
  return std::vector<BYTE>(bits, bits + image.GetWidthBytes() * image.GetHeight());
}

// The wrapper base with its result mapping reachable.
struct ResultProbe : CUtilFilter {
  using CUtilFilter::ThrowForEngineResult;
};

// The state of a descriptor that describes no image: no pixels and zero size, while kind, format
// and the two word fields keep their non-zero defaults. Tests for an empty descriptor must
// therefore look at pixels, not at format.
void ExpectDefaultDesc(const UCImageDesc& d) {
  EXPECT_EQ(d.kind, 1);
  EXPECT_EQ(d.word9, 1);
  EXPECT_EQ(d.format, UCPF_BGRX32);
  EXPECT_EQ(d.word12, 1);
  EXPECT_EQ(d.pixels, nullptr);
  EXPECT_EQ(d.width, 0);
  EXPECT_EQ(d.stride, 0);
}

// SetImages returns 0 only for the bad sources tried here; a destination it cannot use is left at
// its defaults and the call still returns 1. The failure then shows up when the filter is
// executed.
TEST(UtilFilterWrapperTest, SetImagesDescribesUsableImagesOnly) {
  CImage source, destination24, destination;
  ASSERT_TRUE(source.Create(5, 3));
  ASSERT_TRUE(destination24.CreateDIB(3, 5, 24, 0, nullptr));
  ASSERT_TRUE(destination.Create(3, 5));
  CRotate rotate;

  ASSERT_EQ(rotate.SetImages(&source, &destination), 1);
  const UCImageDesc& s = rotate.GetSourceDesc();
  EXPECT_EQ(s.pixels, source.GetBits());
  EXPECT_EQ(s.width, 5);
  EXPECT_EQ(s.height, 3);
  EXPECT_EQ(s.fullWidth, 5);
  EXPECT_EQ(s.fullHeight, 3);
  // 5 pixels of 4 bytes give 20.
  EXPECT_EQ(s.stride, 20);
  EXPECT_EQ(s.subRight, 5);
  EXPECT_EQ(s.subBottom, 3);
  EXPECT_EQ(rotate.GetDestinationDesc().pixels, destination.GetBits());

  // A 24-bit destination stays undescribed, without failure.
  ASSERT_EQ(rotate.SetImages(&source, &destination24), 1);
  ExpectDefaultDesc(rotate.GetDestinationDesc());

  // An unusable source resets both.
  CImage empty;
  // The destination is usable here, yet its descriptor is reset along with the source's, so no
  // half-filled pair remains.
  EXPECT_EQ(rotate.SetImages(&empty, &destination), 0);
  ExpectDefaultDesc(rotate.GetSourceDesc());
  ExpectDefaultDesc(rotate.GetDestinationDesc());
  EXPECT_EQ(rotate.SetImages(nullptr, &destination), 0);
}

TEST(UtilFilterWrapperTest, SetPixelFormatsSetsStridesAndRefusesUnknownFormats) {
  // 80 bytes, enough for 10 x 2 pixels in the widest format tried, at 4 bytes each.
  std::vector<BYTE> buffer(4 * 10 * 2);
  CGaussianBlur blur;
  // The stride is worked out from the width given here, so SetBuffers has to come before
  // SetPixelFormats.
  blur.SetBuffers(buffer.data(), 10, 2, nullptr, 0, 0);
  EXPECT_EQ(blur.SetPixelFormats(4, 8), 1);
  EXPECT_EQ(blur.GetSourceDesc().stride, 32);  // 3 x 10 rounded up to 4
  EXPECT_EQ(blur.GetSourceDesc().format, 4);
  EXPECT_EQ(blur.GetDestinationDesc().format, 8);

  // For a width of 10: format 1 takes one byte per pixel, 2 takes three without padding, 4 takes
  // three with the row padded from 30 to 32, and 8 takes four.
  const struct {
    int format;
    int stride;
  } strides[] = {{1, 10}, {2, 30}, {4, 32}, {8, 40}};
  for (const auto& c : strides) {
    blur.SetPixelFormats(c.format, 8);
    EXPECT_EQ(blur.GetSourceDesc().stride, c.stride) << c.format;
  }

  EXPECT_THROW(blur.SetPixelFormats(16, 8), enumErrorID);
  // EXPECT_THROW checks just the type of the exception; catching it here checks the value too.
  try {
    blur.SetPixelFormats(16, 8);
  } catch (enumErrorID e) {
    EXPECT_EQ(e, EID_FAILED);
  }
  // An unknown destination format is refused after the source stride was set.
  blur.SetBuffers(buffer.data(), 10, 2, nullptr, 0, 0);
  EXPECT_THROW(blur.SetPixelFormats(2, 3), enumErrorID);
  // The loop above left the stride at 40, so 30 shows that source format 2 was applied before the
  // destination format was refused.
  EXPECT_EQ(blur.GetSourceDesc().stride, 30);
}

// Zero passes silently. Of the codes tried, 2000 has an error id of its own and the others fall
// together into EID_FAILED.
TEST(UtilFilterWrapperTest, EngineResultsBecomeErrorIds) {
  EXPECT_NO_THROW(ResultProbe::ThrowForEngineResult(0));
  const struct {
    int result;
    enumErrorID expected;
  } cases[] = {{2000, EID_NO_RESOURCE}, {2001, EID_FAILED}, {2010, EID_FAILED},
               {2107, EID_FAILED}};
  for (const auto& c : cases) {
    try {
      ResultProbe::ThrowForEngineResult(c.result);
      // Without this a missing throw would skip the catch block and the case would pass unnoticed.
      ADD_FAILURE() << "no throw for " << c.result;
    } catch (enumErrorID e) {
      EXPECT_EQ(e, c.expected) << c.result;
    }
  }
}

// 1 and 101 lie directly outside the accepted range. The three entry points, for images, buffers
// and buffers with formats, must refuse the radius alike, and the picture must stay as it was.
TEST(UtilFilterWrapperTest, BlurRadiusOutsideTwoToHundredFailsBeforeTheEngine) {
  for (int radius : {1, 101, 0, -5}) {
    CImage image;
    MakeDot(image, 9);
    const std::vector<BYTE> before = BytesOf(image);
    RecordingWindow window;
    CGaussianBlur blur;
    blur.SetProgressWindow(&window);
    try {
      blur.ExecuteImages(radius, &image, nullptr);
      ADD_FAILURE() << "radius " << radius << " ran";
    } catch (enumErrorID e) {
      EXPECT_EQ(e, EID_FAILED);
    }
    EXPECT_TRUE(window.messages.empty()) << radius;  // no engine run began
    EXPECT_EQ(BytesOf(image), before);
    // 9 x 9 pixels of 4 bytes. The buffer is valid, so the radius is the reason for the exception.
    std::vector<BYTE> buffer(9 * 9 * 4, 200);
    EXPECT_THROW(blur.ExecuteBuffers(radius, buffer.data(), 9, 9, nullptr, 0, 0), enumErrorID);
    EXPECT_THROW(blur.ExecuteBuffersFormat(radius, buffer.data(), 9, 9, 4, nullptr, 0, 0, 8),
                 enumErrorID);
    EXPECT_TRUE(window.messages.empty());
  }
}

TEST(UtilFilterWrapperTest, BlurRadiusTwoAndHundredRunInPlace) {
  for (int radius : {2, 100}) {
    // Left half black, right half white: the edge softens on both sides.
    CImage image;
    ASSERT_TRUE(image.Create(16, 8));
    FillImage(image, 255, 255, 255);
    // Clears three bytes per pixel, leaving the fourth alone.
    for (int y = 0; y < 8; ++y)
      for (int x = 0; x < 8; ++x) std::memset(PixelAt(image, x, y), 0, 3);
    CGaussianBlur blur;
    EXPECT_EQ(blur.ExecuteImages(radius, &image, nullptr), 1) << radius;
    // Column 7 is the last black one and column 8 the first white one. A run that did nothing
    // would leave them at exactly 0 and 255, so the strict comparisons catch it at both ends of
    // the range.
    EXPECT_GT(PixelAt(image, 7, 4)[1], 0) << radius;
    EXPECT_LT(PixelAt(image, 8, 4)[1], 255) << radius;
  }
}

TEST(UtilFilterWrapperTest, BlurIntoDestinationLeavesSourceAlone) {
  CImage source, destination;
  MakeDot(source, 9);
  ASSERT_TRUE(destination.Create(9, 9));
  FillImage(destination, 255, 255, 255);
  const std::vector<BYTE> before = BytesOf(source);
  CGaussianBlur blur;
  EXPECT_EQ(blur.ExecuteImages(3, &source, &destination), 1);
  EXPECT_EQ(BytesOf(source), before);
  // Pixel (5, 4) is the right neighbour of the dot at (4, 4). The destination was filled with
  // white beforehand, so a darker value can only come from the blur.
  EXPECT_LT(PixelAt(destination, 5, 4)[0], 255);
}

TEST(UtilFilterWrapperTest, BlurOfPaddedBgr24BufferRunsInPlace) {
  // Rows of 10 pixels take 30 bytes, padded to 32.
  const int width = 10, height = 6, stride = 32;
  std::vector<BYTE> buffer(stride * height, 255);
  // Blackens pixel 5 of stored row 3, at byte 3 * 32 + 3 * 5 = 111. Its neighbour, checked below,
  // begins at 114.
  std::memset(&buffer[3 * stride + 3 * 5], 0, 3);
  // 77 marks the two padding bytes of each row. It differs from the white picture, so a blur that
  // treated them as pixels would change them.
  for (int y = 0; y < height; ++y) buffer[y * stride + 30] = buffer[y * stride + 31] = 77;
  CGaussianBlur blur;
  EXPECT_EQ(blur.ExecuteBuffersFormat(2, buffer.data(), width, height, UCPF_BGR24, nullptr, 0, 0,
                                      UCPF_BGRX32),
            1);
  EXPECT_GT(buffer[3 * stride + 3 * 5], 0);
  EXPECT_LT(buffer[3 * stride + 3 * 6], 255);
  for (int y = 0; y < height; ++y) {
    EXPECT_EQ(buffer[y * stride + 30], 77) << y;  // the row padding is not picture
    EXPECT_EQ(buffer[y * stride + 31], 77) << y;
  }
}

// Event 2 comes first, event 3 last, and event 1 carries a percentage from 0 to 100 strictly
// between them. The other events carry 0 in lParam.
TEST(UtilFilterWrapperTest, ProgressWindowGetsStartPercentagesAndEnd) {
  CImage image;
  MakeDot(image, 24);
  RecordingWindow window;
  CGaussianBlur blur;
  EXPECT_EQ(blur.SetProgressWindow(&window), 1);
  ASSERT_EQ(blur.ExecuteImages(4, &image, nullptr), 1);

  const auto& m = window.messages;
  // The least possible run has a start, one percentage and an end. Stopping here also protects
  // front() and back() from an empty list.
  ASSERT_GE(m.size(), 3u);
  EXPECT_EQ(m.front().wParam, 2u);
  EXPECT_EQ(m.back().wParam, 3u);
  int progress = 0;
  for (std::size_t i = 0; i < m.size(); ++i) {
    EXPECT_EQ(m[i].message, WM_FILTER_PROGRESS);
    if (m[i].wParam == 1) {
      ++progress;
      EXPECT_GE(m[i].lParam, 0);
      EXPECT_LE(m[i].lParam, 100);
      EXPECT_GT(i, 0u);
      EXPECT_LT(i, m.size() - 1);
    } else {
      EXPECT_EQ(m[i].lParam, 0) << "event " << m[i].wParam;
    }
  }
  // The loop checks percentages only where they occur, so this makes sure there was at least one.
  EXPECT_GT(progress, 0);
}

TEST(UtilFilterWrapperTest, NoWindowNoMessages) {
  RecordingWindow window;
  CImage image;
  MakeDot(image, 16);
  CGaussianBlur blur;
  ASSERT_EQ(blur.ExecuteImages(3, &image, nullptr), 1);
  // The first run had no window at all. Setting one and taking it away again before the second run
  // shows that null detaches it.
  blur.SetProgressWindow(&window);
  blur.SetProgressWindow(nullptr);
  ASSERT_EQ(blur.ExecuteImages(3, &image, nullptr), 1);
  EXPECT_TRUE(window.messages.empty());
}

// Mode 0 sends pixel (x, y) of a source of width w to (y, w - 1 - x): with w = 3, (0, 0) goes to
// (0, 2) and (2, 0) to (0, 0). Mode 1 turns the other way, so the two in a row restore the
// picture.
TEST(UtilFilterWrapperTest, RotateTurnsBottomUpImageCounterClockwise) {
  CImage source, destination;
  ASSERT_TRUE(source.Create(3, 2));
  // A quarter turn swaps width and height, so the 3 x 2 source needs a 2 x 3 destination.
  ASSERT_TRUE(destination.Create(2, 3));
  FillImage(source, 0, 0, 0);
  PixelAt(source, 0, 0)[2] = 255;  // top-left red
  PixelAt(source, 2, 0)[1] = 255;  // top-right green
  RecordingWindow window;
  CRotate rotate;
  rotate.SetProgressWindow(&window);
  ASSERT_EQ(rotate.ExecuteImages(0, &source, &destination), 1);
  EXPECT_EQ(PixelAt(destination, 0, 2)[2], 255);  // top-left went to bottom-left
  EXPECT_EQ(PixelAt(destination, 0, 0)[1], 255);  // top-right went to top-left
  ASSERT_FALSE(window.messages.empty());
  EXPECT_EQ(window.messages.front().wParam, 2u);
  EXPECT_EQ(window.messages.back().wParam, 3u);

  CImage back;
  ASSERT_TRUE(back.Create(3, 2));
  ASSERT_EQ(rotate.ExecuteImages(1, &destination, &back), 1);
  // The same wrapper object is used for both turns, so descriptors from the first must not leak
  // into the second. The fourth bytes are compared as well.
  EXPECT_EQ(BytesOf(back), BytesOf(source));
}

// Rotation cannot work in place as the blur does: a missing destination is an error for images and
// buffers alike, and so is a missing source.
TEST(UtilFilterWrapperTest, RotatePreconditionsAndMissingDestination) {
  CImage source, destination24;
  ASSERT_TRUE(source.Create(3, 2));
  ASSERT_TRUE(destination24.CreateDIB(2, 3, 24, 0, nullptr));
  CRotate rotate;
  EXPECT_THROW(rotate.ExecuteImages(0, &source, nullptr), enumErrorID);
  EXPECT_THROW(rotate.ExecuteImages(0, nullptr, &source), enumErrorID);
  // The 24-bit destination is left undescribed, so the filter has nowhere to write.
  try {
    rotate.ExecuteImages(0, &source, &destination24);
    ADD_FAILURE() << "rotated into nothing";
  } catch (enumErrorID e) {
    EXPECT_EQ(e, EID_FAILED);
  }
  // 24 bytes hold 6 pixels at 4 bytes each, enough for both the 3 x 2 and the 2 x 3 shape.
  std::vector<BYTE> buffer(24);
  EXPECT_THROW(rotate.ExecuteBuffers(0, buffer.data(), 3, 2, nullptr, 2, 3), enumErrorID);
  EXPECT_THROW(rotate.ExecuteBuffersFormat(0, nullptr, 3, 2, 8, buffer.data(), 2, 3, 8),
               enumErrorID);
  // A usable wrapper again after a failure.
  CImage destination;
  ASSERT_TRUE(destination.Create(2, 3));
  EXPECT_EQ(rotate.ExecuteImages(0, &source, &destination), 1);
}

TEST(UtilFilterWrapperTest, ResizeAreaAverageReducesBuffers) {
  // 4 x 2 pixels, two 2 x 2 blocks: black and white, then 100 and 200 grey.
  const int w = 4, h = 2;
  std::vector<BYTE> source(w * h * 4, 0);
  // Sets the three colour bytes and leaves the fourth at 0. Rows count in storage order, which
  // does not matter here because both rows end up in the same average.
  auto set = [&](int x, int row, BYTE v) { std::memset(&source[(row * w + x) * 4], v, 3); };
  set(0, 0, 0);
  set(1, 0, 255);
  set(0, 1, 255);
  set(1, 1, 0);
  set(2, 0, 100);
  set(3, 0, 200);
  set(2, 1, 200);
  set(3, 1, 100);
  // Filled with 7, a value far from both expected results, so output that was not written is
  // noticed.
  std::vector<BYTE> destination(2 * 1 * 4, 7);
  RecordingWindow window;
  CResize resize;
  resize.SetProgressWindow(&window);
  ASSERT_EQ(resize.ExecuteBuffers(2, source.data(), w, h, destination.data(), 2, 1), 1);
  for (int c = 0; c < 3; ++c) {
    // The left block averages (0 + 255 + 255 + 0) / 4 = 127.5, which may be rounded either way,
    // and the right one (100 + 200 + 200 + 100) / 4 = 150. The tolerance of 1 covers both.
    EXPECT_NEAR(destination[c], 128, 1);
    EXPECT_NEAR(destination[4 + c], 150, 1);
  }
  EXPECT_EQ(window.messages.front().wParam, 2u);
  EXPECT_EQ(window.messages.back().wParam, 3u);
  EXPECT_THROW(resize.ExecuteBuffers(2, source.data(), w, h, nullptr, 2, 1), enumErrorID);
  // Mode 7 is refused although the buffers are the ones that just worked.
  EXPECT_THROW(resize.ExecuteBuffers(7, source.data(), w, h, destination.data(), 2, 1),
               enumErrorID);
}

TEST(UtilFilterWrapperTest, ResizeImagesEnlarges) {
  CImage source, destination;
  ASSERT_TRUE(source.Create(2, 2));
  ASSERT_TRUE(destination.Create(6, 6));
  // With a single colour, interpolating between neighbours must give that colour again, so the
  // expected values hold wherever the sampling points fall.
  FillImage(source, 10, 20, 30);
  CResize resize;
  ASSERT_EQ(resize.ExecuteImages(0, &source, &destination), 1);
  for (int y = 0; y < 6; ++y)
    for (int x = 0; x < 6; ++x) {
      // The engine's fixed-point interpolation may lose one step.
      EXPECT_NEAR(PixelAt(destination, x, y)[0], 10, 1);
      EXPECT_NEAR(PixelAt(destination, x, y)[2], 30, 1);
    }
}

}  // namespace
