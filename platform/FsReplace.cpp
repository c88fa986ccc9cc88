// Writing a file that may exist: a new file beside it, renamed over it when complete.
#include <fcntl.h>
#include <stdio.h>
#include <limits.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <string>

#include "platform/Fs.h"
#include "platform/FsInternal.h"

namespace fs {

using detail::EntryPath;
using detail::IsReadOnlyMode;
using detail::WriteAll;

namespace {

// Small writes are gathered so a writer that hands over a few bytes at a time stays fast.
constexpr std::size_t kBufferBytes = 64 * 1024;
// The new file's name holds the target's name; long names are cut so it stays a valid name.
constexpr std::size_t kMaxNameBytes = 200;

std::string FolderOf(const std::string& native) {
  const std::size_t slash = native.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : native.substr(0, slash);
}

std::string NameOf(const std::string& native) {
  const std::size_t slash = native.rfind('/');
  return slash == std::string::npos ? native : native.substr(slash + 1);
}

// A fresh ".<name>.zuf<random>" beside the target, created exclusively without following a
// link; the kernel applies the umask to the mode, as it would for a file made by name.
int CreateBeside(const std::string& target, std::string* temp) {
  static std::atomic<unsigned> counter{0};
  const std::string folder = FolderOf(target);
  std::string name = NameOf(target);
  if (name.size() > kMaxNameBytes) name.resize(kMaxNameBytes);
  for (int attempt = 0; attempt < 100; ++attempt) {
    const unsigned value = static_cast<unsigned>(getpid()) * 2654435761u ^
                           static_cast<unsigned>(arc4random()) ^ (counter++ * 40503u);
    char suffix[16];
    std::snprintf(suffix, sizeof suffix, ".zuf%08x", value);
    *temp = (folder == "/" ? "" : folder) + "/." + name + suffix;
    detail::Step("create", *temp);
    const int fd = open(temp->c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
    if (fd >= 0 || errno != EEXIST) return fd;
  }
  errno = EEXIST;
  return -1;
}

bool ReadAll(int fd, std::string* out) {
  struct stat st;
  if (fstat(fd, &st) != 0 || static_cast<std::uint64_t>(st.st_size) > AtomicReplace::kMaxInPlaceBytes)
    return false;
  out->clear();
  out->reserve(static_cast<std::size_t>(st.st_size));
  char buf[65536];
  for (;;) {
    const ssize_t n = pread(fd, buf, sizeof buf, static_cast<off_t>(out->size()));
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    if (n == 0) return true;
    if (out->size() + static_cast<std::size_t>(n) > AtomicReplace::kMaxInPlaceBytes) return false;
    out->append(buf, static_cast<std::size_t>(n));
  }
}

bool WriteAllAt(int fd, const char* data, std::size_t size, off_t at) {
  while (size > 0) {
    const ssize_t n = pwrite(fd, data, size, at);
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    data += n;
    at += n;
    size -= static_cast<std::size_t>(n);
  }
  return true;
}

}  // namespace

AtomicReplace::~AtomicReplace() { Drop(); }

void AtomicReplace::Reset() {
  if (m_fd >= 0) close(m_fd);
  m_fd = -1;
  m_target.clear();
  m_temp.clear();
  std::string().swap(m_buffer);
  std::string().swap(m_oldBytes);
  m_written = 0;
  m_placedEnd = 0;
  m_mode = 0;
  m_uid = m_gid = 0;
  m_replacing = false;
  m_scratch = false;
  m_failed = false;
  m_touchedEnd = 0;
}

bool AtomicReplace::Open(const std::string& path, Links links) {
  Drop();
  std::string native = EntryPath(path);
  if (native.empty()) return false;
  struct stat st;
  if (lstat(native.c_str(), &st) == 0 && S_ISLNK(st.st_mode)) {
    if (links == kRefuseLinks) {
      errno = ELOOP;
      return false;
    }
    char real[PATH_MAX];
    if (!realpath(native.c_str(), real)) return false;  // dangling: the save must not pass
    native = real;
  }
  const bool exists = lstat(native.c_str(), &st) == 0;
  if (!exists && errno != ENOENT) return false;
  if (exists && (!S_ISREG(st.st_mode) || IsReadOnlyMode(st.st_mode))) {
    errno = EACCES;
    return false;
  }
  std::string temp;
  int fd = CreateBeside(native, &temp);
  if (fd < 0 && exists && (errno == EACCES || errno == EPERM)) {
    // The folder refuses new files but the file may be changed: write it in place.
    fd = open(native.c_str(), O_RDWR | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) return false;
    struct stat opened;
    if (fstat(fd, &opened) != 0 || opened.st_ino != st.st_ino || opened.st_dev != st.st_dev ||
        !ReadAll(fd, &m_oldBytes)) {
      close(fd);
      std::string().swap(m_oldBytes);
      return false;
    }
    temp.clear();
  }
  if (fd < 0) return false;
  // A working copy in the temporary root is never read after a boot.
  m_scratch = detail::IsUnflushedPath(native);
  m_fd = fd;
  m_target = std::move(native);
  m_temp = std::move(temp);
  m_replacing = exists;
  if (exists) {
    m_mode = st.st_mode & 07777;
    m_uid = st.st_uid;
    m_gid = st.st_gid;
  }
  return true;
}

bool AtomicReplace::Append(const char* data, std::size_t size) {
  if (m_temp.empty()) m_touchedEnd = std::max(m_touchedEnd, m_written + size);
  const bool ok = m_temp.empty() ? WriteAllAt(m_fd, data, size, static_cast<off_t>(m_written))
                                 : WriteAll(m_fd, data, size);
  if (ok) m_written += size;
  return ok;
}

bool AtomicReplace::Flush() {
  if (m_buffer.empty()) return true;
  const bool ok = Append(m_buffer.data(), m_buffer.size());
  m_buffer.clear();
  return ok;
}

bool AtomicReplace::Write(const void* data, std::size_t size) {
  if (m_fd < 0 || m_failed || (!data && size > 0)) return false;
  if (m_buffer.size() + size > kBufferBytes) {
    if (!Flush()) {
      m_failed = true;
      return false;
    }
  }
  if (size >= kBufferBytes) {
    // Large pieces go straight to the file.
    if (!Append(static_cast<const char*>(data), size)) m_failed = true;
    return !m_failed;
  }
  m_buffer.append(static_cast<const char*>(data), size);
  return true;
}

bool AtomicReplace::WriteAt(std::uint64_t offset, const void* data, std::size_t size) {
  if (m_fd < 0 || m_failed || (!data && size > 0)) return false;
  if (!Flush()) {
    m_failed = true;
    return false;
  }
  const std::uint64_t end = offset + size;
  if (m_temp.empty()) m_touchedEnd = std::max(m_touchedEnd, end);
  if (!WriteAllAt(m_fd, static_cast<const char*>(data), size, static_cast<off_t>(offset))) {
    m_failed = true;
    return false;
  }
  m_placedEnd = std::max(m_placedEnd, end);
  return true;
}

bool AtomicReplace::Commit() {
  if (m_fd < 0) return false;
  bool ok = !m_failed && Flush();
  if (ok && m_temp.empty()) {
    ok = ftruncate(m_fd, static_cast<off_t>(std::max(m_written, m_placedEnd))) == 0 &&
         (!Flushing() || fsync(m_fd) == 0);
    if (!ok) {
      Drop();
      return false;
    }
    // The bytes are the new file's now: nothing to put back.
    std::string().swap(m_oldBytes);
    ok = close(m_fd) == 0;
    m_fd = -1;
    Reset();
    return ok;
  }
  if (ok && m_replacing) {
    if (geteuid() == 0) (void)!fchown(m_fd, static_cast<uid_t>(m_uid), static_cast<gid_t>(m_gid));
    ok = fchmod(m_fd, static_cast<mode_t>(m_mode)) == 0;
  }
  ok = ok && (!Flushing() || fsync(m_fd) == 0);
  if (ok) {
    ok = close(m_fd) == 0;
    m_fd = -1;
  }
  if (ok) detail::Step("replace", m_target);
  ok = ok && rename(m_temp.c_str(), m_target.c_str()) == 0;
  if (!ok) {
    Drop();
    return false;
  }
  if (Flushing()) detail::SyncNativeFolder(FolderOf(m_target));
  Reset();
  return true;
}

bool AtomicReplace::CommitNew() {
  if (m_fd < 0) return false;
  if (m_temp.empty()) {
    // Writing in place means the target existed when the write began.
    Drop();
    errno = EEXIST;
    return false;
  }
  bool ok = !m_failed && Flush() && (!Flushing() || fsync(m_fd) == 0);
  if (ok) {
    ok = close(m_fd) == 0;
    m_fd = -1;
  }
  if (ok) detail::Step("rename", m_target);
  ok = ok && detail::RenameNoReplace(m_temp, m_target);
  if (!ok) {
    const int error = errno;
    Drop();
    errno = error;
    return false;
  }
  if (Flushing()) detail::SyncNativeFolder(FolderOf(m_target));
  Reset();
  return true;
}

void AtomicReplace::Drop() {
  if (m_fd < 0 && m_temp.empty()) {
    Reset();
    return;
  }
  if (!m_temp.empty()) {
    unlink(m_temp.c_str());
  } else if (m_fd >= 0 && m_touchedEnd > 0) {
    // Written in place: the old bytes go back over what was written, then the old length. Only
    // the touched part is written, so the space and size limits that stopped the write never
    // stop the restore.
    const std::size_t count =
        static_cast<std::size_t>(std::min<std::uint64_t>(m_touchedEnd, m_oldBytes.size()));
    const bool rewritten = WriteAllAt(m_fd, m_oldBytes.data(), count, 0);
    const bool cut = ftruncate(m_fd, static_cast<off_t>(m_oldBytes.size())) == 0;
    if (rewritten && cut) fsync(m_fd);
  }
  Reset();
}

}  // namespace fs
