#pragma once
// A private folder for one fuzzing run, below TMPDIR (or /tmp), removed with all it holds when
// the run ends.
#include <stdlib.h>

#include <filesystem>
#include <string>
#include <system_error>

namespace fuzzscratch {

// The folder, made on the first call; name starts its name.
inline const std::string& Folder(const char* name) {
  // Never destroyed: the exit handler that removes the folder still needs its name.
  static const std::string& folder = *new std::string([name] {
    const char* tmp = getenv("TMPDIR");
    std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/" + name + "-XXXXXX";
    if (!mkdtemp(pattern.data())) abort();
    return pattern;
  }());
  static const bool removed = [] {
    atexit([] {
      std::error_code ec;
      std::filesystem::remove_all(folder, ec);
    });
    return true;
  }();
  (void)removed;
  return folder;
}

}  // namespace fuzzscratch
