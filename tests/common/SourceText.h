#pragma once
// Reading our own sources for the source scans: the files of a folder, their text, and the text
// with comments and literals blanked so that a scan sees only code.
#include <string>
#include <vector>

namespace zuftest {

// The folders of the program's modules (tests, benchmarks and fuzz harnesses are none).
inline constexpr const char* kModuleFolders[] = {
    "platform", "foundation", "filters", "ImageProcessing", "CUtilFilter", "layout",
    "Script",   "package",    "sdk",     "app",             "dialogs",     "picture"};

// The text with comments, string and character literals blanked (line ends kept, so line
// numbers stay).
std::string CodeOnly(const std::string& text);

// Every .h and .cpp under root/folder (recursively), as paths relative to root with '/', sorted.
// Empty when the folder does not exist.
std::vector<std::string> SourceFiles(const std::string& root, const std::string& folder);

// The whole file, or "" when it cannot be read.
std::string ReadSource(const std::string& path);

}  // namespace zuftest
