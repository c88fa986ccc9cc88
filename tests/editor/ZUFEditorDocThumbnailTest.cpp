// The companion thumbnail: its size rule, its colours, the empty frames by setting, and that it
// is drawn from the ratio-1 previews the pictures hold.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/ZUFEditorApp.h"
#include "app/ZUFEditorDoc.h"
#include "foundation/Folders.h"
#include "foundation/TempFolders.h"
#include "layout/BackgroundImageFrameItem.h"
#include "layout/InsertImageFrameItem.h"
#include "layout/LayoutManager.h"
#include "layout/LineItem.h"
#include "tests/editor/PictureDocumentFixture.h"
#include "tests/editor/PictureFixtures.h"

using namespace picturefixture;

namespace {

// Colours are 0xRRGGBB, the order RgbAt packs them in: the canvas beside the page, the page
// itself, and an empty frame under setting 2.
constexpr std::uint32_t kCanvas = 0xE5E5E5;
constexpr std::uint32_t kWhite = 0xFFFFFF;
constexpr std::uint32_t kGrey = 0xA0A0A0;

std::uint32_t RgbAt(const outsidereader::Rgb& rgb, int x, int y) {
  const std::uint8_t* p = rgb.At(x, y);
  return static_cast<std::uint32_t>(p[0]) << 16 | static_cast<std::uint32_t>(p[1]) << 8 | p[2];
}

// Within JPEG error of the colour (quality 100).
bool Near(std::uint32_t a, std::uint32_t b) {
  // Compares blue, green and red in turn as signed numbers, so a darker channel gives a negative
  // difference instead of wrapping. A difference of 6 passes and 7 fails; canvas and white are 26
  // apart per channel (229 against 255), so they cannot be confused.
  for (int shift = 0; shift <= 16; shift += 8) {
    const int d = static_cast<int>((a >> shift) & 255) - static_cast<int>((b >> shift) & 255);
    if (d > 6 || d < -6) return false;
  }
  return true;
}

class DocThumbnail : public PictureDocumentFixture {
 protected:
  outsidereader::Rgb Write(const std::string& name) {
    const std::string path = TestPath(name);
    // EXPECT, because gtest's ASSERT macros cannot be used in a function that returns a value.
    // Decoding goes on after a failed write, so callers check rgb.ok before they read pixels.
    EXPECT_TRUE(Doc()->WriteThumbnailFile(path, 0));
    return Decode(path);
  }
};

}  // namespace

// The longer side becomes 160 and the other follows the page's shape: A4 is 2976 x 4209 dots, and
// 2976 * 160 / 4209 gives 113. The panoramic page would be only 56 wide, so it lies on a canvas of
// 80 with (80 - 56) / 2 = 12 on each side.
TEST_F(DocThumbnail, PageSizesGiveTheirPictures) {
  struct Case {
    const char* why;
    int paper;
    int direction;
    int width, height;
    RECT page;  // where the white page lies on the canvas
  };
  const Case cases[] = {
      {"A4 portrait", 3, 0, 113, 160, {0, 0, 113, 160}},
      {"A4 landscape", 3, 1, 160, 113, {0, 0, 160, 113}},
      {"panoramic: 56 wide, centred on 80", 12, 0, 80, 160, {12, 0, 68, 160}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    ASSERT_TRUE(Doc()->SetPaper(c.paper, c.direction, 0, 500, FALSE));
    const outsidereader::Rgb rgb = Write(std::string("thumb") + std::to_string(c.paper) + ".usf");
    ASSERT_TRUE(rgb.ok);
    EXPECT_EQ(rgb.width, c.width);
    EXPECT_EQ(rgb.height, c.height);
    const int y = c.height / 2;
    EXPECT_TRUE(Near(RgbAt(rgb, c.page.left, y), kWhite));
    // The right edge is exclusive: for the panoramic page 68 is already canvas and 67 is the last
    // white column.
    EXPECT_TRUE(Near(RgbAt(rgb, c.page.right - 1, y), kWhite));
    // Only a page narrower than its canvas has strips to look at. The probes, columns 10 and 69,
    // skip the column next to the edge, where JPEG may mix the two colours.
    if (c.page.left > 0) {
      EXPECT_TRUE(Near(RgbAt(rgb, c.page.left - 2, y), kCanvas));
      EXPECT_TRUE(Near(RgbAt(rgb, c.page.right + 1, y), kCanvas));
    }
  }
}

TEST_F(DocThumbnail, EmptyFramesFollowTheInsertFrameImageSetting) {
  auto frame = std::make_unique<CInsertImageFrameItem>();
  const RECT r{600, 600, 2000, 2400};  // about (23, 23) to (77, 92) at 160 / 4209
  frame->SetRect(&r);
  frame->SetFrameNumber(1);
  frame->SetHidden(FALSE);
  // release() hands the raw pointer over and leaves the unique_ptr null, so everything is set on
  // the frame before this call.
  ASSERT_TRUE(Layout()->AddItem(0, frame.release()));
  struct Case {
    const char* why;
    int setting;
    std::uint32_t centre;
  };
  const Case cases[] = {
      {"2: grey", 2, kGrey},
      {"3: nothing, the page stays white", 3, kWhite},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    // The same frame stays on the page and only the setting changes between writes, so a different
    // centre colour comes from the setting alone.
    ASSERT_TRUE(App()->SetInsertFrameImage(c.setting));
    const outsidereader::Rgb rgb = Write("frame" + std::to_string(c.setting) + ".usf");
    ASSERT_TRUE(rgb.ok);
    EXPECT_TRUE(Near(RgbAt(rgb, 50, 60), c.centre)) << std::hex << RgbAt(rgb, 50, 60);
    EXPECT_TRUE(Near(RgbAt(rgb, 10, 10), kWhite));
  }
  // 0: the frame shows the program's stand-in picture instead.
  ASSERT_TRUE(App()->SetInsertFrameImage(0));
  const outsidereader::Rgb rgb = Write("frame0.usf");
  ASSERT_TRUE(rgb.ok);
  // Neither white nor grey shows that something else was drawn, without tying the test to that
  // picture's colours.
  EXPECT_FALSE(Near(RgbAt(rgb, 50, 60), kWhite));
  EXPECT_FALSE(Near(RgbAt(rgb, 50, 60), kGrey));
}

TEST_F(DocThumbnail, ItemsBeyondThePageAreCutAtItsEdge) {
  ASSERT_TRUE(Doc()->SetPaper(12, 0, 0, 500, FALSE));  // panoramic: the page lies at x 12..67
  ASSERT_TRUE(App()->SetInsertFrameImage(2));
  auto frame = std::make_unique<CInsertImageFrameItem>();
  // Reaches past the page on both sides, so a frame cut only at the canvas edge would turn the
  // strips at x 5 and 75 grey.
  const RECT r{-2000, 1000, 5000, 3000};
  frame->SetRect(&r);
  frame->SetHidden(FALSE);
  ASSERT_TRUE(Layout()->AddItem(0, frame.release()));
  const outsidereader::Rgb rgb = Write("cut.usf");
  ASSERT_TRUE(rgb.ok);
  EXPECT_TRUE(Near(RgbAt(rgb, 14, 40), kGrey));
  EXPECT_TRUE(Near(RgbAt(rgb, 65, 40), kGrey));
  EXPECT_TRUE(Near(RgbAt(rgb, 5, 40), kCanvas));
  EXPECT_TRUE(Near(RgbAt(rgb, 75, 40), kCanvas));
}

// The pictures are drawn from the previews their items hold, as a screen of ratio 1 has them,
// whatever screen the previews were made for, and their working copies are not read again: with
// the working copies gone the thumbnail is the same, on a screen of ratio 1 and of ratio 2.
TEST_F(DocThumbnail, IsDrawnFromTheRatioOnePreviewsTheItemsHold) {
  // The ratio is static and outlives the test. The destructor puts it back even when an ASSERT
  // returns early, so later tests do not inherit 2.0.
  struct Restore {
    ~Restore() { CImageFrameItem::SetPreviewDevicePixelRatio(1.0); }
  } restore;
  const std::string picture = WriteGradientJpeg("picture.jpg", 1700, 1200);
  const struct {
    const char* why;
    std::function<std::unique_ptr<CImageFrameItem>()> make;
  } cases[] = {
      {"background", [] { return std::make_unique<CBackgroundImageFrameItem>(); }},
      {"photo frame", [] { return std::make_unique<CInsertImageFrameItem>(); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.why);
    // Filled in the 1.0 pass and kept for the 2.0 pass, so 1.0 has to come first in the list. In
    // that first pass the drawing is compared with itself; the later comparisons carry the test.
    std::string atOne;
    for (double ratio : {1.0, 2.0}) {
      SCOPED_TRACE(ratio);
      // Set before the item is made and loaded, so that its previews are prepared under this
      // ratio.
      CImageFrameItem::SetPreviewDevicePixelRatio(ratio);
      Layout()->Clear();
      std::unique_ptr<CImageFrameItem> item = c.make();
      const RECT r{100, 100, 2000, 1500};
      item->SetRect(&r);
      ASSERT_EQ(item->LoadImageFile(picture), 0);
      item->SetHidden(FALSE);
      // Fetched while the unique_ptr still holds the item; after release() it is null.
      const std::string workCopy = item->GetWorkFilePath();
      ASSERT_TRUE(Layout()->AddItem(0, item.release()));
      const std::string path = TestPath("thumb.usf");
      ASSERT_TRUE(Doc()->WriteThumbnailFile(path, 0));
      const std::string drawn = Bytes(path);
      ASSERT_FALSE(drawn.empty());
      if (ratio == 1.0) atOne = drawn;
      // A plain == inside EXPECT_TRUE keeps the files' binary bytes out of the failure output.
      EXPECT_TRUE(drawn == atOne) << "the thumbnail differs from the one drawn at 100 %";
      // With the first thumbnail left in place, a second write that did nothing would still
      // compare equal.
      ASSERT_TRUE(DeleteFileForce(path));
      ASSERT_TRUE(DeleteFileForce(workCopy));
      ASSERT_TRUE(Doc()->WriteThumbnailFile(path, 0));
      EXPECT_TRUE(Bytes(path) == atOne) << "the thumbnail changed with the working copy gone";
    }
  }
}

TEST_F(DocThumbnail, AFailedWriteLeavesNoFile) {
  const std::string path = TestPath("missing-folder\\THUMB.USF");
  EXPECT_FALSE(Doc()->WriteThumbnailFile(path, 0));
  EXPECT_FALSE(FileExists(path));
}

TEST_F(DocThumbnail, TheUserPictureSettingDrawsTheFrameTemplateWhileItsFolderExists) {
  std::string folder;
  // Has to come before the document below is constructed, since the constructor picks up the
  // folder's picture.
  ASSERT_TRUE(WriteRedUserPicture(&folder));
  CZUFEditorDoc doc;  // takes the folder's picture as its frame template
  ASSERT_TRUE(doc.SetPaper(3, 0, 0, 500, FALSE));
  auto frame = std::make_unique<CInsertImageFrameItem>();
  const RECT r{600, 600, 2000, 2400};
  frame->SetRect(&r);
  frame->SetFrameNumber(1);
  frame->SetHidden(FALSE);
  ASSERT_TRUE(doc.GetLayoutManager()->AddItem(0, frame.release()));
  ASSERT_TRUE(App()->SetInsertFrameImage(1));
  const RECT templateRect = doc.GetFrameTemplate()->GetRect(FALSE);

  struct Case {
    const char* why;
    bool folderKept;
    std::uint32_t inside;
  };
  const Case cases[] = {
      {"the template's picture", true, 0xFF0000},
      {"no folder: nothing is drawn", false, kWhite},
  };
  // The order of the cases matters, because the folder is deleted for good. By the second case the
  // document already holds its template, so a white frame shows that the folder's existence counts
  // at the time of writing.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    if (!c.folderKept) {
      ASSERT_TRUE(DeleteFolder(folder));
    }
    const std::string path = TestPath(std::string("user") + (c.folderKept ? "1" : "0") + ".usf");
    ASSERT_TRUE(doc.WriteThumbnailFile(path, 0));
    const outsidereader::Rgb rgb = Decode(path);
    ASSERT_TRUE(rgb.ok);
    // The frame covers about x 23 to 76 and y 23 to 91 in the thumbnail, so this point lies well
    // inside it.
    EXPECT_TRUE(Near(RgbAt(rgb, 35, 45), c.inside)) << std::hex << RgbAt(rgb, 35, 45);
    // The template lends its place and gets it back.
    const RECT now = doc.GetFrameTemplate()->GetRect(FALSE);
    EXPECT_EQ(now.left, templateRect.left);
    EXPECT_EQ(now.bottom, templateRect.bottom);
  }
}
