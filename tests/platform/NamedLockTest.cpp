/*
 * Checks who holds a named lock, where its file lies and which locations are refused. LockFilePath
 * turns a name into a file inside the folder given by XDG_RUNTIME_DIR, or elsewhere if that folder
 * does not qualify. The variable belongs to the whole process, so the test that changes it must
 * set it back at the end.
 */
#include "platform/NamedLock.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include <sys/stat.h>

#include "tests/common/TempFolder.h"

TEST(NamedLock, HeldFromAcquireToReleaseAndOnlyByOne) {
  const std::string name = "Local\\MORVA Test";
  EXPECT_FALSE(namedlock::IsHeld(name));
  // Two objects in one process exclude each other, so a lock belongs to its object and not to the
  // process.
  namedlock::NamedLock first, second;
  ASSERT_TRUE(first.TryAcquire(name));
  EXPECT_TRUE(first.IsLocked());
  EXPECT_TRUE(namedlock::IsHeld(name));
  EXPECT_FALSE(second.TryAcquire(name));
  EXPECT_TRUE(namedlock::IsHeld(name));  // a failed attempt does not disturb the holder
  first.Release();
  EXPECT_FALSE(namedlock::IsHeld(name));
  EXPECT_TRUE(second.TryAcquire(name));

  const std::string file = namedlock::LockFilePath(name);
  // The backslash (0x5C) becomes %5C and the space (0x20) becomes %20.
  EXPECT_EQ(file, zuftest::TempFolder() + "/runtime/Local%5CMORVA%20Test.lock");
  struct stat st;
  ASSERT_EQ(stat(file.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
}

TEST(NamedLock, ASharedRuntimeFolderIsNotUsed) {
  const std::string shared = zuftest::TempFolder() + "/shared-runtime";
  std::filesystem::create_directories(shared);
  chmod(shared.c_str(), 0777);
  setenv("XDG_RUNTIME_DIR", shared.c_str(), 1);
  const std::string file = namedlock::LockFilePath("x");
  EXPECT_EQ(file.rfind(shared, 0), std::string::npos);
  EXPECT_FALSE(file.empty());  // the private temporary folder stands in

  const std::string link = zuftest::TempFolder() + "/link-runtime";
  // The link leads to the normal runtime folder, so being a link is the only ground for refusal.
  std::filesystem::create_directory_symlink(zuftest::TempFolder() + "/runtime", link);
  setenv("XDG_RUNTIME_DIR", link.c_str(), 1);
  EXPECT_EQ(namedlock::LockFilePath("x").rfind(link, 0), std::string::npos);
  setenv("XDG_RUNTIME_DIR", (zuftest::TempFolder() + "/runtime").c_str(), 1);
}

TEST(NamedLock, ALinkInPlaceOfTheLockFileIsNotFollowed) {
  const std::string target = zuftest::TempFolder() + "/target";
  zuftest::WriteNativeFile(target, "keep");
  std::filesystem::create_symlink(target, namedlock::LockFilePath("linked"));
  namedlock::NamedLock lock;
  EXPECT_FALSE(lock.TryAcquire("linked"));
  EXPECT_FALSE(namedlock::IsHeld("linked"));
  // The old text shows that the failed attempt did not truncate the target.
  EXPECT_EQ(zuftest::ReadNativeFile(target), "keep");
}
