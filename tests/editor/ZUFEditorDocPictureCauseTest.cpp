// A frame with a picture the page cannot take for a cause that is not the picture's content: a
// picture of its companion folder the user may not read (mode 0; root reads every file, so that
// part runs as the nobody user), and a picture that cannot get its memory (an address-space
// limit). The user reads which picture and why, never "adjusted, check before saving" (169) nor
// "read-only" (180); nothing of the frame on disk changes, and it stays on the recent files.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "app/ZUFEditorDoc.h"
#include "layout/BackgroundImageFrameItem.h"
#include "layout/InsertImageFrameItem.h"
#include "layout/LayoutManager.h"
#include "platform/Fs.h"
#include "tests/common/AddressSpaceLimit.h"
#include "tests/common/FileTree.h"
#include "tests/common/NobodyUser.h"
#include "tests/editor/PictureDocumentFixture.h"
#include "tests/editor/PictureFixtures.h"

using namespace picturefixture;

namespace {

constexpr int kOpenRefused = 297;
constexpr int kSaveFailed = 291;
constexpr int kUnreadablePictures = 315;
// Far below what a whole 4000 x 3000 picture needs, far above the rest of an open.
constexpr std::size_t kHeadroom = 24u << 20;

enum class Which { kBackground, kPhoto };

class DocPictureCause : public PictureDocumentFixture {
 protected:
  // A page of a background and a photo frame, which of them w x h and the other 800 x 600, saved
  // at path (native); the page is emptied after. The companion folder's picture of which comes
  // back (native).
  std::string SavePage(const std::string& path, int w, int h, Which which) {
    const bool back = which == Which::kBackground;
    EXPECT_TRUE(Doc()->NewSingleFrame(3, 0, 0));
    AddLoadedPicture(std::make_unique<CBackgroundImageFrameItem>(),
                     WriteGradientJpeg("back.jpg", back ? w : 800, back ? h : 600),
                     RECT{50, 50, 1650, 1250});
    auto frame = std::make_unique<CInsertImageFrameItem>();
    frame->SetFrameNumber(1);
    AddLoadedPicture(std::move(frame),
                     WriteGradientJpeg("photo.jpg", back ? 800 : w, back ? 600 : h),
                     RECT{100, 1300, 700, 1750});
    EXPECT_TRUE(Doc()->OnSaveDocument(fs::FromNativePath(path)))
        << testing::PrintToString(BoxIds());
    Layout()->Clear();
    ForgetBoxes();
    // The background is kept as an EFF picture, the photo as a JPEG one.
    const std::string wanted = which == Which::kBackground ? ".eff" : ".jpg";
    const std::string companion =
        fs::ToNativePath(Doc()->GetCompanionFolder(fs::FromNativePath(path)));
    for (const auto& entry : std::filesystem::directory_iterator(companion))
      if (entry.path().extension() == wanted) return entry.path().string();
    ADD_FAILURE() << "no " << wanted << " picture in " << companion;
    return "";
  }
};

}  // namespace

// The page saved in a folder of shared, every file readable by all but which picture, which no
// one but root may read; the frame's path and that picture (native) come back.
struct UnreadableFrame {
  std::string native;
  std::string picture;
};

class DocUnreadablePicture : public DocPictureCause {
 protected:
  // Every part run as the nobody user reads its texts from shared, wherever the checkout lies.
  void SetUp() override {
    DocPictureCause::SetUp();
    if (shared_.Ready()) UseShippedFilesIn(shared_.Folder());
  }
  UnreadableFrame SaveWithUnreadable(Which which) {
    UnreadableFrame frame{shared_.Folder() + "/frames/page.zuk", ""};
    std::filesystem::create_directories(shared_.Folder() + "/frames");
    frame.picture = SavePage(frame.native, 800, 600, which);
    zuftest::OpenToReading(shared_.Folder() + "/frames");
    EXPECT_EQ(chmod(frame.picture.c_str(), 0), 0);
    app_.AddRecentFile(fs::FromNativePath(frame.native));
    return frame;
  }
  std::map<std::string, std::string> Files() const {
    return zuftest::FileTree(shared_.Folder() + "/frames");
  }
  zuftest::SharedTmpFolder shared_;
};

// The photo opens without its picture, named with its cause; the save that follows would replace
// a picture it never read, and says so by name instead of calling it read-only.
TEST_F(DocUnreadablePicture, APhotoIsNamedOnOpenAndOnTheSaveThatFollows) {
  if (geteuid() != 0) GTEST_SKIP() << "needs root to become another user";
  ASSERT_TRUE(shared_.Ready());
  const UnreadableFrame frame = SaveWithUnreadable(Which::kPhoto);
  const std::map<std::string, std::string> before = Files();
  const std::string path = fs::FromNativePath(frame.native);
  {
    const zuftest::AsNobody nobody(shared_);
    ASSERT_TRUE(nobody.Ready());
    CZUFEditorDoc doc;
    EXPECT_TRUE(doc.OnOpenDocument(path));
    EXPECT_FALSE(doc.OnSaveDocument(path));
  }
  ASSERT_EQ(BoxIds(), (std::vector<int>{kUnreadablePictures, kSaveFailed}));
  EXPECT_EQ(modal_.boxes[0].text, "次の画像を読み取れないため、表示できません。\n" + frame.picture +
                                      "\n画像を読み取る権限があるか確認してください。");
  EXPECT_EQ(
      modal_.boxes[1].text,
      "ファイルを保存できませんでした。\n" + frame.native + "\n画像「" + frame.picture +
          "」を読み取れないため、保存できません。画像を読み取る権限があるか確認してください。");
  EXPECT_EQ(Files(), before);
  EXPECT_TRUE(OnRecentFiles(path));
}

// A background is part of what the frame keeps: an open without it would lose it at the next
// save, so the open ends, naming it.
TEST_F(DocUnreadablePicture, ABackgroundEndsTheOpenNamingIt) {
  if (geteuid() != 0) GTEST_SKIP() << "needs root to become another user";
  ASSERT_TRUE(shared_.Ready());
  const UnreadableFrame frame = SaveWithUnreadable(Which::kBackground);
  const std::string path = fs::FromNativePath(frame.native);
  {
    const zuftest::AsNobody nobody(shared_);
    ASSERT_TRUE(nobody.Ready());
    CZUFEditorDoc doc;
    EXPECT_FALSE(doc.OnOpenDocument(path));
  }
  ASSERT_EQ(BoxIds(), std::vector<int>{kOpenRefused});
  EXPECT_EQ(modal_.boxes[0].text,
            "フレームファイルを開けませんでした。\n" + frame.native + "\n画像「" + frame.picture +
                "」を読み取れません。\n画像を読み取る権限があるか確認してください。");
  EXPECT_TRUE(OnRecentFiles(path));
}

// Memory that runs short while a frame opens: its picture is never dropped (a save would lose
// it); the open ends, naming the picture and memory as the cause, and what the open does to
// recover (a new page) runs under the same shortage. Once there is memory the frame opens whole.
TEST_F(DocPictureCause, APictureWithoutMemoryEndsTheOpenNamingItAndNothingIsLost) {
  std::filesystem::create_directories(zuftest::TempFolder() + "/frames");
  const struct Case {
    Which which;
    bool workers;  // pictures read ahead on the worker pool, or one after another on this thread
  } cases[] = {{Which::kBackground, false}, {Which::kPhoto, false}, {Which::kBackground, true}};
  for (const Case& c : cases) {
    const Which which = c.which;
    SCOPED_TRACE(std::string(which == Which::kBackground ? "background" : "photo") +
                 (c.workers ? ", read ahead" : ", one after another"));
    const std::string native = zuftest::TempFolder() + "/frames/page.zuk";
    const std::string picture = SavePage(native, 4000, 3000, which);
    const std::string path = fs::FromNativePath(native);
    const std::map<std::string, std::string> before =
        zuftest::FileTree(zuftest::TempFolder() + "/frames");
    app_.AddRecentFile(path);
    Doc()->SetPictureWorkers(c.workers);
    {
      const zuftest::AddressSpaceLimit limit(kHeadroom);
      ASSERT_TRUE(limit.Ready());
      EXPECT_FALSE(Doc()->OnOpenDocument(path));
      EXPECT_EQ(Layout()->CountItems(-1, -1, nullptr), 0);
    }
    ASSERT_EQ(BoxIds(), std::vector<int>{kOpenRefused});
    EXPECT_EQ(modal_.boxes[0].text, "フレームファイルを開けませんでした。\n" + native + "\n画像「" +
                                        picture +
                                        "」を読み込むためのメモリが足りません。\nほかのアプリケーシ"
                                        "ョンを終了してから、もう一度実行してください。");
    EXPECT_TRUE(OnRecentFiles(path));
    EXPECT_EQ(zuftest::FileTree(zuftest::TempFolder() + "/frames"), before);
    ForgetBoxes();
    ASSERT_TRUE(Doc()->OnOpenDocument(path)) << testing::PrintToString(BoxIds());
    EXPECT_EQ(Layout()->CountItems(-1, -1, nullptr), 2);
    Doc()->SetPictureWorkers(TRUE);
    Layout()->Clear();
  }
}
