// Nothing outside platform/fs opens a file by name: every read of an outside file goes through
// the read policy of platform/Fs.h. The scan reads the sources of every module with comments
// and string literals taken out.
#include <gtest/gtest.h>

#include <cctype>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "tests/common/SourceText.h"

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

// "line: text" for each line of the code that opens a file by name.
std::vector<std::string> NamedOpens(const std::string& text) {
  std::vector<std::string> found;
  std::istringstream code(zuftest::CodeOnly(text));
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

// The gate's own files: platform/Fs.h and the files of the platform layer named after it.
bool IsFsGate(const std::string& relative) {
  const std::string prefix = "platform/";
  return relative.compare(0, prefix.size(), prefix) == 0 && relative.size() > prefix.size() + 2 &&
         (relative[prefix.size()] == 'f' || relative[prefix.size()] == 'F') &&
         relative[prefix.size() + 1] == 's' &&
         (relative[prefix.size() + 2] == '.' || relative[prefix.size() + 2] == '_' ||
          std::isupper(static_cast<unsigned char>(relative[prefix.size() + 2])));
}

TEST(SourceOpenScan, TheGateIsPlatformFsAndItsPartsOnly) {
  EXPECT_TRUE(IsFsGate("platform/Fs.h"));
  EXPECT_TRUE(IsFsGate("platform/FsFind.cpp"));
  EXPECT_TRUE(IsFsGate("platform/FsOpen.cpp"));
  EXPECT_FALSE(IsFsGate("platform/Fsck.cpp"));
  EXPECT_FALSE(IsFsGate("platform/Profile.cpp"));
  EXPECT_FALSE(IsFsGate("foundation/FsOpen.cpp"));
}

TEST(SourceOpenScan, NoModuleOpensAFileByNameOutsidePlatformFs) {
  // The named locks, whose lock files are ours, never outside files.
  const struct {
    const char* file;
    std::size_t lines;
  } allowed[] = {{"platform/NamedLock.cpp", 2}};
  std::size_t scanned = 0;
  for (const char* module : zuftest::kModuleFolders) {
    for (const std::string& relative : zuftest::SourceFiles(ZUF_SOURCE_ROOT, module)) {
      if (IsFsGate(relative)) continue;
      const std::string text = zuftest::ReadSource(std::string(ZUF_SOURCE_ROOT) + "/" + relative);
      ++scanned;
      const std::vector<std::string> found = NamedOpens(text);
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
  EXPECT_GT(scanned, 100u) << "the source tree was not found at " << ZUF_SOURCE_ROOT;
}
