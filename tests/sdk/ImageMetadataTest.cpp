// The metadata reader on JPEG and TIFF files built byte by byte: the shooting data in both byte
// orders and whatever segments come first, value formats, the print-correction data, and hostile
// files cut at every point, with offsets past the end, loops and huge values.
#include "sdk/ReadImageMetadata.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "sdk/MetadataText.h"
#include "tests/sdk/ExifBuilder.h"
#include "tests/sdk/SdkTestHelpers.h"

namespace {

using exiftest::Tiff;

// IFD0 with model, maker, file date and the Exif pointer; the Exif IFD with 1/250 s, F2.8, a
// fired flash, ISO 200, the shooting date and version 0221.
Tiff Camera(bool big) {
  Tiff t(big);
  // Both directories are added before either is filled, because the pointer entry needs the index
  // of the second. Bytes turns that index into an offset: IFD0 starts at 8, takes 2 + 4 * 12 + 4 =
  // 54 bytes and 36 bytes of text, so the Exif IFD lands at 98.
  const int ifd0 = t.Add({});
  const int exif = t.Add({});
  t.At(ifd0).entries = {t.Ascii(271, "Maker Co"), t.Ascii(272, "Cam 7"), t.Ascii(306, "2004:03:06 10:00:00"),
                        t.Pointer(34665, exif)};
  // The version is four plain bytes that fit in the entry itself, so they are the same in both
  // byte orders.
  t.At(exif).entries = {t.Ratio(0x829A, 1, 250), t.Ratio(0x829D, 28, 10), t.Short(0x8827, 200),
                        {0x9000, 7, 4, "0221"}, t.Ascii(0x9003, "2004:03:05 09:08:07"), t.Short(0x9209, 1),
                        t.Short(0xA002, 640), t.Short(0xA003, 480)};
  return t;
}

// Both numbers start at -1, outside the range 0 to 5 that the cut test accepts as a successful
// read.
struct Read {
  int result = -1;
  int state = -1;
  ImageMetadata meta;
  PrintCorrectionData correction;
};

// Each call starts from a fresh Read, so no value of an earlier file can satisfy a later check. A
// repeated name overwrites the earlier file.
Read ReadBytes(const std::string& bytes, const std::string& name = "photo.jpg") {
  zuftest::WriteNativeFile(sdktest::Native(name), bytes);
  Read r;
  r.result = ReadImageMetadata(sdktest::Win(name).c_str(), &r.meta, &r.state, &r.correction);
  return r;
}

TEST(ImageMetadata, ExifJpegAfterJfifGivesShootingDataInBothByteOrders) {
  for (const bool big : {false, true}) {
    SCOPED_TRACE(big ? "MM" : "II");
    const Read r = ReadBytes(exiftest::Jpeg(exiftest::Jfif() + exiftest::ExifSegment(Camera(big).Bytes())));
    EXPECT_EQ(r.result, kMetadataExif220);
    EXPECT_EQ(r.meta.found, 1);
    EXPECT_STREQ(r.meta.exposureTime, "1/250s");
    EXPECT_STREQ(r.meta.fNumber, "F2.8");
    EXPECT_EQ(r.meta.flash, ImageMetadata::kFlashFired);
    EXPECT_STREQ(r.meta.iso, "ISO200");
    EXPECT_STREQ(r.meta.model, "Cam 7");
    EXPECT_STREQ(r.meta.maker, "Maker Co");
    EXPECT_STREQ(r.meta.dateOriginal, "2004:03:05 09:08:07");
    EXPECT_STREQ(r.meta.dateFile, "2004:03:06 10:00:00");
    EXPECT_EQ(r.meta.pixelWidth, 640);
    EXPECT_EQ(r.meta.pixelHeight, 480);
  }
}

TEST(ImageMetadata, SegmentOrdersAndFileKinds) {
  const std::string tiff = Camera(false).Bytes();
  // The length 14 is given because the text holds a zero byte, at which a plain literal would end.
  const std::string icc = exiftest::Segment(0xE2, std::string("ICC_PROFILE\0\x01\x01", 14) + "data");
  struct Case {
    const char* why;
    std::string bytes;
    int result;
  } cases[] = {
      {"Exif first", exiftest::Jpeg(exiftest::ExifSegment(tiff)), kMetadataExif220},
      {"ICC profile before Exif: data read, state 0", exiftest::Jpeg(exiftest::Jfif() + icc + exiftest::ExifSegment(tiff)), kMetadataPlain},
      {"TIFF file", tiff, kMetadataExif220},
      {"big-endian TIFF file", Camera(true).Bytes(), kMetadataExif220},
  };
  // The TIFF cases are written as photo.jpg too, so the reader has to tell the kind of file from
  // its bytes. The result may differ from case to case, but the shooting data may not.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    const Read r = ReadBytes(c.bytes);
    EXPECT_EQ(r.result, c.result);
    EXPECT_STREQ(r.meta.exposureTime, "1/250s");
    EXPECT_STREQ(r.meta.model, "Cam 7");
  }
}

TEST(ImageMetadata, CameraNamesWithoutTheirPadding) {
  for (const bool big : {false, true}) {
    SCOPED_TRACE(big ? "MM" : "II");
    const std::string tiff = exiftest::PaddedNameCamera(big).Bytes();
    // The same structure is read once inside a JPEG and once as a file of its own; both must give
    // the trimmed names.
    for (const std::string& bytes : {exiftest::Jpeg(exiftest::ExifSegment(tiff)), tiff}) {
      const Read r = ReadBytes(bytes, bytes == tiff ? "padded.tif" : "padded.jpg");
      EXPECT_EQ(r.result, kMetadataPlain);
      EXPECT_STREQ(r.meta.model, "ABC K10D");
      EXPECT_STREQ(r.meta.maker, "ABC Co");
    }
  }
  // Text ends at the first zero, is cut to 127 characters and then loses its trailing blanks. In
  // the long case, 126 x and "  y" are cut to 126 x and one blank, which then goes; trimming first
  // would stop at the y and leave that blank in place.
  struct Case {
    const char* why;
    std::string stored;  // the entry's bytes, its zero included
    std::string model;
  } cases[] = {
      {"blanks only", std::string(31, ' ') + '\0', ""},
      {"bytes after the first zero", std::string("K10D  ") + '\0' + "junk  " + '\0', "K10D"},
      {"inner blanks stay", std::string("A  B ") + '\0', "A  B"},
      {"a long name is cut to 127 characters before its blanks go", std::string(126, 'x') + "  y" + '\0', std::string(126, 'x')},
      {"a name of 127 characters is whole", std::string(127, 'z') + '\0', std::string(127, 'z')},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    Tiff t(false);
    const int ifd0 = t.Add({});
    // The entry is built by hand because Ascii would add a second zero to bytes that already hold
    // theirs. The count includes that zero: 32 for the blanks-only name.
    t.At(ifd0).entries = {{272, 2, static_cast<std::uint32_t>(c.stored.size()), c.stored}};
    const Read r = ReadBytes(exiftest::Jpeg(exiftest::ExifSegment(t.Bytes())));
    EXPECT_EQ(std::string(r.meta.model), c.model);
  }
}

TEST(ImageMetadata, RefusedFilesAndArguments) {
  ImageMetadata meta;
  PrintCorrectionData pc;
  int state = 0;
  // This file is good, so in the next four calls the single null argument is the only ground for
  // refusal.
  zuftest::WriteNativeFile(sdktest::Native("x.jpg"), exiftest::Jpeg(exiftest::ExifSegment(Camera(false).Bytes())));
  const std::string path = sdktest::Win("x.jpg");
  EXPECT_EQ(ReadImageMetadata(nullptr, &meta, &state, &pc), kMetadataBadArgument);
  EXPECT_EQ(ReadImageMetadata(path.c_str(), nullptr, &state, &pc), kMetadataBadArgument);
  EXPECT_EQ(ReadImageMetadata(path.c_str(), &meta, nullptr, &pc), kMetadataBadArgument);
  EXPECT_EQ(ReadImageMetadata(path.c_str(), &meta, &state, nullptr), kMetadataBadArgument);
  EXPECT_EQ(ReadImageMetadata(sdktest::Win("missing.jpg").c_str(), &meta, &state, &pc), kMetadataNotReadable);
  EXPECT_EQ(ReadImageMetadata(fs::FromNativePath(zuftest::TempFolder()).c_str(), &meta, &state, &pc),
            kMetadataNotReadable);

  std::strcpy(meta.model, "stale");
  const Read text = ReadBytes("plain text, no picture");
  EXPECT_EQ(text.result, kMetadataNotReadable);
  EXPECT_EQ(text.meta.found, 0);
  EXPECT_STREQ(text.meta.model, "");
  // The first segment after the start must be APP0 or APP1.
  const Read dqt = ReadBytes(exiftest::Jpeg(exiftest::Segment(0xDB, "qq") + exiftest::ExifSegment(Camera(false).Bytes())));
  // The Exif segment behind the first one is complete, yet nothing of it may reach the caller.
  EXPECT_EQ(dqt.result, kMetadataNotReadable);
  EXPECT_STREQ(dqt.meta.model, "");
}

TEST(ImageMetadata, ValueFormats) {
  namespace mt = metadatatext;
  EXPECT_EQ(mt::ExposureTime(2, 1), "2s");
  EXPECT_EQ(mt::ExposureTime(0, 1), "0s");
  // The ratio is reduced to one over a whole number: 300 / 10 = 30. A zero denominator, as in the
  // next check, gives empty text instead of a division.
  EXPECT_EQ(mt::ExposureTime(10, 300), "1/30s");
  EXPECT_EQ(mt::ExposureTime(1, 0), "");
  // The APEX shutter value is an exponent of two: 2^8 = 256, so the time is 1/256 s.
  EXPECT_EQ(mt::ShutterSpeed(8, 1), "1/256s");
  EXPECT_EQ(mt::ShutterSpeed(-1, 1), "2s");  // 2^-1 per second is a two-second exposure
  EXPECT_EQ(mt::FNumber(28, 10), "F2.8");
  // The APEX aperture value counts half powers of two: 2^(3/2) is about 2.83, shown as F2.8.
  EXPECT_EQ(mt::ApertureValue(3, 1), "F2.8");
  EXPECT_EQ(mt::Iso(100), "ISO100");
  // APEX values far beyond any camera still fit their fields.
  for (const auto& [n, d] : {std::pair<std::int64_t, std::int64_t>{0x7FFFFFFF, 1}, {-0x7FFFFFFF, 1}, {1, -0x7FFFFFFF}}) {
    EXPECT_LE(mt::ShutterSpeed(n, d).size(), static_cast<std::size_t>(ImageMetadata::kExposureBytes));
    EXPECT_LE(mt::ApertureValue(n, d).size(), static_cast<std::size_t>(ImageMetadata::kShortTextBytes));
    EXPECT_LE(mt::FNumber(n, d).size(), static_cast<std::size_t>(ImageMetadata::kShortTextBytes));
  }
  EXPECT_TRUE(mt::IsDateForm("2004:03:05 09:08:07"));
  // Blanks may stand in for the digits of the time as long as the colons are in place.
  EXPECT_TRUE(mt::IsDateForm("2004:03:05   :  :  "));
  EXPECT_FALSE(mt::IsDateForm("2004-03-05 09:08:07"));
  // The literal is split because B is a hex digit and would otherwise join the escape before it.
  // The control byte becomes a blank and the byte above ASCII a question mark.
  EXPECT_EQ(mt::StoredText(std::string("A\x01" "B\xFF", 4), 127), "A B?");
}

TEST(ImageMetadata, ApexValuesStandInForMissingRatios) {
  Tiff t(false);
  const int ifd0 = t.Add({});
  const int exif = t.Add({});
  t.At(ifd0).entries = {t.Pointer(34665, exif)};
  // With no exposure time or F number entry, the reader has to fall back on these two APEX values,
  // stored as signed ratios (type 10). Two to the power 0x7FFFFFFF is beyond a double, so the
  // texts checked below are the limits: the largest unsigned 32-bit number for the time and
  // 999999.0 for the aperture.
  t.At(exif).entries = {t.Ratio(0x9201, 0x7FFFFFFF, 1, 10), t.Ratio(0x9202, 0x7FFFFFFF, 1, 10)};
  const Read r = ReadBytes(t.Bytes(), "apex.tif");
  EXPECT_EQ(r.result, kMetadataPlain);
  EXPECT_STREQ(r.meta.exposureTime, "1/4294967295s");
  EXPECT_STREQ(r.meta.fNumber, "F999999.0");
}

TEST(ImageMetadata, HostileStructures) {
  // IFD0 whose next pointer comes back to itself, an Exif pointer to IFD0, and an entry whose
  // data lies past the end.
  Tiff loop(false);
  const int ifd0 = loop.Add({});
  // Index ifd0 resolves to offset 8, so the Exif pointer and the next pointer both lead back to
  // the directory being read. The test ends only if the reader stops following them, and the model
  // read on the way must survive.
  loop.At(ifd0).entries = {loop.Ascii(272, "Loop"), loop.Pointer(34665, ifd0)};
  loop.At(ifd0).next = ifd0;
  std::string bytes = loop.Bytes();
  const Read r = ReadBytes(bytes, "loop.tif");
  EXPECT_EQ(r.result, kMetadataPlain);
  EXPECT_STREQ(r.meta.model, "Loop");

  Tiff far(true);
  const int d0 = far.Add({});
  // The four value bytes stay in the table, where a count above 4 makes them an offset,
  // 0xFFFFFFF0. Offset plus count is 0x17FFFFFEF, more than 32 bits hold, so the reader's range
  // check must cope with such a sum. The file still reads as plain; only the unreachable data is
  // left out.
  far.At(d0).entries = {{272, 2, 0x7FFFFFFF, std::string("\xFF\xFF\xFF\xF0", 4)}, far.Long(34665, 0xFFFFFFF0)};
  const Read f = ReadBytes(far.Bytes(), "far.tif");
  EXPECT_EQ(f.result, kMetadataPlain);
  EXPECT_STREQ(f.meta.model, "");

  // An entry type outside 1..12 clears what was read.
  Tiff bad(false);
  const int b0 = bad.Add({});
  // The good entry comes first, so there is a model to clear when type 13 turns up.
  bad.At(b0).entries = {bad.Ascii(272, "Gone"), {273, 13, 1, "abcd"}};
  const Read b = ReadBytes(bad.Bytes(), "bad.tif");
  EXPECT_EQ(b.meta.found, 0);
  EXPECT_STREQ(b.meta.model, "");
}

TEST(ImageMetadata, EveryCutOfAnExifJpegReadsOnlyWhatIsThere) {
  const std::string full = exiftest::Jpeg(exiftest::Jfif() + exiftest::ExifSegment(Camera(true).Bytes()));
  // The loop takes in both ends: the empty file and the uncut one.
  for (std::size_t cut = 0; cut <= full.size(); ++cut) {
    SCOPED_TRACE(cut);
    const Read r = ReadBytes(full.substr(0, cut), "cut.jpg");
    EXPECT_TRUE(r.result == kMetadataNotReadable || (r.result >= 0 && r.result <= 5)) << r.result;
    // The text must end inside its field, even when the cut falls in the middle of the name.
    EXPECT_LT(std::strlen(r.meta.model), sizeof r.meta.model);
    // The exposure is either missing or whole; a ratio cut in half must not come out as some other
    // time.
    if (r.meta.exposureTime[0]) {
      EXPECT_STREQ(r.meta.exposureTime, "1/250s");
    }
  }
}

TEST(ImageMetadata, MakersTextBlock) {
  const std::string block = "Type=1\r\nShutter=4000\r\nFlash=1\r\nImageSize=1280-960\r\nAperture=2\r\nTimeDate=12345\r\n"
                            "[end]\r\nFNumber=F9.9\r\n";
  // There is no Exif segment here, so all values come from the text block in APP12, which follows
  // an APP0 that is not JFIF.
  const Read r = ReadBytes(exiftest::Jpeg(exiftest::Segment(0xE0, "OWN0") + exiftest::Segment(0xEC, block)));
  EXPECT_EQ(r.result, kMetadataPlain);
  EXPECT_STREQ(r.meta.model, "DC-1000");
  // Shutter=4000 counts microseconds: 1000000 / 4000 = 250.
  EXPECT_STREQ(r.meta.exposureTime, "1/250s");
  EXPECT_EQ(r.meta.flash, ImageMetadata::kFlashFired);
  EXPECT_EQ(r.meta.pixelWidth, 1280);
  EXPECT_EQ(r.meta.pixelHeight, 960);
  EXPECT_STREQ(r.meta.fNumber, "F5.6");  // the line after "[end]" is not read
  EXPECT_EQ(r.meta.textBlockTime, 12345);
}

// A print-correction block: magic, version, a directory with gamma and a colour matrix.
std::string CorrectionBlock(const Tiff& t, std::uint32_t at, bool goodMatrix) {
  // The block opens with 8 + 4 = 12 bytes, then a directory of two entries: 2 + 24 + 4 = 30 bytes.
  // The matrix therefore starts at at + 42. Here at is the block's offset from the start of the
  // TIFF header, since the matrix entry stores its offset on that base.
  std::string b = std::string("Qoralex\0", 8) + "0100";
  const std::uint32_t directory = at + 12;
  const std::uint32_t matrix = directory + 2 + 12 * 2 + 4;
  // The two gamma bytes fit in the entry, and two zeros fill its four-byte value field.
  b += t.U16(2) + t.U16(1) + t.U16(1) + t.U32(2) + std::string{24, 20, 0, 0};
  // Nine signed ratios do not fit in the entry, so it holds their offset. The last zero ends the
  // directory: no next one.
  b += t.U16(3) + t.U16(10) + t.U32(9) + t.U32(matrix) + t.U32(0);
  // Each good element is 5000/10000 = 0.5; each bad one is 9, which the reader must reject as
  // implausible.
  for (int i = 0; i < 9; ++i) b += t.Rational(goodMatrix ? 5000 : 90000, 10000);
  return b;
}

TEST(ImageMetadata, PrintCorrectionData) {
  for (const bool big : {false, true}) {
    SCOPED_TRACE(big ? "MM" : "II");
    Tiff t(big);
    const int d0 = t.Add({});
    // Tag 0xC4A5 names the block appended after the structure.
    const std::uint32_t at = static_cast<std::uint32_t>(8 + 2 + 12 + 4);
    // The value is handed over as four ready bytes, so Bytes leaves them in the table, where they
    // serve as the block's offset, 26. Nothing goes to a data area, and the block can be appended
    // right behind the structure.
    t.At(d0).entries = {{0xC4A5, 7, 60, t.U32(at)}};
    std::string bytes = t.Bytes();
    bytes.resize(at);
    const std::string good = bytes + CorrectionBlock(t, at, true);
    const Read r = ReadBytes(good, "pc.tif");
    EXPECT_EQ(r.result, kMetadataCorrectionInExif);
    EXPECT_EQ(r.correction.version, 100);
    EXPECT_EQ(r.correction.gamma[0], 24);
    EXPECT_EQ(r.correction.gamma[1], 20);
    EXPECT_EQ(r.correction.matrix[4], 5000);
    // All of the data counts as valid here; with the bad matrix below the value drops to 3, so the
    // missing 4 stands for the matrix.
    EXPECT_EQ(r.correction.validity, 7);

    const Read implausible = ReadBytes(bytes + CorrectionBlock(t, at, false), "pc2.tif");
    EXPECT_EQ(implausible.correction.matrixUsable, 0);
    // A default takes the place of the 90000 in the file, while the rest of the block keeps its
    // validity.
    EXPECT_EQ(implausible.correction.matrix[0], 4361);
    EXPECT_EQ(implausible.correction.validity, 3);

    // Cut anywhere inside the block: no data and the defaults.
    for (std::size_t cut = at; cut < good.size(); cut += 7) {
      // The cut never goes below at, so the directory that points to the block stays whole and
      // only the block is missing or short.
      const Read c = ReadBytes(good.substr(0, cut), "pc3.tif");
      EXPECT_EQ(c.result, kMetadataPlain) << cut;
      EXPECT_EQ(c.correction.gamma[0], 22) << cut;
    }
  }
}

TEST(ImageMetadata, PrintCorrectionInApp6) {
  Tiff t(false);
  // The offsets count from the II, not from the start of the segment. The header takes 8 bytes, so
  // the block starts at 8 and its matrix at 50. The Tiff object has no directories and only
  // supplies the byte order.
  std::string app6 = std::string("MVQOR\0", 6) + "II" + t.U16(42) + t.U32(8);
  app6 += CorrectionBlock(t, 8, true);
  const Read r = ReadBytes(exiftest::Jpeg(exiftest::Jfif() + exiftest::ExifSegment(Camera(false).Bytes()) +
                                          exiftest::Segment(0xE6, app6)));
  // This result takes the place of the one the Exif segment alone would give, but the shooting
  // data from that segment is kept.
  EXPECT_EQ(r.result, kMetadataCorrectionInApp6);
  EXPECT_EQ(r.correction.validity, 7);
  EXPECT_STREQ(r.meta.exposureTime, "1/250s");
}

}  // namespace
