#pragma once
// A byte listing of a folder's whole tree, and the tree laid again from one: every entry by its
// path relative to the folder, a file by its mode and bytes, a link by where it leads, a folder
// by its mode. Links are never followed.
#include <fcntl.h>
#include <sys/syscall.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstdint>
#include <map>
#include <string>

namespace treelisting {

struct linux_dirent64 {
  std::uint64_t d_ino;
  std::int64_t d_off;
  unsigned short d_reclen;
  unsigned char d_type;
  char d_name[1];
};

using Listing = std::map<std::string, std::string>;

inline std::string ReadAll(int fd) {
  std::string bytes;
  char buf[4096];
  for (ssize_t n; (n = read(fd, buf, sizeof buf)) > 0;) bytes.append(buf, static_cast<std::size_t>(n));
  return bytes;
}

// The entry at path as a listing tells it; "" when nothing stands there.
inline std::string Entry(const std::string& path) {
  struct stat st;
  if (lstat(path.c_str(), &st) != 0) return "";
  if (S_ISLNK(st.st_mode)) {
    char target[4096];
    const ssize_t n = readlink(path.c_str(), target, sizeof target);
    return "link " + std::string(target, n > 0 ? static_cast<std::size_t>(n) : 0);
  }
  const std::string mode = std::to_string(st.st_mode & 07777);
  if (S_ISDIR(st.st_mode)) return "folder " + mode;
  if (!S_ISREG(st.st_mode)) return "other " + mode;
  const int fd = open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) return "file " + mode + " ?";
  std::string bytes = ReadAll(fd);
  close(fd);
  return "file " + mode + " " + bytes;
}

// Read with getdents64 into a buffer on the stack: a DIR's buffer would be a fresh 32 KiB from the
// sanitizer's heap for every folder of every input.
inline void ListInto(const std::string& root, const std::string& relative, Listing* listing) {
  const int fd = open((relative.empty() ? root : root + "/" + relative).c_str(),
                      O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) return;
  alignas(8) char buf[8192];
  for (long n; (n = syscall(SYS_getdents64, fd, buf, sizeof buf)) > 0;) {
    for (long at = 0; at < n;) {
      const auto* d = reinterpret_cast<const linux_dirent64*>(buf + at);
      at += d->d_reclen;
      const std::string name = d->d_name;
      if (name == "." || name == "..") continue;
      const std::string path = relative.empty() ? name : relative + "/" + name;
      const std::string what = Entry(root + "/" + path);
      (*listing)[path] = what;
      if (what.compare(0, 7, "folder ") == 0) ListInto(root, path, listing);
    }
  }
  close(fd);
}

inline Listing List(const std::string& root) {
  Listing listing;
  ListInto(root, "", &listing);
  return listing;
}

inline unsigned ModeOf(const std::string& what) {
  const std::size_t at = what.find(' ');
  return static_cast<unsigned>(std::strtoul(what.c_str() + at + 1, nullptr, 10));
}

inline std::string BytesOf(const std::string& what) {
  const std::size_t mode = what.find(' ');
  const std::size_t bytes = what.find(' ', mode + 1);
  return bytes == std::string::npos ? "" : what.substr(bytes + 1);
}

inline bool WriteFile(const std::string& path, const std::string& bytes, unsigned mode) {
  const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (fd < 0) return false;
  bool ok = write(fd, bytes.data(), bytes.size()) == static_cast<ssize_t>(bytes.size());
  ok = fchmod(fd, mode) == 0 && ok;
  close(fd);
  return ok;
}

// Lays listing below root, which must be there and hold none of its files or links. A parent sorts before what it holds.
inline void Lay(const std::string& root, const Listing& listing) {
  for (const auto& [path, what] : listing) {
    const std::string full = root + "/" + path;
    bool ok = true;
    if (what.compare(0, 5, "link ") == 0) {
      ok = symlink(what.c_str() + 5, full.c_str()) == 0;
    } else if (what.compare(0, 7, "folder ") == 0) {
      // Owner's rights first, so that what it holds can be laid; its own mode once it is. A
      // folder already there (made beforehand with a flag of its own) is taken as it is.
      ok = mkdir(full.c_str(), 0700) == 0 || errno == EEXIST;
    } else if (what.compare(0, 5, "file ") == 0) {
      ok = WriteFile(full, BytesOf(what), ModeOf(what));
    }
    if (!ok) abort();
  }
  for (auto it = listing.rbegin(); it != listing.rend(); ++it) {
    if (it->second.compare(0, 7, "folder ") == 0 && chmod((root + "/" + it->first).c_str(), ModeOf(it->second)) != 0)
      abort();
  }
}

// Turns the tree below root, which is current, into desired, touching only what differs: what
// stands in current alone or otherwise goes, last what it holds first; then what is missing is
// laid, and the folders given their modes. False when something could not go.
inline bool Restore(const std::string& root, const Listing& current, const Listing& desired) {
  const auto kind = [](const std::string& what) { return what.substr(0, what.find(' ')); };
  Listing missing;
  for (auto it = current.rbegin(); it != current.rend(); ++it) {
    const auto want = desired.find(it->first);
    if (want != desired.end() && want->second == it->second) continue;
    const std::string full = root + "/" + it->first;
    if (want != desired.end() && kind(want->second) == "folder" && kind(it->second) == "folder") {
      if (chmod(full.c_str(), ModeOf(want->second)) != 0) return false;
      continue;
    }
    if ((kind(it->second) == "folder" ? rmdir(full.c_str()) : unlink(full.c_str())) != 0) return false;
    if (want != desired.end()) missing.insert(*want);
  }
  for (const auto& [path, what] : desired) {
    if (!current.count(path)) missing.insert({path, what});
  }
  Lay(root, missing);
  return true;
}

// A listing as bytes, and back: each path and what stands there after its length.
inline void Put(std::string* out, const std::string& text) {
  const std::uint32_t n = static_cast<std::uint32_t>(text.size());
  out->append(reinterpret_cast<const char*>(&n), sizeof n);
  out->append(text);
}
inline std::string Serialize(const Listing& listing) {
  std::string out;
  Put(&out, std::to_string(listing.size()));
  for (const auto& [path, what] : listing) {
    Put(&out, path);
    Put(&out, what);
  }
  return out;
}
// False when bytes end early.
inline bool Take(const std::string& bytes, std::size_t* at, std::string* text) {
  std::uint32_t n = 0;
  if (bytes.size() - *at < sizeof n) return false;
  bytes.copy(reinterpret_cast<char*>(&n), sizeof n, *at);
  *at += sizeof n;
  if (bytes.size() - *at < n) return false;
  *text = bytes.substr(*at, n);
  *at += n;
  return true;
}
inline bool Deserialize(const std::string& bytes, std::size_t* at, Listing* listing) {
  std::string count, path, what;
  if (!Take(bytes, at, &count)) return false;
  listing->clear();
  for (unsigned long i = std::strtoul(count.c_str(), nullptr, 10); i > 0; --i) {
    if (!Take(bytes, at, &path) || !Take(bytes, at, &what)) return false;
    (*listing)[path] = what;
  }
  return true;
}

// Removes all that stands below root, root staying.
inline void Empty(const std::string& root) {
  if (!Restore(root, List(root), {})) abort();
}

}  // namespace treelisting
