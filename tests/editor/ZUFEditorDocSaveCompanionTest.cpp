// A save whose frame folder takes the new files but whose companion folder refuses them (locked
// against writes by its modes, or mounted read-only on its own): nothing of the frame changes,
// the frame file included, and the user reads which folder refused and why.
#include <gtest/gtest.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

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
#include "tests/common/FileTree.h"
#include "tests/common/NobodyUser.h"
#include "tests/editor/PictureDocumentFixture.h"
#include "tests/editor/ReadOnlyBind.h"
#include "tests/editor/PictureFixtures.h"

using namespace picturefixture;

namespace {

constexpr int kSaveFailed = 291;

enum class Lock { kModes, kReadOnlyMount };

// Everything below folder, folder included, given to the nobody user.
void GiveToNobody(const std::string& folder) {
  EXPECT_EQ(lchown(folder.c_str(), zuftest::kNobody, zuftest::kNobody), 0);
  for (const auto& entry : std::filesystem::recursive_directory_iterator(folder))
    EXPECT_EQ(lchown(entry.path().c_str(), zuftest::kNobody, zuftest::kNobody), 0);
}

// The frame changed, so the new frame file differs from the old one: its photo frame moved,
// or the title of a set without one.
void ChangeFrame(CZUFEditorDoc* doc) {
  CLayoutManager* layout = doc->GetLayoutManager();
  for (int i = 0; CLayoutItem* item = layout->GetItemAt(i); ++i) {
    if (dynamic_cast<CInsertImageFrameItem*>(item)) {
      RECT r{150, 1250, 750, 1700};
      item->SetRect(&r);
      return;
    }
  }
  EXPECT_TRUE(doc->SetLayoutTitle("changed"));
}

struct Kind {
  const char* name;
  bool camera;
};
const Kind kKinds[] = {{"page.zuk", false}, {"single.usd", false}, {"CAMERA_0.usm", true}};

class DocSaveCompanion : public PictureDocumentFixture {
 protected:
  // A camera set of its background, or a page of a background and a photo frame, saved at path.
  void SaveFrame(const std::string& path, bool camera) {
    if (camera) {
      ASSERT_TRUE(Doc()->NewDSCFrame(0));
      AddLoadedPicture(std::make_unique<CBackgroundImageFrameItem>(),
                       WriteGradientJpeg("cam.jpg", 640, 480), Layout()->GetPrintableRect());
    } else {
      ASSERT_TRUE(Doc()->NewSingleFrame(3, 0, 0));
      AddLoadedPicture(std::make_unique<CBackgroundImageFrameItem>(),
                       WriteGradientJpeg("back.jpg", 640, 480), RECT{50, 50, 1650, 1250});
      auto frame = std::make_unique<CInsertImageFrameItem>();
      frame->SetFrameNumber(1);
      AddLoadedPicture(std::move(frame), WriteGradientJpeg("photo.jpg", 800, 600),
                       RECT{100, 1300, 700, 1750});
    }
    ASSERT_TRUE(Doc()->OnSaveDocument(path)) << testing::PrintToString(BoxIds());
    Layout()->Clear();
  }

  // Saves a frame of each kind in a folder of its own, locks its companion folder and saves the
  // frame again, changed; the save must fail, name the folder with why, and change no file.
  // The mount lock runs as root; false when no mount can be made.
  bool CheckEachKind(const zuftest::SharedTmpFolder& shared, Lock lock) {
    const char* const why = lock == Lock::kModes
                                ? "」に書き込む権限がないため、ファイルを書き込めません。"
                                : "」は読み取り専用のディスクにあるため、ファイルを書き込めません。";
    for (const Kind& kind : kKinds) {
      const char* name = kind.name;
      SCOPED_TRACE(name);
      const std::string folder = shared.Folder() + "/" + (lock == Lock::kModes ? "modes-" : "mount-") + name;
      std::filesystem::create_directories(folder);
      const std::string path = fs::FromNativePath(folder + "/" + name);
      const std::string companion = fs::ToNativePath(Doc()->GetCompanionFolder(path));
      SaveFrame(path, kind.camera);
      if (HasFatalFailure()) return true;
      EXPECT_TRUE(std::filesystem::is_directory(companion));
      app_.AddRecentFile(path);
      ForgetBoxes();
      std::map<std::string, std::string> before;
      if (lock == Lock::kModes) {
        GiveToNobody(folder);
        EXPECT_EQ(chmod(companion.c_str(), 0555), 0);
        before = zuftest::FileTree(folder);
        const zuftest::AsNobody nobody(shared);
        EXPECT_TRUE(nobody.Ready());
        CZUFEditorDoc doc;
        EXPECT_TRUE(doc.OnOpenDocument(path)) << testing::PrintToString(BoxIds());
        EXPECT_EQ(BoxIds(), std::vector<int>{});
        ChangeFrame(&doc);
        EXPECT_FALSE(doc.OnSaveDocument(path));
      } else {
        before = zuftest::FileTree(folder);
        EXPECT_TRUE(Doc()->OnOpenDocument(path)) << testing::PrintToString(BoxIds());
        ChangeFrame(Doc());
        ForgetBoxes();
        const ReadOnlyBind bind(companion);
        if (!bind.Ready()) return false;
        EXPECT_FALSE(Doc()->OnSaveDocument(path));
      }
      EXPECT_EQ(BoxIds(), std::vector<int>{kSaveFailed});
      if (!modal_.boxes.empty()) {
        EXPECT_EQ(modal_.boxes[0].text, "ファイルを保存できませんでした。\n" +
                                            fs::ToNativePath(path) + "\nフォルダ「" + companion + why);
      }
      EXPECT_EQ(zuftest::FileTree(folder), before);
      EXPECT_TRUE(OnRecentFiles(path));
      chmod(companion.c_str(), 0755);
      Layout()->Clear();
    }
    return true;
  }
};

}  // namespace

// A companion folder copied with its modes from a read-only medium, or locked with chmod a-w:
// root writes everywhere, so the open and the save run as the nobody user.
TEST_F(DocSaveCompanion, ACompanionFolderTheUserMayNotWriteKeepsTheWholeFrameAndIsNamed) {
  if (geteuid() != 0) GTEST_SKIP() << "needs root to become another user";
  const zuftest::SharedTmpFolder shared;
  ASSERT_TRUE(shared.Ready());
  // The nobody user may not reach the checkout: its texts and pictures come from the fixture.
  ASSERT_NO_FATAL_FAILURE(UseShippedFilesIn(shared.Folder()));
  CheckEachKind(shared, Lock::kModes);
}

// The companion folder alone mounted read-only, where the machine allows mounts.
TEST_F(DocSaveCompanion, ACompanionFolderOnAReadOnlyMountKeepsTheWholeFrameAndIsNamed) {
  if (geteuid() != 0) GTEST_SKIP() << "needs root to mount";
  const zuftest::SharedTmpFolder shared;
  ASSERT_TRUE(shared.Ready());
  if (!CheckEachKind(shared, Lock::kReadOnlyMount)) GTEST_SKIP() << "no read-only mount can be made here";
}


// An earlier version staged its saves in "~save<n>.tmp" beside the frame and set old files
// aside in "~old<n>.tmp" in the companion folder, and a run cut off left them there. However
// many there are, and read-only or not, they stand in no save's way, and no save takes them. (A
// camera set's save replaces its companion folder whole, and always did.)
TEST_F(DocSaveCompanion, AnEarlierVersionsHelpersNeverStandInTheWayOfASave) {
  for (const Kind& kind : kKinds) {
    if (kind.camera) continue;
    SCOPED_TRACE(kind.name);
    const std::string folder = zuftest::TempFolder() + "/helpers-" + kind.name;
    std::filesystem::create_directories(folder);
    const std::string path = fs::FromNativePath(folder + "/" + kind.name);
    const std::string companion = fs::ToNativePath(Doc()->GetCompanionFolder(path));
    SaveFrame(path, kind.camera);
    ASSERT_FALSE(HasFatalFailure());
    for (int n = 0; n <= 1000; ++n) {
      const std::string tmp = std::to_string(n) + ".tmp";
      zuftest::WriteNativeFile(folder + "/~save" + tmp, "");
      std::filesystem::create_directory(companion + "/~old" + tmp);
    }
    ASSERT_EQ(chmod((folder + "/~save7.tmp").c_str(), 0444), 0);
    zuftest::WriteNativeFile(companion + "/~old8.tmp/Image001.jpg", "set aside");
    ASSERT_EQ(chmod((companion + "/~old8.tmp/Image001.jpg").c_str(), 0444), 0);
    ASSERT_TRUE(Doc()->OnOpenDocument(path)) << testing::PrintToString(BoxIds());
    ChangeFrame(Doc());
    const std::string frameFile = zuftest::ReadNativeFile(fs::ToNativePath(path));
    ForgetBoxes();
    EXPECT_TRUE(Doc()->OnSaveDocument(path)) << testing::PrintToString(BoxIds());
    EXPECT_EQ(BoxIds(), std::vector<int>{});
    EXPECT_NE(zuftest::ReadNativeFile(fs::ToNativePath(path)), frameFile);
    for (int n = 0; n <= 1000; n += 250) {
      const std::string tmp = std::to_string(n) + ".tmp";
      EXPECT_TRUE(std::filesystem::exists(folder + "/~save" + tmp));
      EXPECT_TRUE(std::filesystem::is_directory(companion + "/~old" + tmp));
    }
    EXPECT_EQ(zuftest::ReadNativeFile(companion + "/~old8.tmp/Image001.jpg"), "set aside");
    chmod((companion + "/~old8.tmp/Image001.jpg").c_str(), 0644);
    Layout()->Clear();
  }
}
