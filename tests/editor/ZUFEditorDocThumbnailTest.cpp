// The companion thumbnail: its size rule, its colours, the empty frames by setting, and that it
// is drawn from the previews alone.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "app/ZUFEditorApp.h"
#include "app/ZUFEditorDoc.h"
#include "foundation/Folders.h"
#include "layout/BackgroundImageFrameItem.h"
#include "layout/InsertImageFrameItem.h"
#include "layout/LayoutManager.h"
#include "layout/LineItem.h"
#include "tests/editor/PictureDocumentFixture.h"
#include "tests/editor/PictureFixtures.h"

using namespace picturefixture;

namespace {

constexpr std::uint32_t kCanvas = 0xE5E5E5;
constexpr std::uint32_t kWhite = 0xFFFFFF;
constexpr std::uint32_t kGrey = 0xA0A0A0;

std::uint32_t RgbAt(const outsidereader::Rgb& rgb, int x, int y) {
  const std::uint8_t* p = rgb.At(x, y);
  return static_cast<std::uint32_t>(p[0]) << 16 | static_cast<std::uint32_t>(p[1]) << 8 | p[2];
}

// Within JPEG error of the colour (quality 100).
bool Near(std::uint32_t a, std::uint32_t b) {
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
    EXPECT_TRUE(Doc()->WriteThumbnailFile(path, 0));
    return Decode(path);
  }
};

}  // namespace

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
    EXPECT_TRUE(Near(RgbAt(rgb, c.page.right - 1, y), kWhite));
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
  EXPECT_FALSE(Near(RgbAt(rgb, 50, 60), kWhite));
  EXPECT_FALSE(Near(RgbAt(rgb, 50, 60), kGrey));
}

TEST_F(DocThumbnail, ItemsBeyondThePageAreCutAtItsEdge) {
  ASSERT_TRUE(Doc()->SetPaper(12, 0, 0, 500, FALSE));  // panoramic: the page lies at x 12..67
  ASSERT_TRUE(App()->SetInsertFrameImage(2));
  auto frame = std::make_unique<CInsertImageFrameItem>();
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

TEST_F(DocThumbnail, IsDrawnFromThePreviewsAlone) {
  auto background = std::make_unique<CBackgroundImageFrameItem>();
  const RECT br{100, 100, 2000, 1500};
  background->SetRect(&br);
  ASSERT_EQ(background->LoadImageFile(WriteGradientJpeg("bg.jpg", 640, 480)), 0);
  background->SetHidden(FALSE);
  CBackgroundImageFrameItem* b = background.get();
  ASSERT_TRUE(Layout()->AddItem(0, background.release()));
  auto frame = std::make_unique<CInsertImageFrameItem>();
  const RECT fr{500, 1800, 2500, 3800};
  frame->SetRect(&fr);
  ASSERT_EQ(frame->LoadImageFile(WriteGradientJpeg("photo.jpg", 800, 800)), 0);
  frame->SetHidden(FALSE);
  CInsertImageFrameItem* f = frame.get();
  ASSERT_TRUE(Layout()->AddItem(0, frame.release()));

  const std::string before = TestPath("before.usf");
  ASSERT_TRUE(Doc()->WriteThumbnailFile(before, 0));
  ASSERT_TRUE(DeleteFileForce(b->GetWorkFilePath()));
  ASSERT_TRUE(DeleteFileForce(f->GetWorkFilePath()));
  const std::string after = TestPath("after.usf");
  ASSERT_TRUE(Doc()->WriteThumbnailFile(after, 0));
  EXPECT_EQ(Bytes(after), Bytes(before));
  EXPECT_FALSE(Bytes(before).empty());
}

TEST_F(DocThumbnail, AFailedWriteLeavesNoFile) {
  const std::string path = TestPath("missing-folder\\THUMB.USF");
  EXPECT_FALSE(Doc()->WriteThumbnailFile(path, 0));
  EXPECT_FALSE(FileExists(path));
}
