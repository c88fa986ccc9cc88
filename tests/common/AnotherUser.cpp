/*
 * Prepares files a root test run can share with the nobody user, and turns a process into that
 * user. A folder is usable only if each folder above it has the search bit for others, so that is
 * tested first and decides where the shared folder goes.
 */
#include "tests/common/AnotherUser.h"

#include <grp.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>

#include "tests/common/TempFolder.h"

namespace zuftest {

namespace {

// Every folder from path up to the root lets a user who is neither owner nor in the group pass.
bool AllMayPass(std::filesystem::path path) {
  for (;; path = path.parent_path()) {
    struct stat st;
    if (stat(path.c_str(), &st) != 0 || !(st.st_mode & S_IXOTH)) return false;
    // For /tmp/x the walk tests /tmp/x, /tmp and /. A relative path shrinks to an empty one, whose
    // stat fails, so it answers false.
    if (path == path.root_path() || !path.has_relative_path()) return true;
  }
}

}  // namespace

bool BecomeNobody() {
  // The groups and the group id go first, since the process loses the right to change them once
  // its user id is dropped. Real, effective and saved ids are all set, so there is no way back to
  // root.
  return setgroups(0, nullptr) == 0 && setresgid(kNobody, kNobody, kNobody) == 0 &&
         setresuid(kNobody, kNobody, kNobody) == 0;
}

std::string CopyForEveryone(const std::string& source, const std::string& folder) {
  namespace sfs = std::filesystem;
  const sfs::path copy = sfs::path(folder) / sfs::path(source).filename();
  std::error_code ec;
  // A file already present at the destination is an error, not overwritten, and gives the empty
  // answer.
  sfs::copy(source, copy, sfs::copy_options::recursive, ec);
  if (ec) return {};
  const bool tree = sfs::is_directory(copy, ec);
  if (chmod(copy.c_str(), tree ? 0755 : 0644) != 0) return {};
  if (!tree) return copy.string();
  for (auto it = sfs::recursive_directory_iterator(copy, ec);
       !ec && it != sfs::recursive_directory_iterator(); it.increment(ec)) {
    if (chmod(it->path().c_str(), it->is_directory() ? 0755 : 0644) != 0) return {};
  }
  return ec ? std::string() : copy.string();
}

FolderForNobody::FolderForNobody() {
  const std::filesystem::path own = TempFolder();
  // Only the folders above are tested, as the test's own folder is opened by the chmod below.
  if (AllMayPass(own.parent_path())) {
    if (chmod(own.c_str(), 0711) != 0) {
      why_ = "cannot open " + own.string() + " to other users: " + std::strerror(errno);
      return;
    }
    path_ = own.string() + "/for-nobody";
    // The mode set whatever the umask: a test run under 077 must still let the user in.
    if (mkdir(path_.c_str(), 0711) != 0 || chmod(path_.c_str(), 0711) != 0) {
      why_ = "cannot make " + path_ + ": " + std::strerror(errno);
      path_.clear();
    }
    return;
  }
  std::string pattern = "/tmp/zuftest-nobody-XXXXXX";
  if (!AllMayPass("/tmp") || !mkdtemp(pattern.data())) {
    why_ = "no folder the nobody user may enter: neither " + own.parent_path().string() +
           " nor /tmp lets all users pass";
    return;
  }
  path_ = pattern;
  // Set before the chmod, so the destructor removes the folder even when that fails.
  outside_ = true;
  // mkdtemp makes the folder 0700; 0711 lets others enter it but not list it.
  if (chmod(path_.c_str(), 0711) != 0) why_ = "cannot open " + path_ + " to other users";
}

FolderForNobody::~FolderForNobody() {
  if (outside_) RemoveTree(path_);
}

std::string FolderForNobody::OwnedByNobody(const std::string& name) const {
  const std::string folder = path_ + "/" + name;
  std::error_code ec;
  std::filesystem::create_directories(folder, ec);
  if (ec || chown(folder.c_str(), kNobody, kNobody) != 0) return {};
  return folder;
}

}  // namespace zuftest
