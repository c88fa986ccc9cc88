/*
 * Runs the calls on whole files, folders and folder listings against a real temp folder. Paths go
 * in with backslashes, and the outcome is mostly judged by native calls, so the translation of
 * paths is exercised along the way. Many checks pair a call that must be refused with a look at
 * the disk that shows nothing was lost. Two tests count the entries of the temp folder itself and
 * include the six folders the test main makes (one file and six give 7), so a change to that set
 * shifts both numbers.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

#include "platform/Fs.h"
#include "platform/FsFind.h"
#include "tests/common/TempFolder.h"
#include "tests/common/UmaskScope.h"

namespace {

std::string Win(const std::string& native) { return fs::FromNativePath(native); }

// Uses lstat, so a link would be reported with its own mode and not its target's. The mask removes
// the file type bits.
mode_t ModeOf(const std::string& native) {
  struct stat st;
  EXPECT_EQ(lstat(native.c_str(), &st), 0) << native;
  return st.st_mode & 07777;
}

TEST(FsFile, WritesReplacesAndReadsWholeFiles) {
  const std::string base = zuftest::TempFolder();
  const std::string file = Win(base) + "\\a.ini";
  // The length keeps the null byte and what follows it: 3 + 1 + 3 = 7. Without it the string would
  // end after "one".
  ASSERT_TRUE(fs::WriteFileBytes(file, std::string("one\0two", 7)));
  // Changed between the two writes so that the mode found afterwards can only have been carried
  // over from the replaced file.
  chmod((base + "/a.ini").c_str(), 0640);
  ASSERT_TRUE(fs::WriteFileBytes(file, "three"));
  std::string bytes;
  ASSERT_TRUE(fs::ReadFileBytes(file, &bytes));
  EXPECT_EQ(bytes, "three");
  EXPECT_EQ(ModeOf(base + "/a.ini"), 0640u);  // the replacement keeps the file's mode
  // No temporary file is left beside it.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(base), std::filesystem::directory_iterator()), 7);

  EXPECT_FALSE(fs::ReadFileBytes(Win(base) + "\\missing", &bytes));
  EXPECT_FALSE(fs::ReadFileBytes(Win(base), &bytes));  // a folder
  // Neither failed read touched the caller's string, which still holds the result of the last good
  // one.
  EXPECT_EQ(bytes, "three");
  EXPECT_FALSE(fs::WriteFileBytes(Win(base) + "\\no\\such\\x", "x"));
}

TEST(FsFile, ReadOnlyIsTheOwnerWriteBit) {
  const std::string base = zuftest::TempFolder();
  const std::string file = Win(base) + "\\r.txt";
  ASSERT_TRUE(fs::WriteFileBytes(file, "keep"));
  ASSERT_TRUE(fs::SetReadOnly(file, true));
  // 0222 covers the write bits of owner, group and others, and all three must be off.
  EXPECT_EQ(ModeOf(base + "/r.txt") & 0222, 0u);
  fs::FileInfo info;
  ASSERT_TRUE(fs::GetFileInfo(file, &info));
  EXPECT_TRUE(info.readOnly);
  EXPECT_EQ(info.size, 4u);
  // Every writer refuses it, also when the process could write anyway (root).
  EXPECT_FALSE(fs::WriteFileBytes(file, "lost"));
  EXPECT_FALSE(fs::OverwriteFile(file, "lost", 4));
  // This refusal has to come from fs: POSIX lets a file be unlinked if its folder is writable,
  // whatever the file's own mode.
  EXPECT_FALSE(fs::DeleteFile(file));
  EXPECT_EQ(zuftest::ReadNativeFile(base + "/r.txt"), "keep");
  ASSERT_TRUE(fs::SetReadOnly(file, false));
  EXPECT_TRUE(fs::DeleteFile(file));
  EXPECT_FALSE(std::filesystem::exists(base + "/r.txt"));
}

TEST(FsFile, NeverWritesOrDeletesThroughALink) {
  const std::string base = zuftest::TempFolder();
  zuftest::WriteNativeFile(base + "/victim/file", "victim");
  std::filesystem::create_symlink(base + "/victim/file", base + "/link");
  std::filesystem::create_directory_symlink(base + "/victim", base + "/dirlink");

  EXPECT_FALSE(fs::OverwriteFile(Win(base) + "\\link", "x", 1));
  // A link to a folder is not a folder here. DeleteFile is the call that removes it, as shown
  // below.
  EXPECT_FALSE(fs::RemoveDirectory(Win(base) + "\\dirlink"));
  // A plain chmod follows links and would have made the victim read-only.
  EXPECT_FALSE(fs::SetReadOnly(Win(base) + "\\link", true));
  fs::FileInfo info;
  // The last argument, false, asks about the link itself. The trailing backslash matters, since
  // natively a trailing slash makes lstat go through the link to the folder.
  ASSERT_TRUE(fs::GetFileInfo(Win(base) + "\\dirlink\\", &info, false));
  EXPECT_TRUE(info.isLink);
  EXPECT_FALSE(info.isDirectory);
  EXPECT_TRUE(fs::DeleteFile(Win(base) + "\\dirlink\\"));  // the link goes, not the folder
  EXPECT_TRUE(fs::DeleteFile(Win(base) + "\\link"));
  EXPECT_EQ(zuftest::ReadNativeFile(base + "/victim/file"), "victim");
  EXPECT_FALSE(std::filesystem::exists(base + "/dirlink"));
}

TEST(FsFile, CopiesAndMovesWithoutReplacing) {
  const std::string base = zuftest::TempFolder();
  const std::string w = Win(base);
  ASSERT_TRUE(fs::WriteFileBytes(w + "\\a", "A"));
  ASSERT_TRUE(fs::WriteFileBytes(w + "\\b", "B"));
  // The last argument says whether an existing target makes the copy fail: true refuses and leaves
  // "B", false below replaces it.
  EXPECT_FALSE(fs::CopyFile(w + "\\a", w + "\\b", true));
  EXPECT_EQ(zuftest::ReadNativeFile(base + "/b"), "B");
  EXPECT_TRUE(fs::CopyFile(w + "\\a", w + "\\b", false));
  EXPECT_EQ(zuftest::ReadNativeFile(base + "/b"), "A");
  EXPECT_TRUE(fs::CopyFile(w + "\\a", w + "\\c", true));
  // Refused because "c" exists. The move to "d" that follows also shows that the source survived
  // the refusal.
  EXPECT_FALSE(fs::MoveFile(w + "\\a", w + "\\c"));
  EXPECT_TRUE(fs::MoveFile(w + "\\a", w + "\\d"));
  EXPECT_EQ(zuftest::ReadNativeFile(base + "/d"), "A");
  EXPECT_FALSE(std::filesystem::exists(base + "/a"));
}

// A copy is a new file of the user's: a private source (a working copy) does not make it
// private, a read-only one keeps it read-only, and a replaced target keeps its own mode.
TEST(FsFile, ANewCopyHasTheModeOfANewFile) {
  // The expected mode is 0666 without the umask bits, less the write bits if the source is
  // read-only. With umask 027 that gives 0640 from a 0600 source, and with 022 a 0400 source gives
  // 0444. In the last case 077 leaves 0600 although the source was 0644.
  struct Case {
    mode_t umask, source, expected;
  };
  const Case cases[] = {
      {022, 0600, 0644}, {027, 0600, 0640}, {022, 0644, 0644},
      {002, 0600, 0664}, {022, 0400, 0444}, {077, 0644, 0600},
  };
  const std::string base = zuftest::TempFolder();
  const std::string w = Win(base);
  int n = 0;
  for (const Case& c : cases) {
    zuftest::UmaskScope mask(c.umask);
    // The increment belongs to the second name, which is initialised after the first, so both get
    // the same number: from0 and to0, then from1 and to1.
    const std::string from = "from" + std::to_string(n), to = "to" + std::to_string(n++);
    zuftest::WriteNativeFile(base + "/" + from, "picture");
    // Set by chmod, which the umask does not touch, while the mode at creation would depend on the
    // case's umask.
    ASSERT_EQ(chmod((base + "/" + from).c_str(), c.source), 0);
    ASSERT_TRUE(fs::CopyFile(w + "\\" + from, w + "\\" + to, true));
    EXPECT_EQ(ModeOf(base + "/" + to), c.expected) << std::oct << c.umask << " " << c.source;
    EXPECT_EQ(zuftest::ReadNativeFile(base + "/" + to), "picture");
  }
  zuftest::UmaskScope mask(022);
  zuftest::WriteNativeFile(base + "/kept", "old");
  ASSERT_EQ(chmod((base + "/kept").c_str(), 0640), 0);
  ASSERT_EQ(chmod((base + "/from0").c_str(), 0600), 0);
  ASSERT_TRUE(fs::CopyFile(w + "\\from0", w + "\\kept", false));
  // 0640 is neither the source's 0600 nor the 0644 a new file would get under this umask, so it
  // can only be the target's own.
  EXPECT_EQ(ModeOf(base + "/kept"), 0640u);
  EXPECT_EQ(zuftest::ReadNativeFile(base + "/kept"), "picture");
}

TEST(FsFile, CreatesAndRemovesFolders) {
  const std::string base = zuftest::TempFolder();
  const std::string w = Win(base);
  EXPECT_TRUE(fs::CreateDirectory(w + "\\New", 0700));
  EXPECT_EQ(ModeOf(base + "/New"), 0700u);
  EXPECT_FALSE(fs::CreateDirectory(w + "\\New"));  // exists
  EXPECT_TRUE(fs::CreateDirectory(w + "\\new"));   // a folder of its own beside it
  EXPECT_FALSE(fs::CreateDirectory(w + "\\x\\y"));  // parent missing
  ASSERT_TRUE(fs::WriteFileBytes(w + "\\New\\f", "f"));
  EXPECT_FALSE(fs::RemoveDirectory(w + "\\New"));  // not empty
  EXPECT_FALSE(fs::DeleteFile(w + "\\New"));        // a folder is no file
  // New\f exists at this moment, so a lookup that ignored case would delete it here.
  EXPECT_FALSE(fs::DeleteFile(w + "\\NEW\\F"));   // no such file
  ASSERT_TRUE(fs::DeleteFile(w + "\\New\\f"));
  EXPECT_TRUE(fs::RemoveDirectory(w + "\\New\\"));
  EXPECT_FALSE(std::filesystem::exists(base + "/New"));
  EXPECT_TRUE(std::filesystem::is_directory(base + "/new"));
}

// Names alone, as keep keeps them, sorted; a link and a folder are names like any other.
TEST(FsFind, FolderNamesKeepsWhatItIsAskedToSorted) {
  // A folder of its own keeps what the test main made out of the exact lists below.
  const std::string base = zuftest::TempFolder() + "/names";
  std::filesystem::create_directory(base);
  zuftest::WriteNativeFile(base + "/b.zuk", "1");
  zuftest::WriteNativeFile(base + "/A.zuk", "1");
  zuftest::WriteNativeFile(base + "/c.jpg", "1");
  std::filesystem::create_directory(base + "/d.zuk");
  // The target does not exist, so the name can be listed only if the entry itself is taken without
  // looking behind it.
  std::filesystem::create_symlink(base + "/missing", base + "/e.zuk");
  // The length is tested first because size() - 4 would wrap around for a shorter name and make
  // substr throw. A bare ".zuk" does not match.
  const auto zuk = [](const std::string& name) { return name.size() > 4 && name.substr(name.size() - 4) == ".zuk"; };
  EXPECT_EQ(fs::FolderNames(Win(base), zuk), (std::vector<std::string>{"A.zuk", "b.zuk", "d.zuk", "e.zuk"}));
  EXPECT_EQ(fs::FolderNames(Win(base), [](const std::string&) { return true; }).size(), 5u);
  EXPECT_TRUE(fs::FolderNames(Win(base + "/missing"), zuk).empty());
}

TEST(FsFind, ListsMatchesSortedWithoutDotEntriesAndMarksLinks) {
  const std::string base = zuftest::TempFolder();
  const std::string w = Win(base);
  zuftest::WriteNativeFile(base + "/b.EFF", "12345");
  zuftest::WriteNativeFile(base + "/a.eff", "1");
  zuftest::WriteNativeFile(base + "/c.jpg", "1");
  std::filesystem::create_directory(base + "/d.eff");
  std::filesystem::create_directory_symlink(base + "/d.eff", base + "/e.eff");

  fs::FindFile find;
  // First already stands on the first match, hence the do-while: calling Next before reading Data
  // would skip it.
  ASSERT_TRUE(find.First(w + "\\*.eff"));
  std::vector<std::string> names;
  do {
    const fs::FindData& d = find.Data();
    names.push_back(d.name);
    if (d.name == "b.EFF") {
      EXPECT_EQ(d.size, 5u);
    }
    if (d.name == "d.eff") {
      EXPECT_TRUE(d.isDirectory);
    }
    if (d.name == "e.eff") {
      EXPECT_TRUE(d.isLink);
      // The link points to a folder, yet it is reported as a link only, so a caller that descends
      // into directories does not walk through it.
      EXPECT_FALSE(d.isDirectory);
    }
  } while (find.Next());
  EXPECT_EQ(names, (std::vector<std::string>{"a.eff", "b.EFF", "d.eff", "e.eff"}));

  ASSERT_TRUE(find.First(w + "\\*.*"));
  // Starts at 1 for the entry First has already found.
  int all = 1;
  while (find.Next()) ++all;
  EXPECT_EQ(all, 11);  // the five above and the six folders the test main made

  // One name: the entry of that spelling, as patterns match without regard to case.
  ASSERT_TRUE(find.First(w + "\\b.EFF"));
  EXPECT_EQ(find.Data().name, "b.EFF");
  EXPECT_FALSE(find.Next());
  // The wildcard search above found b.EFF by "*.eff", but a name without a wildcard has to match
  // in case as well.
  EXPECT_FALSE(find.First(w + "\\B.eff"));
  EXPECT_FALSE(find.First(w + "\\*.tif"));
  EXPECT_FALSE(find.First(w + "\\missing"));
  EXPECT_FALSE(find.First(w + "\\"));
}

}  // namespace
