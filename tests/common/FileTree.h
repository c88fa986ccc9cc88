#pragma once
// Every regular file under a native folder with its size and a hash of its bytes: compared
// before and after, it shows that a folder stayed byte for byte, and a failure prints which
// file changed.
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

}  // namespace zuftest
