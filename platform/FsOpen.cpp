// Opening outside files for reading: without blocking, regular files only.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "platform/Fs.h"
#include "platform/FsInternal.h"

namespace fs {

namespace detail {

namespace {

// Files larger than this are not read whole; nothing the program reads comes near it.
constexpr std::uint64_t kMaxReadSize = std::uint64_t{1} << 31;

int RefuseKind(mode_t mode) { return S_ISDIR(mode) ? EISDIR : EINVAL; }

}  // namespace

int OpenNativeForReading(const std::string& native) {
  if (native.empty()) {
    errno = ENOENT;
    return -1;
  }
  // A first look spares devices the open itself (a tape or a modem acts on being opened); the
  // look at the open descriptor below is the one that counts.
  struct stat st;
  if (stat(native.c_str(), &st) != 0) return -1;
  if (!S_ISREG(st.st_mode)) {
    errno = RefuseKind(st.st_mode);
    return -1;
  }
  const int fd = open(native.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) return -1;
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    const int error = S_ISREG(st.st_mode) ? errno : RefuseKind(st.st_mode);
    close(fd);
    errno = error;
    return -1;
  }
  const int flags = fcntl(fd, F_GETFL);
  if (flags == -1 || fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) == -1) {
    const int error = errno;
    close(fd);
    errno = error;
    return -1;
  }
  return fd;
}

bool ReadNativeFile(const std::string& native, std::string* bytes) {
  if (!bytes) return false;
  const int fd = OpenNativeForReading(native);
  if (fd < 0) return false;
  std::string data;
  bool ok = true;
  for (;;) {
    char buf[65536];
    const ssize_t n = read(fd, buf, sizeof buf);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      ok = n == 0;
      break;
    }
    if (data.size() + static_cast<std::size_t>(n) > kMaxReadSize) {
      ok = false;
      break;
    }
    data.append(buf, static_cast<std::size_t>(n));
  }
  close(fd);
  if (!ok) return false;
  *bytes = std::move(data);
  return true;
}

}  // namespace detail

int OpenForReading(const std::string& path) { return detail::OpenNativeForReading(ToNativePath(path)); }

std::FILE* OpenStreamForReading(const std::string& path) {
  const int fd = OpenForReading(path);
  if (fd < 0) return nullptr;
  std::FILE* stream = fdopen(fd, "rb");
  if (!stream) {
    const int error = errno;
    close(fd);
    errno = error;
  }
  return stream;
}

bool ReadFileBytes(const std::string& path, std::string* bytes) {
  return detail::ReadNativeFile(ToNativePath(path), bytes);
}

}  // namespace fs
