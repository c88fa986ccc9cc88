/*
 * Turns a name into a file path and uses flock on that file as a lock between processes. IsHeld
 * probes it with a brief shared lock, while NamedLock keeps an exclusive one through m_fd, which
 * is -1 when nothing is held. Programs meet on a name only if their environment leads them to the
 * same runtime folder.
 */
#include "platform/NamedLock.h"

#include <cerrno>
#include <cstdlib>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/Fs.h"
#include "platform/FsSystem.h"

namespace namedlock {

namespace {

constexpr std::size_t kMaxFileName = 255;

// A folder only this user can write into; a shared one would let others plant or steal locks.
bool IsPrivateFolder(const std::string& native) {
  struct stat st;
  // The mask 022 is the write bits of group and others: mode 0755 passes, 0775 does not.
  return lstat(native.c_str(), &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == geteuid() &&
         (st.st_mode & 022) == 0;
}

std::string RuntimeFolder() {
  const char* xdg = std::getenv("XDG_RUNTIME_DIR");
  if (xdg && *xdg == '/' && IsPrivateFolder(xdg)) {
    std::string folder = xdg;
    while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
    return folder;
  }
  std::string temp;
  if (!fs::GetTempPath(&temp)) return "";
  std::string native = fs::ToNativePath(temp);
  while (native.size() > 1 && native.back() == '/') native.pop_back();
  return native;
}

std::string EscapedName(const std::string& name) {
  static const char digits[] = "0123456789ABCDEF";
  std::string out;
  // Unsigned, so that bytes from 0x80 up stay positive and c >> 4 is a valid index into digits.
  for (unsigned char c : name) {
    const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                       c == '-' || c == '_';
    // '%' is escaped as well, so distinct names give distinct file names; "a/b" becomes "a%2Fb".
    if (plain) {
      out += static_cast<char>(c);
    } else {
      out += '%';
      out += digits[c >> 4];
      out += digits[c & 15];
    }
  }
  return out;
}

}  // namespace

std::string LockFilePath(const std::string& name) {
  if (name.empty()) return "";
  const std::string file = EscapedName(name) + ".lock";
  // The limit applies after escaping: 84 escaped bytes take 252, and ".lock" makes 257, which is
  // refused.
  if (file.size() > kMaxFileName) return "";
  const std::string folder = RuntimeFolder();
  if (folder.empty()) return "";
  return (folder == "/" ? "" : folder) + "/" + file;
}

bool IsHeld(const std::string& name) {
  const std::string path = LockFilePath(name);
  if (path.empty()) return false;
  // Without O_NONBLOCK, opening a FIFO of this name would wait for a writer before the S_ISREG
  // test could turn it down.
  const int fd = open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return false;
  struct stat st;
  bool held = false;
  if (fstat(fd, &st) == 0 && S_ISREG(st.st_mode)) {
    if (flock(fd, LOCK_SH | LOCK_NB) == 0) {
      flock(fd, LOCK_UN);
    } else {
      // Only EWOULDBLOCK shows a conflicting lock; other errors are reported as not held.
      held = errno == EWOULDBLOCK;
    }
  }
  close(fd);
  return held;
}

NamedLock::~NamedLock() { Release(); }

bool NamedLock::TryAcquire(const std::string& name) {
  // The old lock goes first, so a failed call leaves nothing held.
  Release();
  const std::string path = LockFilePath(name);
  if (path.empty()) return false;
  // O_CLOEXEC matters because a descriptor inherited by a started program would keep the lock
  // after this process ends.
  const int fd = open(path.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0600);
  if (fd < 0) return false;
  struct stat st;
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || flock(fd, LOCK_EX | LOCK_NB) != 0) {
    close(fd);
    return false;
  }
  m_fd = fd;
  return true;
}

void NamedLock::Release() {
  if (m_fd < 0) return;
  // The file stays: removing it would let a later holder lock a fresh file while an earlier
  // opener still locks the removed one.
  flock(m_fd, LOCK_UN);
  close(m_fd);
  m_fd = -1;
}

}  // namespace namedlock
