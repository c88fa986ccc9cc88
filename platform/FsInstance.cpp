// This process's folder in the private temporary root, and the removal of the folders that
// ended instances left there.
#include "platform/FsInstance.h"

#include <dirent.h>
#include <fcntl.h>
#include <stdlib.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/EndRequest.h"
#include "platform/Fs.h"
#include "platform/FsSystem.h"

namespace fs {

namespace {

constexpr char kPrefix[] = "instance-";
constexpr std::size_t kPrefixLength = sizeof kPrefix - 1;
constexpr std::size_t kUniqueLength = 6;  // what mkdtemp puts in place of "XXXXXX"
constexpr char kLockName[] = "instance.lock";
// Held while a folder is made and locked and while a folder is told ended or live, so a folder
// not locked yet is never taken for an ended one; and for the last two steps of a removal, so
// nobody finds a folder between its lock file's going and its own. The first of these names
// that is this user's regular file, or can be made one.
constexpr char kRootLockName[] = "instances.lock";
constexpr int kRootLockNames = 8;

struct Instance {
  std::string root;    // native, no trailing '/'
  std::string folder;  // native
  int lockFd = -1;
  pid_t pid = 0;  // a forked child has the entries but not the folders
};

std::mutex g_mutex;
std::vector<Instance> g_instances;

class Fd {
 public:
  explicit Fd(int fd) : m_fd(fd) {}
  ~Fd() {
    if (m_fd >= 0) close(m_fd);
  }
  Fd(const Fd&) = delete;
  Fd& operator=(const Fd&) = delete;
  int get() const { return m_fd; }

 private:
  int m_fd;
};

int OpenFolder(int at, const char* name) {
  return openat(at, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
}

std::string RootLockName(int index) {
  return index == 0 ? std::string(kRootLockName) : "instances-" + std::to_string(index) + ".lock";
}

bool IsOwnRegularFile(const struct stat& st) { return S_ISREG(st.st_mode) && st.st_uid == geteuid(); }

// The root's lock file, opened (made when missing) without following a link; -1 when none of
// its names can be had.
int OpenRootLockFile(int rootFd) {
  for (int i = 0; i < kRootLockNames; ++i) {
    const std::string name = RootLockName(i);
    struct stat st;
    // Whatever else stands under a name is left as it is, and never opened: a pipe would
    // block, a device could answer.
    if (fstatat(rootFd, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 && !IsOwnRegularFile(st)) continue;
    const int fd = openat(rootFd, name.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0600);
    if (fd < 0) {
      if (errno == EMFILE || errno == ENFILE || errno == ENOSPC || errno == EROFS || errno == EACCES) return -1;
      continue;  // changed since the look: the next name
    }
    if (fstat(fd, &st) == 0 && IsOwnRegularFile(st)) return fd;
    close(fd);
  }
  return -1;
}

class RootLock {
 public:
  // Waits at most wait while another process holds the lock; not at all once the program is
  // asked to end.
  RootLock(int rootFd, std::chrono::milliseconds wait) {
    m_fd = OpenRootLockFile(rootFd);
    if (m_fd < 0) return;
    const auto giveUp = std::chrono::steady_clock::now() + wait;
    for (;;) {
      if (flock(m_fd, LOCK_EX | LOCK_NB) == 0) {
        m_held = true;
        return;
      }
      if (errno != EWOULDBLOCK && errno != EINTR) break;
      m_busy = errno == EWOULDBLOCK;
      if (endrequest::Raised() || std::chrono::steady_clock::now() >= giveUp) break;
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    close(m_fd);
    m_fd = -1;
  }
  ~RootLock() {
    if (m_fd >= 0) close(m_fd);
  }
  RootLock(const RootLock&) = delete;
  RootLock& operator=(const RootLock&) = delete;
  bool Held() const { return m_held; }
  // Not held because another process holds it.
  bool Busy() const { return !m_held && m_busy; }

 private:
  int m_fd = -1;
  bool m_held = false;
  bool m_busy = false;
};

std::string NativeRoot() {
  std::string temp;
  if (!GetTempPath(&temp)) return "";
  std::string native = ToNativePath(temp);
  while (native.size() > 1 && native.back() == '/') native.pop_back();
  return native;
}

bool IsInstanceName(const std::string& name) {
  return name.size() == kPrefixLength + kUniqueLength && name.compare(0, kPrefixLength, kPrefix) == 0;
}

// A regular file of this user, opened without following a link and locked without waiting;
// -1 when someone holds the lock or the file cannot be had.
int OpenLocked(int folderFd, int extraFlags) {
  const int fd = openat(folderFd, kLockName, O_RDWR | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | extraFlags, 0600);
  if (fd < 0) return -1;
  struct stat st;
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != geteuid() || flock(fd, LOCK_EX | LOCK_NB) != 0) {
    close(fd);
    return -1;
  }
  return fd;
}

std::vector<std::string> EntryNames(int folderFd) {
  std::vector<std::string> names;
  const int listFd = openat(folderFd, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (listFd < 0) return names;
  DIR* dir = fdopendir(listFd);
  if (!dir) {
    close(listFd);
    return names;
  }
  while (const dirent* e = readdir(dir)) {
    const std::string name = e->d_name;
    if (name != "." && name != "..") names.push_back(name);
  }
  closedir(dir);
  return names;
}

bool RemoveEntry(int parentFd, const std::string& name);

// Everything in the folder but the entry named last, when given.
void RemoveContents(int folderFd, const char* last) {
  struct stat st;
  // A folder without its write bit could not give up its entries.
  if (fstat(folderFd, &st) == 0 && st.st_uid == geteuid() && (st.st_mode & 0700) != 0700) {
    fchmod(folderFd, (st.st_mode & 07777) | 0700);
  }
  for (const std::string& name : EntryNames(folderFd)) {
    if (last && name == last) continue;
    RemoveEntry(folderFd, name);
  }
}

// A folder goes with everything in it; anything else, a link above all, goes as the entry it
// is, so nothing outside is ever reached.
bool RemoveEntry(int parentFd, const std::string& name) {
  const int fd = OpenFolder(parentFd, name.c_str());
  if (fd < 0) return unlinkat(parentFd, name.c_str(), 0) == 0 || errno == ENOENT;
  RemoveContents(fd, nullptr);
  close(fd);
  return unlinkat(parentFd, name.c_str(), AT_REMOVEDIR) == 0 || errno == ENOENT;
}

std::string NameOf(const std::string& native) { return native.substr(native.rfind('/') + 1); }

// The entry is this process's and its folder still holds the very lock file it locked.
bool IsCurrent(const Instance& instance) {
  if (instance.pid != getpid()) return false;
  struct stat folder, held, there;
  if (lstat(instance.folder.c_str(), &folder) != 0 || !S_ISDIR(folder.st_mode) || folder.st_uid != geteuid() ||
      (folder.st_mode & 077) != 0)
    return false;
  const std::string lock = instance.folder + "/" + kLockName;
  return fstat(instance.lockFd, &held) == 0 && lstat(lock.c_str(), &there) == 0 && held.st_dev == there.st_dev &&
         held.st_ino == there.st_ino;
}

bool MakeInstance(const std::string& root, Instance* out) {
  Fd rootFd(OpenFolder(AT_FDCWD, root.c_str()));
  if (rootFd.get() < 0) return false;
  // Not had in time: the folder is made all the same. Nobody else can tell folders ended or
  // live meanwhile either, for that takes the same lock.
  RootLock creating(rootFd.get(), kRootLockWait);
  std::string folder = root + "/" + kPrefix + "XXXXXX";
  if (!mkdtemp(folder.data())) return false;
  Fd folderFd(OpenFolder(rootFd.get(), NameOf(folder).c_str()));
  const int lockFd = folderFd.get() >= 0 ? OpenLocked(folderFd.get(), O_CREAT | O_EXCL) : -1;
  if (lockFd < 0) {
    RemoveEntry(rootFd.get(), NameOf(folder));
    return false;
  }
  out->root = root;
  out->folder = folder;
  out->lockFd = lockFd;
  out->pid = getpid();
  return true;
}

// The folder's contents go first, its lock file last, so that until the end it is never
// taken for the folder of an instance that has ended. Without the root's lock the last two
// steps are still safe: whoever finds the folder between them makes a lock file of its own in
// it, so the folder outlives this removal and goes with that one's.
bool RemoveLockedFolder(int rootFd, int folderFd, const std::string& name, std::chrono::milliseconds wait) {
  RemoveContents(folderFd, kLockName);
  RootLock removing(rootFd, wait);
  unlinkat(folderFd, kLockName, 0);
  return unlinkat(rootFd, name.c_str(), AT_REMOVEDIR) == 0;
}

}  // namespace

bool GetInstanceTempPath(std::string* out) {
  if (!out) return false;
  const std::string root = NativeRoot();
  if (root.empty()) return false;
  std::lock_guard<std::mutex> guard(g_mutex);
  for (auto it = g_instances.begin(); it != g_instances.end();) {
    if (IsCurrent(*it)) {
      ++it;
      continue;
    }
    // Only closed, never unlocked: in a forked child the lock is still the parent's.
    close(it->lockFd);
    it = g_instances.erase(it);
  }
  const Instance* found = nullptr;
  for (const Instance& instance : g_instances) {
    if (instance.root == root) found = &instance;
  }
  if (!found) {
    Instance made;
    if (!MakeInstance(root, &made)) return false;
    g_instances.push_back(made);
    found = &g_instances.back();
  }
  std::string windows = FromNativePath(found->folder);
  if (windows.empty()) return false;
  if (windows.back() != '\\') windows += '\\';
  *out = std::move(windows);
  return true;
}

void RemoveInstanceTempPath() {
  std::lock_guard<std::mutex> guard(g_mutex);
  for (const Instance& instance : g_instances) {
    if (IsCurrent(instance)) {
      Fd rootFd(OpenFolder(AT_FDCWD, instance.root.c_str()));
      Fd folderFd(rootFd.get() >= 0 ? OpenFolder(rootFd.get(), NameOf(instance.folder).c_str()) : -1);
      if (folderFd.get() >= 0)
        RemoveLockedFolder(rootFd.get(), folderFd.get(), NameOf(instance.folder), kRootLockWait);
    }
    close(instance.lockFd);
  }
  g_instances.clear();
}

int RemoveEndedInstanceFolders() {
  EndedInstanceFolderRemoval removal;
  for (;;) {
    const EndedInstanceFolderRemoval::Result result = removal.Step();
    if (result == EndedInstanceFolderRemoval::kDone) break;
    if (result == EndedInstanceFolderRemoval::kBusy) std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  return removal.Removed();
}

EndedInstanceFolderRemoval::EndedInstanceFolderRemoval() {
  const std::string root = NativeRoot();
  if (root.empty()) return;
  m_rootFd = OpenFolder(AT_FDCWD, root.c_str());
  if (m_rootFd < 0) return;
  for (std::string& name : EntryNames(m_rootFd))
    if (IsInstanceName(name)) m_names.push_back(std::move(name));
}

EndedInstanceFolderRemoval::~EndedInstanceFolderRemoval() {
  if (m_rootFd >= 0) close(m_rootFd);
}

EndedInstanceFolderRemoval::Result EndedInstanceFolderRemoval::Step() {
  if (m_rootFd < 0 || m_next >= m_names.size()) return kDone;
  const auto giveUp = [this] {
    m_next = m_names.size();
    return kDone;
  };
  if (endrequest::Raised()) return giveUp();
  int folderFd = -1;
  int lockFd = -1;
  {
    RootLock looking(m_rootFd, std::chrono::milliseconds(0));
    if (!looking.Held()) {
      // Without the lock no folder can be told ended: one just made may not be locked yet.
      if (!looking.Busy()) return giveUp();
      const auto now = std::chrono::steady_clock::now();
      if (!m_busySince) m_busySince = now;
      return now - *m_busySince >= kRootLockWait ? giveUp() : kBusy;
    }
    m_busySince.reset();
    const std::string& name = m_names[m_next++];
    // A link or a file under such a name is nobody's folder: left as it is.
    folderFd = OpenFolder(m_rootFd, name.c_str());
    if (folderFd < 0) return kMore;
    struct stat st;
    // The lock is taken (made, for a folder whose maker died before it had one) and held until
    // the folder is gone: whoever looks meanwhile sees it held.
    lockFd = fstat(folderFd, &st) == 0 && st.st_uid == geteuid() ? OpenLocked(folderFd, O_CREAT) : -1;
    if (lockFd < 0) {
      close(folderFd);
      return kMore;
    }
  }
  // The folder is this step's alone now; its last two steps never wait.
  if (RemoveLockedFolder(m_rootFd, folderFd, m_names[m_next - 1], std::chrono::milliseconds(0))) ++m_removed;
  close(lockFd);
  close(folderFd);
  return kMore;
}

}  // namespace fs
