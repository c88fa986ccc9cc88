#pragma once
// Every regular file under a native folder with its size and a hash of its bytes: compared
// before and after, it shows that a folder stayed byte for byte, and a failure prints which
// file changed.
#include <sys/stat.h>

#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <system_error>

#include "tests/common/TempFolder.h"

namespace zuftest {

inline std::map<std::string, std::string> FileTree(const std::string& native) {
  std::map<std::string, std::string> files;
  std::error_code error;
  for (auto it = std::filesystem::recursive_directory_iterator(native, error);
       !error && it != std::filesystem::recursive_directory_iterator(); it.increment(error)) {
    if (!it->is_regular_file()) continue;
    const std::string bytes = ReadNativeFile(it->path().string());
    files[it->path().string()] =
        std::to_string(bytes.size()) + " bytes, hash " + std::to_string(std::hash<std::string>{}(bytes));
  }
  return files;
}

// Every entry below a native folder, folders and links included: a file with its mode and bytes,
// a link with its target. Compared before and after, it shows that nothing there changed at all.
inline std::map<std::string, std::string> EntryListing(const std::string& folder) {
  std::map<std::string, std::string> tree;
  for (const auto& e : std::filesystem::recursive_directory_iterator(folder)) {
    const std::string name = e.path().lexically_relative(folder).string();
    struct stat st;
    lstat(e.path().c_str(), &st);
    if (S_ISLNK(st.st_mode)) tree[name] = "link " + std::filesystem::read_symlink(e.path()).string();
    else if (S_ISDIR(st.st_mode)) tree[name] = "folder";
    else tree[name] = "file " + std::to_string(st.st_mode & 07777) + " " + ReadNativeFile(e.path());
  }
  return tree;
}

}  // namespace zuftest
