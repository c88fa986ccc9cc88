// Files and folders by Windows-form path.
#include <fcntl.h>
#include <limits.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/fs.h"
#include "platform/fs_internal.h"

namespace fs {

namespace detail {

// Only the owner's write bit counts: 0464 is read-only, 0644 is not.
bool IsReadOnlyMode(mode_t mode) { return (mode & S_IWUSR) == 0; }

// The native path of the entry itself: "link/" would name what the link points to.
std::string EntryPath(const std::string& path) {
  std::string native = ToNativePath(path);
  while (native.size() > 1 && native.back() == '/') native.pop_back();
  return native;
}

// write may take fewer bytes than offered, so the rest is offered again until none is left. An
// interrupted call is repeated; after another error errno still tells the cause.
bool WriteAll(int fd, const char* data, std::size_t size) {
  while (size > 0) {
    const ssize_t n = write(fd, data, size);
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    data += n;
    size -= static_cast<std::size_t>(n);
  }
  return true;
}

}  // namespace detail

using detail::EntryPath;
using detail::IsReadOnlyMode;
using detail::WriteAll;

namespace {

// Copies in pieces of 64 KiB until read reports the end. On failure the target may hold a part,
// which CopyFile then removes.
bool CopyContent(int from, int to) {
  char buf[65536];
  for (;;) {
    const ssize_t n = read(from, buf, sizeof buf);
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    if (n == 0) return true;
    if (!WriteAll(to, buf, static_cast<std::size_t>(n))) return false;
  }
}

}  // namespace

bool GetFileInfo(const std::string& path, FileInfo* info, bool followLinks) {
  const std::string native = EntryPath(path);
  if (native.empty() || !info) return false;
  struct stat st;
  // isLink can come out true only through lstat, as stat describes what the link leads to.
  if ((followLinks ? stat(native.c_str(), &st) : lstat(native.c_str(), &st)) != 0) return false;
  info->isLink = S_ISLNK(st.st_mode);
  info->isDirectory = S_ISDIR(st.st_mode);
  // A link's own mode bits say nothing about writing to its target.
  info->readOnly = !info->isLink && IsReadOnlyMode(st.st_mode);
  info->size = S_ISREG(st.st_mode) ? static_cast<std::uint64_t>(st.st_size) : 0;
  info->modifiedTime = static_cast<std::int64_t>(st.st_mtim.tv_sec);
  return true;
}

// Writes a temporary file beside the target and renames it over the old one, so a reader meets
// either the old content or the new, never a half.
bool WriteFileBytes(const std::string& path, const std::string& bytes) {
  std::string native = ToNativePath(path);
  if (native.empty()) return false;
  struct stat st;
  mode_t mode = 0644;
  if (lstat(native.c_str(), &st) == 0 && S_ISLNK(st.st_mode)) {
    // A settings file may be a link into a managed folder: replace the file it names.
    char real[PATH_MAX];
    if (!realpath(native.c_str(), real)) return false;
    native = real;
  }
  if (stat(native.c_str(), &st) == 0) {
    // The rename needs no write permission on the old file, so a read-only one has to be refused
    // here.
    if (!S_ISREG(st.st_mode) || IsReadOnlyMode(st.st_mode)) return false;
    mode = st.st_mode & 07777;
  }
  // It lies in the same folder because rename cannot cross file systems. mkostemp fills in the X's
  // in place, so temp then holds the real name.
  std::string temp = native + ".zufXXXXXX";
  const int fd = mkostemp(temp.data(), O_CLOEXEC);
  if (fd < 0) return false;
  // mkostemp creates the file for the owner alone; fchmod gives it the old file's mode, or 0644
  // when there was none.
  bool ok = WriteAll(fd, bytes.data(), bytes.size()) && fchmod(fd, mode) == 0;
  // close stands first so that it runs even after a failed write.
  ok = close(fd) == 0 && ok;
  if (ok) ok = rename(temp.c_str(), native.c_str()) == 0;
  if (!ok) unlink(temp.c_str());
  return ok;
}

// Writes into the existing file instead of replacing it, so its mode and hard links stay. Links
// are refused, and after a failure the file holds only what was written so far.
bool OverwriteFile(const std::string& path, const void* data, std::size_t size) {
  const std::string native = EntryPath(path);
  if (native.empty() || (!data && size > 0)) return false;
  struct stat st;
  if (lstat(native.c_str(), &st) == 0 && (S_ISLNK(st.st_mode) || IsReadOnlyMode(st.st_mode))) return false;
  // O_NOFOLLOW refuses a link that appears after the lstat above.
  const int fd = open(native.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0666);
  if (fd < 0) return false;
  bool ok = WriteAll(fd, static_cast<const char*>(data), size);
  ok = close(fd) == 0 && ok;
  return ok;
}

bool SetReadOnly(const std::string& path, bool readOnly) {
  const std::string native = EntryPath(path);
  struct stat st;
  if (native.empty() || lstat(native.c_str(), &st) != 0 || S_ISLNK(st.st_mode)) return false;
  mode_t mode = st.st_mode & 07777;
  // Setting clears all three write bits but unsetting returns only the owner's: 0664 becomes 0444
  // and then 0644.
  if (readOnly) mode &= ~static_cast<mode_t>(S_IWUSR | S_IWGRP | S_IWOTH);
  else mode |= S_IWUSR;
  return chmod(native.c_str(), mode) == 0;
}

bool DeleteFile(const std::string& path) {
  const std::string native = EntryPath(path);
  struct stat st;
  if (native.empty() || lstat(native.c_str(), &st) != 0 || S_ISDIR(st.st_mode)) return false;
  // unlink asks for permission on the folder, not on the file, so the read-only rule is kept here.
  // No system call has failed at this point, hence the errno set by hand.
  if (!S_ISLNK(st.st_mode) && IsReadOnlyMode(st.st_mode)) {
    errno = EACCES;
    return false;
  }
  return unlink(native.c_str()) == 0;
}

bool CopyFile(const std::string& from, const std::string& to, bool failIfExists) {
  const std::string src = ToNativePath(from);
  const std::string dst = ToNativePath(to);
  if (src.empty() || dst.empty()) return false;
  struct stat st;
  if (lstat(dst.c_str(), &st) == 0) {
    if (failIfExists || S_ISLNK(st.st_mode) || !S_ISREG(st.st_mode) || IsReadOnlyMode(st.st_mode)) return false;
  }
  const int in = detail::OpenNativeForReading(src);
  // From here st describes the source, whose permission bits a newly created target receives.
  if (in < 0 || fstat(in, &st) != 0) {
    if (in >= 0) close(in);
    return false;
  }
  // O_EXCL makes the open itself fail when the target exists, which covers one created since the
  // lstat.
  const int flags = O_WRONLY | O_CREAT | O_NOFOLLOW | O_CLOEXEC | (failIfExists ? O_EXCL : O_TRUNC);
  const int out = open(dst.c_str(), flags, st.st_mode & 0777);
  if (out < 0) {
    close(in);
    return false;
  }
  bool ok = CopyContent(in, out);
  ok = close(out) == 0 && ok;
  close(in);
  if (!ok) unlink(dst.c_str());
  return ok;
}

bool MoveFile(const std::string& from, const std::string& to) {
  const std::string src = ToNativePath(from);
  const std::string dst = ToNativePath(to);
  if (src.empty() || dst.empty()) return false;
  // RENAME_NOREPLACE checks for an existing target and renames in one step.
  if (renameat2(AT_FDCWD, src.c_str(), AT_FDCWD, dst.c_str(), RENAME_NOREPLACE) == 0) return true;
  if (errno != EXDEV) return false;
  // Another volume: files are copied and the original removed; folders do not move.
  struct stat st;
  if (lstat(src.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return false;
  // Passing true keeps the rule that a move never replaces anything. The source is removed only
  // after the copy is complete.
  if (!CopyFile(from, to, true)) return false;
  return unlink(src.c_str()) == 0;
}

// Creates the last folder of the path only; the process's umask can take bits away from mode.
bool CreateDirectory(const std::string& path, unsigned mode) {
  const std::string native = ToNativePath(path);
  return !native.empty() && mkdir(native.c_str(), static_cast<mode_t>(mode)) == 0;
}

bool RemoveDirectory(const std::string& path) {
  const std::string native = EntryPath(path);
  struct stat st;
  // lstat makes a link to a folder fail here, and rmdir accepts only an empty folder.
  if (native.empty() || lstat(native.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return false;
  return rmdir(native.c_str()) == 0;
}

}  // namespace fs
