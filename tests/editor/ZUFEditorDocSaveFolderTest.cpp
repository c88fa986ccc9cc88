// A save that fails for a cause of the folder it writes into, on every kind of frame: a full
// file system, a read-only one, a folder the user may not write (a user who is not root). The
// user reads the file's name and, on the line after, what the folder refused, naming it; the
// frame's files stay byte for byte as they were and the frame stays on the recent files.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "app/ZUFEditorDoc.h"
#include "foundation/SaveFolderTrouble.h"
#include "layout/BackgroundImageFrameItem.h"
#include "layout/InsertImageFrameItem.h"
#include "layout/LayoutManager.h"
#include "platform/Fs.h"
#include "tests/common/FileTree.h"
#include "tests/common/NobodyUser.h"
#include "tests/common/TempFolderTrouble.h"
#include "tests/editor/PictureDocumentFixture.h"
#include "tests/editor/ReadOnlyBind.h"
#include "tests/editor/PictureFixtures.h"

using namespace picturefixture;

namespace {

constexpr int kSaveFailed = 291;

enum class Trouble { kFull, kReadOnly, kNoPermission };

const char* NameOf(Trouble trouble) {
  switch (trouble) {
    case Trouble::kFull: return "full";
    case Trouble::kReadOnly: return "read-only";
    case Trouble::kNoPermission: return "no permission";
  }
  return "";
}

// What the user reads about folder (native).
std::string Why(Trouble trouble, const std::string& folder) {
  switch (trouble) {
    case Trouble::kFull:
      return "フォルダ「" + folder + "」がいっぱいのため、ファイルを書き込めません。";
    case Trouble::kReadOnly:
      return "フォルダ「" + folder +
             "」は読み取り専用のディスクにあるため、ファイルを書き込めません。";
    case Trouble::kNoPermission: break;
  }
  return "フォルダ「" + folder + "」に書き込む権限がないため、ファイルを書き込めません。";
}

// Takes every byte left on the file system of folder with one file, for the object's life.
class Filler {
 public:
  explicit Filler(const std::string& folder) : path_(folder + "/filler") {
    const int fd = open(path_.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0) return;
    const std::string block(4096, 'f');
    while (write(fd, block.data(), block.size()) > 0) {
    }
    full_ = errno == ENOSPC;
    close(fd);
  }
  ~Filler() { std::filesystem::remove(path_); }
  Filler(const Filler&) = delete;
  Filler& operator=(const Filler&) = delete;
  bool Full() const { return full_; }

 private:
  std::string path_;
  bool full_ = false;
};

struct Kind {
  const char* name;
  bool camera;
};
const Kind kKinds[] = {
    {"page.zuk", false},    {"single.usd", false},  {"packed.fdp", false},
    {"CAMERA_0.usm", true}, {"CAMERA_1.fdp", true},
};

class DocSaveFolder : public PictureDocumentFixture {
 protected:
  // A camera set of its background, or a page of a background and a photo frame.
  void MakeFrame(bool camera) {
    if (camera) {
      ASSERT_TRUE(Doc()->NewDSCFrame(0));
      AddLoadedPicture(std::make_unique<CBackgroundImageFrameItem>(),
                       WriteGradientJpeg("cam.jpg", 640, 480), Layout()->GetPrintableRect());
      return;
    }
    ASSERT_TRUE(Doc()->NewSingleFrame(3, 0, 0));
    AddLoadedPicture(std::make_unique<CBackgroundImageFrameItem>(),
                     WriteGradientJpeg("back.jpg", 640, 480), RECT{50, 50, 1650, 1250});
    auto frame = std::make_unique<CInsertImageFrameItem>();
    frame->SetFrameNumber(1);
    AddLoadedPicture(std::move(frame), WriteGradientJpeg("photo.jpg", 800, 600),
                     RECT{100, 1300, 700, 1750});
  }
};

}  // namespace

TEST(SaveFolderTrouble, EachErrorOfTheFolderHasItsText) {
  const struct Case {
    int error;
    int text;
  } cases[] = {
      {ENOSPC, 310}, {EDQUOT, 311}, {EACCES, 312}, {EPERM, 312},
      {EROFS, 313},  {EFBIG, 314},  {EIO, 0},      {ENOENT, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.error);
    EXPECT_EQ(SaveFolderTroubleTextId(c.error), c.text);
  }
}

// Full (a small tmpfs filled up) and read-only (the folder bound over itself read-only), where
// the machine allows mounts; each kind in a folder of its own.
TEST_F(DocSaveFolder, ASaveTheFoldersFileSystemRefusesSaysWhyAndKeepsTheFrame) {
  int refused = 0;
  int n = 0;
  for (const Kind& kind : kKinds) {
    for (const Trouble trouble : {Trouble::kFull, Trouble::kReadOnly}) {
      SCOPED_TRACE(std::string(kind.name) + ", " + NameOf(trouble));
      const std::string folder = zuftest::TempFolder() + "/frames" + std::to_string(n++);
      const zuftest::SmallFolder small(folder, "size=2m");
      if (!small.Ready()) GTEST_SKIP() << small.Why();
      const std::string path = fs::FromNativePath(folder + "/" + kind.name);
      ASSERT_NO_FATAL_FAILURE(MakeFrame(kind.camera));
      ASSERT_TRUE(Doc()->OnSaveDocument(path)) << testing::PrintToString(BoxIds());
      const std::map<std::string, std::string> before = zuftest::FileTree(folder);
      app_.AddRecentFile(path);
      ForgetBoxes();
      {
        std::unique_ptr<Filler> filler;
        std::unique_ptr<ReadOnlyBind> bind;
        if (trouble == Trouble::kFull) {
          filler = std::make_unique<Filler>(folder);
          ASSERT_TRUE(filler->Full());
        } else {
          bind = std::make_unique<ReadOnlyBind>(folder);
          ASSERT_TRUE(bind->Ready());
        }
        EXPECT_FALSE(Doc()->OnSaveDocument(path));
      }
      ++refused;
      ASSERT_EQ(modal_.boxes.size(), 1u) << testing::PrintToString(BoxIds());
      EXPECT_EQ(modal_.boxes[0].textId, kSaveFailed);
      EXPECT_EQ(modal_.boxes[0].text, "ファイルを保存できませんでした。\n" +
                                          fs::ToNativePath(path) + "\n" + Why(trouble, folder));
      EXPECT_EQ(zuftest::FileTree(folder), before);
      EXPECT_TRUE(OnRecentFiles(path));
      // Mended, the save goes through.
      ForgetBoxes();
      EXPECT_TRUE(Doc()->OnSaveDocument(path)) << testing::PrintToString(BoxIds());
      Layout()->Clear();
    }
  }
  EXPECT_GT(refused, 0);
}

// A folder the user may read but not write: root writes everywhere, so the open and the save run
// as the nobody user.
TEST_F(DocSaveFolder, ASaveIntoAFolderTheUserMayNotWriteSaysWhyAndKeepsTheFrame) {
  if (geteuid() != 0) GTEST_SKIP() << "needs root to become another user";
  const zuftest::SharedTmpFolder shared;
  ASSERT_TRUE(shared.Ready());
  ASSERT_NO_FATAL_FAILURE(UseShippedFilesIn(shared.Folder()));
  int n = 0;
  for (const Kind& kind : kKinds) {
    SCOPED_TRACE(kind.name);
    const std::string folder = shared.Folder() + "/frames" + std::to_string(n++);
    std::filesystem::create_directories(folder);
    const std::string path = fs::FromNativePath(folder + "/" + kind.name);
    ASSERT_NO_FATAL_FAILURE(MakeFrame(kind.camera));
    ASSERT_TRUE(Doc()->OnSaveDocument(path)) << testing::PrintToString(BoxIds());
    Layout()->Clear();
    zuftest::OpenToReading(folder);
    const std::map<std::string, std::string> before = zuftest::FileTree(folder);
    app_.AddRecentFile(path);
    {
      const zuftest::AsNobody nobody(shared);
      ASSERT_TRUE(nobody.Ready());
      CZUFEditorDoc doc;
      ForgetBoxes();
      ASSERT_TRUE(doc.OnOpenDocument(path)) << testing::PrintToString(BoxIds());
      ASSERT_EQ(BoxIds(), std::vector<int>{});
      EXPECT_FALSE(doc.OnSaveDocument(path));
    }
    ASSERT_EQ(modal_.boxes.size(), 1u) << testing::PrintToString(BoxIds());
    EXPECT_EQ(modal_.boxes[0].textId, kSaveFailed);
    EXPECT_EQ(modal_.boxes[0].text, "ファイルを保存できませんでした。\n" + fs::ToNativePath(path) +
                                        "\n" + Why(Trouble::kNoPermission, folder));
    EXPECT_TRUE(OnRecentFiles(path));
    EXPECT_EQ(zuftest::FileTree(folder), before);
  }
}
