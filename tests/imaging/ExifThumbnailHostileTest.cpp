// Damaged Exif data: every offset, count and length points somewhere it should not.
#include <gtest/gtest.h>

#include <functional>

#include "ImageProcessing/Image.h"
#include "ImageProcessing/JpegFile.h"
#include "tests/imaging/ExifTestFiles.h"

using namespace exiftest;
using imagetest::WriteFixture;

namespace {

// The damage is done before BuildTiff works out the offsets, so removing entries or shortening the
// payload still gives a consistent layout around the intended fault. directories[2] is IFD1, whose
// entries 0, 1 and 2 are compression, preview offset and preview length.
Bytes WithLayout(const std::function<void(TiffLayout&)>& damage) {
  const Bytes preview = PreviewJpeg();
  TiffLayout t = StandardLayout(false, JpegPreviewEntries(static_cast<std::uint32_t>(preview.size())), preview);
  damage(t);
  return CameraFile(BuildTiff(t));
}

}  // namespace

TEST(ExifThumbnailHostile, DamagedDirectoriesAndPreviewsGiveFailed) {
  const Bytes preview = PreviewJpeg();
  const std::uint32_t n = static_cast<std::uint32_t>(preview.size());
  const int w = 16, h = 8;
  const Bytes mask(static_cast<std::size_t>(w) * h, 9);
  const Bytes eff =
      jpegtest::Encode(jpegtest::Params(w, h, 0, 90), jpegfiletest::Solid(w, h, 1, 2, 3), &mask);
  struct Case {
    const char* name;
    Bytes file;
  } cases[] = {
      {"preview past the data",
       WithLayout([&](TiffLayout& t) { t.directories[2].entries[2].value = n + 1; })},
      {"preview offset far out",
       WithLayout([](TiffLayout& t) {
         // Raw, so BuildTiff adds no payload offset. Added to the preview length in 32 bits,
         // 0xFFFFFFF0 wraps to n - 16, which a plain check of the sum would accept.
         t.directories[2].entries[1] = {513, 4, 1, 0xFFFFFFF0u, Ref::kRaw};
       })},
      {"preview length of zero",
       WithLayout([](TiffLayout& t) { t.directories[2].entries[2].value = 0; })},
      {"preview cut short",
       WithLayout([&](TiffLayout& t) { t.payload.resize(n / 2); t.directories[2].entries[2].value = n / 2; })},
      {"IFD1 links back to IFD0", WithLayout([](TiffLayout& t) {
         // With its compression entry gone, a search for tag 259 cannot end in IFD1 and has to
         // follow the link, here back to offset 8.
         t.directories[2].entries.erase(t.directories[2].entries.begin());  // no compression
         t.directories[2].next = 0;
       })},
      {"IFD1 links to itself", WithLayout([](TiffLayout& t) {
         t.directories[2].entries.erase(t.directories[2].entries.begin());
         t.directories[2].next = 2;
       })},
      {"Exif pointer to IFD0", WithLayout([](TiffLayout& t) {
         // Index 0 resolves to offset 8, so IFD0 names itself as its sub-directory; without a next
         // link IFD1 is out of reach.
         t.directories[0].entries[1].value = 0;
         t.directories[0].next = -1;
       })},
      {"Exif pointer past the data", WithLayout([](TiffLayout& t) {
         // 60000 is under 64 KiB yet beyond this small TIFF block, so a 64 KiB limit alone would
         // let it through.
         t.directories[0].entries[1] = {34665, 4, 1, 60000, Ref::kRaw};
         t.directories[0].next = -1;
       })},
      {"IFD0 past the data", WithLayout([](TiffLayout& t) {
         t.directories[0].next = -1;
         t.directories[0].entries.clear();
         t.directories[0].entries.push_back({34665, 4, 1, 65000, Ref::kRaw});
       })},
      {"value offset past the data", WithLayout([](TiffLayout& t) {
         // Forty SHORTs need 80 bytes, more than the four of the value field, so the field counts
         // as an offset.
         t.directories[2].entries[0] = {259, 3, 40, 0xFFFF0000u, Ref::kRaw};
       })},
      {"huge value count", WithLayout([](TiffLayout& t) {
         // Type 12 takes 8 bytes a value: 8 * 0xFFFFFFFF cut to 32 bits is 0xFFFFFFF8, or -8 when
         // signed, which would pass a simple upper bound.
         t.directories[2].entries[0] = {259, 12, 0xFFFFFFFFu, 8, Ref::kRaw};
       })},
      {"four-component preview", CameraFile(BuildTiff(StandardLayout(
                                     false, JpegPreviewEntries(static_cast<std::uint32_t>(eff.size())), eff)))},
      {"strip past the data", CameraFile(BuildTiff(StandardLayout(false, [] {
         auto e = RgbPreviewEntries(4, 4, 48);
         e[2] = {273, 4, 1, 60000, Ref::kRaw};
         return e;
       }(), Bytes(48, 1))))},
      {"strip bytes beyond the read data", CameraFile(BuildTiff(StandardLayout(
                                               false, RgbPreviewEntries(4, 4, 48), Bytes(20, 1))))},
  };
  for (const Case& c : cases) {
    CImage image;
    EXPECT_EQ(CJpegFile().LoadExifThumbnail(WriteFixture("camera.jpg", c.file), &image), IMG_FAILED)
        << c.name;
  }
}

TEST(ExifThumbnailHostile, EntryCountBeyondTheDataAndCutFiles) {
  Bytes file = WithLayout([](TiffLayout&) {});
  // IFD0's entry count (file offset 12 + 8) says 65535 entries.
  Bytes many = file;
  // 65535 entries of 12 bytes would take 786,420 bytes.
  many[20] = 0xFF;
  many[21] = 0xFF;
  CImage image;
  EXPECT_EQ(CJpegFile().LoadExifThumbnail(WriteFixture("many.jpg", many), &image), IMG_FAILED);
  // The APP1 length promises more than the file holds: only what was read is looked at.
  for (std::size_t keep : {std::size_t{12}, std::size_t{30}, std::size_t{100}, file.size() / 2}) {
    // The TIFF header starts at file offset 12: keeping 12 bytes leaves none of it, 30 ends in
    // IFD0's first entry just before its value, and 100 ends inside IFD1's last entry.
    Bytes cut(file.begin(), file.begin() + static_cast<std::ptrdiff_t>(keep));
    EXPECT_EQ(CJpegFile().LoadExifThumbnail(WriteFixture("cut.jpg", cut), &image), IMG_FAILED)
        << keep;
  }
}

TEST(ExifThumbnailHostile, DecodeMemoryRefusesWhatItCannotHold) {
  CImage image;
  const Bytes preview = PreviewJpeg();
  EXPECT_EQ(CJpegFile().DecodeMemory(preview.data(), 100, &image), 0);
  EXPECT_FALSE(image.IsValid());
  EXPECT_EQ(CJpegFile().DecodeMemory(preview.data(), 0, &image), 0);
  EXPECT_EQ(CJpegFile().DecodeMemory(nullptr, 10, &image), 0);
  // The same image object must still take a good decode after the three refusals.
  ASSERT_EQ(CJpegFile().DecodeMemory(preview.data(), static_cast<int>(preview.size()), &image), 1);
  EXPECT_EQ(image.GetWidth(), 40);
}
