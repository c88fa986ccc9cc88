// Loading by extension, raw reads (the reader chosen by the name or by the first bytes), saving, and cutting a rectangle out of a JPEG file.
#include <gtest/gtest.h>
#include <tiffio.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "ImageProcessing/BMPFile.h"
#include "ImageProcessing/Image.h"
#include "ImageProcessing/ImageFile.h"
#include "tests/imaging/ImageFileTestSupport.h"

namespace {

using imagetest::Bytes;

// Takes a bare name in the test's own folder and gives the path form that the image and fs calls
// expect. The libtiff and ReadBytes calls need NativeFile instead.
std::string PathOf(const std::string& name) {
  return fs::FromNativePath(imagetest::NativeFile(name));
}

bool Exists(const std::string& name) {
  fs::FileInfo info;
  return fs::GetFileInfo(PathOf(name), &info);
}

// Pixel (x, y), y from the top, of a 32-bit bottom-up image.
BYTE* PixelAt(const CImage& image, int x, int y) {
  // Row 0 in memory is the bottom one, so y is turned round: in a 16-row image, y = 2 is memory
  // row 13. The step between rows is the image's own row width in bytes.
  return image.GetBits() + (image.GetHeight() - 1 - y) * image.GetWidthBytes() + 4 * x;
}

// 32 x 16: the left half red, the right half blue, so a lossy copy still tells them apart.
void MakePicture(CImage& image, int width = 32, int height = 16) {
  // A fatal assertion needs a function returning void and leaves only this helper, so a caller
  // goes on with an empty image after a failure here.
  ASSERT_TRUE(image.Create(width, height));
  image.FillRect(0, 0, width / 2, height, RGB(255, 0, 0));
  // The right part takes what the halving leaves over, so an odd width has no unfilled column:
  // width 5 gives 2 red columns and 3 blue.
  image.FillRect(width / 2, 0, width - width / 2, height, RGB(0, 0, 255));
}

// Bytes lie in the order blue, green, red. The wide margins let colours shifted by lossy JPEG or
// EFF coding still pass.
bool IsRed(const BYTE* p) { return p[2] > 200 && p[0] < 60 && p[1] < 60; }
bool IsBlue(const BYTE* p) { return p[0] > 200 && p[2] < 60 && p[1] < 60; }

// A JPEG of the picture under the given name; the file's bytes.
Bytes WriteJpeg(const std::string& name) {
  CImage image;
  MakePicture(image);
  // EXPECT rather than ASSERT, because a function that returns a value can't hold a fatal
  // assertion.
  EXPECT_EQ(image.SaveJPEG(PathOf(name), 0, 100), IMG_OK);
  return imagetest::ReadBytes(imagetest::NativeFile(name));
}

// A 2 x 2 24-bit uncompressed Targa file, bottom row first.
std::string WriteTarga(const std::string& name) {
  // The third byte, 2, is the Targa type for uncompressed true colour. These 12 bytes, the two
  // sizes, the depth and the descriptor make up the 18-byte header.
  Bytes b = {0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0};
  imagetest::Le16(b, 2);
  imagetest::Le16(b, 2);
  imagetest::Append(b, {24, 0});
  // Four pixels as blue, green, red: red and green in the bottom row, blue and white above. Targa
  // rows have no padding, so 12 bytes are the whole picture.
  imagetest::Append(b, {0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 255});
  return imagetest::WriteFixture(name, b);
}

std::string WriteTiff(const std::string& name) {
  const std::string native = imagetest::NativeFile(name);
  // libtiff opens the native path, while the function returns the same file in the program's form
  // for the image calls.
  TIFF* tif = TIFFOpen(native.c_str(), "w");
  EXPECT_NE(tif, nullptr);
  if (!tif) return "";
  // The layout tags must be set before the first scanline is written, since libtiff sizes and
  // encodes the rows from them.
  TIFFSetField(tif, TIFFTAG_IMAGEWIDTH, 4);
  TIFFSetField(tif, TIFFTAG_IMAGELENGTH, 3);
  TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, 3);
  TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, 8);
  TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_RGB);
  TIFFSetField(tif, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
  TIFFSetField(tif, TIFFTAG_COMPRESSION, COMPRESSION_NONE);
  // Four pixels of three samples, here in the order red, green, blue: two red, then two blue. The
  // top-left pixel is therefore red, as in MakePicture.
  BYTE row[12] = {255, 0, 0, 255, 0, 0, 0, 0, 255, 0, 0, 255};
  for (int y = 0; y < 3; ++y) TIFFWriteScanline(tif, row, y, 0);
  // Closing writes out the directory; until then the file can't be read back or copied as a
  // complete TIFF.
  TIFFClose(tif);
  return fs::FromNativePath(native);
}

// The files all hold the same JPEG bytes, so only the name can change the result. A longer ending
// such as jpgx still passes, while jp and jpe are too short to match, and ef2 has an error code of
// its own.
TEST(ImageLoadTest, LoadFileChoosesTheReaderByTheExtensionsFirstLetters) {
  const Bytes jpeg = WriteJpeg("source.jpg");
  ASSERT_FALSE(jpeg.empty());
  const struct {
    const char* name;
    int result;
  } cases[] = {
      {"a.JPG", IMG_OK},           {"b.jpeg", IMG_OK},         {"c.JpEg", IMG_OK},
      {"d.jpgx", IMG_OK},          {"e.jp", IMG_UNSUPPORTED},  {"f.jpe", IMG_UNSUPPORTED},
      {"g.ef2", IMG_NOT_AVAILABLE}, {"h.png", IMG_UNSUPPORTED}, {"noextension", IMG_UNSUPPORTED},
  };
  for (const auto& c : cases) {
    const std::string path = imagetest::WriteFixture(c.name, jpeg);
    CImage image;
    // The image starts out valid, so finding it empty after a failed load shows that the load
    // cleared it.
    ASSERT_TRUE(image.Create(3, 3));
    EXPECT_EQ(image.LoadFile(path), c.result) << c.name;
    EXPECT_EQ(image.IsValid() != 0, c.result == IMG_OK) << c.name;  // empty after a failure
    if (c.result == IMG_OK) {
      EXPECT_EQ(image.GetWidth(), 32);
      EXPECT_EQ(image.GetHeight(), 16);
      // Both probes lie well away from the colour edge at column 16, where JPEG coding may mix the
      // halves.
      EXPECT_TRUE(IsRed(PixelAt(image, 2, 2)));
      EXPECT_TRUE(IsBlue(PixelAt(image, 29, 13)));
    }
  }
}

TEST(ImageLoadTest, LoadFileReadsEveryPictureKind) {
  CImage picture;
  MakePicture(picture);
  {
    CBMPFile bmp;
    ASSERT_EQ(bmp.Save(PathOf("p.bmp"), &picture), IMG_OK);
  }
  ASSERT_EQ(picture.SaveEFF(PathOf("p.eff"), 0, 90), IMG_OK);
  const std::string tiff = WriteTiff("p.tif");
  // The same bytes under the longer ending, so both spellings of the TIFF extension are tried.
  imagetest::WriteFixture("p.tiff", imagetest::ReadBytes(imagetest::NativeFile("p.tif")));
  const std::string targa = WriteTarga("p.tga");

  for (const char* name : {"p.bmp", "p.eff", "p.tif", "p.tiff"}) {
    CImage image;
    EXPECT_EQ(image.LoadFile(PathOf(name)), IMG_OK) << name;
    // Top-left is red in all four files, which also shows that none of these readers turns the
    // picture upside down.
    EXPECT_TRUE(IsRed(PixelAt(image, 0, 0))) << name;
    int size[2] = {0, 0};
    double scale = 0;
    CImage fitted;
    EXPECT_EQ(fitted.LoadFileFitted(PathOf(name), 100, 100, size, &scale, RGB(0, 0, 0), TRUE,
                                    nullptr),
              IMG_OK)
        << name;
    EXPECT_TRUE(fitted.IsValid()) << name;
  }

  CImage image;
  ASSERT_EQ(image.LoadFile(targa), IMG_OK);
  EXPECT_EQ(image.GetWidth(), 2);
  EXPECT_EQ(image.GetHeight(), 2);
  EXPECT_EQ(PixelAt(image, 0, 1)[2], 255);  // first data pixel: bottom-left, red
  // The fitted load has no Targa reader.
  int size[2] = {0, 0};
  // The image still holds the Targa picture loaded above, so the check after this call shows that
  // a refused fitted load empties it.
  EXPECT_EQ(image.LoadFileFitted(targa, 10, 10, size, nullptr, 0, TRUE, nullptr),
            IMG_UNSUPPORTED);
  EXPECT_FALSE(image.IsValid());
}

// Unlike LoadFile, this reader refuses jpgx, because the whole extension must match, though case
// is still ignored. It also refuses the Targa file that LoadFile accepts.
TEST(ImageLoadTest, ReadRawFileComparesTheWholeExtension) {
  const Bytes jpeg = WriteJpeg("raw.jpg");
  WriteTarga("raw.tga");
  const struct {
    const char* name;
    int result;
  } cases[] = {
      {"raw.jpg", IMG_OK},        {"r.JPEG", IMG_OK},           {"r.jpgx", IMG_UNSUPPORTED},
      {"r.ef2", IMG_NOT_AVAILABLE}, {"raw.tga", IMG_UNSUPPORTED}, {"r", IMG_UNSUPPORTED},
  };
  for (const auto& c : cases) {
    // Keeps the real raw.jpg and raw.tga written above; without the check the Targa case would be
    // overwritten with JPEG bytes. The other names get the JPEG bytes here.
    if (!Exists(c.name)) imagetest::WriteFixture(c.name, jpeg);
    BYTE* pixels = nullptr;
    BYTE* plane = nullptr;
    int size[2] = {0, 0};
    EXPECT_EQ(CImage::ReadRawFile(PathOf(c.name), &pixels, &plane, size, nullptr), c.result)
        << c.name;
    if (c.result == IMG_OK) {
      EXPECT_EQ(size[0], 32);
      EXPECT_EQ(size[1], 16);
      ASSERT_NE(pixels, nullptr);
      EXPECT_TRUE(IsRed(pixels + 4 * (15 * 32)));  // top-left is the last row in memory
    }
    // Both results are page allocations that pass to the caller, so they go back through
    // FreeVirtualMemory, not delete or free.
    FreeVirtualMemory(pixels);
    FreeVirtualMemory(plane);
  }
}

// Takes every row, to tell that the read went by rows.
class CountingSink : public ImageRowSink {
 public:
  // Sizes a single line at four bytes a pixel; the height isn't needed, as no picture is kept.
  bool Begin(int width, int) noexcept override {
    line_.assign(static_cast<std::size_t>(width) * 4, 0);
    return true;
  }
  // Hands out the same buffer for each row, so a row overwrites the one before. Begin must have
  // run first, or there is no storage behind the pointer.
  BYTE* Row(int) noexcept override { return line_.data(); }
  bool RowDone(int) noexcept override {
    ++rows;
    return true;
  }
  // Stays 0 when the reader never delivers rows, which is how the test tells the two ways of
  // reading apart.
  int rows = 0;

 private:
  std::vector<BYTE> line_;
};

// Working copies are named .tmp: the reader is told by the first bytes, whatever the name, and
// a work bitmap keeps its transparency byte. Only JPEG files go by rows.
TEST(ImageLoadTest, ReadingByContentTellsTheKindByTheFirstBytes) {
  CImage picture;
  MakePicture(picture);
  {
    CBMPFile bmp;
    ASSERT_EQ(bmp.Save(PathOf("c-plain.tmp"), &picture), IMG_OK);
  }
  ASSERT_EQ(picture.SaveEFF(PathOf("c-eff.tmp"), 0, 90), IMG_OK);
  imagetest::WriteFixture("c-jpeg.tmp", WriteJpeg("c.jpg"));
  WriteTiff("c.tif");
  imagetest::WriteFixture("c-tiff.tmp", imagetest::ReadBytes(imagetest::NativeFile("c.tif")));
  WriteTarga("c.tga");
  imagetest::WriteFixture("c-targa.tmp", imagetest::ReadBytes(imagetest::NativeFile("c.tga")));
  CImage work;
  MakePicture(work);
  ASSERT_TRUE(work.CreateMask());
  // One mask value for all 512 pixels, chosen between the extremes so that a lost or defaulted
  // transparency byte shows up.
  std::vector<BYTE> plane(32 * 16, 77);
  ASSERT_TRUE(work.SetMaskPlane(plane.data()));
  ASSERT_EQ(work.SaveBMP(PathOf("c-work.tmp")), IMG_OK);
  imagetest::WriteFixture("c-empty.tmp", {});
  // This file and the next hold only the opening bytes of a BMP and a JPEG: enough to recognise
  // the kind, too little to read a picture. They are used at the end of the test.
  imagetest::WriteFixture("c-bm.tmp", {'B', 'M'});
  imagetest::WriteFixture("c-soi.tmp", {0xFF, 0xD8, 0xFF});

  const struct {
    const char* name;
    int result;
    int width, height;
    // Whether the sink should receive the picture row by row; true for the JPEG and EFF files
    // alone.
    bool rows;
  } cases[] = {
      {"c-jpeg.tmp", IMG_OK, 32, 16, true},
      {"c-eff.tmp", IMG_OK, 32, 16, true},
      {"c-plain.tmp", IMG_OK, 32, 16, false},
      {"c-work.tmp", IMG_OK, 32, 16, false},
      {"c-tiff.tmp", IMG_OK, 4, 3, false},
      {"c-targa.tmp", IMG_UNSUPPORTED, 0, 0, false},  // no first bytes of its own
      {"c-empty.tmp", IMG_UNSUPPORTED, 0, 0, false},
      {"c-missing.tmp", IMG_FILE_NOT_FOUND, 0, 0, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    BYTE* pixels = nullptr;
    int size[2] = {0, 0};
    EXPECT_EQ(CImage::ReadRawFileByContent(PathOf(c.name), &pixels, size, nullptr), c.result);
    if (c.result == IMG_OK) {
      EXPECT_EQ(size[0], c.width);
      EXPECT_EQ(size[1], c.height);
      ASSERT_NE(pixels, nullptr);
      // For the 4 x 3 TIFF this is 4 * (2 * 4) = 32 bytes in, the start of the third and last row.
      EXPECT_TRUE(IsRed(pixels + 4 * ((c.height - 1) * c.width)));  // top-left: the last row
    }
    FreeVirtualMemory(pixels);
    CountingSink sink;
    bool wholeOnly = false;
    int rowSize[2] = {0, 0};
    const int byRows = CImage::ReadRawFileRows(PathOf(c.name), nullptr, rowSize, sink,
                                               &wholeOnly, true);
    // Success alone isn't enough: the sink must also have been told of as many finished rows as
    // the picture is high.
    EXPECT_EQ(byRows == IMG_OK && sink.rows == c.height, c.rows);
    // The flag is expected for each file that exists but can't go by rows, even one of an unknown
    // kind. A missing file leaves it clear.
    EXPECT_EQ(wholeOnly, !c.rows && c.result != IMG_FILE_NOT_FOUND);
    // The head alone tells the same size, or fails the same way.
    int headSize[2] = {-1, -1};
    EXPECT_EQ(CImage::ReadSizeByContent(PathOf(c.name), headSize), c.result);
    // The sizes started at -1, so the zeros expected for the failing cases must have been written
    // by the call.
    EXPECT_EQ(headSize[0], c.width);
    EXPECT_EQ(headSize[1], c.height);
  }

  BYTE* pixels = nullptr;
  int size[2] = {0, 0};
  ASSERT_EQ(CImage::ReadRawFileByContent(PathOf("c-work.tmp"), &pixels, size, nullptr), IMG_OK);
  // The expected byte comes from the image in memory, so the test doesn't depend on how a mask
  // value of 77 is turned into transparency.
  const BYTE kept = work.GetBGRA()[3];
  EXPECT_NE(kept, 0);
  EXPECT_NE(kept, 255);
  // A fatal check stops at the first wrong pixel instead of reporting up to 512 of them.
  for (int i = 0; i < 32 * 16; ++i) ASSERT_EQ(pixels[4 * i + 3], kept) << "the transparency, pixel " << i;
  FreeVirtualMemory(pixels);

  // A work bitmap whose rows are not all there has no size by its head either.
  const imagetest::Bytes workBytes = imagetest::ReadBytes(imagetest::NativeFile("c-work.tmp"));
  // Drops the last four bytes, one 32-bit pixel, and leaves the head as it was, so only a check
  // against the file's length can notice.
  imagetest::WriteFixture("c-work-cut.tmp",
                          imagetest::Bytes(workBytes.begin(), workBytes.end() - 4));
  int cutSize[2] = {-1, -1};
  EXPECT_EQ(CImage::ReadSizeByContent(PathOf("c-work-cut.tmp"), cutSize), IMG_READ_ERROR);
  EXPECT_EQ(cutSize[0], 0);

  // Cut files of a kind read as that kind and fail as it fails.
  for (const char* cut : {"c-bm.tmp", "c-soi.tmp"}) {
    SCOPED_TRACE(cut);
    BYTE* none = nullptr;
    EXPECT_NE(CImage::ReadRawFileByContent(PathOf(cut), &none, size, nullptr), IMG_OK);
    // Any answer but IMG_UNSUPPORTED shows that the kind was recognised and that its own reader
    // then failed.
    EXPECT_NE(CImage::ReadRawFileByContent(PathOf(cut), &none, size, nullptr), IMG_UNSUPPORTED);
    EXPECT_EQ(none, nullptr);
    int headSize[2] = {-1, -1};
    EXPECT_NE(CImage::ReadSizeByContent(PathOf(cut), headSize), IMG_OK);
  }
}

// The savers must refuse before creating the file, or an empty one would be left behind under the
// name.
TEST(ImageLoadTest, SavingAnEmptyImageGivesNotAvailableAndNoFile) {
  CImage empty;
  EXPECT_EQ(empty.SaveBMP(PathOf("e.bmp")), IMG_NOT_AVAILABLE);
  EXPECT_EQ(empty.SaveJPEG(PathOf("e.jpg"), 0, 100), IMG_NOT_AVAILABLE);
  EXPECT_EQ(empty.SaveEFF(PathOf("e.eff"), 0, 90), IMG_NOT_AVAILABLE);
  EXPECT_FALSE(Exists("e.bmp"));
  EXPECT_FALSE(Exists("e.jpg"));
  EXPECT_FALSE(Exists("e.eff"));
}

TEST(ImageLoadTest, WorkFileKeepsPixelsAndMask) {
  CImage image;
  MakePicture(image, 5, 3);
  ASSERT_TRUE(image.CreateMask());
  BYTE plane[15];
  // Fifteen different values from 0 to 14 * 17 = 238, so a mask pixel that moves or is lost
  // changes the comparison.
  for (int i = 0; i < 15; ++i) plane[i] = static_cast<BYTE>(i * 17);
  ASSERT_TRUE(image.SetMaskPlane(plane));
  ASSERT_EQ(image.SaveBMP(PathOf("work.bmp")), IMG_OK);
  CImage back;
  ASSERT_EQ(back.LoadBMP(PathOf("work.bmp")), IMG_OK);
  // 60 is 5 * 3 pixels of four bytes, colour and transparency together. Take frees both buffers.
  EXPECT_EQ(imagetest::Take(back.GetBGRA(), 60), imagetest::Take(image.GetBGRA(), 60));
}

TEST(ImageLoadTest, ThumbnailLoadsOfFilesWithoutThumbnailsFail) {
  WriteJpeg("nothumb.jpg");
  CImage picture;
  MakePicture(picture);
  ASSERT_EQ(picture.SaveEFF(PathOf("nothumb.eff"), 0, 90), IMG_OK);
  CImage image;
  EXPECT_NE(image.LoadJPEGThumbnail(PathOf("nothumb.jpg")), IMG_OK);
  EXPECT_NE(image.LoadEFFThumbnail(PathOf("nothumb.eff")), IMG_OK);
  // The full load still works on the same file and object, so the failures above came from the
  // absent thumbnail and not from a bad file.
  EXPECT_EQ(image.LoadJPEG(PathOf("nothumb.jpg")), IMG_OK);
  EXPECT_EQ(image.GetWidth(), 32);
}

// ---- cropping --------------------------------------------------------------------------------

struct RawPicture {
  // Frees the pixels even when a fatal assertion leaves the test early. Pass the struct by
  // pointer, as ReadJpeg does: a copy would free the same pages twice.
  ~RawPicture() { FreeVirtualMemory(pixels); }
  BYTE* pixels = nullptr;
  int size[2] = {0, 0};
  // Rows are packed and bottom-up: in a 20 x 12 picture, At(1, 1) is row 10, pixel 10 * 20 + 1 =
  // 201, byte 804.
  const BYTE* At(int x, int y) const { return pixels + 4 * ((size[1] - 1 - y) * size[0] + x); }
};

int ReadJpeg(const std::string& name, RawPicture* raw) {
  return CImage::ReadRawFile(PathOf(name), &raw->pixels, nullptr, raw->size, nullptr);
}

TEST(ImageLoadTest, CropJpegFileWholeOrEmptyRectangleRewritesThePicture) {
  WriteJpeg("crop.jpg");
  // The full rectangle, an all-zero one, one with no width and one whose right edge lies left of
  // its left edge. The last three count as empty and give the whole 32 x 16 picture.
  const RECT rects[] = {{0, 0, 32, 16}, {0, 0, 0, 0}, {5, 5, 5, 9}, {9, 3, 2, 8}};
  for (const RECT& r : rects) {
    SCOPED_TRACE(testing::Message() << "rectangle " << r.left << "," << r.top << "-" << r.right
                                    << "," << r.bottom);
    ASSERT_TRUE(CImage::CropJPEGFile(PathOf("crop.jpg"), PathOf("whole.jpg"), r));
    RawPicture raw;
    ASSERT_EQ(ReadJpeg("whole.jpg", &raw), IMG_OK);
    EXPECT_EQ(raw.size[0], 32);
    EXPECT_EQ(raw.size[1], 16);
    EXPECT_TRUE(IsRed(raw.At(1, 1)));
    EXPECT_TRUE(IsBlue(raw.At(30, 14)));
  }
}

TEST(ImageLoadTest, CropJpegFileCutsTheRectangle) {
  WriteJpeg("crop.jpg");
  // Columns 8 to 27 of rows 2 to 13: half red, half blue.
  ASSERT_TRUE(CImage::CropJPEGFile(PathOf("crop.jpg"), PathOf("part.jpg"), RECT{8, 2, 28, 14}));
  RawPicture raw;
  ASSERT_EQ(ReadJpeg("part.jpg", &raw), IMG_OK);
  // The right and bottom edges are exclusive: 28 - 8 = 20 columns and 14 - 2 = 12 rows.
  EXPECT_EQ(raw.size[0], 20);
  EXPECT_EQ(raw.size[1], 12);
  // Pixel (1, 1) of the cut is (9, 3) of the source, in the red half; (18, 10) below is (26, 12),
  // in the blue half.
  EXPECT_TRUE(IsRed(raw.At(1, 1)));
  EXPECT_TRUE(IsBlue(raw.At(18, 10)));
}

TEST(ImageLoadTest, CropJpegFileOutsideThePictureWritesNothing) {
  WriteJpeg("crop.jpg");
  // One column too wide, one row too high, a negative left, a negative top, and wholly outside.
  // Such rectangles are refused, not trimmed to the picture.
  const RECT rects[] = {{0, 0, 33, 16}, {0, 0, 32, 17}, {-1, 0, 10, 10}, {0, -2, 10, 10},
                        {40, 20, 50, 30}};
  for (const RECT& r : rects) {
    EXPECT_FALSE(CImage::CropJPEGFile(PathOf("crop.jpg"), PathOf("bad.jpg"), r)) << r.left;
    // All cases share one output name that nothing else in this test writes, so a file found here
    // can only come from a refused cut.
    EXPECT_FALSE(Exists("bad.jpg"));
  }
  EXPECT_FALSE(
      CImage::CropJPEGFile(PathOf("missing.jpg"), PathOf("bad.jpg"), RECT{0, 0, 4, 4}));
  EXPECT_FALSE(Exists("bad.jpg"));
}

}  // namespace
