#pragma once
// An ext4 file system of its own for a test, on a loop device over a file in the test's folder,
// that a test can stop as a power cut stops a disk: the file system's shutdown without flushing
// its log drops every change it has not logged yet (what was not flushed), and a new mount
// replays the log as the next boot would. Or, as a memory card mounted through FUSE, an exFAT
// file system served by mount.exfat-fuse, which has neither the no-replace rename nor hard
// links. Root only; Ready() is false, with Why(), where the machine gives no loop device, no
// mkfs or no mount.
#include <fcntl.h>
#include <linux/loop.h>
#include <spawn.h>
#include <sys/ioctl.h>
#include <sys/mount.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/common/WaitUntil.h"

extern char** environ;

namespace zuftest {

class LoopFileSystem {
 public:
  // Mount options: no replace-by-rename flush of its own, so only the program's flushes count.
  static constexpr const char* kOptions = "noauto_da_alloc";

  enum Kind { kExt4, kExfatThroughFuse };

  explicit LoopFileSystem(const std::string& folder, Kind kind = kExt4) : mountPoint_(folder + "/mnt"), kind_(kind) {
    if (geteuid() != 0) {
      why_ = "needs root";
      return;
    }
    const std::string image = folder + "/disk.img";
    const int file = open(image.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (file < 0 || ftruncate(file, 96 << 20) != 0) {
      why_ = "no image file";
      if (file >= 0) close(file);
      return;
    }
    // Another test may take the free device between the question and the set-up: the next
    // free one is asked for then.
    const int control = open("/dev/loop-control", O_RDWR | O_CLOEXEC);
    for (int attempt = 0; attempt < 16; ++attempt) {
      const int number = control >= 0 ? ioctl(control, LOOP_CTL_GET_FREE) : -1;
      if (number < 0) {
        why_ = "no free loop device";
        break;
      }
      device_ = "/dev/loop" + std::to_string(number);
      loop_ = open(device_.c_str(), O_RDWR | O_CLOEXEC);
      loop_config config;
      std::memset(&config, 0, sizeof config);
      config.fd = static_cast<unsigned>(file);
      // The device goes with its last user: the mount and this object.
      config.info.lo_flags = LO_FLAGS_AUTOCLEAR;
      if (loop_ >= 0 && ioctl(loop_, LOOP_CONFIGURE, &config) == 0) {
        why_.clear();
        break;
      }
      why_ = "the loop device " + device_ + " cannot be set up: " + std::strerror(errno);
      const bool taken = errno == EBUSY;
      if (loop_ >= 0) close(loop_);
      loop_ = -1;
      if (!taken) break;
    }
    if (control >= 0) close(control);
    if (loop_ < 0) {
      close(file);
      return;
    }
    close(file);
    const bool made = kind_ == kExt4 ? Spawn({"mkfs.ext4", "-q", "-F", "-E", "nodiscard", device_.c_str()})
                                     : Spawn({"mkfs.exfat", device_.c_str()});
    if (!made) {
      why_ = kind_ == kExt4 ? "mkfs.ext4 failed" : "no mkfs.exfat";
      return;
    }
    std::filesystem::create_directories(mountPoint_);
    if (!Mount()) why_ = kind_ == kExt4 ? std::string("cannot mount ext4: ") + std::strerror(errno)
                                        : std::string("cannot mount exFAT through FUSE (mount.exfat-fuse)");
  }
  ~LoopFileSystem() {
    if (mounted_) umount2(mountPoint_.c_str(), MNT_DETACH);
    if (loop_ >= 0) close(loop_);
  }
  LoopFileSystem(const LoopFileSystem&) = delete;
  LoopFileSystem& operator=(const LoopFileSystem&) = delete;

  bool Ready() const { return why_.empty(); }
  const std::string& Why() const { return why_; }
  const std::string& Path() const { return mountPoint_; }

  // Everything so far on the disk.
  bool Sync() const {
    const int fd = open(mountPoint_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    const bool ok = fd >= 0 && syncfs(fd) == 0;
    if (fd >= 0) close(fd);
    return ok;
  }
  // After a shutdown: unmounted, and mounted again, as the next boot finds the disk.
  // Another process's copy of this mount (a test that makes a mount namespace of its own while
  // the disk is mounted) keeps the stopped file system alive after the unmount here, and a
  // mount would then take that one again, still stopped, every read failing: the disk is
  // mounted again only once nothing holds its device, as the next boot finds it.
  bool Remount() {
    if (mounted_ && umount2(mountPoint_.c_str(), 0) != 0) return false;
    mounted_ = false;
    if (kind_ == kExt4 && !WaitUntil([this] { return Unclaimed(); })) {
      errno = EBUSY;
      return false;
    }
    return Mount();
  }

 private:
  // Nothing holds the device: no file system is mounted from it, in any mount namespace.
  bool Unclaimed() const {
    const int fd = open(device_.c_str(), O_RDONLY | O_EXCL | O_CLOEXEC);
    if (fd < 0) return false;
    close(fd);
    return true;
  }
  bool Mount() {
    if (kind_ == kExfatThroughFuse) {
      mounted_ = Spawn({"mount.exfat-fuse", "-o", "quiet", device_.c_str(), mountPoint_.c_str()});
      return mounted_;
    }
    mounted_ = mount(device_.c_str(), mountPoint_.c_str(), "ext4", 0, kOptions) == 0;
    if (mounted_) chmod(mountPoint_.c_str(), 0755);
    return mounted_;
  }
  static bool Spawn(std::initializer_list<const char*> words) {
    std::vector<char*> argv;
    for (const char* w : words) argv.push_back(const_cast<char*>(w));
    argv.push_back(nullptr);
    pid_t pid = 0;
    if (posix_spawnp(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0) return false;
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
  }

  std::string mountPoint_;
  Kind kind_ = kExt4;
  std::string device_;
  std::string why_;
  int loop_ = -1;
  bool mounted_ = false;
};

}  // namespace zuftest
