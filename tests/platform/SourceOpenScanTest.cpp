// Nothing outside platform/fs opens a file by name: every read of an outside file goes through
// the read policy of platform/fs.h. The scan reads the sources of every module with comments
// and string literals taken out.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

// Calls and types that open a file by its name.
const std::set<std::string>& NamedOpenCalls() {
  static const std::set<std::string> calls = {
      "open",     "open64",    "openat",      "openat2",      "creat",    "fopen",
      "fopen64",  "freopen",   "mkstemp",     "mkostemp",     "mkstemps", "TIFFOpen",
      "TIFFOpenExt", "TIFFOpenW", "TIFFOpenWExt"};
  return calls;
}
const std::set<std::string>& NamedOpenTypes() {
  static const std::set<std::string> types = {
      "ifstream", "ofstream",       "fstream",    "basic_ifstream", "basic_ofstream",
      "basic_fstream", "filebuf",   "QFile",      "QSaveFile",      "QTemporaryFile",
      "QImageReader", "QImageWriter"};
  return types;
}

bool IsWordChar(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; }

// Whether one line of code (comments and literals blanked) names a named-open call or type.
bool OpensByName(const std::string& line) {
  for (std::size_t i = 0; i < line.size();) {
    if (!IsWordChar(line[i])) {
      ++i;
      continue;
    }
    std::size_t end = i;
    while (end < line.size() && IsWordChar(line[end])) ++end;
    const std::string word = line.substr(i, end - i);
    std::size_t next = end;
    while (next < line.size() && (line[next] == ' ' || line[next] == '\t')) ++next;
    if (NamedOpenTypes().count(word)) return true;
    if (NamedOpenCalls().count(word) && next < line.size() && line[next] == '(') return true;
    i = end;
  }
  return false;
}

// The text with comments, string and character literals blanked (line ends kept).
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

// "line: text" for each line of the code that opens a file by name.
std::vector<std::string> NamedOpens(const std::string& text) {
  std::vector<std::string> found;
  std::istringstream code(CodeOnly(text));
  std::istringstream original(text);
  std::string line, shown;
  for (int n = 1; std::getline(code, line) && std::getline(original, shown); ++n) {
    if (OpensByName(line)) found.push_back(std::to_string(n) + ": " + shown);
  }
  return found;
}

}  // namespace

TEST(SourceOpenScan, TheScanSeesNamedOpensAndNothingElse) {
  const struct {
    const char* why;
    const char* code;
    bool found;
  } cases[] = {
      {"POSIX open", "const int fd = ::open(native.c_str(), O_RDONLY);", true},
      {"stdio", "std::FILE* f = std::fopen(name, \"rb\");", true},
      {"libtiff by name", "TIFF* t = TIFFOpenExt(native.c_str(), \"r\", o);", true},
      {"stream type", "std::ifstream in(path);", true},
      {"Qt file", "QFile file(name);", true},
      {"temporary file", "int fd = mkostemp(temp.data(), O_CLOEXEC);", true},
      {"descriptor to stream", "m_file = fdopen(fd, \"rb\");", false},
      {"libtiff by descriptor", "TIFFFdOpenExt(fd, path.c_str(), \"r\", options);", false},
      {"the policy", "const int fd = fs::OpenForReading(path);", false},
      {"a member named Open", "file.Open(path, fs::File::kRead);", false},
      {"in a comment", "x = 1;  // open(name) would block", false},
      {"in a block comment", "/* fopen(name) */ y = 2;", false},
      {"in a string", "Log(\"cannot open(\\\" file\");", false},
      {"a longer name", "reopen(x); fopened(y); TIFFOpenOptionsAlloc();", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.why);
    EXPECT_EQ(!NamedOpens(c.code).empty(), c.found) << c.code;
  }
  EXPECT_EQ(NamedOpens("a();\n/* x\nfopen(y) */\nb = open(z);\n"),
            std::vector<std::string>{"4: b = open(z);"});
}

TEST(SourceOpenScan, NoModuleOpensAFileByNameOutsidePlatformFs) {
  namespace stdfs = std::filesystem;
  const stdfs::path root(ZUF_SOURCE_ROOT);
  // Every module folder (tests, benchmarks and fuzz harnesses make their own fixtures).
  const char* modules[] = {"platform", "foundation", "filters", "ImageProcessing", "CUtilFilter",
                           "layout",   "Script",     "package", "sdk",             "app",
                           "dialogs",  "picture"};
  // The gate itself, and the named locks, whose lock files are ours, never outside files.
  const struct {
    const char* file;
    std::size_t lines;
  } allowed[] = {{"platform/named_lock.cpp", 2}};
  std::size_t scanned = 0;
  for (const char* module : modules) {
    const stdfs::path folder = root / module;
    if (!stdfs::is_directory(folder)) continue;
    for (const auto& entry : stdfs::recursive_directory_iterator(folder)) {
      const std::string ext = entry.path().extension().string();
      if (!entry.is_regular_file() || (ext != ".cpp" && ext != ".h")) continue;
      const std::string relative = stdfs::relative(entry.path(), root).generic_string();
      if (relative.rfind("platform/fs", 0) == 0) continue;
      std::ifstream in(entry.path(), std::ios::binary);
      std::ostringstream text;
      text << in.rdbuf();
      ++scanned;
      const std::vector<std::string> found = NamedOpens(text.str());
      std::size_t permitted = 0;
      for (const auto& a : allowed) {
        if (relative == a.file) permitted = a.lines;
      }
      if (found.size() > permitted) {
        std::string list;
        for (const std::string& f : found) list += "\n  " + relative + ":" + f;
        ADD_FAILURE() << "opens a file by name outside platform/fs:" << list;
      }
    }
  }
  EXPECT_GT(scanned, 100u) << "the source tree was not found at " << root;
}
