// Records that reach the disk one at a time, each framed by its length and a check of its bytes.
#include "platform/FsRecordFile.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "platform/Fs.h"
#include "platform/FsInternal.h"

namespace fs {

namespace {

// "ZR", the length in 8 hex digits, the check in 16, a line feed; the bytes and a line feed.
constexpr std::size_t kHeadBytes = 2 + 8 + 16 + 1;
// A record the program writes is a few lines of names; anything larger is damage.
constexpr std::size_t kMaxRecordBytes = 1 << 20;

std::uint64_t Check(const std::string& bytes) {
  std::uint64_t h = 14695981039346656037ull;  // FNV-1a
  for (const unsigned char c : bytes) {
    h ^= c;
    h *= 1099511628211ull;
  }
  return h;
}

std::string Framed(const std::string& record) {
  char head[kHeadBytes + 1];
  std::snprintf(head, sizeof head, "ZR%08zx%016llx\n", record.size(),
                static_cast<unsigned long long>(Check(record)));
  return std::string(head, kHeadBytes) + record + "\n";
}

bool ParseHex(const std::string& text, std::size_t at, std::size_t digits, std::uint64_t* value) {
  *value = 0;
  for (std::size_t i = at; i < at + digits; ++i) {
    const char c = text[i];
    int d = -1;
    if (c >= '0' && c <= '9') d = c - '0';
    if (c >= 'a' && c <= 'f') d = c - 'a' + 10;
    if (d < 0) return false;
    *value = *value * 16 + static_cast<std::uint64_t>(d);
  }
  return true;
}

std::string FolderOfNative(const std::string& native) {
  const std::size_t slash = native.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : native.substr(0, slash);
}

bool WriteRecord(int fd, const std::string& native, const std::string& record) {
  if (record.size() > kMaxRecordBytes) {
    errno = EINVAL;
    return false;
  }
  const std::string framed = Framed(record);
  detail::Step("write", native);
  if (lseek(fd, 0, SEEK_END) < 0 || !detail::WriteAll(fd, framed.data(), framed.size())) return false;
  detail::Step("sync", native);
  return fsync(fd) == 0;
}

}  // namespace

RecordFile::~RecordFile() { Close(); }

bool RecordFile::Create(const std::string& path, const std::string& first, bool readableByAll) {
  Close();
  const std::string native = detail::EntryPath(path);
  if (native.empty()) return false;
  struct stat st;
  if (lstat(native.c_str(), &st) == 0) {
    errno = EEXIST;
    return false;
  }
  // Made under a name of its own and renamed once it holds its record, so that whoever finds the
  // file under its name finds it whole and held.
  const std::string part = native + ".part";
  detail::Step("create", part);
  const int fd = open(part.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, readableByAll ? 0644 : 0600);
  if (fd < 0) return false;
  // The mode asked is set whatever the umask: another user's run must be able to tell a job
  // under way by a file readable by all.
  bool ok = fchmod(fd, readableByAll ? 0644 : 0600) == 0 && flock(fd, LOCK_EX | LOCK_NB) == 0 &&
            WriteRecord(fd, part, first);
  if (ok) {
    detail::Step("rename", native);
    ok = detail::RenameNoReplace(part, native);
  }
  if (!ok) {
    const int error = errno;
    unlink(part.c_str());
    close(fd);
    errno = error;
    return false;
  }
  m_fd = fd;
  m_native = native;
  detail::SyncNativeFolder(FolderOfNative(native));
  return true;
}

bool RecordFile::Take(const std::string& path) {
  Close();
  const std::string native = detail::EntryPath(path);
  if (native.empty()) return false;
  struct stat found;
  // Only a regular file is opened: a name found in a folder may stand for a device.
  if (lstat(native.c_str(), &found) == 0 && !S_ISREG(found.st_mode)) {
    errno = EINVAL;
    return false;
  }
  const int fd = open(native.c_str(), O_RDWR | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return false;
  struct stat st;
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    close(fd);
    errno = EINVAL;
    return false;
  }
  if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
    const int error = errno;
    close(fd);
    errno = error;
    return false;
  }
  m_fd = fd;
  m_native = native;
  return true;
}

bool RecordFile::IsMine() const {
  struct stat st;
  return m_fd >= 0 && fstat(m_fd, &st) == 0 && st.st_uid == geteuid();
}

bool RecordFile::IsHeld(const std::string& path) {
  const std::string native = detail::EntryPath(path);
  struct stat st;
  // Only a regular file is opened: a name found in a folder may stand for a device.
  if (native.empty() || lstat(native.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return false;
  const int fd = open(native.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return false;
  const bool held = flock(fd, LOCK_SH | LOCK_NB) != 0 && errno == EWOULDBLOCK;
  close(fd);
  return held;
}

bool RecordFile::Append(const std::string& record) {
  if (m_fd < 0) return false;
  return WriteRecord(m_fd, m_native, record);
}

std::vector<std::string> RecordFile::Read(std::size_t maxRecords) const {
  std::vector<std::string> records;
  if (m_fd < 0) return records;
  // Record by record, each read for the length its head gives: a file of this kind's records
  // is never read past them, however large it has grown.
  const auto readAt = [this](off_t at, std::size_t count, std::string* out) {
    out->assign(count, '\0');
    std::size_t got = 0;
    while (got < count) {
      const ssize_t n = pread(m_fd, &(*out)[got], count - got, at + static_cast<off_t>(got));
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) return false;
      got += static_cast<std::size_t>(n);
    }
    return true;
  };
  std::string head, body;
  for (off_t at = 0; records.size() < maxRecords;) {
    if (!readAt(at, kHeadBytes, &head) || head.compare(0, 2, "ZR") != 0 || head[kHeadBytes - 1] != '\n') break;
    std::uint64_t length = 0, check = 0;
    if (!ParseHex(head, 2, 8, &length) || !ParseHex(head, 10, 16, &check) || length > kMaxRecordBytes) break;
    if (!readAt(at + static_cast<off_t>(kHeadBytes), static_cast<std::size_t>(length) + 1, &body)) break;
    if (body.back() != '\n') break;
    body.pop_back();
    if (Check(body) != check) break;
    records.push_back(body);
    at += static_cast<off_t>(kHeadBytes + length + 1);
  }
  return records;
}

RecordFile::RecordFile(RecordFile&& other) noexcept : m_fd(other.m_fd), m_native(std::move(other.m_native)) {
  other.m_fd = -1;
  other.m_native.clear();
}

RecordFile& RecordFile::operator=(RecordFile&& other) noexcept {
  if (this != &other) {
    Close();
    m_fd = other.m_fd;
    m_native = std::move(other.m_native);
    other.m_fd = -1;
    other.m_native.clear();
  }
  return *this;
}

bool RecordFile::Remove() {
  if (m_fd < 0) return false;
  detail::Step("unlink", m_native);
  const bool ok = unlink(m_native.c_str()) == 0 || errno == ENOENT;
  Close();
  return ok;
}

void RecordFile::Close() {
  if (m_fd >= 0) close(m_fd);
  m_fd = -1;
  m_native.clear();
}

}  // namespace fs
