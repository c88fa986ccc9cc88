/*
 * Lists a source tree's .cpp and .h files, reads one, and blanks comments and the text inside
 * literals so that a search meets code only. Blanking replaces characters one for one and keeps
 * line breaks, so an offset or line number in the result also fits the original text.
 */
#include "tests/common/SourceText.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace zuftest {

std::string CodeOnly(const std::string& text) {
  std::string out = text;
  enum { kCode, kLine, kBlock, kString, kChar } state = kCode;
  for (std::size_t i = 0; i < out.size(); ++i) {
    const char c = text[i];
    const char next = i + 1 < text.size() ? text[i + 1] : '\0';
    switch (state) {
      case kCode:
        if (c == '/' && next == '/') state = kLine;
        else if (c == '/' && next == '*') state = kBlock;
        else if (c == '"') state = kString;
        else if (c == '\'') state = kChar;
        else continue;
        break;
      case kLine:
        if (c == '\n') {
          state = kCode;
          continue;
        }
        break;
      case kBlock:
        if (c == '*' && next == '/') {
          out[i] = out[i + 1] = ' ';
          ++i;
          state = kCode;
          continue;
        }
        break;
      case kString:
      case kChar:
        if (c == '\\') {
          out[i] = ' ';
          // The escaped character goes with its backslash, so \" does not end the string. A line
          // break after the backslash is left for the next round, which keeps it.
          if (i + 1 < out.size() && text[i + 1] != '\n') out[++i] = ' ';
          continue;
        }
        if ((state == kString && c == '"') || (state == kChar && c == '\'')) {
          state = kCode;
          continue;
        }
        break;
    }
    if (out[i] != '\n') out[i] = ' ';
  }
  return out;
}

std::vector<std::string> SourceFiles(const std::string& root, const std::string& folder) {
  namespace stdfs = std::filesystem;
  std::vector<std::string> files;
  const stdfs::path base(root);
  std::error_code ec;
  if (!stdfs::is_directory(base / folder, ec)) return files;
  for (const auto& entry : stdfs::recursive_directory_iterator(base / folder, ec)) {
    const std::string ext = entry.path().extension().string();
    if (!entry.is_regular_file() || (ext != ".cpp" && ext != ".h")) continue;
    files.push_back(stdfs::relative(entry.path(), base).generic_string());
  }
  // Directory iteration has no fixed order; sorting makes the list the same on each run.
  std::sort(files.begin(), files.end());
  return files;
}

std::string ReadSource(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  // A file that cannot be opened gives an empty string, just as an empty file does.
  text << in.rdbuf();
  return text.str();
}

}  // namespace zuftest
