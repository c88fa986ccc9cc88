// Feeds arbitrary bytes to the frame-set member scan as a ".usm" file. The names it gives must
// be the ones a reading of the file's own gives, line by line: the comment cut before the first
// ";" outside double quotes (a quote after an odd run of '%' stays inside), blanks trimmed, a
// line whose first ten characters are "HdFilename" in any case and that holds "=" with at least
// two bytes after it gives the text after the "=" without one leading and one trailing quote,
// when that is not empty. A member line that is not code page 932 refuses the file, which then
// gives no name.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <list>
#include <optional>
#include <string>

#include "app/FrameFolders.h"
#include "fuzz/FuzzInputFile.h"
#include "platform/Codepage.h"

namespace {

std::string CutComment(const std::string& line) {
  std::size_t from = 0;
  for (;;) {
    const std::size_t semicolon = line.find(';', from);
    if (semicolon == std::string::npos) return line;
    const std::size_t quote = line.find('"', from);
    if (quote == std::string::npos || semicolon < quote) return line.substr(0, semicolon);
    std::size_t close = quote;
    for (;;) {
      close = line.find('"', close + 1);
      if (close == std::string::npos) return line;
      std::size_t percents = 0;
      while (close - percents > quote + 1 && line[close - 1 - percents] == '%') ++percents;
      if (percents % 2 == 0) break;
    }
    from = close + 1;
  }
}

std::string Trimmed(const std::string& s) {
  const char* blanks = " \t\r\n\v\f";
  const std::size_t b = s.find_first_not_of(blanks);
  if (b == std::string::npos) return std::string();
  return s.substr(b, s.find_last_not_of(blanks) - b + 1);
}

bool StartsWithKey(const std::string& line) {
  static const char kKey[] = "hdfilename";
  if (line.size() < 10) return false;
  for (int i = 0; i < 10; ++i) {
    const char c = line[static_cast<std::size_t>(i)];
    if ((c >= 'A' && c <= 'Z' ? c + 32 : c) != kKey[i]) return false;
  }
  return true;
}

// The names, or nothing when the file is refused.
std::optional<std::list<std::string>> MemberNames(const std::string& bytes) {
  std::list<std::string> names;
  for (std::size_t pos = 0; pos < bytes.size();) {
    std::size_t end = bytes.find('\n', pos);
    if (end == std::string::npos) end = bytes.size();
    const std::string line = Trimmed(CutComment(bytes.substr(pos, end - pos)));
    pos = end + 1;
    if (!StartsWithKey(line)) continue;
    std::string utf8;
    if (!cp932::ToUtf8(line, &utf8)) return std::nullopt;
    const std::size_t equals = line.find('=');
    if (equals == std::string::npos || line.size() - equals - 1 < 2) continue;
    std::string value = line.substr(equals + 1);
    // One leading, then one trailing double quote (the text has two bytes at least, so it is
    // never a lone quote).
    if (value.front() == '"') value.erase(0, 1);
    if (!value.empty() && value.back() == '"') value.pop_back();
    std::string name;
    if (!cp932::ToUtf8(value, &name)) return std::nullopt;
    if (!name.empty()) names.push_back(name);
  }
  return names;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string& path = fuzzinput::Write(data, size);
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  std::list<std::string> names;
  const BOOL read = ReadFrameSetMemberNames(path, &names);
  const std::optional<std::list<std::string>> expected = MemberNames(bytes);
  if ((read != FALSE) != expected.has_value()) {
    std::fprintf(stderr, "fuzz_frameset: the scan %s a file the file's own reading %s\n", read ? "read" : "refused",
                 expected ? "reads" : "refuses");
    __builtin_trap();
  }
  if (!read) {
    if (!names.empty()) __builtin_trap();
    return 0;
  }
  if (names != *expected) {
    std::fprintf(stderr, "fuzz_frameset: the scan gave %zu names, the file holds %zu\n", names.size(),
                 expected->size());
    auto a = names.begin();
    auto b = expected->begin();
    for (; a != names.end() && b != expected->end(); ++a, ++b) {
      if (*a != *b) std::fprintf(stderr, "  '%s' read, '%s' in the file\n", a->c_str(), b->c_str());
    }
    __builtin_trap();
  }
  return 0;
}
