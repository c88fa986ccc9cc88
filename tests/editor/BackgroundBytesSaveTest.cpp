// A background picture read from its frame's EFF file and left as it was is saved as that
// file's bytes, as a photo is: opening and saving a frame again and again never encodes it anew,
// which would lose a little at every save. One whose transparency changed is encoded from its
// working copy, and so is one whose file changed since it was read.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "ImageProcessing/Image.h"
#include "dialogs/ArtworkResources.h"
#include "dialogs/CDialog.h"
#include "dialogs/DialogTemplate.h"
#include "foundation/MemoryBlock.h"
#include "layout/BackgroundImageFrameItem.h"
#include "layout/LayoutManager.h"
#include "picture/TransparencyPictureView.h"
#include "platform/Fs.h"
#include "tests/editor/PictureDocumentFixture.h"
#include "tests/editor/PictureFixtures.h"
#include "tests/layout/FakeLayoutServices.h"

using namespace picturefixture;

namespace {

const DialogTemplate kHost{9902, 400, 300, "host", {}};
constexpr int kWidth = 320, kHeight = 240;

class BackgroundBytes : public PictureDocumentFixture {
 protected:
  BackgroundBytes()
      : cursors_(fs::FromNativePath(std::string(ZUF_SOURCE_ROOT) + "/res")),
        previousCursors_(GetCursorProvider()),
        previousLayout_(GetLayoutServices()) {
    SetCursorProvider(&cursors_);
    SetLayoutServices(&layout_);
  }
  ~BackgroundBytes() override {
    SetLayoutServices(previousLayout_);
    SetCursorProvider(previousCursors_);
  }

  // A page with a gradient background, saved once: the frame a user then opens.
  void SaveFirstGeneration() {
    AddLoadedPicture(std::make_unique<CBackgroundImageFrameItem>(),
                     WriteGradientJpeg("back.jpg", kWidth, kHeight), RECT{50, 50, 1650, 1250});
    ASSERT_TRUE(Doc()->OnSaveDocument(Frame()));
  }
  static std::string Frame() { return TestPath("page.zuk"); }
  static std::string Picture(const std::string& frame = "page") {
    return Bytes(TestPath(frame) + "\\Image000.eff");
  }
  static std::string Thumbnail() { return Bytes(TestPath("page") + "\\THUMB.USF"); }
  CBackgroundImageFrameItem* Background() {
    return dynamic_cast<CBackgroundImageFrameItem*>(Layout()->GetItemAt(0));
  }

  // The transparency editor's commit of the top-left quarter made fully transparent, run as the
  // editor's OK does: through the layout's command, with its undo record.
  void ClearTopLeftQuarter() {
    CBackgroundImageFrameItem* background = Background();
    ASSERT_NE(background, nullptr);
    background->SetSelected(TRUE);
    bool committed = false;
    layout_.editorAnswer = IDOK;
    layout_.editorHook = [&committed](CLayoutItem* item) {
      CDialog host(&kHost);
      CTransparencyPictureView view;
      if (view.Create(&host, 0, 0) != 1) return;
      if (view.InitFromItem(static_cast<CImageFrameItem*>(item)) != 1) return;
      view.resize(400, 300);
      view.SetZoom(100, 0, 0);
      view.SetBlurRadius(0);
      view.SetLevel(100);
      if (view.ApplyShape(RECT{0, 0, kWidth / 2, kHeight / 2}) != 1) return;
      committed = view.Commit() == 1;
    };
    ASSERT_TRUE(Layout()->EditTransparency(nullptr));
    layout_.editorHook = nullptr;
    ASSERT_TRUE(committed);
  }

  // The transparency of the saved picture at (x, y), counted from the top: 0 opaque.
  static int MaskAt(const std::string& frame, int x, int y) {
    BYTE* pixels = nullptr;
    int size[2] = {0, 0};
    const int read = CImage::ReadRawFile(TestPath(frame) + "\\Image000.eff", &pixels, nullptr, size, nullptr);
    EXPECT_EQ(read, IMG_OK);
    if (read != IMG_OK || !pixels) return -1;
    EXPECT_EQ(size[0], kWidth);
    EXPECT_EQ(size[1], kHeight);
    const int mask = pixels[(static_cast<std::size_t>(size[1] - 1 - y) * size[0] + x) * 4 + 3];
    FreeVirtualMemory(pixels);
    return mask;
  }

  ArtworkResourceProvider cursors_;
  FakeLayoutServices layout_;

 private:
  CursorProvider* previousCursors_;
  LayoutServices* previousLayout_;
};

TEST_F(BackgroundBytes, AnUnchangedBackgroundIsSavedAsItsFilesBytesGenerationAfterGeneration) {
  ASSERT_NO_FATAL_FAILURE(SaveFirstGeneration());
  const std::string first = Picture();
  ASSERT_FALSE(first.empty());
  std::string thumbnail;
  for (int generation = 2; generation <= 3; ++generation) {
    SCOPED_TRACE("generation " + std::to_string(generation));
    ASSERT_TRUE(Doc()->OnOpenDocument(Frame()));
    ASSERT_NE(Background(), nullptr);
    ASSERT_TRUE(Doc()->OnSaveDocument(Frame()));
    EXPECT_TRUE(Picture() == first) << Picture().size() << " bytes, were " << first.size();
    // The page drawn from the same picture: the same thumbnail.
    if (generation > 2) {
      EXPECT_TRUE(Thumbnail() == thumbnail);
    }
    thumbnail = Thumbnail();
  }
  // Saved under another name, and again there once it is that frame's picture.
  ASSERT_TRUE(Doc()->OnSaveDocument(TestPath("copy.zuk")));
  EXPECT_TRUE(Picture("copy") == first);
  ASSERT_TRUE(Doc()->OnSaveDocument(TestPath("copy.zuk")));
  EXPECT_TRUE(Picture("copy") == first);
  EXPECT_EQ(BoxIds(), std::vector<int>{});
}

TEST_F(BackgroundBytes, ANewTransparencyIsEncodedAndItsUndoGivesTheOldBytesBack) {
  ASSERT_NO_FATAL_FAILURE(SaveFirstGeneration());
  const std::string first = Picture();
  ASSERT_TRUE(Doc()->OnOpenDocument(Frame()));
  EXPECT_LT(MaskAt("page", 40, 30), 16);

  // Changed, then taken back before any save: the working copy is the file's again.
  ASSERT_NO_FATAL_FAILURE(ClearTopLeftQuarter());
  ASSERT_TRUE(Layout()->Undo());
  ASSERT_TRUE(Doc()->OnSaveDocument(Frame()));
  EXPECT_TRUE(Picture() == first);

  // Done again: the picture is encoded anew and shows the change.
  ASSERT_TRUE(Layout()->Undo());
  ASSERT_TRUE(Doc()->OnSaveDocument(Frame()));
  const std::string changed = Picture();
  EXPECT_FALSE(changed == first);
  EXPECT_GT(MaskAt("page", 40, 30), 240);
  EXPECT_LT(MaskAt("page", 3 * kWidth / 4, 3 * kHeight / 4), 16);

  // Taken back after that save: the file now holds the change, so the picture is encoded from
  // the working copy, without it.
  ASSERT_TRUE(Layout()->Undo());
  ASSERT_TRUE(Doc()->OnSaveDocument(Frame()));
  EXPECT_FALSE(Picture() == changed);
  EXPECT_LT(MaskAt("page", 40, 30), 16);
  EXPECT_EQ(BoxIds(), std::vector<int>{});
}

TEST_F(BackgroundBytes, APictureFileChangedSinceItWasReadIsNotCopied) {
  // Another frame's background, of another size.
  AddLoadedPicture(std::make_unique<CBackgroundImageFrameItem>(),
                   WriteGradientJpeg("other.jpg", 200, 400), RECT{50, 50, 1650, 1250});
  ASSERT_TRUE(Doc()->OnSaveDocument(TestPath("other.zuk")));
  const std::string foreign = Picture("other");
  Layout()->Clear();
  ASSERT_NO_FATAL_FAILURE(SaveFirstGeneration());

  ASSERT_TRUE(Doc()->OnOpenDocument(Frame()));
  // The file is replaced behind the open frame.
  zuftest::WriteNativeFile(fs::ToNativePath(TestPath("page") + "\\Image000.eff"), foreign);
  ASSERT_TRUE(Doc()->OnSaveDocument(Frame()));
  EXPECT_FALSE(Picture() == foreign);
  EXPECT_LT(MaskAt("page", 40, 30), 16);  // read back at the page's own size
}

}  // namespace
