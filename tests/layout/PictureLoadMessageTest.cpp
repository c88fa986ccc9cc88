// A picture chosen for a photo frame or a background that does not go into it: the user reads
// which file could not be read, or what is wrong with the temporary folder that was to hold its
// working copy, and the item keeps the picture it had, working copy and all. Copy and Paste,
// which make copies there too, say the same and change nothing.
#include <gtest/gtest.h>

#include <iostream>
#include <memory>
#include <string>
#include <vector>

#include "layout/PictureLoadMessage.h"
#include "platform/Fs.h"
#include "platform/FsSystem.h"
#include "tests/common/TempFolderTrouble.h"
#include "tests/foundation/FakeFoundationServices.h"
#include "tests/layout/MemoryClipboard.h"
#include "tests/layout/PageTestSupport.h"
#include "tests/layout/PictureTestSupport.h"

namespace {

using picturetest::FileBytes;
using picturetest::WriteJpeg;

constexpr int kUnreadableNamed = 298;
constexpr int kTempMissing = 294;
constexpr int kTempNotWritable = 295;
// A file-size limit (ulimit -f) is told as what it is, not as a full folder.
constexpr int kOverFileSizeLimit = 314;
// Smaller than every picture here, larger than what else a step writes.
constexpr rlim_t kTinyFiles = 2048;

// A JPEG cut in the middle of its data.
std::string WriteCutJpeg(const std::string& name) {
  const std::string path = WriteJpeg(name, 640, 480);
  const std::string bytes = FileBytes(path);
  zuftest::WriteNativeFile(fs::ToNativePath(path), bytes.substr(0, bytes.size() / 2));
  return path;
}

// What is wrong, for as long as it lives.
enum class Trouble { kCutPhoto, kMissingTmpdir, kSizeLimit, kRefusingTmpdir };
struct TroubleState {
  std::unique_ptr<zuftest::RefusingFolder> refusing;
  std::unique_ptr<zuftest::TmpDirAs> tmpdir;
  std::unique_ptr<zuftest::FileSizeLimit> limit;
  void End() {
    limit.reset();
    tmpdir.reset();
    refusing.reset();
  }
};

class PictureLoadMessages : public ::testing::Test {
 protected:
  PictureLoadMessages() : localize(fs::FromNativePath(ZUF_SOURCE_ROOT "/res/Localize.ini")) {
    shell.mainWindow = TRUE;
  }

  // An item of the kind on the page, showing a picture read while all was well.
  CImageFrameItem* PictureItem(bool background) {
    const std::string first = WriteJpeg("first.jpg", 320, 240);
    std::unique_ptr<CImageFrameItem> item;
    if (background) item = std::make_unique<CBackgroundImageFrameItem>();
    else item = std::make_unique<CInsertImageFrameItem>();
    EXPECT_EQ(item->LoadImageFile(first), CImageFrameItem::kLoadOk);
    return page.Push(std::move(item), "P", RECT{100, 100, 900, 700});
  }

  // What the item holds: its picture, its working copy with the copy's bytes, its size.
  struct Held {
    std::string picture, workFile, bytes;
    LONG width;
    bool operator==(const Held&) const = default;
  };
  static Held HeldBy(CImageFrameItem* item) {
    return Held{item->GetImagePath(), item->GetWorkFilePath(), FileBytes(item->GetWorkFilePath()),
                item->GetImageSize().cx};
  }

  pagetest::TestShell shell;
  FakeFoundationServices localize;
  pagetest::Page page{2000, 3000};
};

TEST_F(PictureLoadMessages, AChosenPictureThatDoesNotGoInSaysWhyAndTheItemKeepsItsPicture) {
  const std::string missing = zuftest::TempFolder() + "/no-such-folder";
  const std::string refusing = zuftest::TempFolder() + "/refusing";
  const struct Case {
    const char* why;
    Trouble trouble;
    int text;
  } cases[] = {
      {"a photo cut in the middle of its data", Trouble::kCutPhoto, kUnreadableNamed},
      {"TMPDIR names a folder that is not there", Trouble::kMissingTmpdir, kTempMissing},
      {"the picture is larger than a file may grow", Trouble::kSizeLimit, kOverFileSizeLimit},
      {"the temporary folder refuses new files", Trouble::kRefusingTmpdir, kTempNotWritable},
  };
  for (const bool background : {false, true}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.why) + (background ? ", background" : ", photo frame"));
      page.manager.m_itemList.clear();
      shell.messages.clear();
      shell.messageArgs.clear();
      CImageFrameItem* item = PictureItem(background);
      const Held before = HeldBy(item);
      const std::string chosen =
          c.trouble == Trouble::kCutPhoto ? WriteCutJpeg("cut.jpg") : WriteJpeg("second.jpg", 400, 300);
      TroubleState state;
      switch (c.trouble) {
        case Trouble::kCutPhoto: break;
        case Trouble::kMissingTmpdir: state.tmpdir = std::make_unique<zuftest::TmpDirAs>(missing); break;
        case Trouble::kSizeLimit: state.limit = std::make_unique<zuftest::FileSizeLimit>(kTinyFiles); break;
        case Trouble::kRefusingTmpdir:
          state.refusing = std::make_unique<zuftest::RefusingFolder>(refusing);
          if (!state.refusing->Ready()) {
            std::cout << "[  SKIPPED ] " << c.why << ": " << state.refusing->Why() << "\n";
            continue;
          }
          state.tmpdir = std::make_unique<zuftest::TmpDirAs>(refusing);
          break;
      }
      // The folder the user is told of is the one TMPDIR names.
      const std::string folder = fs::GetTempBase();
      shell.selectAnswer = IDOK;
      shell.selectPath = chosen;
      EXPECT_FALSE(page.manager.ApplyImage(item));
      state.End();
      ASSERT_EQ(shell.Messages(), std::to_string(c.text) + "/16");
      ASSERT_EQ(shell.messageArgs.size(), 1u);
      const std::string named = c.trouble == Trouble::kCutPhoto ? fs::ToNativePath(chosen) : folder;
      EXPECT_EQ(shell.messageArgs[0], std::vector<std::string>{named});
      if (c.trouble == Trouble::kMissingTmpdir) {
        EXPECT_EQ(named, missing);
      }
      EXPECT_EQ(HeldBy(item), before) << "the item lost its picture";
    }
  }
}

// Copy writes the picture into the shared clip folder and Paste gives each pasted picture a
// working copy of its own: over the file-size limit the user is told so, and the page and the
// clipboard are as they were.
TEST_F(PictureLoadMessages, CopyAndPasteOverTheFileSizeLimitSayWhyAndChangeNothing) {
  pagetest::MemoryClipboard clipboard;
  CImageFrameItem* item = PictureItem(false);
  item->SetSelected(TRUE);
  ASSERT_TRUE(page.manager.Copy());
  ASSERT_EQ(shell.Messages(), "");
  std::string copied;
  ASSERT_TRUE(clipboard.GetData(&copied));
  const std::size_t items = page.manager.m_itemList.size();
  {
    const zuftest::FileSizeLimit limit(kTinyFiles);
    ASSERT_TRUE(limit.Ready());
    page.manager.Paste();
  }
  EXPECT_EQ(shell.Messages(), std::to_string(kOverFileSizeLimit) + "/16");
  EXPECT_EQ(page.manager.m_itemList.size(), items) << "something was pasted";

  shell.messages.clear();
  {
    const zuftest::FileSizeLimit limit(kTinyFiles);
    page.manager.Copy();
  }
  EXPECT_EQ(shell.Messages(), std::to_string(kOverFileSizeLimit) + "/16");
  std::string held;
  ASSERT_TRUE(clipboard.GetData(&held));
  EXPECT_EQ(held, copied) << "the clipboard lost the copy it held";
  // The copy on the clipboard still pastes once there is room.
  shell.messages.clear();
  page.manager.Paste();
  EXPECT_EQ(shell.Messages(), "");
  EXPECT_EQ(page.manager.m_itemList.size(), items + 1);
}

}  // namespace
