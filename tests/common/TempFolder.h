#pragma once
#include <string>

namespace zuftest {

// The native path of the fresh folder the current test owns (no trailing '/').
// XDG_CONFIG_HOME, XDG_CONFIG_DIRS, XDG_DATA_HOME, XDG_RUNTIME_DIR and TMPDIR point inside it.
const std::string& TempFolder();

// Writes bytes to a native path, creating parent folders; fails the test on error.
void WriteNativeFile(const std::string& path, const std::string& bytes);
// Reads a native file whole; empty when it cannot be read.
std::string ReadNativeFile(const std::string& path);
// Removes a native folder and all below it, read-only files and folders a test left included.
void RemoveTree(const std::string& folder);

}  // namespace zuftest
