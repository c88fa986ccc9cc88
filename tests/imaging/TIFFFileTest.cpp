// TIFF pictures: written here with libtiff's writer and by tiffcp, read back through the
// reader's RGBA road; refused compressions, non-TIFF files, sizes and damaged files.
#include "ImageProcessing/TIFFFile.h"

#include <gtest/gtest.h>
#include <tiffio.h>
#include <sys/wait.h>
#include <unistd.h>

#include "ImageProcessing/Image.h"
#include "tests/imaging/ImageFileTestSupport.h"

using namespace imagetest;

namespace {

// The tags a test TIFF file is written with.
struct TiffFileFields {
  int width = 3;
  int height = 2;
  int samples = 3;  // 1 grey, 3 RGB, 4 RGB with unassociated alpha
  int compression = COMPRESSION_NONE;
  // With the default every row is a strip of its own, so the strip offset and size tags hold one
  // value per row.
  int rowsPerStrip = 1;
};

// Sample values of pixel (x, y) from the top, channel c.
int SampleAt(int x, int y, int c) { return (x * 50 + y * 90 + c * 70 + 11) & 0xFF; }

// Writes an 8-bit, interleaved picture whose samples come from SampleAt, so Expected can work out
// the same values without reading the file. Returns false when the file cannot be opened, the
// compression is refused or a row fails to write. Existing files at the path are replaced, which
// lets the tests reuse a name.
bool WriteTiff(const std::string& native, const TiffFileFields& s) {
  TIFF* tif = TIFFOpen(native.c_str(), "w");
  if (!tif) return false;
  TIFFSetField(tif, TIFFTAG_IMAGEWIDTH, s.width);
  TIFFSetField(tif, TIFFTAG_IMAGELENGTH, s.height);
  TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, s.samples);
  TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, 8);
  TIFFSetField(tif, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
  TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, s.samples == 1 ? PHOTOMETRIC_MINISBLACK : PHOTOMETRIC_RGB);
  if (s.samples == 4) {
    // Declares the fourth sample as alpha that has not yet been multiplied into the colours. This
    // is what makes libtiff's RGBA conversion do the multiplication that Expected repeats.
    const uint16_t extra = EXTRASAMPLE_UNASSALPHA;
    TIFFSetField(tif, TIFFTAG_EXTRASAMPLES, 1, &extra);
  }
  // A refused compression ends the work here: ok guards the row loop, so no row is written, and
  // the handle is still closed below.
  bool ok = TIFFSetField(tif, TIFFTAG_COMPRESSION, s.compression) == 1;
  TIFFSetField(tif, TIFFTAG_ROWSPERSTRIP, s.rowsPerStrip);
  // Contiguous planes keep a pixel's samples side by side, so one row takes width * samples bytes.
  // A 3 pixel RGB row takes 9, and sample c of pixel x sits at x * 3 + c.
  std::vector<uint8_t> row(static_cast<std::size_t>(s.width) * s.samples);
  for (int y = 0; ok && y < s.height; ++y) {
    for (int x = 0; x < s.width; ++x) {
      for (int c = 0; c < s.samples; ++c) row[x * s.samples + c] = static_cast<uint8_t>(SampleAt(x, y, c));
    }
    ok = TIFFWriteScanline(tif, row.data(), y, 0) == 1;
  }
  // Closing flushes the last strip and writes the directory, so the file can be read only after
  // this. It is also reached when a row failed, which keeps the handle from leaking.
  TIFFClose(tif);
  return ok;
}

// What the reader must give: bottom-up blue, green, red, alpha. libtiff's RGBA road multiplies
// unassociated alpha into the colours, rounding to nearest.
Bytes Expected(const TiffFileFields& s) {
  Bytes out;
  // SampleAt counts rows from the top while the reader delivers the bottom row first, hence the
  // loop runs downwards.
  for (int y = s.height - 1; y >= 0; --y) {
    for (int x = 0; x < s.width; ++x) {
      int r = SampleAt(x, y, 0);
      int g = s.samples == 1 ? r : SampleAt(x, y, 1);
      int b = s.samples == 1 ? r : SampleAt(x, y, 2);
      const int a = s.samples == 4 ? SampleAt(x, y, 3) : 255;
      if (s.samples == 4) {
        // Adding 127 before the division rounds to nearest. For pixel (0, 0) red is 11 and alpha 3
        // * 70 + 11 = 221: 11 * 221 = 2431, plus 127 is 2558, divided by 255 gives 10, where plain
        // truncation would give 9. Alpha itself is appended unchanged.
        r = (r * a + 127) / 255;
        g = (g * a + 127) / 255;
        b = (b * a + 127) / 255;
      }
      Append(out, {b, g, r, a});
    }
  }
  return out;
}

// Outcome of one raw read. The -1 values show that the reader has not written a result or size;
// pixels and plane stay empty after a failed read, so comparing them with a real picture fails
// too.
struct Raw {
  int result = -1;
  int size[2] = {-1, -1};
  Bytes pixels, plane;
};

// Runs the reader with its out pointers and copies the buffers into vectors. Size is filled by the
// reader itself, also for results other than IMG_OK, which lets a test look at the size of a
// refused picture.
Raw ReadRaw(const std::string& native, const int* maxSize = nullptr) {
  Raw r;
  // A non-null dummy address, not to be dereferenced. If the read fails, the check below can tell
  // that the reader really set the pointer to null; starting from null would prove nothing.
  BYTE* pixels = reinterpret_cast<BYTE*>(1);
  BYTE* plane = nullptr;
  r.result = CTiffFile().ReadRaw(fs::FromNativePath(native), &pixels, &plane, r.size, maxSize);
  if (r.result == IMG_OK) {
    // The pixel count is computed in size_t so that the multiplication is not done in int. The
    // pixel buffer has four bytes for each of them, the alpha plane one.
    const std::size_t n = static_cast<std::size_t>(r.size[0]) * r.size[1];
    r.pixels = Take(pixels, n * 4);
    r.plane = Take(plane, n);
  } else {
    EXPECT_EQ(pixels, nullptr);
  }
  return r;
}

// Runs a program found through PATH and waits for it. True means it exited by itself with code 0;
// a missing program, another exit code or death by a signal gives false.
bool RunTool(const std::vector<std::string>& args) {
  const pid_t pid = fork();
  if (pid == 0) {
    std::vector<char*> argv;
    // execvp wants an array of non-const char pointers ended by null. The strings belong to args,
    // which stays alive in the child until the new program replaces it.
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    execvp(argv[0], argv.data());
    // Reached only when execvp failed. _exit ends the child without running the test program's
    // exit handlers or flushing its copied output buffers a second time.
    _exit(127);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  // WEXITSTATUS has a meaning only after a normal exit, so WIFEXITED has to be tested first.
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// Sets a SHORT or LONG tag value in the first directory of a little-endian file.
void PatchTag(Bytes& file, uint16_t tag, uint32_t value) {
  // Both lambdas put bytes together with the low one first, which fits only a file marked as
  // little-endian; the check on 'I' below guards that.
  auto u16 = [&](std::size_t at) { return file[at] | (file[at + 1] << 8); };
  auto u32 = [&](std::size_t at) { return u16(at) | (static_cast<uint32_t>(u16(at + 2)) << 16); };
  ASSERT_EQ(file[0], 'I');
  const uint32_t ifd = u32(4);
  const int count = u16(ifd);
  for (int i = 0; i < count; ++i) {
    // The directory starts with a 2-byte count, followed by 12-byte entries with the tag at 0, the
    // type at 2 and the value at 8. With a directory at 100, entry 1 begins at 100 + 2 + 12 = 114.
    const std::size_t e = ifd + 2 + 12 * i;
    if (u16(e) != tag) continue;
    const int type = u16(e + 2);
    // A SHORT takes only the low two bytes of value, so 0x7FFFFFF0 would be stored as 0xFFF0, or
    // 65520. That is still far beyond the end of the small file the damage test patches.
    for (int b = 0; b < (type == TIFF_SHORT ? 2 : 4); ++b) file[e + 8 + b] = static_cast<uint8_t>(value >> (8 * b));
    return;
  }
  FAIL() << "tag " << tag << " not found";
}

}  // namespace

// Runs both accepted codings through the two entry points, ReadRaw and Load, against the same
// computed pixels.
TEST(TIFFFile, UncompressedAndLzwLoad) {
  for (int compression : {COMPRESSION_NONE, COMPRESSION_LZW}) {
    TiffFileFields s;
    s.compression = compression;
    const std::string native = NativeFile("rgb.tif");
    ASSERT_TRUE(WriteTiff(native, s));
    const Raw r = ReadRaw(native);
    ASSERT_EQ(r.result, IMG_OK) << compression;
    EXPECT_EQ(r.size[0], 3);
    EXPECT_EQ(r.size[1], 2);
    EXPECT_EQ(r.pixels, Expected(s)) << compression;
    // Three samples per pixel carry no alpha, so the plane must be opaque for all 3 * 2 = 6
    // pixels.
    EXPECT_EQ(r.plane, Bytes(6, 255));
    CImage image;
    ASSERT_EQ(CTiffFile().Load(fs::FromNativePath(native), &image), IMG_OK);
    Bytes colours = Take(image.GetBGRA(), 24);
    Bytes expected = Expected(s);
    // ReadRaw gives 255 in the fourth byte of an RGB picture, but the loaded image is expected to
    // hold 0 there, so the expected bytes are cleared before comparing.
    for (std::size_t i = 3; i < expected.size(); i += 4) expected[i] = 0;
    EXPECT_EQ(colours, expected);
  }
}

TEST(TIFFFile, GreyAndAlphaPictures) {
  TiffFileFields grey;
  grey.samples = 1;
  ASSERT_TRUE(WriteTiff(NativeFile("grey.tif"), grey));
  // The result code needs no check of its own: a failed read leaves pixels empty and the
  // comparison fails.
  EXPECT_EQ(ReadRaw(NativeFile("grey.tif")).pixels, Expected(grey));
  TiffFileFields alpha;
  alpha.samples = 4;
  ASSERT_TRUE(WriteTiff(NativeFile("alpha.tif"), alpha));
  const Raw r = ReadRaw(NativeFile("alpha.tif"));
  ASSERT_EQ(r.result, IMG_OK);
  EXPECT_EQ(r.pixels, Expected(alpha));
  Bytes plane;
  // The separate plane must repeat the fourth byte of each pixel, in the same bottom-up order.
  for (std::size_t i = 3; i < r.pixels.size(); i += 4) plane.push_back(r.pixels[i]);
  EXPECT_EQ(r.plane, plane);
}

// Files converted by the outside tool load to the pixels that were written; its PackBits output
// is refused although libtiff could read it.
TEST(TIFFFile, FilesWrittenByTiffcp) {
  TiffFileFields s;
  s.width = 37;
  s.height = 11;
  const std::string source = NativeFile("source.tif");
  ASSERT_TRUE(WriteTiff(source, s));
  ASSERT_TRUE(RunTool({"tiffcp", "-c", "lzw", source, NativeFile("lzw.tif")}));
  // Made from the LZW file rather than from the source, so these pixels have gone through tiffcp's
  // LZW coding and back.
  ASSERT_TRUE(RunTool({"tiffcp", "-c", "none", NativeFile("lzw.tif"), NativeFile("none.tif")}));
  ASSERT_TRUE(RunTool({"tiffcp", "-c", "packbits", source, NativeFile("packbits.tif")}));
  EXPECT_EQ(ReadRaw(NativeFile("lzw.tif")).pixels, Expected(s));
  EXPECT_EQ(ReadRaw(NativeFile("none.tif")).pixels, Expected(s));
  EXPECT_EQ(ReadRaw(NativeFile("packbits.tif")).result, IMG_UNSUPPORTED);
  CImage image;
  EXPECT_EQ(CTiffFile().Load(fs::FromNativePath(NativeFile("packbits.tif")), &image), IMG_UNSUPPORTED);
  // Not every tiffcp can write JPEG. When the tool fails, the refusal check is skipped instead of
  // failing the test.
  if (RunTool({"tiffcp", "-c", "jpeg", source, NativeFile("jpeg.tif")})) {
    EXPECT_EQ(ReadRaw(NativeFile("jpeg.tif")).result, IMG_UNSUPPORTED);
  }
}

TEST(TIFFFile, FaxCompressedBilevel) {
  // 1-bit, white is zero; the fax codings (2 to 4) are accepted.
  const std::string source = NativeFile("bilevel.tif");
  TIFF* tif = TIFFOpen(source.c_str(), "w");
  ASSERT_NE(tif, nullptr);
  TIFFSetField(tif, TIFFTAG_IMAGEWIDTH, 16);
  TIFFSetField(tif, TIFFTAG_IMAGELENGTH, 2);
  TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, 1);
  TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, 1);
  TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_MINISWHITE);
  TIFFSetField(tif, TIFFTAG_ROWSPERSTRIP, 2);
  // The high bit is the leftmost pixel: 0xF0 sets pixels 0 to 3 of the top row, and 0x0F in the
  // second byte sets pixels 12 to 15 of the bottom row.
  uint8_t rows[2][2] = {{0xF0, 0x00}, {0x00, 0x0F}};
  TIFFWriteScanline(tif, rows[0], 0, 0);
  TIFFWriteScanline(tif, rows[1], 1, 0);
  // The file has to be complete on disk before tiffcp opens it in another process.
  TIFFClose(tif);
  ASSERT_TRUE(RunTool({"tiffcp", "-c", "g4", source, NativeFile("g4.tif")}));
  const Raw r = ReadRaw(NativeFile("g4.tif"));
  ASSERT_EQ(r.result, IMG_OK);
  // Reads the blue byte, which equals green and red in a grey picture. Row 0 is the upper of two
  // bottom-up rows, so grey(0, 0) reads byte 4 * 16 = 64 and grey(15, 1) byte 4 * 15 = 60.
  auto grey = [&](int x, int yTop) { return r.pixels[4 * ((1 - yTop) * 16 + x)]; };
  EXPECT_EQ(grey(0, 0), 0);      // set bit = black
  EXPECT_EQ(grey(4, 0), 255);
  EXPECT_EQ(grey(15, 1), 0);
  EXPECT_EQ(grey(0, 1), 255);
}

TEST(TIFFFile, RefusalsAndLimits) {
  zuftest::WriteNativeFile(NativeFile("not.tif"), "this is not a picture");
  EXPECT_EQ(ReadRaw(NativeFile("not.tif")).result, IMG_OPEN_FAILED);
  CImage image;
  EXPECT_EQ(CTiffFile().Load(fs::FromNativePath(NativeFile("not.tif")), &image), IMG_OPEN_FAILED);
  EXPECT_EQ(ReadRaw(NativeFile("missing.tif")).result, IMG_FILE_NOT_FOUND);
  BYTE* pixels = nullptr;
  // Null plane and size pointers give IMG_FAILED even for a file that gives IMG_OPEN_FAILED above,
  // so the argument check takes precedence over the file's contents.
  EXPECT_EQ(CTiffFile().ReadRaw(fs::FromNativePath(NativeFile("not.tif")), &pixels, nullptr, nullptr, nullptr), IMG_FAILED);

  TiffFileFields s;
  s.width = 200;
  s.height = 50;
  ASSERT_TRUE(WriteTiff(NativeFile("wide.tif"), s));
  // Width limit first, then height. The width of 200 is over 100, which is enough to cancel, while
  // -1 as height limit goes along with it.
  const int limit[2] = {100, -1};
  const Raw over = ReadRaw(NativeFile("wide.tif"), limit);
  EXPECT_EQ(over.result, IMG_CANCELLED);
  // A cancelled read still reports the real size, so the caller can learn how large the picture
  // was.
  EXPECT_EQ(over.size[0], 200);
  EXPECT_EQ(over.size[1], 50);
  int size[2];
  double scale = 0;
  EXPECT_EQ(CTiffFile().LoadFitted(fs::FromNativePath(NativeFile("wide.tif")), &image, 10, 10, size, &scale, 0, TRUE, limit), IMG_CANCELLED);
  // Scale started at 0, so the 1.0 shows that LoadFitted writes it even when the limit cancels the
  // load.
  EXPECT_EQ(scale, 1.0);
}

// The 400 x 200 picture fits a 100 x 100 box at min(100 / 400, 100 / 200) = 0.25, giving 100 x 50.
// With FALSE the image keeps the full box and the 50 spare rows are split, 25 above and 25 below;
// with TRUE it shrinks to the picture.
TEST(TIFFFile, FittedLoadIsCentred) {
  TiffFileFields s;
  s.width = 400;
  s.height = 200;
  ASSERT_TRUE(WriteTiff(NativeFile("big.tif"), s));
  CImage image;
  int size[2];
  double scale = 0;
  const std::string path = fs::FromNativePath(NativeFile("big.tif"));
  ASSERT_EQ(CTiffFile().LoadFitted(path, &image, 100, 100, size, &scale, RGB(1, 2, 3), FALSE, nullptr), IMG_OK);
  ASSERT_EQ(image.GetHeight(), 100);
  EXPECT_DOUBLE_EQ(scale, 0.25);
  const Bytes px = Take(image.GetBGRA(), 100 * 100 * 4);
  for (int y = 0; y < 100; ++y) {
    // Rows are 100 * 4 = 400 bytes and stored bottom-up, so the top row y = 0 starts at 99 * 400 =
    // 39600.
    const uint8_t* p = px.data() + (99 - y) * 400;
    // RGB(1, 2, 3) is stored blue first, hence 3, 2, 1.
    const bool background = p[0] == 3 && p[1] == 2 && p[2] == 1;
    EXPECT_EQ(background, y < 25 || y >= 75) << y;
  }
  ASSERT_EQ(CTiffFile().LoadFitted(path, &image, 100, 100, size, &scale, 0, TRUE, nullptr), IMG_OK);
  EXPECT_EQ(image.GetWidth(), 100);
  EXPECT_EQ(image.GetHeight(), 50);
}

TEST(TIFFFile, DamagedFiles) {
  TiffFileFields s;
  s.width = 8;
  s.height = 4;
  s.compression = COMPRESSION_LZW;
  s.rowsPerStrip = 4;  // one strip, so the height can grow without more strip entries
  ASSERT_TRUE(WriteTiff(NativeFile("good.tif"), s));
  const Bytes good = ReadBytes(NativeFile("good.tif"));
  struct Case {
    const char* name;
    std::vector<std::pair<uint16_t, uint32_t>> patches;
    int code;
  };
  // The patches of one case are applied together. For the first, 65535 * 65535 pixels at 4 bytes
  // come to about 17 GB, and rows per strip grows too so that the single strip still covers the
  // height. The compression cases change just the tag, the data stays LZW.
  const Case cases[] = {
      {"picture over the ceiling",
       {{TIFFTAG_IMAGEWIDTH, 65535}, {TIFFTAG_IMAGELENGTH, 65535}, {TIFFTAG_ROWSPERSTRIP, 65535}},
       IMG_NO_MEMORY},
      {"width 0", {{TIFFTAG_IMAGEWIDTH, 0}}, IMG_OPEN_FAILED},
      {"compression PackBits", {{TIFFTAG_COMPRESSION, COMPRESSION_PACKBITS}}, IMG_UNSUPPORTED},
      {"compression JPEG", {{TIFFTAG_COMPRESSION, COMPRESSION_JPEG}}, IMG_UNSUPPORTED},
      {"strip offset past the end", {{TIFFTAG_STRIPOFFSETS, 0x7FFFFFF0}}, IMG_READ_ERROR},
      {"strip size past the end", {{TIFFTAG_STRIPBYTECOUNTS, 0x7FFFFFF0}}, IMG_READ_ERROR},
  };
  for (const Case& c : cases) {
    // A fresh copy for each case, so that damage does not add up.
    Bytes b = good;
    for (const auto& [tag, value] : c.patches) PatchTag(b, tag, value);
    zuftest::WriteNativeFile(NativeFile("bad.tif"), std::string(b.begin(), b.end()));
    EXPECT_EQ(ReadRaw(NativeFile("bad.tif")).result, c.code) << c.name;
  }
  // Every prefix: refused, or read as far as it goes; never out of bounds.
  for (std::size_t cut = 0; cut < good.size(); cut += 3) {
    zuftest::WriteNativeFile(NativeFile("cut.tif"), std::string(good.begin(), good.begin() + cut));
    const int code = ReadRaw(NativeFile("cut.tif")).result;
    // The loop starts with an empty file. IMG_OK is allowed as well, since ReadRaw then also
    // copies the full buffers of the reported size.
    EXPECT_TRUE(code == IMG_OPEN_FAILED || code == IMG_READ_ERROR || code == IMG_OK) << cut << " " << code;
  }
}
