#pragma once
// Running part of a test as the nobody user, for what root is never refused (a folder it may not
// write, a file it may not read). CI runs as root, so the process takes nobody's effective ids
// for a while and gets root's back from its saved ids; every thread takes them, the toolkit's
// drawing threads included, which a forked child would lack. The fixtures such a part reaches
// live in a folder that user may enter, whatever TMPDIR names.
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "tests/common/AnotherUser.h"
#include "tests/common/TempFolderTrouble.h"

namespace zuftest {

// A folder the nobody user can enter (native, made here and removed with everything below),
// with "tmp" inside it owned by nobody, for that user's temporary folder.
class SharedTmpFolder {
 public:
  SharedTmpFolder() : tmp_(folder_.Ready() ? folder_.OwnedByNobody("tmp") : std::string()) {}
  bool Ready() const { return folder_.Ready() && !tmp_.empty(); }
  const std::string& Folder() const { return folder_.Path(); }
  const std::string& Tmp() const { return tmp_; }

 private:
  FolderForNobody folder_;
  std::string tmp_;
};

// The process acts as nobody, with shared's "tmp" as TMPDIR, for the object's life; Ready() is
// false (and nothing changed) unless the process is root.
class AsNobody {
 public:
  explicit AsNobody(const SharedTmpFolder& shared) : tmpdir_(shared.Tmp()) {
    if (geteuid() != 0 || setegid(kNobody) != 0) return;
    if (seteuid(kNobody) != 0) {
      setegid(0);
      return;
    }
    ready_ = true;
  }
  ~AsNobody() {
    if (!ready_) return;
    if (seteuid(0) != 0 || setegid(0) != 0) std::abort();  // the rest of the run would be nobody's
  }
  AsNobody(const AsNobody&) = delete;
  AsNobody& operator=(const AsNobody&) = delete;
  bool Ready() const { return ready_; }

 private:
  TmpDirAs tmpdir_;
  bool ready_ = false;
};

// Everything below folder readable by every user and writable by its owner alone.
inline void OpenToReading(const std::string& folder) {
  chmod(folder.c_str(), 0755);
  for (const auto& entry : std::filesystem::recursive_directory_iterator(folder))
    chmod(entry.path().c_str(), entry.is_directory() ? 0755 : 0644);
}

}  // namespace zuftest
