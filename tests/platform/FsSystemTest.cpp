/*
 * Checks the folder, temporary-file and version queries of fs against the real file system. The
 * answers are Windows-style paths, so a test either converts its native expectation with Win or
 * turns the answer back with fs::ToNativePath before it looks at the disk. The temp-path tests
 * turn on PrivateRoot(), and differ in what they put under that name before the first GetTempPath
 * call. Later tests cover temporary file names, the XDG folders and the module path.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <set>

#include "platform/Fs.h"
#include "platform/FsSystem.h"
#include "tests/common/ChildProcess.h"
#include "tests/common/TempFolder.h"
#include "tests/common/UmaskScope.h"

namespace {

// "zuk" + one to four upper-case hex digits + ".tmp".
bool IsZukTempName(const std::string& name) {
  // The bounds are 3 + 1 + 4 = 8 and 3 + 4 + 4 = 11 characters. The lower one also keeps size() -
  // 4 below from wrapping around.
  if (name.size() < 8 || name.size() > 11 || name.compare(0, 3, "zuk") != 0) return false;
  if (name.compare(name.size() - 4, 4, ".tmp") != 0) return false;
  // Stops before ".tmp": for "zuk1F.tmp", 9 characters long, i takes 3 and 4.
  for (std::size_t i = 3; i + 4 < name.size(); ++i) {
    const char c = name[i];
    if (!((c >= '0' && c <= '9') || (c >= 'A' && c <= 'F'))) return false;
  }
  return true;
}

std::string Win(const std::string& native) { return fs::FromNativePath(native); }
// Native form without a trailing separator. GetTempPath ends its answer with one, so the tests
// append a backslash when they compare.
std::string PrivateRoot() { return zuftest::TempFolder() + "/tmp/zuf-" + std::to_string(geteuid()); }

TEST(FsSystem, TempPathIsAPrivateFolderInTmpdir) {
  std::string temp;
  ASSERT_TRUE(fs::GetTempPath(&temp));
  EXPECT_EQ(temp, Win(PrivateRoot()) + "\\");
  struct stat st;
  // lstat, not stat: a link to a folder must not pass as the folder itself.
  ASSERT_EQ(lstat(PrivateRoot().c_str(), &st), 0);
  EXPECT_TRUE(S_ISDIR(st.st_mode));
  EXPECT_EQ(st.st_mode & 0777, 0700u);
  EXPECT_EQ(st.st_uid, geteuid());
}

TEST(FsSystem, TempPathTightensAnOpenFolderOfItsOwn) {
  std::filesystem::create_directory(PrivateRoot());
  // Set by chmod because the umask can strip bits from the mode a new folder gets.
  chmod(PrivateRoot().c_str(), 0777);
  std::string temp;
  ASSERT_TRUE(fs::GetTempPath(&temp));
  EXPECT_EQ(temp, Win(PrivateRoot()) + "\\");
  struct stat st;
  ASSERT_EQ(stat(PrivateRoot().c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0700u);
}

TEST(FsSystem, TempPathNeverGoesThroughALinkPlantedUnderItsName) {
  const std::string victim = zuftest::TempFolder() + "/victim";
  std::filesystem::create_directory(victim);
  // A known mode that differs from 0700, so tightening through the link would show in the last
  // stat of the victim.
  chmod(victim.c_str(), 0755);
  std::filesystem::create_directory_symlink(victim, PrivateRoot());
  std::string temp;
  ASSERT_TRUE(fs::GetTempPath(&temp));
  EXPECT_NE(temp, Win(PrivateRoot()) + "\\");
  const std::string native = fs::ToNativePath(temp);
  // rfind with position 0 can match only at the start, so this asks whether the path begins with
  // the private root's name and a dash.
  EXPECT_EQ(native.rfind(PrivateRoot() + "-", 0), 0u) << native;
  struct stat st;
  // The trailing slash is cut off because lstat would follow a link whose path ends in one.
  ASSERT_EQ(lstat(native.substr(0, native.size() - 1).c_str(), &st), 0);
  EXPECT_TRUE(S_ISDIR(st.st_mode));
  EXPECT_EQ(st.st_mode & 0777, 0700u);
  ASSERT_EQ(stat(victim.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0755u);  // untouched
  std::string again;
  ASSERT_TRUE(fs::GetTempPath(&again));
  EXPECT_EQ(again, temp);  // the same fallback for the rest of the run
}

// Each run is a child here: the fallback folder is made by the first and found by the next,
// while a folder of the same pattern owned by someone else is passed over.
TEST(FsSystem, TheFallbackRootIsMadeOnceAndReusedByLaterRuns) {
  // A link under the private root's name forces each run to use a fallback.
  std::filesystem::create_directory_symlink(zuftest::TempFolder(), PrivateRoot());
  // Giving a folder to another user takes root, so other users run the test without the foreign
  // folder.
  if (geteuid() == 0) {
    const std::string foreign = PrivateRoot() + "-000000";  // sorts before any mkdtemp name
    std::filesystem::create_directory(foreign);
    ASSERT_EQ(chown(foreign.c_str(), 65534, 65534), 0);
  }
  const std::string answer = zuftest::TempFolder() + "/answer";
  auto run = [&] {
    // The child hands its path back through a file, since variables it changes stay in its own
    // process. Its exit code tells only whether GetTempPath succeeded.
    return zuftest::RunInChild([&] {
      std::string temp;
      if (!fs::GetTempPath(&temp)) return 1;
      zuftest::WriteNativeFile(answer, fs::ToNativePath(temp));
      return 0;
    });
  };
  ASSERT_EQ(run(), 0);
  const std::string first = zuftest::ReadNativeFile(answer);
  ASSERT_EQ(run(), 0);
  EXPECT_EQ(zuftest::ReadNativeFile(answer), first);
  EXPECT_EQ(first.rfind(PrivateRoot() + "-", 0), 0u) << first;
  EXPECT_NE(first, PrivateRoot() + "-000000/");
  std::size_t fallbacks = 0;
  for (const auto& e : std::filesystem::directory_iterator(zuftest::TempFolder() + "/tmp")) {
    fallbacks += e.path().filename().string().rfind("zuf-", 0) == 0 ? 1 : 0;
  }
  EXPECT_EQ(fallbacks, geteuid() == 0 ? 3u : 2u);  // the link, the one fallback, the foreign one
}

TEST(FsSystem, TempFileNamesAreNewEmptyAndUnique) {
  std::string temp;
  ASSERT_TRUE(fs::GetTempPath(&temp));
  std::set<std::string> names;
  for (int i = 0; i < 20; ++i) {
    std::string file;
    // Only the first three letters of the prefix may appear in the name: "zukabc1.tmp" would fail
    // IsZukTempName on its lower-case a.
    ASSERT_TRUE(fs::GetTempFileName(temp, "zukabc", &file));
    ASSERT_EQ(file.rfind(temp, 0), 0u);
    const std::string name = file.substr(temp.size());
    EXPECT_TRUE(IsZukTempName(name)) << name;
    // file_size throws for a missing file, so this also shows that the call creates the file and
    // does not just propose a name.
    EXPECT_EQ(std::filesystem::file_size(fs::ToNativePath(file)), 0u);
    names.insert(name);
  }
  // The set drops duplicates, so 20 entries mean no name came twice.
  EXPECT_EQ(names.size(), 20u);
  std::string file;
  EXPECT_FALSE(fs::GetTempFileName(temp + "missing\\", "zuk", &file));
  // A file finished here and renamed into the user's folder reads there as one saved there.
  for (const mode_t mask : {mode_t{022}, mode_t{027}}) {
    zuftest::UmaskScope scope(mask);
    ASSERT_TRUE(fs::GetTempFileName(temp, "zuk", &file));
    struct stat st;
    ASSERT_EQ(stat(fs::ToNativePath(file).c_str(), &st), 0);
    // 0666 gives 0644 under mask 022 and 0640 under 027. A file left at the 0600 usual for
    // temporary files would fail both.
    EXPECT_EQ(st.st_mode & 07777, 0666u & ~mask);
  }
}

TEST(FsSystem, SpecialFoldersAreTheXdgFolders) {
  const std::string base = zuftest::TempFolder();
  std::string data;
  ASSERT_TRUE(fs::GetSpecialFolderPath(fs::CSIDL_COMMON_APPDATA, &data));
  EXPECT_EQ(data, Win(base + "/data"));

  zuftest::WriteNativeFile(base + "/config/user-dirs.dirs",
                           "# written by a test\nXDG_DESKTOP_DIR=\"$HOME/Desk\"\nXDG_DOCUMENTS_DIR=\"" + base +
                               "/docs\"\n");
  std::string docs;
  ASSERT_TRUE(fs::GetSpecialFolderPath(fs::CSIDL_PERSONAL, &docs));
  EXPECT_EQ(docs, Win(base + "/docs"));

  const char* home = getenv("HOME");
  // Copied because the pointer from getenv may not survive the setenv below.
  const std::string savedHome = home ? home : "";
  setenv("HOME", base.c_str(), 1);
  zuftest::WriteNativeFile(base + "/config/user-dirs.dirs", "XDG_DOCUMENTS_DIR=\"$HOME/Papers\"\n");
  // EXPECT from here on: a failing ASSERT would leave the test before HOME is put back.
  EXPECT_TRUE(fs::GetSpecialFolderPath(fs::CSIDL_PERSONAL, &docs));
  EXPECT_EQ(docs, Win(base + "/Papers"));
  std::filesystem::remove(base + "/config/user-dirs.dirs");
  EXPECT_TRUE(fs::GetSpecialFolderPath(fs::CSIDL_PERSONAL, &docs));
  EXPECT_EQ(docs, Win(base));  // no Documents folder: the home folder
  if (home) setenv("HOME", savedHome.c_str(), 1);
  else unsetenv("HOME");

  EXPECT_FALSE(fs::GetSpecialFolderPath(12345, &docs));
}

TEST(FsSystem, ModuleFileAndVersionAnswers) {
  std::string module;
  ASSERT_TRUE(fs::GetModuleFileName(&module));
  EXPECT_EQ(module.substr(0, 3), "Z:\\");
  // Tied to the name of the test executable, so renaming that needs a change here.
  EXPECT_NE(module.find("platform_tests"), std::string::npos) << module;
  const fs::OsVersionInfo v = fs::GetVersionInfo();
  EXPECT_EQ(v.platformId, fs::VER_PLATFORM_WIN32_NT);
  EXPECT_GT(v.majorVersion, 4u);
  std::string windows;
  ASSERT_TRUE(fs::GetWindowsDirectory(&windows));
  EXPECT_EQ(windows.substr(0, 2), "Z:");
}

}  // namespace
