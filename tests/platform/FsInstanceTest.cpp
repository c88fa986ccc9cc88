#include "platform/FsInstance.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>
#include <utime.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "platform/EndRequest.h"
#include "platform/Fs.h"
#include "tests/common/ChildProcess.h"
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

// Folders as instances leave them when they end without their end: a locked-free lock file and a
// working copy; made directly, with no process behind them. Their native paths.
std::vector<std::string> MakeEndedFolders(int count) {
  std::vector<std::string> made;
  stdfs::create_directories(PrivateRoot());
  for (int i = 0; i < count; ++i) {
    std::string folder = PrivateRoot() + "/instance-XXXXXX";
    if (!mkdtemp(folder.data())) break;
    zuftest::WriteNativeFile(folder + "/instance.lock", "");
    zuftest::WriteNativeFile(folder + "/TRVXTempImage/zuk1.tmp", "copy");
    made.push_back(folder);
  }
  return made;
}

int CountExisting(const std::vector<std::string>& folders) {
  int n = 0;
  for (const std::string& f : folders) n += stdfs::exists(stdfs::symlink_status(f)) ? 1 : 0;
  return n;
}

// The body in a child of its own that a hang cannot keep: it ends by SIGALRM (-1) long after
// any slow run would have answered.
int InChildWithinAMinute(const std::function<int()>& body) {
  return zuftest::RunInChild([&body] {
    alarm(60);
    return body();
  });
}

// Holds the root's lock file under name in a process of its own, as a stuck process or a
// planted lock holds it.
std::string HoldRootLock(const std::string& name) {
  const std::string path = PrivateRoot() + "/" + name;
  const int fd = open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
  return fd >= 0 && flock(fd, LOCK_EX) == 0 ? "held" : "not held";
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

// The common limit of open files is no limit on the folders one start removes: it holds a few
// descriptors at a time, whatever the number.
TEST(FsInstance, AStartRemovesEveryEndedFolderWithFewDescriptorsToSpare) {
  const std::vector<std::string> ended = MakeEndedFolders(300);
  ASSERT_EQ(ended.size(), 300u);
  const int left = InChildWithinAMinute([] {
    int open = 0;
    for (const auto& e : stdfs::directory_iterator("/proc/self/fd")) {
      (void)e;
      ++open;
    }
    // Room for a dozen more, as a program near its limit has.
    const rlimit low{static_cast<rlim_t>(open + 12), static_cast<rlim_t>(open + 12)};
    if (setrlimit(RLIMIT_NOFILE, &low) != 0) return 255;
    return std::min(300 - fs::RemoveEndedInstanceFolders(), 250);
  });
  EXPECT_EQ(left, 0) << "ended folders left (-1: the removal hung)";
  EXPECT_EQ(CountExisting(ended), 0);
}

// instances.lock held elsewhere: the start goes on without removing anything (within a bounded
// wait), its own folder is still made and its end still removes it; once the holder has gone
// the folders go.
TEST(FsInstance, ALockAnotherProcessHoldsOnTheRootIsWaitedForOnlyAWhile) {
  const std::vector<std::string> ended = MakeEndedFolders(3);
  zuftest::LiveChild holder([] { return HoldRootLock("instances.lock"); });
  ASSERT_EQ(holder.Answer(), "held");
  const int code = InChildWithinAMinute([] {
    if (fs::RemoveEndedInstanceFolders() != 0) return 1;
    std::string own;
    if (!fs::GetInstanceTempPath(&own)) return 2;
    const std::string native = fs::ToNativePath(own);
    fs::RemoveInstanceTempPath();
    if (stdfs::exists(native)) return 3;
    // Asked to end, nothing waits for the lock any more.
    endrequest::Raise();
    if (fs::RemoveEndedInstanceFolders() != 0) return 4;
    return 0;
  });
  EXPECT_EQ(code, 0) << "1: removed while the lock was held, 2: no folder of its own, 3: the end "
                        "left its folder, -1: hung on the lock";
  EXPECT_EQ(CountExisting(ended), 3);
  EXPECT_EQ(holder.End(), 0);
  EXPECT_EQ(fs::RemoveEndedInstanceFolders(), 3);
}

// Anything but this user's regular file under the root lock's name is left as it stands, and
// the next name stands in for it; every instance finds the same one.
TEST(FsInstance, ARootLockThatIsNoRegularFileIsPassedOverAndEndedFoldersStillGo) {
  const std::string victim = zuftest::TempFolder() + "/victim.txt";
  zuftest::WriteNativeFile(victim, "precious");
  const std::string lock = PrivateRoot() + "/instances.lock";
  const std::string next = PrivateRoot() + "/instances-1.lock";
  const auto plantSocket = [](const std::string& path) {
    const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::snprintf(address.sun_path, sizeof address.sun_path, "%s", path.c_str());
    const bool bound = fd >= 0 && bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    if (fd >= 0) close(fd);
    return bound;
  };
  const struct {
    const char* what;
    std::function<bool(const std::string&)> plant;
    bool alsoNext;  // the first stand-in name is taken too
  } cases[] = {
      {"a link to a file elsewhere", [&](const std::string& p) { return symlink(victim.c_str(), p.c_str()) == 0; }, false},
      {"a dangling link", [](const std::string& p) { return symlink("/nonexistent/lock", p.c_str()) == 0; }, false},
      {"a named pipe", [](const std::string& p) { return mkfifo(p.c_str(), 0600) == 0; }, false},
      {"a folder", [](const std::string& p) {
         stdfs::create_directories(p);
         zuftest::WriteNativeFile(p + "/kept", "kept");
         return true;
       }, false},
      {"a socket", plantSocket, false},
      {"a pipe, and a link under the next name", [](const std::string& p) { return mkfifo(p.c_str(), 0600) == 0; }, true},
  };
  stdfs::create_directories(PrivateRoot());
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_TRUE(c.plant(lock));
    if (c.alsoNext) {
      ASSERT_EQ(symlink(victim.c_str(), next.c_str()), 0);
    }
    const auto type = stdfs::symlink_status(lock).type();
    const std::vector<std::string> ended = MakeEndedFolders(2);
    zuftest::LiveChild live([] {
      std::string own;
      return fs::GetInstanceTempPath(&own) ? fs::ToNativePath(own) : std::string();
    });
    ASSERT_FALSE(live.Answer().empty()) << "an instance found no folder of its own";

    EXPECT_EQ(fs::RemoveEndedInstanceFolders(), 2);
    EXPECT_EQ(CountExisting(ended), 0);
    EXPECT_TRUE(stdfs::is_directory(live.Answer())) << "a live instance's folder went";
    EXPECT_EQ(stdfs::symlink_status(lock).type(), type) << "what stood there was changed";
    EXPECT_EQ(zuftest::ReadNativeFile(victim), "precious");
    const std::string standIn = PrivateRoot() + (c.alsoNext ? "/instances-2.lock" : "/instances-1.lock");
    struct stat st;
    ASSERT_EQ(lstat(standIn.c_str(), &st), 0) << "no stand-in lock file";
    EXPECT_TRUE(S_ISREG(st.st_mode));
    EXPECT_EQ(st.st_mode & 0777, 0600u);

    // The stand-in is the one every instance takes: held elsewhere, nothing is removed (looked
    // at once: each look waits for the lock a while).
    const std::vector<std::string> more = MakeEndedFolders(1);
    if (c.alsoNext) {
      zuftest::LiveChild holder([&standIn] { return HoldRootLock(stdfs::path(standIn).filename().string()); });
      ASSERT_EQ(holder.Answer(), "held");
      EXPECT_EQ(InChildWithinAMinute([] { return fs::RemoveEndedInstanceFolders(); }), 0);
      EXPECT_EQ(CountExisting(more), 1);
    }
    EXPECT_EQ(live.End(), 0);
    EXPECT_EQ(fs::RemoveEndedInstanceFolders(), 2);
    std::error_code ec;
    stdfs::remove_all(lock, ec);
    stdfs::remove(next, ec);
    stdfs::remove(PrivateRoot() + "/instances-1.lock", ec);
    stdfs::remove(PrivateRoot() + "/instances-2.lock", ec);
  }
}

// A removal asked to end stops before its next folder; a later one removes the rest.
TEST(FsInstance, ARemovalEndsAtOnceWhenTheProgramIsAskedToEnd) {
  const std::vector<std::string> ended = MakeEndedFolders(4);
  fs::EndedInstanceFolderRemoval removal;
  ASSERT_EQ(removal.Step(), fs::EndedInstanceFolderRemoval::kMore);
  endrequest::Raise();
  EXPECT_EQ(removal.Step(), fs::EndedInstanceFolderRemoval::kDone);
  EXPECT_EQ(fs::RemoveEndedInstanceFolders(), 0);
  endrequest::Clear();
  EXPECT_EQ(removal.Removed(), 1);
  EXPECT_EQ(CountExisting(ended), 3);
  EXPECT_EQ(fs::RemoveEndedInstanceFolders(), 3);
}

}  // namespace
