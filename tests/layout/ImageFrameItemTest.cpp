// Loading pictures into picture items under their limits, the working copies, and the rollback
// of every failed load.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "ImageProcessing/BMPFile.h"
#include "foundation/Folders.h"
#include "foundation/TempFolders.h"
#include "layout/BackgroundImageFrameItem.h"
#include "layout/InsertImageFrameItem.h"
#include "platform/Fs.h"
#include "tests/layout/PictureTestSupport.h"

using picturetest::FileBytes;
using picturetest::OpenFrame;
using picturetest::TestPath;
using picturetest::WriteBmp;
using picturetest::WriteClaimedJpeg;
using picturetest::WorkFileCount;
using picturetest::WriteJpeg;

namespace {

// The tests load generated pictures into photo frames and backgrounds and check the result code,
// the preview, the reported size and the working copy on disk. For failed loads they record an
// item's state after a good load, try a bad one, and compare the state field by field. Counting
// the working files as well reveals a copy that was made and then left without an owner.
struct Snapshot {
  int previewW, previewH;
  SIZE size;
  double scale;
  std::string imagePath, workFile, workBytes;
};

// The working copy is recorded by content as well as by path, so a failed load that overwrote the
// file under its old name would be noticed. The values are positional and must follow the order of
// the fields.
Snapshot Take(CImageFrameItem& item) {
  return Snapshot{item.GetImage()->GetWidth(), item.GetImage()->GetHeight(), item.GetImageSize(),
                  item.GetPreviewScale(),      item.GetImagePath(),           item.GetWorkFilePath(),
                  FileBytes(item.GetWorkFilePath())};
}

// The preview is compared by its size, so the picture of a failing load should differ in size from
// the one already held. Plain expectations let one run report every field that changed.
void ExpectSame(CImageFrameItem& item, const Snapshot& before) {
  EXPECT_EQ(item.GetImage()->GetWidth(), before.previewW);
  EXPECT_EQ(item.GetImage()->GetHeight(), before.previewH);
  EXPECT_EQ(item.GetImageSize(), before.size);
  EXPECT_EQ(item.GetPreviewScale(), before.scale);
  EXPECT_EQ(item.GetImagePath(), before.imagePath);
  EXPECT_EQ(item.GetWorkFilePath(), before.workFile);
  EXPECT_EQ(FileBytes(item.GetWorkFilePath()), before.workBytes);
}

// Result codes: 0 loaded, 1 too large, 2 too small, 4 a known kind that cannot be read, 5 an
// unknown kind or a missing file.
struct LoadCase {
  const char* why;
  std::string path;
  int expected;
};

TEST(ImageFrameItemTest, PhotoFrameRefusesPicturesOutsideItsLimitsAndKeepsTheOldOne) {
  CInsertImageFrameItem frame;
  ASSERT_EQ(frame.LoadImageFile(WriteJpeg("good.jpg", 600, 400)), 0);
  const Snapshot before = Take(frame);
  // With an empty copy, the later comparison of contents would prove nothing.
  ASSERT_FALSE(before.workBytes.empty());
  // The file has to exist, so that its code 4 comes from its kind and not from its absence.
  zuftest::WriteNativeFile(fs::ToNativePath(TestPath("p.ef2")), "EF2 data");
  zuftest::WriteNativeFile(fs::ToNativePath(TestPath("p.png")), "\x89PNG\r\n");
  const LoadCase cases[] = {
      {"too small", WriteBmp("small.bmp", 100, 100), 2},
      {"too large (the size in the header is enough)", WriteClaimedJpeg("large.jpg", 5000, 3000), 1},
      {"too small wins before the ratio", WriteBmp("thin.bmp", 4095, 50), 2},
      {"a kind the program cannot read", TestPath("p.ef2"), 4},
      {"an unknown kind", TestPath("p.png"), 5},
      {"a missing file", TestPath("missing.jpg"), 5},
  };
  const int filesBefore = WorkFileCount();
  // One frame goes through all the cases, so each refusal must leave it whole for the next.
  for (const LoadCase& c : cases) {
    SCOPED_TRACE(c.why);
    EXPECT_EQ(frame.LoadImageFile(c.path), c.expected);
    ExpectSame(frame, before);
    EXPECT_EQ(WorkFileCount(), filesBefore);
  }
}

// The longer side is brought down to 800: 800 / 4000 = 0.2, and 160 * 0.2 = 32. The reported size
// stays that of the full picture.
TEST(ImageFrameItemTest, PhotoFrameTakesALongThinPictureWithAReducedPreview) {
  CInsertImageFrameItem frame;
  const std::string path = WriteBmp("long.bmp", 4000, 160);  // ratio 25
  ASSERT_EQ(frame.LoadImageFile(path), 0);
  EXPECT_EQ(frame.GetImageSize(), (SIZE{4000, 160}));
  EXPECT_EQ(frame.GetImage()->GetWidth(), 800);
  EXPECT_EQ(frame.GetImage()->GetHeight(), 32);
  EXPECT_DOUBLE_EQ(frame.GetPreviewScale(), 0.2);
  EXPECT_EQ(frame.GetImagePath(), path);
  // An empty range stands for the whole picture, and the turned preview is not built by loading.
  EXPECT_EQ(frame.GetUsedRange(), (RECT{0, 0, 0, 0}));
  EXPECT_FALSE(frame.GetImage90()->IsValid());
}

// The refused widths lie one pixel outside the limits, 159 and 4096. The preview is only ever
// reduced: 1600 x 1200 gets min(800/1600, 800/1200) = 0.5, while 600 x 400 stays at 1.0.
TEST(ImageFrameItemTest, BackgroundLimitsAndPreviewScale) {
  struct Case {
    const char* why;
    std::string path;
    int expected;
    int previewW, previewH;
    double scale;
  } cases[] = {
      {"narrower than 160", WriteBmp("b1.bmp", 159, 2000), 2, 0, 0, 0},
      {"wider than 4095", WriteClaimedJpeg("b2.jpg", 4096, 1000), 1, 0, 0, 0},
      {"no aspect limit", WriteBmp("b3.bmp", 160, 4000), 0, 32, 800, 0.2},
      {"reduced to fit 800 x 800", WriteJpeg("b4.jpg", 1600, 1200), 0, 800, 600, 0.5},
      {"small enough as it is", WriteBmp("b5.bmp", 600, 400), 0, 600, 400, 1.0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    // A new item for each case, so a refused load can be checked against the empty state.
    CBackgroundImageFrameItem item;
    EXPECT_EQ(item.LoadImageFile(c.path), c.expected);
    if (c.expected != 0) {
      EXPECT_FALSE(item.GetImage()->IsValid());
      EXPECT_EQ(item.GetImageSize(), (SIZE{0, 0}));
      EXPECT_EQ(item.GetWorkFilePath(), "");
      // The preview sizes and scale in the refused rows are fillers and must not be compared.
      continue;
    }
    EXPECT_EQ(item.GetImage()->GetWidth(), c.previewW);
    EXPECT_EQ(item.GetImage()->GetHeight(), c.previewH);
    EXPECT_DOUBLE_EQ(item.GetPreviewScale(), c.scale);
  }
}

TEST(ImageFrameItemTest, AWorkingCopyThatCannotBeMadeFailsTheLoadAndChangesNothing) {
  OpenFrame frame;
  ASSERT_EQ(frame.LoadImageFile(WriteJpeg("first.jpg", 600, 400)), 0);
  const Snapshot before = Take(frame);
  const int filesBefore = WorkFileCount();
  // Switched on only after the first load, so there is an earlier picture and copy to preserve.
  frame.failWorkFile = true;
  // The picture read: the failure is the working copy's, told apart from a damaged file's.
  EXPECT_EQ(frame.LoadImageFile(WriteBmp("second.bmp", 1600, 1200)), CImageFrameItem::kLoadNoWorkCopy);
  ExpectSame(frame, before);
  EXPECT_EQ(WorkFileCount(), filesBefore);
}

TEST(ImageFrameItemTest, ANewPictureOrTheEmptyPathRemovesTheOldWorkingCopy) {
  SCOPED_TRACE("no working copy is left behind without an item pointing at it");
  CInsertImageFrameItem frame;
  ASSERT_EQ(frame.LoadImageFile(WriteJpeg("one.jpg", 600, 400)), 0);
  // Kept now, because after the next load the item names only its new copy.
  const std::string first = frame.GetWorkFilePath();
  ASSERT_EQ(frame.LoadImageFile(WriteJpeg("two.jpg", 400, 600)), 0);
  EXPECT_FALSE(FileExists(first));
  const std::string second = frame.GetWorkFilePath();
  EXPECT_TRUE(FileExists(second));
  EXPECT_EQ(WorkFileCount(), 1);
  // The empty path is a request to clear the item, so it succeeds with 0 instead of failing as a
  // missing file.
  EXPECT_EQ(frame.LoadImageFile(""), 0);
  EXPECT_FALSE(FileExists(second));
  EXPECT_EQ(frame.GetWorkFilePath(), "");
  EXPECT_EQ(frame.GetImagePath(), "");
  EXPECT_EQ(WorkFileCount(), 0);
}

TEST(ImageFrameItemTest, TheWorkingCopyGoesWithTheItem) {
  // Declared outside the block so the path outlives the item, whose destruction must delete the
  // file.
  std::string work;
  {
    CBackgroundImageFrameItem item;
    ASSERT_EQ(item.LoadImageFile(WriteBmp("bg.bmp", 300, 200)), 0);
    work = item.GetWorkFilePath();
    ASSERT_TRUE(FileExists(work));
  }
  EXPECT_FALSE(FileExists(work));
}

// A JPEG is copied byte for byte, which avoids a second lossy compression. A BMP is encoded as a
// JPEG at full size.
TEST(ImageFrameItemTest, PhotoWorkingCopies) {
  CInsertImageFrameItem jpegFrame;
  const std::string jpeg = WriteJpeg("photo.jpg", 320, 240);
  ASSERT_EQ(jpegFrame.LoadImageFile(jpeg), 0);
  EXPECT_EQ(FileBytes(jpegFrame.GetWorkFilePath()), FileBytes(jpeg));
  // cmp -s prints nothing and exits with 0 only when the files are identical.
  EXPECT_EQ(picturetest::RunTool({"cmp", "-s", fs::ToNativePath(jpeg),
                                  fs::ToNativePath(jpegFrame.GetWorkFilePath())}),
            0);

  CInsertImageFrameItem bmpFrame;
  // Neither side is a multiple of 8, the JPEG block size, so a size rounded up to whole blocks
  // would show in the check below.
  ASSERT_EQ(bmpFrame.LoadImageFile(WriteBmp("photo.bmp", 321, 243)), 0);
  const std::string work = fs::ToNativePath(bmpFrame.GetWorkFilePath());
  EXPECT_EQ(FileBytes(bmpFrame.GetWorkFilePath()).substr(0, 2), "\xFF\xD8");
  const std::string decoded = zuftest::TempFolder() + "/decoded.ppm";
  const int status = picturetest::RunTool({"djpeg", "-pnm", "-outfile", decoded, work});
  // -1 means the tool could not be started. The checks above have already run by then, so only the
  // decoding is skipped.
  if (status == -1) GTEST_SKIP() << "djpeg is not installed";
  EXPECT_EQ(status, 0);
  // The 11 characters are the magic number and the size line of a colour PPM: 3 + 7 + 1.
  EXPECT_EQ(zuftest::ReadNativeFile(decoded).substr(0, 11), "P6\n321 243\n");
}

TEST(ImageFrameItemTest, BackgroundWorkingCopyKeepsTheMaskInTheFourthByte) {
  CBackgroundImageFrameItem item;
  std::vector<BYTE> pixels = picturetest::Pixels(3, 2, 0);
  // Each pixel takes four bytes, so index 3 is the mask of the first pixel and 7 that of the
  // second. The middle value 128 would expose a mask reduced to on or off.
  pixels[3] = 255;   // bottom-left pixel fully transparent
  pixels[7] = 128;
  ASSERT_TRUE(item.CreateWorkFile("ignored.jpg", pixels.data(), 3, 2));
  const std::string bytes = FileBytes(item.GetWorkFilePath());
  // Must stop the test when the file is short, since the reads below go up to byte 78: 54 bytes of
  // headers (14 + 40) and 3 * 2 * 4 = 24 of pixels. Rows of 32-bit pixels need no padding, so the
  // pixel bytes can be compared in one piece.
  ASSERT_GE(bytes.size(), 54u + 24u);
  EXPECT_EQ(bytes.substr(0, 2), "BM");
  EXPECT_EQ(static_cast<BYTE>(bytes[28]), 32);  // bits per pixel
  EXPECT_EQ(bytes.substr(54, 24), std::string(pixels.begin(), pixels.end()));
}

}  // namespace
