// Flushing files and folders to the disk, a save's one renaming step, and the test seam that
// sees every step that changes the file system.
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cctype>
#include <string>
#include <vector>

#include "platform/Fs.h"
#include "platform/FsInternal.h"
#include "platform/FsSystem.h"

namespace fs {

namespace {

std::atomic<StepSeam> g_stepSeam{nullptr};

// Whether a name is a save's staging folder's: the marker and 8 hexadecimal digits, no more.
bool IsStagingName(const std::string& name) {
  const std::string marker = kStagingMarker;
  if (name.size() != marker.size() + 8 || name.compare(0, marker.size(), marker) != 0) return false;
  return std::all_of(name.begin() + static_cast<std::ptrdiff_t>(marker.size()), name.end(),
                     [](char c) { return std::isxdigit(static_cast<unsigned char>(c)) != 0; });
}

// Whether a folder on the way to native (never its own last name) is a save's staging folder.
bool BelowStaging(const std::string& native) {
  std::size_t start = 0;
  for (std::size_t slash = native.find('/'); slash != std::string::npos; slash = native.find('/', start)) {
    if (IsStagingName(native.substr(start, slash - start))) return true;
    start = slash + 1;
  }
  return false;
}

std::string FolderOfNative(const std::string& native) {
  const std::size_t slash = native.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : native.substr(0, slash);
}

// A file system that cannot flush a folder still holds its entries whole.
bool FolderSyncRefused(int error) { return error == EINVAL || error == ENOTSUP || error == EROFS; }

bool SyncDescriptor(int fd, bool folder) {
  if (fsync(fd) == 0) return true;
  return folder && FolderSyncRefused(errno);
}

// Starts writing out every file below the open folder fd, without waiting. The flushes that
// follow then find their data on its way and one journal commit of the file system covers them
// all, where flushing one file after another would wait for a commit each.
void StartWritingBelow(int fd) {
  // A listing of its own: a dup would share fd's place in the folder with the flushes after.
  const int listFd = openat(fd, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (listFd < 0) return;
  DIR* dir = fdopendir(listFd);
  if (!dir) {
    close(listFd);
    return;
  }
  while (const dirent* e = readdir(dir)) {
    const std::string name = e->d_name;
    if (name == "." || name == "..") continue;
    const int child = openat(fd, name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (child < 0) continue;
    struct stat st;
    if (fstat(child, &st) == 0) {
      if (S_ISDIR(st.st_mode)) {
        StartWritingBelow(child);
      } else if (S_ISREG(st.st_mode)) {
        // Only a head start: the flush of each file still decides.
        (void)sync_file_range(child, 0, 0, SYNC_FILE_RANGE_WRITE);
      }
    }
    close(child);
  }
  closedir(dir);
}

// Flushes what lies below the open folder fd (named native), then the folder itself.
bool SyncBelow(int fd, const std::string& native) {
  const int listFd = dup(fd);
  if (listFd < 0) return false;
  DIR* dir = fdopendir(listFd);
  if (!dir) {
    close(listFd);
    return false;
  }
  bool ok = true;
  while (const dirent* e = readdir(dir)) {
    const std::string name = e->d_name;
    if (name == "." || name == "..") continue;
    const std::string child = native + "/" + name;
    struct stat st;
    if (fstatat(fd, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) {
      ok = false;
      break;
    }
    if (S_ISDIR(st.st_mode)) {
      const int sub = openat(fd, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
      ok = sub >= 0 && SyncBelow(sub, child);
      if (sub >= 0) close(sub);
    } else if (S_ISREG(st.st_mode)) {
      detail::Step("sync", child);
      const int file = openat(fd, name.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
      ok = file >= 0 && SyncDescriptor(file, false);
      if (file >= 0) close(file);
    }
    if (!ok) break;
  }
  closedir(dir);
  if (!ok) return false;
  detail::Step("sync", native);
  return SyncDescriptor(fd, true);
}

}  // namespace

namespace detail {

void Step(const char* step, const std::string& native) {
  if (const StepSeam seam = g_stepSeam.load(std::memory_order_acquire)) seam(step, native.c_str());
}

bool IsScratchPath(const std::string& native) {
  const std::string base = GetTempBase();
  const std::string root = (base == "/" ? "" : base) + "/zuf-" + std::to_string(geteuid());
  // The private root, or the "zuf-<uid>-XXXXXX" that stands in for it.
  return native.size() > root.size() && native.compare(0, root.size(), root) == 0 &&
         (native[root.size()] == '/' || native[root.size()] == '-');
}

bool IsUnflushedPath(const std::string& native) { return IsScratchPath(native) || BelowStaging(native); }

bool SyncNativeFolder(const std::string& native) {
  Step("sync", native);
  const int fd = open(native.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return false;
  const bool ok = SyncDescriptor(fd, true);
  close(fd);
  return ok;
}

}  // namespace detail

void SetStepSeam(StepSeam seam) { g_stepSeam.store(seam, std::memory_order_release); }

bool SyncFile(const std::string& path) {
  const std::string native = detail::EntryPath(path);
  if (native.empty()) return false;
  detail::Step("sync", native);
  const int fd = open(native.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) return false;
  const bool ok = SyncDescriptor(fd, false);
  close(fd);
  return ok;
}

bool SyncFolder(const std::string& path) {
  const std::string native = detail::EntryPath(path);
  return !native.empty() && detail::SyncNativeFolder(native);
}

bool SyncTree(const std::string& folder) {
  const std::string native = detail::EntryPath(folder);
  if (native.empty()) return false;
  const int fd = open(native.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) return false;
  StartWritingBelow(fd);
  const bool ok = SyncBelow(fd, native);
  close(fd);
  return ok;
}

bool IsBelowStagingFolder(const std::string& path) { return BelowStaging(detail::EntryPath(path)); }

bool IsInTempRoot(const std::string& path) { return detail::IsScratchPath(detail::EntryPath(path)); }

bool ReplaceWith(const std::string& staged, const std::string& target, bool flushToDisk) {
  const std::string from = detail::EntryPath(staged);
  const std::string to = detail::EntryPath(target);
  if (from.empty() || to.empty()) return false;
  struct stat old;
  const bool exists = lstat(to.c_str(), &old) == 0;
  if (!exists && errno != ENOENT) return false;
  if (exists && S_ISLNK(old.st_mode)) {
    errno = ELOOP;
    return false;
  }
  if (exists && (!S_ISREG(old.st_mode) || detail::IsReadOnlyMode(old.st_mode))) {
    errno = EACCES;
    return false;
  }
  const int fd = open(from.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) return false;
  struct stat st;
  bool ok = fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
  if (ok && exists) {
    if (geteuid() == 0 && (st.st_uid != old.st_uid || st.st_gid != old.st_gid))
      (void)!fchown(fd, old.st_uid, old.st_gid);
    if ((st.st_mode & 07777) != (old.st_mode & 07777)) ok = fchmod(fd, old.st_mode & 07777) == 0;
  }
  if (ok && flushToDisk) {
    detail::Step("sync", from);
    ok = fsync(fd) == 0;
  }
  const int error = errno;
  close(fd);
  if (!ok) {
    errno = error;
    return false;
  }
  detail::Step("replace", to);
  if (rename(from.c_str(), to.c_str()) != 0) return false;
  // The new file has taken the old one's place: a folder that fails to flush cannot undo that.
  if (flushToDisk) detail::SyncNativeFolder(FolderOfNative(to));
  return true;
}

}  // namespace fs
