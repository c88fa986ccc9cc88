/*
 * Checks that the preview inside a camera file's Exif data is found and decoded, and which result
 * code comes back when it is not. Files are built in memory from a TiffLayout, wrapped as a JPEG,
 * written out as a fixture and loaded through CJpegFile; the pixels are then compared with
 * libjpeg's decode, with the source bytes or with another load. CTiffTagReader is also tested
 * directly on bare TIFF blocks, where offsets count from the start of the buffer. In a whole file
 * the same block starts at byte 12, after SOI, the APP1 marker, its length and the six Exif name
 * bytes.
 */
#include <gtest/gtest.h>

#include "ImageProcessing/Image.h"
#include "ImageProcessing/JpegFile.h"
#include "ImageProcessing/TiffTagReader.h"
#include "tests/imaging/ExifTestFiles.h"

using namespace exiftest;
using jpegfiletest::Near;
using jpegfiletest::Pixels;
using jpegfiletest::PixelsOf;
using imagetest::WriteFixture;

namespace {

int LoadPreview(const Bytes& file, CImage* image) {
  return CJpegFile().LoadExifThumbnail(WriteFixture("camera.jpg", file), image);
}

// The flag sets the byte order of the TIFF block alone; the APP1 length around it is big-endian
// either way, as JPEG requires.
Bytes JpegCamera(bool big) {
  const Bytes preview = PreviewJpeg();
  return CameraFile(
      BuildTiff(StandardLayout(big, JpegPreviewEntries(static_cast<std::uint32_t>(preview.size())),
                               preview)));
}

}  // namespace

TEST(ExifThumbnail, JpegPreviewLoadsAsLibjpegDecodesIt) {
  const jpegtest::Decoded reference = jpegtest::LibDecode(PreviewJpeg());
  ASSERT_TRUE(reference.ok);
  for (bool big : {false, true}) {
    CImage image;
    ASSERT_EQ(LoadPreview(JpegCamera(big), &image), IMG_OK) << (big ? "MM" : "II");
    const Pixels p = PixelsOf(image);
    ASSERT_EQ(p.width, 40);
    ASSERT_EQ(p.height, 24);
    // Largest difference over all channels. The loaded pixels are stored blue first and the
    // reference red first, so index 2 - c pairs the same colour.
    int worst = 0;
    for (int y = 0; y < 24; ++y)
      for (int x = 0; x < 40; ++x)
        for (int c = 0; c < 3; ++c)
          worst = std::max(worst, std::abs(int(p.At(x, y)[2 - c]) -
                                           int(reference.pixels[(y * 40 + x) * 3 + c])));
    // JPEG decoders may round differently, so a few steps per channel are allowed instead of
    // equality.
    EXPECT_LE(worst, 3) << (big ? "MM" : "II");
    // An absolute check beside the relative one. Pixel (2, 2) lies well inside the 20 x 12 red
    // quarter, away from the edges that lossy coding blurs.
    EXPECT_GT(p.At(2, 2)[2], 180);  // red at the top left
    EXPECT_LT(p.At(2, 2)[1], 60);
  }
}

TEST(ExifThumbnail, UncompressedPreviewLoadsExactly) {
  // 160 x 120 pixels of 3 bytes make the 57600 strip bytes given in the directory.
  const int w = 160, h = 120;
  Bytes rgb(static_cast<std::size_t>(w) * h * 3);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      // Red holds the column, green the row and blue their sum, so a shifted row, a shifted column
      // or swapped channels show up. The sum reaches 159 + 119 = 278 and wraps to 22, which the
      // check below repeats with the same cast.
      std::uint8_t* q = &rgb[(static_cast<std::size_t>(y) * w + x) * 3];
      q[0] = static_cast<std::uint8_t>(x);
      q[1] = static_cast<std::uint8_t>(y);
      q[2] = static_cast<std::uint8_t>(x + y);
    }
  CImage image;
  ASSERT_EQ(LoadPreview(CameraFile(BuildTiff(StandardLayout(false, RgbPreviewEntries(w, h, 57600), rgb))),
                        &image),
            IMG_OK);
  const Pixels p = PixelsOf(image);
  ASSERT_EQ(p.width, w);
  ASSERT_EQ(p.height, h);
  for (int y = 0; y < h; y += 7)
    for (int x = 0; x < w; x += 5) {
      const std::uint8_t* q = p.At(x, y);
      ASSERT_EQ(q[2], x);
      ASSERT_EQ(q[1], y);
      ASSERT_EQ(q[0], std::uint8_t(x + y));
    }
  // Rows of 480 bytes times 4294967295 is far beyond the strip; cut to 32 bits the product is 2^32
  // - 480, or -480 when signed, so it must not pass as a small size.
  EXPECT_EQ(LoadPreview(CameraFile(BuildTiff(
                            StandardLayout(false, RgbPreviewEntries(w, 4294967295u, 57600), rgb))),
                        &image),
            IMG_FAILED);
  // A row count whose product with the width wraps around to the byte count in 32 bits.
  EXPECT_EQ(LoadPreview(CameraFile(BuildTiff(StandardLayout(
                            false, RgbPreviewEntries(0x10000, 0x5556, 0x20000), rgb))),
                        &image),
            IMG_FAILED);
}

TEST(ExifThumbnail, FileLayoutCodes) {
  const Bytes good = JpegCamera(false);
  // JFIF first, the Exif segment later.
  const std::uint8_t jfif[] = {0xFF, 0xD8, 0xFF, 0xE0, 0x00, 0x10, 'J', 'F', 'I', 'F',
                               0,    1,    1,    0,    0,    1,    0,   1,   0,   0};
  // The SOI is dropped here because the jfif bytes bring their own.
  Bytes app0(good.begin() + 2, good.end());
  app0.insert(app0.begin(), jfif, jfif + sizeof jfif);
  Bytes notExif = good;
  // Byte 6 is the E of the Exif name, so the APP1 segment stays well formed but is no longer an
  // Exif one.
  notExif[6] = 'X';
  Bytes badMagic = good;
  badMagic[14] = 43;  // the 42 of the little-endian header
  // A complete, valid JPEG with a single component: the refusal is about its colour format, not
  // about damage.
  const Bytes g = jpegfiletest::LibEncodeSpace(Bytes(16 * 16, 128), 16, 16, JCS_GRAYSCALE, 1);
  const Bytes grey = CameraFile(BuildTiff(
      StandardLayout(false, JpegPreviewEntries(static_cast<std::uint32_t>(g.size())), g)));
  // No Exif segment gives IMG_UNSUPPORTED, and an Exif segment without a usable preview gives
  // IMG_FAILED. The APP1 length counts its own 2 bytes and the 6 name bytes, so 8 leaves nothing
  // for the TIFF block and 2 would leave -6; both give IMG_NO_MEMORY.
  struct Case {
    const char* name;
    Bytes file;
    int expected;
  } cases[] = {
      {"APP0 first", app0, IMG_OK},
      {"not Exif", notExif, IMG_UNSUPPORTED},
      {"short file", Bytes{0xFF, 0xD8, 0xFF}, IMG_UNSUPPORTED},
      {"bad 42", badMagic, IMG_FAILED},
      {"greyscale preview", grey, IMG_FAILED},
      {"APP1 length 8", CameraFile(Bytes(16, 0), 8), IMG_NO_MEMORY},
      {"APP1 length 2", CameraFile(Bytes(16, 0), 2), IMG_NO_MEMORY},
  };
  for (const Case& c : cases) {
    CImage image;
    EXPECT_EQ(LoadPreview(c.file, &image), c.expected) << c.name;
  }
  CImage image;
  EXPECT_EQ(CJpegFile().LoadExifThumbnail(jpegfiletest::PathOf("missing.jpg"), &image),
            IMG_FILE_NOT_FOUND);
}

TEST(ExifThumbnail, DirectoryWalk) {
  const Bytes preview = PreviewJpeg();
  const std::uint32_t n = static_cast<std::uint32_t>(preview.size());
  // Compression only in IFD1, reached through the next-directory link: the standard layout.
  CImage image;
  EXPECT_EQ(LoadPreview(JpegCamera(true), &image), IMG_OK);

  // An Exif pointer beyond 64 KiB ends the look-up before IFD1 is reached.
  TiffLayout far = StandardLayout(false, JpegPreviewEntries(n), preview);
  // The link from IFD0 to IFD1 is still intact, so the failure comes from the pointer alone.
  far.directories[0].entries[1] = {34665, 4, 1, 70000, Ref::kRaw};
  EXPECT_EQ(LoadPreview(CameraFile(BuildTiff(far)), &image), IMG_FAILED);

  // A preview described in the Exif sub-directory is found where its pointer stands.
  TiffLayout inExif = StandardLayout(false, {}, preview);
  // BuildTiff resolves the payload offset afterwards, so the entries stay right in their new
  // directory. IFD1 is empty and, with the link removed below, unreachable: success can come only
  // through the Exif pointer.
  inExif.directories[1].entries = JpegPreviewEntries(n);
  inExif.directories[0].next = -1;
  EXPECT_EQ(LoadPreview(CameraFile(BuildTiff(inExif)), &image), IMG_OK);
}

TEST(TiffTagReader, TypeSizesAndValuePlaces) {
  // The last pair shows that an unknown type counts as one byte per value.
  for (auto [type, size] : {std::pair{7, 1}, {5, 8}, {3, 2}, {4, 4}, {12, 8}, {2, 1}, {99, 1}})
    EXPECT_EQ(CTiffTagReader::TypeSize(static_cast<WORD>(type)), size) << type;

  TiffLayout t;
  Directory d;
  // Two SHORTs fill the four-byte value field exactly; the three below need 6 bytes and so are
  // stored at an offset.
  d.entries.push_back({0x1000, 3, 2, 0x00070005, Ref::kRaw});  // two SHORTs in the entry
  d.entries.push_back({0x1001, 3, 3, 0, Ref::kPayload});       // three SHORTs at an offset
  t.directories = {d};
  Writer values(false);
  values.U16(11);
  values.U16(22);
  values.U16(33);
  t.payload = values.b;
  Bytes tiff = BuildTiff(t);
  // The builder writes a two-SHORT value as one 16-bit word; put both in place.
  tiff[8 + 2 + 8] = 5;
  tiff[8 + 2 + 9] = 0;
  // The builder kept just the low word, 5, so this is the byte that really changes.
  tiff[8 + 2 + 10] = 7;
  tiff[8 + 2 + 11] = 0;
  CTiffTagReader reader(tiff.data(), static_cast<int>(tiff.size()));
  WORD type = 0;
  int count = 0;
  const BYTE* value = nullptr;
  ASSERT_TRUE(reader.FindTag(&type, &count, &value, 0x1000));
  // The result points into the caller's buffer, so that buffer must outlive its use. IFD0 starts
  // at 8, its count takes 2 bytes, and the value field stands 8 bytes into the entry.
  EXPECT_EQ(value, tiff.data() + 8 + 2 + 8);
  EXPECT_EQ(reader.ReadShort(value + 2), 7);
  ASSERT_TRUE(reader.FindTag(&type, &count, &value, 0x1001));
  EXPECT_EQ(type, 3);
  EXPECT_EQ(count, 3);
  // The payload follows the header, the count, two 12-byte entries and the next link: 8 + 2 + 24 +
  // 4 = 38.
  EXPECT_EQ(value, tiff.data() + 8 + 2 + 24 + 4);
  EXPECT_EQ(reader.ReadShort(value + 4), 33);
  EXPECT_FALSE(reader.FindTag(&type, &count, &value, 0x1002));

  // The same value one byte shorter than the data it needs: not found.
  CTiffTagReader cut(tiff.data(), static_cast<int>(tiff.size()) - 1);
  // The three SHORTs end at 38 + 6 = 44, one past the 43 bytes given; the tag below keeps its
  // value inside the directory and is still found.
  EXPECT_FALSE(cut.FindTag(&type, &count, &value, 0x1001));
  EXPECT_TRUE(cut.FindTag(&type, &count, &value, 0x1000));

  Bytes bad = tiff;
  bad[2] = 0x2B;
  // A wrong magic number shows up as a tag that is not found, though the directory itself is
  // intact.
  EXPECT_FALSE(CTiffTagReader(bad.data(), static_cast<int>(bad.size())).FindTag(&type, &count, &value, 0x1000));
  bad = tiff;
  bad[2] = 0x00;
  bad[3] = 0x2A;  // the other order of the 42 is taken too
  EXPECT_TRUE(CTiffTagReader(bad.data(), static_cast<int>(bad.size())).FindTag(&type, &count, &value, 0x1000));
}

TEST(TiffTagReader, AFarExifPointerInTheSubDirectoryEndsTheWholeSearch) {
  // IFD0 at 8: the Exif pointer (to 38), then the compression; the sub-directory at 38 holds an
  // Exif pointer of its own beyond 64 KiB. The compression after it in IFD0 is not searched.
  const auto u16 = [](Bytes* b, unsigned v) {
    b->push_back(static_cast<BYTE>(v & 0xFF));
    b->push_back(static_cast<BYTE>(v >> 8));
  };
  const auto u32 = [&](Bytes* b, std::uint32_t v) {
    u16(b, v & 0xFFFF);
    u16(b, v >> 16);
  };
  const auto entry = [&](Bytes* b, unsigned tag, unsigned type, std::uint32_t n, std::uint32_t v) {
    u16(b, tag);
    u16(b, type);
    u32(b, n);
    u32(b, v);
  };
  // The two runs differ only in the inner pointer, so the different answers come from it alone.
  for (const std::uint32_t inner : {70000u, 0u}) {
    Bytes tiff = {'I', 'I', 0x2A, 0};
    u32(&tiff, 8);
    u16(&tiff, 2);
    entry(&tiff, 34665, 4, 1, 38);
    entry(&tiff, 259, 3, 1, 6);
    u32(&tiff, 0);
    // The outer pointer is the fixed number 38, so the sub-directory must begin exactly here.
    ASSERT_EQ(tiff.size(), 38u);
    u16(&tiff, 1);
    entry(&tiff, 34665, 4, 1, inner);
    u32(&tiff, 0);
    CTiffTagReader reader(tiff.data(), static_cast<int>(tiff.size()));
    WORD type = 0;
    int count = 0;
    const BYTE* value = nullptr;
    // A pointer of 0 in the sub-directory is none: the search goes on to the compression.
    EXPECT_EQ(reader.FindTag(&type, &count, &value, 259) != FALSE, inner == 0) << inner;
  }
}

TEST(ExifThumbnail, ThePreviewIsFoundAfterOtherLeadingApplicationSegments) {
  const Bytes good = JpegCamera(false);
  const Bytes rest(good.begin() + 2, good.end());  // the Exif segment and the main picture
  auto segment = [](int marker, const std::string& body) {
    // A JPEG segment length counts its own two bytes but not the marker, hence 2 more than the
    // body here and 4 more for the whole segment.
    const std::size_t length = body.size() + 2;
    Bytes s(body.size() + 4);
    s[0] = 0xFF;
    s[1] = static_cast<std::uint8_t>(marker);
    s[2] = static_cast<std::uint8_t>(length >> 8);
    s[3] = static_cast<std::uint8_t>(length);
    std::copy(body.begin(), body.end(), s.begin() + 4);
    return s;
  };
  auto file = [&](std::initializer_list<Bytes> before) {
    Bytes f = {0xFF, 0xD8};
    for (const Bytes& b : before) f.insert(f.end(), b.begin(), b.end());
    f.insert(f.end(), rest.begin(), rest.end());
    return f;
  };
  // The explicit length 14 is needed because the text holds zero bytes, at which a plain C string
  // would end.
  const Bytes jfif = segment(0xE0, std::string("JFIF\0\1\1\0\0\1\0\1\0\0", 14));
  // This has the same APP1 marker as the Exif segment, so the walk must tell them apart by name
  // and go on.
  const Bytes xmp = segment(0xE1, "http://ns.adobe.com/xap/1.0/" + std::string(40, ' '));
  const Bytes icc = segment(0xE2, "ICC_PROFILE" + std::string(300, '\0'));
  // A quantization table marker is not an application segment, and the walk is expected to stop
  // there.
  const Bytes table = segment(0xDB, std::string(65, '\1'));
  Bytes many = {0xFF, 0xD8};
  for (int i = 0; i < 32; ++i) many.insert(many.end(), icc.begin(), icc.end());
  many.insert(many.end(), rest.begin(), rest.end());
  Bytes brokenLength = file({jfif});
  brokenLength[4] = 0;
  // The length includes its own two bytes, so 2 is the smallest valid value.
  brokenLength[5] = 1;  // APP0 length 1 cannot be stepped over

  CImage direct;
  ASSERT_EQ(LoadPreview(good, &direct), IMG_OK);
  const Pixels expected = PixelsOf(direct);
  const struct {
    const char* why;
    Bytes file;
    int answer;
  } cases[] = {
      {"JFIF first", file({jfif}), IMG_OK},
      {"JFIF, ICC profile and XMP first", file({jfif, icc, xmp}), IMG_OK},
      {"31 segments first", [&] {
         // Taking off the tail and one more ICC segment leaves SOI and 31 segments, one fewer than
         // the case that is refused.
         Bytes f(many.begin(), many.end() - static_cast<std::ptrdiff_t>(rest.size() + icc.size()));
         f.insert(f.end(), rest.begin(), rest.end());
         return f;
       }(), IMG_OK},
      {"32 segments first: beyond the walk", many, IMG_UNSUPPORTED},
      {"after a table segment", file({jfif, table}), IMG_UNSUPPORTED},
      {"APP0 length 1", brokenLength, IMG_UNSUPPORTED},
      {"cut inside the JFIF segment", [&] {
         Bytes f = file({jfif});
         // SOI and the 18-byte JFIF segment take 20 bytes, so 12 ends within the segment body.
         f.resize(12);
         return f;
       }(), IMG_UNSUPPORTED},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.why);
    CImage image;
    ASSERT_EQ(LoadPreview(c.file, &image), c.answer);
    // Refused files have no pixels to compare; the others must match the direct load byte for
    // byte.
    if (c.answer != IMG_OK) continue;
    const Pixels p = PixelsOf(image);
    EXPECT_EQ(p.width, expected.width);
    EXPECT_EQ(p.bgra, expected.bgra);
  }
}
