// Why a file cannot be made in the temporary folder, as the user is told: the folder TMPDIR
// names missing, refusing new files or without room, told from a look at the folder and the
// failure of the write, a value with its own error and file (a file elsewhere is never the
// folder's trouble); and the texts that say so, naming the folder.
#include "foundation/TempTrouble.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <iostream>
#include <memory>
#include <string>
#include <filesystem>

#include <fcntl.h>
#include <unistd.h>

#include "foundation/TempFolders.h"
#include "platform/Fs.h"
#include "platform/FsInstance.h"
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
      {"TMPDIR names nothing", Folder::kMissing, EIO, TempTrouble::kMissing},
      {"TMPDIR names nothing, whatever the write said", Folder::kMissing, ENOSPC, TempTrouble::kMissing},
      {"TMPDIR names a file", Folder::kAFile, EIO, TempTrouble::kMissing},
      {"the folder refuses new files", Folder::kRefusing, EIO, TempTrouble::kNotWritable},
      {"a write without room (its file gone again)", Folder::kHealthy, ENOSPC, TempTrouble::kFull},
      {"a write beyond the file size limit", Folder::kHealthy, EFBIG, TempTrouble::kTooLarge},
      {"a write beyond the quota", Folder::kHealthy, EDQUOT, TempTrouble::kFull},
      {"a folder made read-only meanwhile", Folder::kHealthy, EROFS, TempTrouble::kNotWritable},
      {"a failure the folder does not explain", Folder::kHealthy, EIO, TempTrouble::kNone},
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
    const std::string base = fs::FromNativePath(fs::GetTempBase());
    const fs::WriteFailure inFolder{c.error, base + "\\zuf-1\\TRVXTempImage\\zuk1.tmp"};
    EXPECT_EQ(FindTempTrouble(inFolder), c.trouble);
    EXPECT_EQ(FindTempTrouble(fs::WriteFailure{c.error, base}), c.trouble) << "the folder itself";
    // A working copy's failure is the folder's for certain: what it cannot tell is "not writable".
    EXPECT_EQ(FindWorkCopyTrouble(inFolder),
              c.trouble == TempTrouble::kNone ? TempTrouble::kNotWritable : c.trouble);
    // The same failure of a file elsewhere (the frame's own folder, a name that only begins
    // like the folder's) is that file's, whatever the folder's state.
    for (const std::string& elsewhere :
         {fs::FromNativePath(native + "/frames/a.zuk"), base + "-other\\a.zuk"}) {
      EXPECT_EQ(FindTempTrouble(fs::WriteFailure{c.error, elsewhere}), TempTrouble::kNone)
          << elsewhere;
    }
    // Nothing failed: no trouble.
    EXPECT_EQ(FindTempTrouble(fs::WriteFailure{0, base}), TempTrouble::kNone);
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
      {TempTrouble::kTooLarge, 314, "にファイルを書き込めません"},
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

// The work folders and files of the temporary folder give what could not be made as a value:
// with the folder missing, the folder TMPDIR names and what a look at it finds, never an error
// left over from an earlier call.
TEST(TempTrouble, AWorkFolderOrFileThatCannotBeMadeSaysWhatFailed) {
  const std::string gone = zuftest::TempFolder() + "/gone";
  const zuftest::TmpDirAs tmpdir(gone);
  const fs::WriteFailure untouched{EINTR, "untouched"};
  const struct Road {
    const char* name;
    BOOL (*make)(std::string*, BOOL, fs::WriteFailure*);
    BOOL create;  // else only asked where it would be: no failure to tell
  } roads[] = {
      {"a working copy's file", CreateTempImageFile, TRUE},
      {"a clip file", CreateTempClipFile, TRUE},
      {"the set's save folder", GetTempSaveUSMFolder, TRUE},
      {"where the decode folder would be", GetTempDecodeFolder, FALSE},
  };
  for (const Road& road : roads) {
    SCOPED_TRACE(road.name);
    fs::WriteFailure failure = untouched;
    // An error left by an earlier call must not pass for the folder's.
    errno = ENOSPC;
    std::string made;
    EXPECT_FALSE(road.make(&made, road.create, &failure));
    if (!road.create) {
      EXPECT_EQ(failure.error, untouched.error);
      continue;
    }
    EXPECT_EQ(failure.error, ENOENT);
    EXPECT_EQ(fs::ToNativePath(failure.path), gone);
    EXPECT_EQ(FindTempTrouble(failure), TempTrouble::kMissing);
  }
}

// A work folder that cannot be made in a folder that is there names itself and its own error.
TEST(TempTrouble, AWorkFolderRefusedInAFolderThatIsThereNamesItself) {
  std::string root;
  ASSERT_TRUE(fs::GetInstanceTempPath(&root));
  const std::string blocker = fs::ToNativePath(root + "TRVXTempSaveImage");
  // A file of the user under the folder's name: the folder cannot be made there.
  zuftest::WriteNativeFile(blocker, "x");
  fs::WriteFailure failure;
  std::string file;
  errno = EDQUOT;
  EXPECT_FALSE(CreateTempSaveImageFile(&file, TRUE, &failure));
  EXPECT_EQ(failure.error, EEXIST);
  EXPECT_EQ(fs::ToNativePath(failure.path), blocker);
  EXPECT_EQ(FindTempTrouble(failure), TempTrouble::kNone) << "the folder itself takes files";
  std::filesystem::remove(blocker);
}

// A work folder that a full folder does not take keeps the error of its own making (no room),
// not that of the look that finds it missing afterwards.
TEST(TempTrouble, AWorkFolderAFullFolderDoesNotTakeKeepsItsOwnError) {
  const std::string native = zuftest::TempFolder() + "/few-entries";
  const zuftest::SmallFolder small(native, "size=256k,nr_inodes=32");
  if (!small.Ready()) GTEST_SKIP() << small.Why();
  const zuftest::TmpDirAs tmpdir(native);
  std::string root;
  ASSERT_TRUE(fs::GetInstanceTempPath(&root));
  // Every entry the folder has left goes to files of its own.
  for (int i = 0; i < 64; ++i) {
    const int fd = open((native + "/filler" + std::to_string(i)).c_str(), O_CREAT | O_WRONLY | O_CLOEXEC, 0600);
    if (fd < 0) break;
    close(fd);
  }
  fs::WriteFailure failure;
  std::string folder;
  EXPECT_FALSE(GetTempPackagePreviewFolder(&folder, TRUE, &failure));
  EXPECT_EQ(failure.error, ENOSPC);
  EXPECT_EQ(fs::ToNativePath(failure.path), fs::ToNativePath(root + "TRVXTempPackagePreview"));
  EXPECT_EQ(FindTempTrouble(failure), TempTrouble::kFull);
}

}  // namespace
