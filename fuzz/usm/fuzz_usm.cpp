// Feeds arbitrary bytes to the camera-set reader as a set file with its pages, and reads the set
// the way the editor's open does: the set file, then every page it lists, joined to the set's
// folder. Every name the join accepts must stay inside that folder, and every page the set
// lists must be either read or refused: the count the set gives is the number of names it
// lists, each of them is there, and a page that is read was there to read. The set file is also
// read by a reading of the target's own (SetText below, on the script text rules of
// fuzz/script/ScriptText.h): a set it finds well formed must be read, one it finds malformed
// refused, and a set read must give its count, names, title and comment.
//
// Input: the set file, then up to eight page files, separated by NUL; page i is written as the
// i-th page name of a camera set called ABCDEF_0 ("ABCDEF00.usd" ...). A file "outside.usd"
// lies beside the set's folder, for names that try to leave it.
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "Script/UDLScript.h"
#include "Script/USMFile.h"
#include "fuzz/PathRules.h"
#include "fuzz/ScratchFolder.h"
#include "fuzz/script/ScriptText.h"
#include "foundation/Folders.h"
#include "foundation/Paths.h"
#include "platform/Codepage.h"
#include "platform/Fs.h"

namespace {

const char* const kPages[8] = {"ABCDEF00.usd", "ABCDEF01.usd", "ABCDEF11.usd", "ABCDEF10.usd",
                               "ABCDEF21.usd", "ABCDEF20.usd", "ABCDEF31.usd", "ABCDEF30.usd"};
constexpr char kOutsidePage[] =
    "[HEADER]\r\nHdRevision=02.10\r\nHdDirection=Vertical\r\nHdThumbnail=\"\"\r\n"
    "HdPhysicalPaperSize=L\r\nHdMargines=0,0,0,0\r\n[PAGE]\r\n[END]\r\n";

const std::string& Scratch() { return fuzzscratch::Folder("fuzz_usm"); }

[[noreturn]] void Fail(const char* what, const std::string& name) {
  std::fprintf(stderr, "fuzz_usm: %s: %s\n", what, name.c_str());
  __builtin_trap();
}

void Write(const std::string& native, std::string_view bytes) {
  if (!fs::OverwriteFile(fs::FromNativePath(native), bytes.data(), bytes.size())) abort();
}

// A path inside the folder: below it, with no component that climbs out (an empty or "."
// component stays where it is).
bool Inside(const std::string& path, const std::string& folder) {
  if (path.size() <= folder.size() + 1 || !fs::EqualsNoCase(path.substr(0, folder.size()), folder) ||
      path[folder.size()] != '\\') {
    return false;
  }
  return !pathrules::ClimbsOut(std::string_view(path).substr(folder.size() + 1));
}

// What the set file says, by its own rules: after the first significant line "[HEADER]", the key
// lines in this order, each "name=value" (a name and value trimmed): HdRevision (a decimal),
// HdTitle and HdComment (quoted, each may be left out), HdCapability (a whole number),
// HdClassification (a decimal), HdCount (a whole number), one HdFilename (quoted) per page,
// at least one and as many as the count, then HdDSCThumbnail (quoted, may be left out).
// Anything after them is not read.
class SetText {
 public:
  enum class Verdict { kWellFormed, kMalformed, kUnsure };

  explicit SetText(std::string bytes) {
    const std::size_t eof = bytes.find('\x1a');
    if (eof != std::string::npos) bytes.resize(eof);
    std::string utf8;
    if (!cp932::ToUtf8(bytes, &utf8)) return;  // the reader's text rules alone decide
    for (std::size_t pos = 0; pos < utf8.size();) {
      std::size_t end = utf8.find('\n', pos);
      if (end == std::string::npos) end = utf8.size();
      std::string line = scripttext::Significant(utf8.substr(pos, end - pos));
      if (!line.empty()) lines_.push_back(std::move(line));
      pos = end + 1;
    }
    verdict_ = Read();
  }

  Verdict verdict() const { return verdict_; }
  int count = 0;
  std::vector<std::string> names;
  std::string title, comment;

 private:
  // The value of the next line when it is the key name.
  std::optional<std::string> Key(const char* name) {
    if (next_ >= lines_.size()) return std::nullopt;
    const std::string& line = lines_[next_];
    const std::size_t equals = line.find('=');
    if (equals == std::string::npos || equals == 0 || scripttext::Trimmed(line.substr(0, equals)) != name) {
      return std::nullopt;
    }
    ++next_;
    return scripttext::Trimmed(line.substr(equals + 1));
  }

  // A number the reader plainly takes (digits, a minus sign, a point when decimal), plainly
  // refuses (empty, or any other character), or may take either way (long or odd forms).
  static Verdict Number(const std::string& v, bool decimal) {
    if (v.empty() || v.find_first_not_of(decimal ? "0123456789.-" : "0123456789-+") != std::string::npos) {
      return Verdict::kMalformed;
    }
    const std::size_t sign = v[0] == '-' ? 1 : 0;
    const std::size_t point = decimal ? v.find('.', sign) : std::string::npos;
    const std::string whole = v.substr(sign, point == std::string::npos ? std::string::npos : point - sign);
    const std::string part = point == std::string::npos ? "1" : v.substr(point + 1);
    const auto digits = [](const std::string& d, std::size_t most) {
      return !d.empty() && d.size() <= most && d.find_first_not_of("0123456789") == std::string::npos;
    };
    return digits(whole, decimal ? 6 : 9) && digits(part, 6) ? Verdict::kWellFormed : Verdict::kUnsure;
  }

  static Verdict Worst(Verdict a, Verdict b) {
    if (a == Verdict::kMalformed || b == Verdict::kMalformed) return Verdict::kMalformed;
    return a == Verdict::kUnsure || b == Verdict::kUnsure ? Verdict::kUnsure : Verdict::kWellFormed;
  }

  Verdict Read() {
    if (lines_.empty() || lines_[0] != "[HEADER]") return Verdict::kMalformed;
    next_ = 1;
    const std::optional<std::string> revision = Key("HdRevision");
    if (!revision) return Verdict::kMalformed;
    Verdict verdict = Number(*revision, true);
    for (auto [name, text] : {std::pair{"HdTitle", &title}, std::pair{"HdComment", &comment}}) {
      if (const std::optional<std::string> v = Key(name)) {
        const std::optional<std::string> unquoted = scripttext::Unquoted(*v);
        if (!unquoted) return Verdict::kMalformed;
        *text = *unquoted;
      }
    }
    const std::optional<std::string> capability = Key("HdCapability");
    if (!capability) return Verdict::kMalformed;
    verdict = Worst(verdict, Number(*capability, false));
    const std::optional<std::string> classification = Key("HdClassification");
    if (!classification) return Verdict::kMalformed;
    verdict = Worst(verdict, Number(*classification, true));
    const std::optional<std::string> counted = Key("HdCount");
    if (!counted) return Verdict::kMalformed;
    const Verdict countVerdict = Number(*counted, false);
    verdict = Worst(verdict, countVerdict);
    while (const std::optional<std::string> v = Key("HdFilename")) {
      const std::optional<std::string> unquoted = scripttext::Unquoted(*v);
      if (!unquoted) return Verdict::kMalformed;
      names.push_back(*unquoted);
    }
    if (names.empty()) return Verdict::kMalformed;
    if (countVerdict == Verdict::kWellFormed) {
      count = std::stoi(*counted);
      if (count != static_cast<int>(names.size())) return Verdict::kMalformed;
    }
    if (const std::optional<std::string> v = Key("HdDSCThumbnail"); v && !scripttext::Unquoted(*v)) {
      return Verdict::kMalformed;
    }
    return verdict;
  }

  std::vector<std::string> lines_;
  std::size_t next_ = 0;
  Verdict verdict_ = Verdict::kUnsure;
};

// The reader's answer against the set file's own reading.
void CompareWithTheFile(std::string_view bytes, const CUSMFile& set, bool read) {
  const SetText file{std::string(bytes)};
  if (file.verdict() == SetText::Verdict::kWellFormed && !read) Fail("a well-formed set refused", "");
  if (file.verdict() == SetText::Verdict::kMalformed && read) Fail("a malformed set read", "");
  if (!read || file.verdict() != SetText::Verdict::kWellFormed) return;
  if (set.GetPageCount() != file.count) Fail("the count is not the file's", std::to_string(set.GetPageCount()));
  if (set.GetHeader().fileNames != file.names) Fail("the page names are not the file's", "");
  if (set.GetTitle() != file.title || set.GetComment() != file.comment) Fail("the title or comment is not the file's", "");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const bool made = [] {
    if (mkdir((Scratch() + "/set").c_str(), 0700) != 0) abort();
    Write(Scratch() + "/outside.usd", kOutsidePage);
    return true;
  }();
  (void)made;

  std::vector<std::string_view> parts;
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  for (std::size_t from = 0;;) {
    const std::size_t at = input.find('\0', from);
    parts.push_back(input.substr(from, at == std::string_view::npos ? std::string_view::npos : at - from));
    if (at == std::string_view::npos || parts.size() == 9) break;
    from = at + 1;
  }
  Write(Scratch() + "/set/ABCDEF_0.usm", parts[0]);
  for (std::size_t i = 0; i < 8; ++i) {
    const std::string page = Scratch() + "/set/" + kPages[i];
    if (i + 1 < parts.size()) {
      Write(page, parts[i + 1]);
    } else {
      unlink(page.c_str());
    }
  }

  const std::string folder = fs::FromNativePath(Scratch() + "/set");
  const std::string path = folder + "\\ABCDEF_0.usm";
  CUSMFile set;
  const bool accepted = set.Read(path);
  CompareWithTheFile(parts[0], set, accepted);
  if (!accepted) {
    // A refused set gives nothing to read.
    if (set.GetPageCount() != 0 || set.GetPageFileName(0) != "" || !set.GetTitle().empty()) Fail("a refused set keeps values", path);
    return 0;
  }
  const int count = set.GetPageCount();
  if (count < 1 || static_cast<std::size_t>(count) != set.GetHeader().fileNames.size()) Fail("the count is not the names", path);
  if (set.GetPageFileName(count) != "" || set.GetPageFileName(-1) != "") Fail("a name past the list", path);

  int read = 0, refused = 0;
  for (int i = count - 1; i >= 0; --i) {
    const std::string name = set.GetPageFileName(i);
    if (name.empty()) Fail("a listed page without a name", std::to_string(i));
    std::string pagePath;
    if (!JoinPathChecked(&pagePath, folder, name)) {
      ++refused;
      continue;
    }
    if (!Inside(pagePath, folder)) Fail("a page name leaves the set's folder", name);
    CUDLScript page;
    if (!page.Read(pagePath)) {
      ++refused;
      continue;
    }
    if (!FileExists(pagePath)) Fail("a page read from nowhere", name);
    ++read;
    // Names the page gives relative to itself (".\\...") come back joined to its folder: they
    // stay in it too.
    std::vector<std::string> names{page.GetThumbnail()};
    for (int e = 0; e < page.GetEntryCount(); ++e) {
      const UDLScriptEntry* entry = page.GetEntry(static_cast<WORD>(e));
      if (!entry) Fail("a counted entry is missing", name);
      if (entry->type == kEntryPicture) names.emplace_back(entry->picture.file, strnlen(entry->picture.file, sizeof entry->picture.file));
      if (entry->type == kEntryStrings) names.emplace_back(entry->strings.file, strnlen(entry->strings.file, sizeof entry->strings.file));
    }
    for (const std::string& file : names) {
      if (fs::EqualsNoCase(file.substr(0, folder.size()), folder) && !Inside(file, folder)) {
        Fail("a page's file leaves the set's folder", file);
      }
    }
  }
  if (read + refused != count) Fail("a listed page neither read nor refused", path);
  return 0;
}
