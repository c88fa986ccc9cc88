#pragma once
// Small helpers shared by the script tests: files in the test's own folder, addressed in the
// program's Windows path form.
#include <string>

#include "platform/Fs.h"
#include "tests/common/TempFolder.h"

namespace scripttest {

inline std::string NativePath(const std::string& name) { return zuftest::TempFolder() + "/" + name; }
inline std::string WinPath(const std::string& name) { return fs::FromNativePath(NativePath(name)); }

// Writes the bytes as they stand and returns the file's Windows-form path.
inline std::string WriteFile(const std::string& name, const std::string& bytes) {
  zuftest::WriteNativeFile(NativePath(name), bytes);
  return WinPath(name);
}

inline std::string ReadFile(const std::string& name) { return zuftest::ReadNativeFile(NativePath(name)); }

}  // namespace scripttest
