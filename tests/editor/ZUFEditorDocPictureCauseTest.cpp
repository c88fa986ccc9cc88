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
#include "foundation/Paths.h"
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

// File > Save (Ctrl+S) checks the frame's path first: a picture of the companion folder the user
// may not read is named as unreadable, whether or not its write bit is set.
TEST_F(DocUnreadablePicture, TheFileSaveNamesAPictureThatCannotBeReadWhateverItsWriteBit) {
  if (geteuid() != 0) GTEST_SKIP() << "needs root to become another user";
  ASSERT_TRUE(shared_.Ready());
  const UnreadableFrame frame = SaveWithUnreadable(Which::kPhoto);
  const std::string path = fs::FromNativePath(frame.native);
  for (const mode_t mode : {mode_t{0}, mode_t{0200}}) {
    SCOPED_TRACE(mode);
    ASSERT_EQ(chmod(frame.picture.c_str(), mode), 0);
    const std::map<std::string, std::string> before = Files();
    ForgetBoxes();
    {
      const zuftest::AsNobody nobody(shared_);
      ASSERT_TRUE(nobody.Ready());
      CZUFEditorDoc doc;
      EXPECT_TRUE(doc.OnOpenDocument(path));
      ForgetBoxes();
      EXPECT_FALSE(doc.DoSave(nullptr, TRUE));
    }
    ASSERT_EQ(BoxIds(), std::vector<int>{kSaveFailed});
    EXPECT_EQ(
        modal_.boxes[0].text,
        "ファイルを保存できませんでした。\n" + frame.native + "\n画像「" + frame.picture +
            "」を読み取れないため、保存できません。画像を読み取る権限があるか確認してください。");
    EXPECT_EQ(Files(), before);
  }
}

// A frame may name its photo in another folder (a frame file written elsewhere). When the user
// may not read it, the open names it and leaves the frame empty; the save that follows never
// drops it without a word: a single frame, which names its photos where they are, names it
// again; a page, which keeps copies of its pictures, cannot copy it and refuses, naming it, with
// nothing on disk changed. Once the frame takes a picture, it no longer stands for the one it
// could not read.
TEST_F(DocUnreadablePicture, APhotoOutsideTheCompanionFolderIsNotDroppedBySaves) {
  if (geteuid() != 0) GTEST_SKIP() << "needs root to become another user";
  ASSERT_TRUE(shared_.Ready());
  const std::string photos = shared_.Folder() + "/photos";
  std::filesystem::create_directories(photos);
  const std::string outside = photos + "/outside.jpg";
  const std::string readable = photos + "/readable.jpg";
  std::filesystem::copy_file(fs::ToNativePath(WriteGradientJpeg("outside.jpg", 640, 480)), outside);
  std::filesystem::copy_file(outside, readable);
  const std::string frames = shared_.Folder() + "/frames";
  for (const char* name : {"single.usd", "page.zuk"}) {
    SCOPED_TRACE(name);
    const bool single = std::string(name) == "single.usd";
    std::filesystem::create_directories(frames);
    const std::string native = frames + "/" + name;
    // A single frame keeps no photo of its own: the look for a kept picture takes its background.
    SavePage(native, 800, 600, single ? Which::kBackground : Which::kPhoto);
    // The frame file made to name the outside photo for its photo frame.
    std::string text = zuftest::ReadNativeFile(native);
    std::string named = "DrawPicture(\"\",1,";
    if (!single) {
      const std::size_t jpg = text.find(".jpg\"");
      ASSERT_NE(jpg, std::string::npos) << text;
      const std::size_t quote = text.rfind('"', jpg);
      named = text.substr(quote + 1, jpg + 4 - quote - 1);
      std::filesystem::remove(frames + "/page/" + GetFileNamePart(named, TRUE));
    }
    const std::size_t at = text.find(named);
    ASSERT_NE(at, std::string::npos) << text;
    const std::string naming = single ? "DrawPicture(\"" + fs::FromNativePath(outside) + "\",1,"
                                      : fs::FromNativePath(outside);
    text.replace(at, named.size(), naming);
    zuftest::WriteNativeFile(native, text);
    zuftest::OpenToReading(shared_.Folder());
    // The single frame's folder is the user's, so that its save can go through.
    if (single) {
      ASSERT_EQ(chown(frames.c_str(), zuftest::kNobody, zuftest::kNobody), 0);
      for (const auto& entry : std::filesystem::recursive_directory_iterator(frames))
        ASSERT_EQ(lchown(entry.path().c_str(), zuftest::kNobody, zuftest::kNobody), 0);
    }
    ASSERT_EQ(chmod(outside.c_str(), 0), 0);
    const std::string path = fs::FromNativePath(native);
    app_.AddRecentFile(path);
    const std::map<std::string, std::string> before = Files();
    ForgetBoxes();
    {
      const zuftest::AsNobody nobody(shared_);
      ASSERT_TRUE(nobody.Ready());
      CZUFEditorDoc doc;
      EXPECT_TRUE(doc.OnOpenDocument(path));
      if (single) {
        EXPECT_TRUE(doc.OnSaveDocument(path));
        EXPECT_EQ(BoxIds(), std::vector<int>{kUnreadablePictures});
      } else {
        // The save itself, and File > Save with its checks first.
        EXPECT_FALSE(doc.OnSaveDocument(path));
        EXPECT_FALSE(doc.DoSave(nullptr, TRUE));
        ASSERT_EQ(BoxIds(), (std::vector<int>{kUnreadablePictures, kSaveFailed, kSaveFailed}));
        const std::string refused =
            "ファイルを保存できませんでした。\n" + native + "\n画像「" + outside +
            "」を読み取れないため、保存できません。画像を読み取る権限があるか確認してください。";
        EXPECT_EQ(modal_.boxes[1].text, refused);
        EXPECT_EQ(modal_.boxes[2].text, refused);
      }
      CInsertImageFrameItem* frame = nullptr;
      for (int i = 0; CLayoutItem* item = doc.GetLayoutManager()->GetItemAt(i); ++i)
        if (auto* f = dynamic_cast<CInsertImageFrameItem*>(item)) frame = f;
      ASSERT_NE(frame, nullptr);
      EXPECT_EQ(frame->GetImagePath(), "");
      EXPECT_EQ(frame->GetUnreadPicture(), fs::FromNativePath(outside));
      ASSERT_EQ(frame->LoadImageFile(fs::FromNativePath(readable)), CImageFrameItem::kLoadOk);
      EXPECT_EQ(frame->GetUnreadPicture(), "");
    }
    if (single) {
      EXPECT_NE(zuftest::ReadNativeFile(native).find(naming), std::string::npos)
          << "the photo was dropped: " << zuftest::ReadNativeFile(native);
    } else {
      EXPECT_EQ(Files(), before);
    }
    EXPECT_TRUE(OnRecentFiles(path));
    ASSERT_EQ(chmod(outside.c_str(), 0644), 0);
    std::filesystem::remove_all(frames);
  }
}

// A page with several photos the user may not read: its save names them all in one message, so
// that one mending lets the next save through; each is named once, although the open left it
// out and the companion folder holds it unreadable.
TEST_F(DocUnreadablePicture, ASaveNamesEveryPhotoItCannotReadAtOnce) {
  if (geteuid() != 0) GTEST_SKIP() << "needs root to become another user";
  ASSERT_TRUE(shared_.Ready());
  const std::string native = shared_.Folder() + "/frames/page.zuk";
  std::filesystem::create_directories(shared_.Folder() + "/frames");
  ASSERT_TRUE(Doc()->NewSingleFrame(3, 0, 0));
  AddLoadedPicture(std::make_unique<CBackgroundImageFrameItem>(), WriteGradientJpeg("back.jpg", 800, 600),
                   RECT{50, 50, 1650, 1250});
  for (int n = 1; n <= 3; ++n) {
    auto frame = std::make_unique<CInsertImageFrameItem>();
    frame->SetFrameNumber(n);
    AddLoadedPicture(std::move(frame), WriteGradientJpeg("photo" + std::to_string(n) + ".jpg", 320 + n, 240),
                     RECT{100 + 500 * (n - 1), 1300, 500 + 500 * (n - 1), 1750});
  }
  ASSERT_TRUE(Doc()->OnSaveDocument(fs::FromNativePath(native))) << testing::PrintToString(BoxIds());
  Layout()->Clear();
  std::vector<std::string> photos;
  for (const auto& entry : std::filesystem::directory_iterator(shared_.Folder() + "/frames/page"))
    if (entry.path().extension() == ".jpg") photos.push_back(entry.path().string());
  std::sort(photos.begin(), photos.end());
  ASSERT_EQ(photos.size(), 3u);
  zuftest::OpenToReading(shared_.Folder() + "/frames");
  // Two of the three.
  photos.erase(photos.begin() + 1);
  for (const std::string& photo : photos) ASSERT_EQ(chmod(photo.c_str(), 0), 0);
  const std::map<std::string, std::string> before = Files();
  const std::string path = fs::FromNativePath(native);
  ForgetBoxes();
  {
    const zuftest::AsNobody nobody(shared_);
    ASSERT_TRUE(nobody.Ready());
    CZUFEditorDoc doc;
    EXPECT_TRUE(doc.OnOpenDocument(path));
    ForgetBoxes();
    EXPECT_FALSE(doc.OnSaveDocument(path));
  }
  ASSERT_EQ(BoxIds(), std::vector<int>{kSaveFailed});
  EXPECT_EQ(modal_.boxes[0].text, "ファイルを保存できませんでした。\n" + native + "\n次の画像を読み取れないため、保存できません。\n" +
                                      photos[0] + "\n" + photos[1] +
                                      "\n画像を読み取る権限があるか確認してください。");
  EXPECT_EQ(Files(), before);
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
// A photo read on this thread is read whole. A picture read by rows (a background; a photo read
// ahead) holds a few rows and its preview at a time, from heaps the process already has, which
// an address-space limit cannot starve reliably: that shortage is provoked where the rows are
// taken (EFFFileRowsTest, PreparedPictureTest).
TEST_F(DocPictureCause, APictureWithoutMemoryEndsTheOpenNamingItAndNothingIsLost) {
  std::filesystem::create_directories(zuftest::TempFolder() + "/frames");
  const struct Case {
    Which which;
    bool workers;  // pictures read ahead on the worker pool, or one after another on this thread
  } cases[] = {{Which::kPhoto, false}};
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
