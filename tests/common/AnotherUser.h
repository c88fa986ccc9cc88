#pragma once
// Root reads and writes every file, so a test run as root that must see what a user sees does
// it in a child turned into the nobody user. That user has to reach the test's files, which a
// TMPDIR inside a 0700 folder (one from mktemp -d, a private home) keeps from it.
#include <sys/types.h>

#include <string>

#include "tests/common/UmaskScope.h"

namespace zuftest {

constexpr uid_t kNobody = 65534;

// Turns this process into the nobody user, groups included; false when the system refuses.
bool BecomeNobody();

// A copy of source (native: a file, or a folder with everything below it) made in folder under
// the same name, every entry readable by all users; the copy's path, or empty on failure. What a
// part run as the nobody user reads of the checkout or the build (the localization file, the
// program's pictures) goes there first: the checkout may lie inside a folder only its owner may
// enter, as a clone in a home folder or under mktemp -d does.
std::string CopyForEveryone(const std::string& source, const std::string& folder);

// A fresh folder (native, mode 0711) the nobody user can enter, for the object's life: in the
// test's own folder (opened to 0711) when every folder above it lets all users pass, else under
// /tmp. Ready() false, with Why() saying why, when neither can be had.
class FolderForNobody {
 public:
  FolderForNobody();
  ~FolderForNobody();
  FolderForNobody(const FolderForNobody&) = delete;
  FolderForNobody& operator=(const FolderForNobody&) = delete;

  bool Ready() const { return why_.empty(); }
  const std::string& Why() const { return why_; }
  const std::string& Path() const { return path_; }
  // A sub-folder of name made here and given to the nobody user, for its own files; empty on
  // failure.
  std::string OwnedByNobody(const std::string& name) const;

 private:
  // For the folder's life files and folders are made as under a 022 umask, whatever the run's:
  // 077 would make every file a test lays here unreadable to that user, and no test could tell
  // the one it means to refuse.
  UmaskScope shared_{022};
  std::string path_;
  std::string why_;
  bool outside_ = false;  // under /tmp: removed here, not with the test's folder
};

}  // namespace zuftest
