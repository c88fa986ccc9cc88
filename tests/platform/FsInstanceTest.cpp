#include "platform/FsInstance.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>
#include <utime.h>

#include <filesystem>
#include <string>

#include "platform/Fs.h"
#include "tests/common/LiveChild.h"
#include "tests/common/TempFolder.h"

namespace {

namespace stdfs = std::filesystem;

std::string PrivateRoot() { return zuftest::TempFolder() + "/tmp/zuf-" + std::to_string(geteuid()); }

// This process's folder, native, without the trailing '/'.
std::string OwnFolder() {
  std::string windows;
  if (!fs::GetInstanceTempPath(&windows)) return "";
  std::string native = fs::ToNativePath(windows);
  while (native.size() > 1 && native.back() == '/') native.pop_back();
  return native;
}

// A live instance in a process of its own with a file in its folder; answers its folder.
std::string HoldFolderWithFile() {
  const std::string folder = OwnFolder();
  zuftest::WriteNativeFile(folder + "/TRVXTempImage/zuk1.tmp", "copy");
  return folder;
}

TEST(FsInstance, EachProcessHasAPrivateFolderOfItsOwnInTheTempRoot) {
  const std::string own = OwnFolder();
  ASSERT_FALSE(own.empty());
  EXPECT_EQ(own.rfind(PrivateRoot() + "/instance-", 0), 0u) << own;
  EXPECT_EQ(OwnFolder(), own) << "not the same folder for the whole run";
  struct stat st;
  ASSERT_EQ(lstat(own.c_str(), &st), 0);
  EXPECT_TRUE(S_ISDIR(st.st_mode));
  EXPECT_EQ(st.st_mode & 0777, 0700u);
  std::string windows;
  ASSERT_TRUE(fs::GetInstanceTempPath(&windows));
  EXPECT_EQ(windows.back(), '\\');

  // A child made by fork has the parent's memory, never its folder.
  zuftest::LiveChild child([] { return OwnFolder(); });
  EXPECT_FALSE(child.Answer().empty());
  EXPECT_NE(child.Answer(), own);
  EXPECT_EQ(child.End(), 0);
  EXPECT_TRUE(stdfs::is_directory(own));
}

TEST(FsInstance, TheEndRemovesItsOwnFolderWithoutFollowingLinksAndLeavesOthers) {
  const std::string victim = zuftest::TempFolder() + "/victim";
  zuftest::WriteNativeFile(victim + "/precious.jpg", "precious");
  const std::string own = OwnFolder();
  zuftest::WriteNativeFile(own + "/TRVXTempImage/zuk1.tmp", "copy");
  zuftest::WriteNativeFile(own + "/TRVXTempDecode/deep/Image000.jpg", "decoded");
  chmod((own + "/TRVXTempImage/zuk1.tmp").c_str(), 0400);
  chmod((own + "/TRVXTempDecode/deep").c_str(), 0500);
  stdfs::create_directory_symlink(victim, own + "/TRVXTempImage/inner");
  stdfs::create_symlink(victim + "/precious.jpg", own + "/picture.jpg");
  zuftest::LiveChild other(HoldFolderWithFile);

  fs::RemoveInstanceTempPath();
  EXPECT_FALSE(stdfs::exists(stdfs::symlink_status(own))) << "the folder stayed";
  EXPECT_EQ(zuftest::ReadNativeFile(victim + "/precious.jpg"), "precious");
  EXPECT_EQ(zuftest::ReadNativeFile(other.Answer() + "/TRVXTempImage/zuk1.tmp"), "copy")
      << "another instance's folder was touched";
  // Used again, the process gets a new folder.
  const std::string next = OwnFolder();
  EXPECT_NE(next, own);
  EXPECT_TRUE(stdfs::is_directory(next));
}

TEST(FsInstance, AStartRemovesWhatEndedInstancesLeftByTheirLocksNeverByAge) {
  const std::string victim = zuftest::TempFolder() + "/victim";
  zuftest::WriteNativeFile(victim + "/precious.jpg", "precious");
  const std::string own = HoldFolderWithFile();

  // A live instance whose files are very old, one killed with fresh files (and a link to
  // follow), one that ended by itself without its end, one whose maker died before it had a
  // lock file.
  zuftest::LiveChild live(HoldFolderWithFile);
  const std::string old = live.Answer() + "/TRVXTempImage/zuk1.tmp";
  const utimbuf longAgo{86400, 86400};
  ASSERT_EQ(utime(old.c_str(), &longAgo), 0);
  zuftest::LiveChild killed(HoldFolderWithFile);
  stdfs::create_directory_symlink(victim, killed.Answer() + "/TRVXTempImage/inner");
  EXPECT_EQ(killed.Kill(), -1);
  zuftest::LiveChild ended(HoldFolderWithFile);
  EXPECT_EQ(ended.End(), 0);
  const std::string unlocked = PrivateRoot() + "/instance-AbC123";
  zuftest::WriteNativeFile(unlocked + "/TRVXTempImage/zuk2.tmp", "copy");
  // Names of the pattern that are no folders of an instance.
  stdfs::create_directory_symlink(victim, PrivateRoot() + "/instance-linked");
  zuftest::WriteNativeFile(PrivateRoot() + "/instance-a-file", "file");

  EXPECT_EQ(fs::RemoveEndedInstanceFolders(), 3);
  EXPECT_FALSE(stdfs::exists(killed.Answer()));
  EXPECT_FALSE(stdfs::exists(ended.Answer()));
  EXPECT_FALSE(stdfs::exists(unlocked));
  EXPECT_EQ(zuftest::ReadNativeFile(old), "copy") << "a live instance's folder went";
  EXPECT_EQ(zuftest::ReadNativeFile(own + "/TRVXTempImage/zuk1.tmp"), "copy") << "this process's folder went";
  EXPECT_TRUE(stdfs::is_symlink(PrivateRoot() + "/instance-linked"));
  EXPECT_EQ(zuftest::ReadNativeFile(PrivateRoot() + "/instance-a-file"), "file");
  EXPECT_EQ(zuftest::ReadNativeFile(victim + "/precious.jpg"), "precious");

  // Once the live one has ended too, its folder goes at the next start.
  EXPECT_EQ(live.End(), 0);
  EXPECT_EQ(fs::RemoveEndedInstanceFolders(), 1);
  EXPECT_FALSE(stdfs::exists(live.Answer()));
  EXPECT_TRUE(stdfs::is_directory(own));
}

}  // namespace
