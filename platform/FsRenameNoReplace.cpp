// A rename that never takes over a name in use, on file systems with and without the no-replace
// rename (a card mounted through FUSE answers it EINVAL and refuses hard links).
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

#include "platform/FsInternal.h"

namespace fs::detail {

namespace {

bool Unsupported(int error) { return error == EINVAL || error == ENOSYS || error == ENOTSUP; }

// A file system without hard links, or that refuses them to this mount.
bool LinkRefused(int error) {
  return error == EPERM || error == ENOTSUP || error == ENOSYS || error == EMLINK || error == EXDEV;
}

}  // namespace

bool RenameNoReplace(const std::string& from, const std::string& to) {
  if (renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return true;
  if (!Unsupported(errno)) return false;
  struct stat st;
  if (lstat(from.c_str(), &st) != 0) return false;
  const bool folder = S_ISDIR(st.st_mode);
  if (!folder) {
    // A hard link onto a taken name fails; the source then goes.
    if (link(from.c_str(), to.c_str()) == 0) {
      unlink(from.c_str());
      return true;
    }
    if (!LinkRefused(errno)) return false;
  }
  // The name is claimed first by an entry of this process's own, made exclusively, which the
  // plain rename then replaces: a name someone else holds is never taken over.
  if (folder) {
    if (mkdir(to.c_str(), 0700) != 0) return false;
  } else {
    const int fd = open(to.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) return false;
    close(fd);
  }
  // A run may end here: the claim stands empty beside the source (recovery knows it as the
  // save's own by that).
  Step("claimed", to);
  if (rename(from.c_str(), to.c_str()) == 0) return true;
  const int error = errno;
  if (folder) rmdir(to.c_str());
  else unlink(to.c_str());
  errno = error;
  return false;
}

}  // namespace fs::detail
