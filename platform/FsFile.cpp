// Files and folders by Windows-form path.
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <climits>
#include <cstring>

#include "platform/Fs.h"
#include "platform/FsInternal.h"

namespace fs {

namespace detail {

// Runs single operations on files and folders named by Windows-form paths, returning false on
// failure. Paths become native ones first, an empty result counts as failure, and steps that
// change the disk directly are announced through detail::Step just before the system call. New
// contents for an existing file go through AtomicReplace and take its place at the commit, while
// CopyFile writes straight into a name that is still free. MoveFile tries a rename and falls back
// to copy and unlink only between volumes.
bool IsReadOnlyMode(mode_t mode) { return (mode & S_IWUSR) == 0; }

// The native path of the entry itself: "link/" would name what the link points to.
std::string EntryPath(const std::string& path) {
  // A native "/a/b//" becomes "/a/b", but a lone "/" keeps its slash. An empty path stays empty,
  // which callers test for.
  std::string native = ToNativePath(path);
  while (native.size() > 1 && native.back() == '/') native.pop_back();
  return native;
}

// write may take fewer bytes than offered: of 100 bytes it may accept 60, and the next round
// offers the other 40. A size of 0 succeeds without touching data; after a failure, part of the
// bytes may already be written.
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

// Copies from both descriptors' current positions to the end of the source. A failure leaves a
// partial copy, which the caller has to remove.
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

// The rest of from written through out, an open replace, then committed: as a new file (which
// must not exist by then) when asNew, else over the target.
bool StreamInto(int from, AtomicReplace& out, bool asNew) {
  char buf[65536];
  for (;;) {
    const ssize_t n = read(from, buf, sizeof buf);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return false;
    // Only a read of 0 bytes, the end of the source, leads to a commit; an error returns earlier
    // with nothing committed.
    if (n == 0) return asNew ? out.CommitNew() : out.Commit();
    if (!out.Write(buf, static_cast<std::size_t>(n))) return false;
  }
}

}  // namespace

bool GetFileInfo(const std::string& path, FileInfo* info, bool followLinks) {
  const std::string native = EntryPath(path);
  if (native.empty() || !info) return false;
  struct stat st;
  // With followLinks a dangling link fails here; without it the link itself is described.
  if ((followLinks ? stat(native.c_str(), &st) : lstat(native.c_str(), &st)) != 0) return false;
  info->isLink = S_ISLNK(st.st_mode);
  info->isDirectory = S_ISDIR(st.st_mode);
  // Only the owner's write bit counts, so mode 0464 is read-only although the group may write. A
  // link is never reported read-only.
  info->readOnly = !info->isLink && IsReadOnlyMode(st.st_mode);
  info->size = S_ISREG(st.st_mode) ? static_cast<std::uint64_t>(st.st_size) : 0;
  info->modifiedTime = static_cast<std::int64_t>(st.st_mtim.tv_sec);
  info->device = static_cast<std::uint64_t>(st.st_dev);
  info->inode = static_cast<std::uint64_t>(st.st_ino);
  return true;
}

bool ResolveLinks(const std::string& path, std::string* target) {
  const std::string native = EntryPath(path);
  if (native.empty()) return false;
  char real[PATH_MAX];
  // realpath needs the whole path to exist, so a dangling link fails and target stays untouched.
  if (!realpath(native.c_str(), real)) return false;
  *target = FromNativePath(real);
  return true;
}

bool WriteFileBytes(const std::string& path, const std::string& bytes) {
  AtomicReplace file;
  return file.Open(path, AtomicReplace::kFollowLinks) && file.Write(bytes.data(), bytes.size()) &&
         file.Commit();
}

bool OverwriteFile(const std::string& path, const void* data, std::size_t size) {
  // Null data is accepted with size 0, which leaves an empty file.
  if (!data && size > 0) return false;
  AtomicReplace file;
  return file.Open(path, AtomicReplace::kRefuseLinks) && file.Write(data, size) && file.Commit();
}

bool SetReadOnly(const std::string& path, bool readOnly) {
  const std::string native = EntryPath(path);
  struct stat st;
  // chmod follows links, so a link is refused here before it could change the mode of what it
  // points to.
  if (native.empty() || lstat(native.c_str(), &st) != 0 || S_ISLNK(st.st_mode)) return false;
  mode_t mode = st.st_mode & 07777;
  // Setting clears all three write bits, but clearing gives back only the owner's: 0664 becomes
  // 0444, then 0644.
  if (readOnly) mode &= ~static_cast<mode_t>(S_IWUSR | S_IWGRP | S_IWOTH);
  else mode |= S_IWUSR;
  detail::Step("chmod", native);
  return chmod(native.c_str(), mode) == 0;
}

bool DeleteFile(const std::string& path) {
  const std::string native = EntryPath(path);
  struct stat st;
  if (native.empty() || lstat(native.c_str(), &st) != 0 || S_ISDIR(st.st_mode)) return false;
  // unlink asks for write permission on the folder, not on the file, so the read-only rule has to
  // be enforced here. A link is exempt and goes without its target.
  if (!S_ISLNK(st.st_mode) && IsReadOnlyMode(st.st_mode)) {
    errno = EACCES;
    return false;
  }
  detail::Step("unlink", native);
  return unlink(native.c_str()) == 0;
}

bool CopyFile(const std::string& from, const std::string& to, bool failIfExists,
              bool flushToDisk) {
  const std::string src = ToNativePath(from);
  const std::string dst = ToNativePath(to);
  if (src.empty() || dst.empty()) return false;
  struct stat st;
  const bool exists = lstat(dst.c_str(), &st) == 0;
  if (exists) {
    if (failIfExists || S_ISLNK(st.st_mode) || !S_ISREG(st.st_mode) || IsReadOnlyMode(st.st_mode)) return false;
  }
  const int in = detail::OpenNativeForReading(src);
  // From here st describes the source, no longer the target; the mode chosen for a new file below
  // relies on that.
  if (in < 0 || fstat(in, &st) != 0) {
    if (in >= 0) close(in);
    return false;
  }
  // A working copy in the temporary root is never read after a boot.
  flushToDisk = flushToDisk && !detail::IsUnflushedPath(dst);
  if (exists) {
    AtomicReplace out;
    out.SetFlushToDisk(flushToDisk);
    const bool ok = out.Open(to, AtomicReplace::kRefuseLinks) && StreamInto(in, out, false);
    close(in);
    return ok;
  }
  // The umask narrows this further: 0666 under umask 022 gives 0644. A file created as 0444 can
  // still be written through the descriptor that created it.
  const mode_t mode = IsReadOnlyMode(st.st_mode) ? 0444 : 0666;
  detail::Step("create", dst);
  // With O_EXCL a file that appeared since the lstat makes this fail instead of being overwritten,
  // and the early return leaves that file alone.
  const int out = open(dst.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
  if (out < 0) {
    close(in);
    return false;
  }
  bool ok = CopyContent(in, out) && (!flushToDisk || fsync(out) == 0);
  // close stands first so that it runs even after a failed copy; it can also report a late write
  // error.
  ok = close(out) == 0 && ok;
  close(in);
  // O_EXCL proved the name was free, so this removes only what this call created.
  if (!ok) unlink(dst.c_str());
  return ok;
}

bool MoveFile(const std::string& from, const std::string& to) {
  const std::string src = ToNativePath(from);
  const std::string dst = ToNativePath(to);
  if (src.empty() || dst.empty()) return false;
  detail::Step("rename", dst);
  if (detail::RenameNoReplace(src, dst)) return true;
  if (errno == EBUSY) {
    // A folder mounted on its own stays where it is; when that mount is read-only, that is
    // what the user can mend.
    struct statvfs volume;
    // statvfs may change errno itself, so both branches set it anew.
    if (statvfs(src.c_str(), &volume) == 0 && (volume.f_flag & ST_RDONLY)) errno = EROFS;
    else errno = EBUSY;
    return false;
  }
  // Other errors end the move here; only a rename across volumes goes on to copying.
  if (errno != EXDEV) return false;
  // Another volume: files are copied and the original removed; folders do not move. The copy
  // shows under its name only when whole, and the original goes only then.
  struct stat st;
  if (lstat(src.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return false;
  const int in = detail::OpenNativeForReading(src);
  if (in < 0) return false;
  AtomicReplace out;
  const bool ok = out.Open(to, AtomicReplace::kRefuseLinks) && StreamInto(in, out, true);
  // close may overwrite errno, so the cause of the failure is kept across it.
  const int error = errno;
  close(in);
  if (!ok) {
    errno = error;
    return false;
  }
  if (IsReadOnlyMode(st.st_mode)) SetReadOnly(to, true);
  detail::Step("unlink", src);
  // When the original cannot be removed the result is false, though the finished copy already
  // stands at the target.
  return unlink(src.c_str()) == 0;
}

bool CreateDirectory(const std::string& path, unsigned mode) {
  const std::string native = ToNativePath(path);
  if (native.empty()) return false;
  detail::Step("mkdir", native);
  // Makes only the last component; a missing parent or an existing entry fails. The umask narrows
  // mode.
  return mkdir(native.c_str(), static_cast<mode_t>(mode)) == 0;
}

bool RemoveDirectory(const std::string& path) {
  const std::string native = EntryPath(path);
  struct stat st;
  if (native.empty() || lstat(native.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return false;
  detail::Step("rmdir", native);
  // rmdir takes only an empty folder, so contents are never lost here.
  return rmdir(native.c_str()) == 0;
}

}  // namespace fs
