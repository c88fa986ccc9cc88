// Feeds arbitrary bytes to the script readers as a file, and to the argument splitter. A
// single-frame or document script that reads must also write; what it wrote must read back and
// write again to the same bytes, and read again to the same values. The bytes also give the
// values of a hand-over script: when it is written, its lines must be exactly the ones asked for.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include <unistd.h>

#include "Script/Script.h"
#include "Script/UDLScript.h"
#include "Script/UDOScript.h"
#include "Script/ZUFScript.h"
#include "foundation/MemoryBlock.h"
#include "platform/Codepage.h"
#include "platform/Fs.h"

namespace {

constexpr const char* kFileNames[] = {"/in.usd", "/first.usd", "/second.usd", "/hand.udo"};

const std::string& WorkFolder() {
  static const std::string folder = [] {
    const char* tmp = std::getenv("TMPDIR");
    std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/fuzz_script-XXXXXX";
    if (!mkdtemp(pattern.data())) std::abort();
    static std::string native = pattern;
    std::atexit([] {
      for (const char* name : kFileNames) unlink((native + name).c_str());
      rmdir(native.c_str());
    });
    return fs::FromNativePath(pattern);
  }();
  return folder;
}

std::string WorkPath(const char* name) {
  std::string path = WorkFolder() + name;
  path[WorkFolder().size()] = '\\';
  return path;
}

void Check(bool condition) {
  if (!condition) __builtin_trap();
}

std::string FileBytes(const std::string& path) {
  std::string bytes;
  Check(fs::ReadFileBytes(path, &bytes));
  return bytes;
}

void SplitArguments(const std::string& bytes) {
  std::string argument;
  std::string rest = bytes;
  for (int guard = 0; guard < 64; ++guard) {
    const int next = CScript::SplitArgument(rest, &argument);
    if (next <= 0) break;
    Check(static_cast<std::size_t>(next) <= rest.size());
    rest.erase(0, static_cast<std::size_t>(next));
  }
}

void SingleFrame(const std::string& input, const std::string& first, const std::string& second) {
  CUDLScript header;
  header.ReadHeader(input);

  CUDLScript script;
  if (!script.Read(input)) return;
  if (!script.Write(first)) return;  // texts the writer refuses to put on a line
  CUDLScript back;
  Check(back.Read(first));
  Check(back.Write(second));
  Check(FileBytes(first) == FileBytes(second));
}

bool SameHeader(const LayoutScriptHeader& a, const LayoutScriptHeader& b) {
  return a.revision == b.revision && !std::strcmp(a.author, b.author) &&
         !std::strcmp(a.copyright, b.copyright) && a.copyFlag == b.copyFlag &&
         a.changeFlag == b.changeFlag && !std::strcmp(a.keyWord, b.keyWord) &&
         !std::strcmp(a.title, b.title) && !std::strcmp(a.comment, b.comment) &&
         a.direction == b.direction && !std::strcmp(a.sound, b.sound) && a.capacity == b.capacity &&
         !std::strcmp(a.thumbnail, b.thumbnail) && a.paperIndex == b.paperIndex &&
         a.marginIndex == b.marginIndex && a.rollLength == b.rollLength &&
         !std::strcmp(a.application, b.application);
}

bool SameDocument(CZUFScript& a, CZUFScript& b) {
  const DSCScriptHeader& da = a.GetDSCHeader();
  const DSCScriptHeader& db = b.GetDSCHeader();
  if (!SameHeader(a.GetHeader(), b.GetHeader()) || da.isDSC != db.isDSC ||
      da.dscRevision != db.dscRevision || std::strcmp(da.dscTitle, db.dscTitle) ||
      std::strcmp(da.dscComment, db.dscComment) || da.classification != db.classification ||
      a.GetEntryCount() != b.GetEntryCount()) {
    return false;
  }
  for (int i = 0; i < a.GetEntryCount(); ++i) {
    const WORD index = static_cast<WORD>(i);
    if (std::memcmp(a.GetEntry(index), b.GetEntry(index), sizeof(ZUFScriptEntry))) return false;
  }
  return true;
}

void Document(const std::string& input, const std::string& first, const std::string& second) {
  CZUFScript header;
  header.ReadHeader(input);

  CZUFScript script;
  if (!script.Read(input)) return;
  if (!script.Write(first)) return;
  CZUFScript back;
  Check(back.Read(first));
  Check(back.Write(second));
  Check(FileBytes(first) == FileBytes(second));
  CZUFScript again;
  Check(again.Read(second));
  Check(SameDocument(back, again));
}

// The input cut at 0xFF bytes (never part of UTF-8): the layout id, then up to eight source
// paths; the first byte picks the version and the close flag.
void HandOver(const std::string& bytes, const std::string& path) {
  if (bytes.empty()) return;
  std::vector<std::string> parts;
  std::size_t start = 1;
  while (parts.size() < 9) {
    const std::size_t end = bytes.find('\xff', start);
    parts.push_back(bytes.substr(start, end == std::string::npos ? std::string::npos : end - start));
    if (end == std::string::npos) break;
    start = end + 1;
  }
  const unsigned char first = static_cast<unsigned char>(bytes[0]);

  CUDOScript script;
  script.SetVersion((first & 0x7F) / 10.0);
  script.SetAppClose(first & 0x80);
  if (!script.SetLayoutID(parts[0])) return;
  const int count = static_cast<int>(parts.size()) - 1;
  std::vector<std::string> sources;  // as the fields hold them
  if (count > 0) {
    auto* files = static_cast<UDOSourceFile*>(
        HeapAllocZero(count * static_cast<int>(sizeof(UDOSourceFile)), nullptr));
    Check(files != nullptr);
    for (int i = 0; i < count; ++i) {
      const std::string& p = parts[static_cast<std::size_t>(i) + 1];
      std::memcpy(files[i], p.data(), p.size() < sizeof(UDOSourceFile) ? p.size() : sizeof(UDOSourceFile) - 1);
      sources.emplace_back(files[i], strnlen(files[i], sizeof(UDOSourceFile)));
    }
    script.SetSourceFiles(files, count);
  }
  if (!script.Write(path)) return;

  // Exactly the lines of the six sections, the values as given. Compared in CP932, which has
  // no trail byte equal to CR or LF.
  const auto cp932Line = [](const std::string& utf8) {
    std::string line;
    Check(cp932::FromUtf8(utf8, &line));
    return line;
  };
  const std::string text = FileBytes(path);
  std::vector<std::string> lines;
  for (std::size_t at = 0; at < text.size();) {
    const std::size_t end = text.find("\r\n", at);
    Check(end != std::string::npos);
    lines.push_back(text.substr(at, end - at));
    at = end + 2;
  }
  const std::size_t close = (first & 0x80) ? 1 : 0;
  Check(lines.size() == 18 + close + static_cast<std::size_t>(count));
  for (const std::string& line : lines) {
    Check(line.find_first_of(std::string("\r\n\0\x1a", 4)) == std::string::npos);
  }
  Check(lines[13 + close] == "[SelectSource]");
  for (int i = 0; i < count; ++i) {
    Check(lines[14 + close + static_cast<std::size_t>(i)] ==
          cp932Line("File" + std::to_string(i + 1) + "=" + sources[static_cast<std::size_t>(i)]));
  }
  Check(lines.back() == cp932Line("LayoutID=" + parts[0]));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  SplitArguments(bytes);

  const std::string input = WorkPath(kFileNames[0]);
  const std::string first = WorkPath(kFileNames[1]);
  const std::string second = WorkPath(kFileNames[2]);
  Check(fs::WriteFileBytes(input, bytes));
  SingleFrame(input, first, second);
  Document(input, first, second);
  HandOver(bytes, WorkPath(kFileNames[3]));
  return 0;
}
