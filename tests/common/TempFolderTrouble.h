#pragma once
// The temporary folder made unusable for a while, the ways a user's machine makes it so: TMPDIR
// naming a folder that is not there, a folder that refuses new files (a read-only mount, else an
// immutable folder, else its write bits; root is refused only by the first two), one that is
// full (a tiny tmpfs), and a file size limit below the pictures' size (no room, for every
// account). Each puts the old state back when it goes; Ready() is false, with Why() saying what
// the machine would not do, when it could not be made.
#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "tests/common/TempFolder.h"

namespace zuftest {

// TMPDIR set to folder (native) for the object's life.
class TmpDirAs {
 public:
  explicit TmpDirAs(const std::string& folder) {
    if (const char* old = std::getenv("TMPDIR")) {
      hadOld_ = true;
      old_ = old;
    }
    setenv("TMPDIR", folder.c_str(), 1);
  }
  ~TmpDirAs() {
    if (hadOld_) setenv("TMPDIR", old_.c_str(), 1);
    else unsetenv("TMPDIR");
  }
  TmpDirAs(const TmpDirAs&) = delete;
  TmpDirAs& operator=(const TmpDirAs&) = delete;

 private:
  bool hadOld_ = false;
  std::string old_;
};

// Files of this process can grow to bytes at most; a write beyond fails with EFBIG. SIGXFSZ,
// which would end the process, is ignored meanwhile by the test itself, or left as the running
// program sets it (kAsTheProgramSetsIt: a suite that starts the program checks that its start
// ignores the signal).
class FileSizeLimit {
 public:
  enum Signal { kIgnoredByTheTest, kAsTheProgramSetsIt };
  explicit FileSizeLimit(rlim_t bytes, Signal signal = kIgnoredByTheTest) : signal_(signal) {
    if (signal_ == kIgnoredByTheTest) oldHandler_ = std::signal(SIGXFSZ, SIG_IGN);
    getrlimit(RLIMIT_FSIZE, &old_);
    rlimit limit = old_;
    limit.rlim_cur = bytes;
    ready_ = setrlimit(RLIMIT_FSIZE, &limit) == 0;
  }
  ~FileSizeLimit() {
    setrlimit(RLIMIT_FSIZE, &old_);
    if (signal_ == kIgnoredByTheTest) std::signal(SIGXFSZ, oldHandler_);
  }
  FileSizeLimit(const FileSizeLimit&) = delete;
  FileSizeLimit& operator=(const FileSizeLimit&) = delete;
  bool Ready() const { return ready_; }

 private:
  Signal signal_;
  rlimit old_{};
  void (*oldHandler_)(int) = SIG_DFL;
  bool ready_ = false;
};

// A folder (native, made here) that refuses new entries for the object's life, root included
// where the machine allows it.
class RefusingFolder {
 public:
  explicit RefusingFolder(const std::string& folder) : folder_(folder) {
    std::filesystem::create_directories(folder_);
    if (mount("tmpfs", folder_.c_str(), "tmpfs", MS_RDONLY | MS_NOSUID | MS_NODEV, "size=64k") == 0) {
      mounted_ = true;
      return;
    }
    const int fd = open(folder_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    int flags = 0;
    if (fd >= 0 && ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0) {
      const int immutable = flags | FS_IMMUTABLE_FL;
      if (ioctl(fd, FS_IOC_SETFLAGS, &immutable) == 0) immutable_ = true;
    }
    if (fd >= 0) close(fd);
    if (immutable_) return;
    if (geteuid() == 0) {
      why_ = "root may write into any folder here: no mount, no immutable folders";
      return;
    }
    chmod(folder_.c_str(), 0555);
    modeOnly_ = true;
  }
  ~RefusingFolder() {
    if (mounted_) umount(folder_.c_str());
    if (immutable_) {
      const int fd = open(folder_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
      int flags = 0;
      if (fd >= 0 && ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0) {
        flags &= ~FS_IMMUTABLE_FL;
        ioctl(fd, FS_IOC_SETFLAGS, &flags);
      }
      if (fd >= 0) close(fd);
    }
    if (modeOnly_) chmod(folder_.c_str(), 0755);
  }
  RefusingFolder(const RefusingFolder&) = delete;
  RefusingFolder& operator=(const RefusingFolder&) = delete;
  bool Ready() const { return why_.empty(); }
  const std::string& Why() const { return why_; }

 private:
  std::string folder_;
  std::string why_;
  bool mounted_ = false;
  bool immutable_ = false;
  bool modeOnly_ = false;
};

// A folder (native, made here) on a tmpfs of a few pages, for the object's life.
class SmallFolder {
 public:
  explicit SmallFolder(const std::string& folder, const char* size = "size=32k")
      : folder_(folder) {
    std::filesystem::create_directories(folder_);
    if (mount("tmpfs", folder_.c_str(), "tmpfs", MS_NOSUID | MS_NODEV, size) == 0) {
      mounted_ = true;
      chmod(folder_.c_str(), 0700);
    } else {
      why_ = "no tmpfs can be mounted here";
    }
  }
  ~SmallFolder() {
    if (!mounted_) return;
    // What the program left there goes with the mount.
    umount2(folder_.c_str(), MNT_DETACH);
  }
  SmallFolder(const SmallFolder&) = delete;
  SmallFolder& operator=(const SmallFolder&) = delete;
  bool Ready() const { return mounted_; }
  const std::string& Why() const { return why_; }

 private:
  std::string folder_;
  std::string why_;
  bool mounted_ = false;
};

// An existing folder (native) that takes no change for the object's life, its entries kept: a
// read-only bind mount of itself (EROFS), else, for a user who is not root, its write bits
// taken away (EACCES). Ready() is false, with Why(), where neither holds.
class ReadOnlyFolder {
 public:
  explicit ReadOnlyFolder(const std::string& folder) : folder_(folder) {
    if (mount(folder_.c_str(), folder_.c_str(), nullptr, MS_BIND, nullptr) == 0) {
      if (mount(nullptr, folder_.c_str(), nullptr, MS_REMOUNT | MS_BIND | MS_RDONLY, nullptr) == 0) {
        mounted_ = true;
        return;
      }
      umount2(folder_.c_str(), MNT_DETACH);
    }
    if (geteuid() == 0) {
      why_ = "root may write into any folder here: no read-only bind mount";
      return;
    }
    modeOnly_ = chmod(folder_.c_str(), 0555) == 0;
    if (!modeOnly_) why_ = "the folder's mode cannot be changed";
  }
  ~ReadOnlyFolder() {
    if (mounted_) umount2(folder_.c_str(), MNT_DETACH);
    if (modeOnly_) chmod(folder_.c_str(), 0700);
  }
  ReadOnlyFolder(const ReadOnlyFolder&) = delete;
  ReadOnlyFolder& operator=(const ReadOnlyFolder&) = delete;
  bool Ready() const { return why_.empty(); }
  const std::string& Why() const { return why_; }
  // The error a write into the folder gives.
  int Error() const { return mounted_ ? EROFS : EACCES; }

 private:
  std::string folder_;
  std::string why_;
  bool mounted_ = false;
  bool modeOnly_ = false;
};

// Fills the file system that holds folder (native) with one file of zeros until no byte more
// fits; false when it never filled.
inline bool FillUp(const std::string& folder) {
  const int fd = open((folder + "/filler").c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
  if (fd < 0) return false;
  static const char zeros[4096] = {};
  bool full = false;
  for (int i = 0; i < (1 << 20) && !full; ++i) {
    if (write(fd, zeros, sizeof zeros) < 0) full = errno == ENOSPC;
  }
  // A page may still take a few bytes: filled byte for byte.
  while (full && write(fd, zeros, 1) == 1) {
  }
  close(fd);
  return full;
}

}  // namespace zuftest
