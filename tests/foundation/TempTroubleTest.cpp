// Why a file cannot be made in the temporary folder, as the user is told: the folder TMPDIR
// names missing, refusing new files or without room, told from a look at the folder and the
// error of the failed write; and the texts that say so, naming the folder.
#include "foundation/TempTrouble.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <iostream>
#include <memory>
#include <string>
#include <thread>

#include "foundation/TempFolders.h"
#include "platform/Fs.h"
#include "platform/FsSystem.h"
#include "tests/common/TempFolder.h"
#include "tests/common/TempFolderTrouble.h"
#include "tests/foundation/FakeFoundationServices.h"
#include "tests/foundation/FakeModalServices.h"

namespace {

enum class Folder { kHealthy, kMissing, kAFile, kRefusing };

TEST(TempTrouble, TheFolderAndTheErrorOfTheFailedWriteTellWhy) {
  const std::string native = zuftest::TempFolder();
  const struct Case {
    const char* why;
    Folder folder;
    int error;
    TempTrouble trouble;
  } cases[] = {
      {"TMPDIR names nothing", Folder::kMissing, 0, TempTrouble::kMissing},
      {"TMPDIR names nothing, whatever the write said", Folder::kMissing, ENOSPC, TempTrouble::kMissing},
      {"TMPDIR names a file", Folder::kAFile, 0, TempTrouble::kMissing},
      {"the folder refuses new files", Folder::kRefusing, 0, TempTrouble::kNotWritable},
      {"a write without room (its file gone again)", Folder::kHealthy, ENOSPC, TempTrouble::kFull},
      {"a write beyond the file size limit", Folder::kHealthy, EFBIG, TempTrouble::kFull},
      {"a write beyond the quota", Folder::kHealthy, EDQUOT, TempTrouble::kFull},
      {"a folder made read-only meanwhile", Folder::kHealthy, EROFS, TempTrouble::kNotWritable},
      {"a failure the folder does not explain", Folder::kHealthy, EIO, TempTrouble::kNone},
      {"no error at all", Folder::kHealthy, 0, TempTrouble::kNone},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    std::unique_ptr<zuftest::RefusingFolder> refusing;
    std::unique_ptr<zuftest::TmpDirAs> tmpdir;
    switch (c.folder) {
      case Folder::kHealthy: break;
      case Folder::kMissing: tmpdir = std::make_unique<zuftest::TmpDirAs>(native + "/gone"); break;
      case Folder::kAFile:
        zuftest::WriteNativeFile(native + "/a-file", "x");
        tmpdir = std::make_unique<zuftest::TmpDirAs>(native + "/a-file");
        break;
      case Folder::kRefusing:
        refusing = std::make_unique<zuftest::RefusingFolder>(native + "/refusing");
        if (!refusing->Ready()) {
          std::cout << "[  SKIPPED ] " << c.why << ": " << refusing->Why() << "\n";
          continue;
        }
        tmpdir = std::make_unique<zuftest::TmpDirAs>(native + "/refusing");
        break;
    }
    EXPECT_EQ(FindTempTrouble(c.error), c.trouble);
    // A working copy's failure is the folder's for certain: what it cannot tell is "not writable".
    EXPECT_EQ(FindWorkCopyTrouble(c.error),
              c.trouble == TempTrouble::kNone ? TempTrouble::kNotWritable : c.trouble);
    tmpdir.reset();
  }
}

TEST(TempTrouble, TheTextsNameTheFolderTmpdirNamesAndTheCause) {
  FakeFoundationServices localize(fs::FromNativePath(ZUF_SOURCE_ROOT "/res/Localize.ini"));
  const std::string folder = zuftest::TempFolder() + "/somewhere";
  const zuftest::TmpDirAs tmpdir(folder + "//");
  const struct Case {
    TempTrouble trouble;
    int text;
    const char* says;
  } cases[] = {
      {TempTrouble::kMissing, 294, "が見つからない"},
      {TempTrouble::kNotWritable, 295, "に書き込めない"},
      {TempTrouble::kFull, 296, "がいっぱい"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(TempTroubleTextId(c.trouble), c.text);
    const std::string text = TempTroubleText(c.trouble);
    EXPECT_NE(text.find("「" + folder + "」" + c.says), std::string::npos) << text;
    FakeModalServices modal;
    ShowTempTroubleMessage(c.trouble, nullptr);
    ASSERT_EQ(modal.boxes.size(), 1u);
    EXPECT_EQ(modal.boxes[0].textId, c.text);
    EXPECT_EQ(modal.boxes[0].text, text);
    EXPECT_EQ(modal.boxes[0].type, static_cast<UINT>(MB_ICONHAND));
  }
  EXPECT_EQ(TempTroubleText(TempTrouble::kNone), "");
  FakeModalServices modal;
  ShowTempTroubleMessage(TempTrouble::kNone, nullptr);
  EXPECT_TRUE(modal.boxes.empty());
}

TEST(TempTrouble, AWatchSeesTheFailuresNotedWhileItLivesOnAnyThread) {
  NoteTempWriteFailure(EIO);
  const TempWriteWatch watch;
  EXPECT_FALSE(watch.Failed());
  EXPECT_EQ(watch.Error(), 0);
  std::thread worker([] { NoteTempWriteFailure(EFBIG); });
  worker.join();
  EXPECT_TRUE(watch.Failed());
  EXPECT_EQ(watch.Error(), EFBIG);
  EXPECT_EQ(LastTempWriteError(), EFBIG);
  const TempWriteWatch later;
  EXPECT_FALSE(later.Failed());
}

// The work folders and files of the temporary folder note what could not be made, so the road
// that wanted them can tell why.
TEST(TempTrouble, AWorkFolderOrFileThatCannotBeMadeIsNoted) {
  const zuftest::TmpDirAs tmpdir(zuftest::TempFolder() + "/gone");
  {
    const TempWriteWatch watch;
    std::string file;
    EXPECT_FALSE(CreateTempImageFile(&file, TRUE));
    EXPECT_TRUE(watch.Failed());
  }
  {
    const TempWriteWatch watch;
    std::string folder;
    EXPECT_FALSE(GetTempSaveUSMFolder(&folder, TRUE));
    EXPECT_TRUE(watch.Failed());
  }
  {
    // Only asking where a folder would be is no failure.
    const TempWriteWatch watch;
    std::string folder;
    EXPECT_FALSE(GetTempDecodeFolder(&folder, FALSE));
    EXPECT_FALSE(watch.Failed());
  }
}

}  // namespace
