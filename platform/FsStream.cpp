/*
 * Reads and writes one file in pieces through a POSIX descriptor held in m_fd, which is -1 while
 * nothing is open. Open must succeed first; without it the reading, writing, seeking and querying
 * calls return false. Read and Write go on from the kernel's file offset, which Seek moves, while
 * Size and GetStamp leave it alone.
 */
#include "platform/FsStream.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "platform/FsInternal.h"

namespace fs {

using detail::EntryPath;
using detail::IsReadOnlyMode;
using detail::WriteAll;

File::~File() { Close(); }

bool File::Open(const std::string& path, Mode mode) {
  Close();
  const std::string native = EntryPath(path);
  if (native.empty()) return false;
  struct stat st;
  if (mode == kRead) {
    m_fd = detail::OpenNativeForReading(native);
    return m_fd >= 0;
  }
  if (mode == kCreateNew) {
    m_fd = open(native.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
    return m_fd >= 0;
  }
  // Checked before the open because O_TRUNC empties the file at once, and root may open a file
  // whose mode forbids writing.
  if (lstat(native.c_str(), &st) == 0 && (S_ISLNK(st.st_mode) || IsReadOnlyMode(st.st_mode)))
    return false;
  const int fd = open(native.c_str(), O_RDWR | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0666);
  if (fd < 0) return false;
  m_fd = fd;
  return true;
}

bool File::Read(void* buffer, std::size_t size, std::size_t* got) {
  if (got) *got = 0;
  if (m_fd < 0 || (!buffer && size)) return false;
  std::size_t done = 0;
  // One read may return less than asked, so the loop runs until size bytes or the end: asking 100
  // with 30 left gives true and 30.
  while (done < size) {
    const ssize_t n = read(m_fd, static_cast<char*>(buffer) + done, size - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    if (n == 0) break;
    done += static_cast<std::size_t>(n);
  }
  if (got) *got = done;
  return true;
}

bool File::Write(const void* data, std::size_t size) {
  if (m_fd < 0 || (!data && size)) return false;
  return WriteAll(m_fd, static_cast<const char*>(data), size);
}

bool File::Seek(std::uint64_t position) {
  // off_t is signed, so a larger position would turn negative in the cast.
  if (m_fd < 0 || position > static_cast<std::uint64_t>(INT64_MAX)) return false;
  return lseek(m_fd, static_cast<off_t>(position), SEEK_SET) >= 0;
}

bool File::Size(std::uint64_t* size) const {
  struct stat st;
  if (m_fd < 0 || !size || fstat(m_fd, &st) != 0) return false;
  *size = static_cast<std::uint64_t>(st.st_size);
  return true;
}

bool File::GetStamp(Stamp* stamp) const {
  struct stat st;
  if (m_fd < 0 || !stamp || fstat(m_fd, &st) != 0) return false;
  stamp->device = static_cast<std::uint64_t>(st.st_dev);
  stamp->inode = static_cast<std::uint64_t>(st.st_ino);
  stamp->size = static_cast<std::uint64_t>(st.st_size);
  stamp->modifiedNs = static_cast<std::int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
  stamp->changedNs = static_cast<std::int64_t>(st.st_ctim.tv_sec) * 1000000000 + st.st_ctim.tv_nsec;
  return true;
}

bool File::Close() {
  if (m_fd < 0) return true;
  const bool ok = close(m_fd) == 0;
  // Forgotten even when close fails: Linux has freed the number by then, and a second close could
  // hit another file.
  m_fd = -1;
  return ok;
}

}  // namespace fs
