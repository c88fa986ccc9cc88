#pragma once
// Root reads and writes every file, so a test run as root that must see what a user sees does
// it in a child turned into the nobody user. That user has to reach the test's files, which a
// TMPDIR inside a 0700 folder (one from mktemp -d, a private home) keeps from it.
#include <sys/types.h>

#include <string>

namespace zuftest {

constexpr uid_t kNobody = 65534;

// Turns this process into the nobody user, groups included; false when the system refuses.
bool BecomeNobody();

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
  std::string path_;
  std::string why_;
  bool outside_ = false;  // under /tmp: removed here, not with the test's folder
};

}  // namespace zuftest
