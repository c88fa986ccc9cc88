// The SDK's layout search over a folder of layout scripts the input makes: the files it collects
// (every "*.usd", a recursive walk depth first, subfolders before the folder's own files, each in
// name order; a path longer than a path buffer holds left out), and the records it keeps of their
// headers, against a reading of its own (SdkReading.h): a script is kept when its header parses,
// its revision is 2 and its paper, direction and margins read; its title cut to 128 bytes and its
// paper to 64; its thumbnail resolved against the script's own folder. The matches of a paper
// and a margin type are those records in collection order, and a second search of the same
// folder with other types matches the same records again.
//
// Input: the recursive flag (bit 0 of the first byte), the paper and margin types of the two
// searches (four bytes), then files, each a path ('/' between folders; letters, digits and
// "_-.+", no name starting with '.') and a line end, then its bytes, separated by NUL. A last
// name "+<d><rest>" becomes <rest> behind as many 'x' as make the whole path 259 + d bytes, so a
// seed stands at the path limit (d = 1) or past it (d = 2) wherever the run's folder lies.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "fuzz/ScratchFolder.h"
#include "fuzz/SdkReading.h"
#include "package/PathBuffer.h"
#include "package/ResultCodes.h"
#include "platform/Fs.h"
#include "sdk/ZUFFileSearch.h"
#include "sdk/ZUFLayoutSearch.h"

// The folder is scratch: flushing every file written to it to the disk would only slow the run.
extern "C" int fsync(int) { return 0; }

namespace {

namespace stdfs = std::filesystem;

[[noreturn]] void Fail(const std::string& what) {
  std::fprintf(stderr, "fuzz_layout_search: %s\n", what.c_str());
  __builtin_trap();
}

// The SDK's paper types (0 to 22 and 42: SdkReading.h's table in type order) and margin types.
constexpr int kPaperTypeCount = 24;
int PaperType(int i) { return i == 23 ? 42 : i; }
const char* PaperName(int type) { return sdkreading::kPapers[type == 42 ? 23 : type].name; }
constexpr int kMarginTypes[7][4] = {{0, 0, 0, 0},     {42, 42, 42, 42},   {42, 198, 42, 42},   {-42, -72, -36, -36},
                                    {-42, -72, -50, -50}, {0, 0, -36, -36}, {-36, -36, -36, -36}};

bool NameOk(std::string_view name) {
  if (name.empty() || name.size() > 200 || name[0] == '.') return false;
  return std::all_of(name.begin(), name.end(), [](char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '-' ||
           c == '.' || c == '+';
  });
}

bool IsScriptName(std::string_view name) {
  if (name.size() < 5) return false;
  std::string tail(name.substr(name.size() - 4));
  for (char& c : tail) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return tail == ".usd";
}

// The folders and files the input made, by their parts below the searched folder.
struct Tree {
  std::map<std::string, Tree> folders;
  std::map<std::string, std::string> files;  // name and bytes
};

// What the reading makes of one script.
struct Expected {
  std::string path;  // Windows form
  enum { kKept, kLeftOut, kOpen } verdict = kOpen;
  ZUFSearchResult record;
  bool thumbnailOpen = false;
};

// The files a collection lists, in its order.
void Collect(const Tree& tree, const std::string& folder, bool recursive, std::vector<std::pair<std::string, const std::string*>>* out) {
  if (PathBuffer::ByteLength(folder + "\\") > static_cast<std::size_t>(PathBuffer::kMaxBytes)) return;
  if (recursive) {
    for (const auto& [name, sub] : tree.folders) Collect(sub, folder + "\\" + name, true, out);
  }
  for (const auto& [name, bytes] : tree.files) {
    const std::string path = folder + "\\" + name;
    if (IsScriptName(name) && path.size() <= static_cast<std::size_t>(PathBuffer::kMaxBytes)) out->push_back({path, &bytes});
  }
}

// A script's record by the reading: the header as a parse stopped after it holds it.
Expected Read(const std::string& path, const std::string& bytes) {
  Expected e;
  e.path = path;
  const sdkreading::Script script = sdkreading::ReadScript(bytes);
  if (script.verdict != sdkreading::Verdict::kOpens) return e;  // a later section may stop the parse first
  const auto value = [&](const char* key) { return script.Value("HEADER", key); };
  e.verdict = Expected::kLeftOut;
  const std::optional<std::string> revision = value("HdRevision");
  if (!revision) return e;
  const std::string_view r = sdkreading::RevisionText(*revision);
  long long major = 0;
  for (std::size_t i = 0; i < r.size() && r[i] >= '0' && r[i] <= '9'; ++i) major = std::min(major * 10 + (r[i] - '0'), 1000LL);
  if (major != 2) return e;
  const std::string title = sdkreading::WithoutQuotes(value("HdTitle").value_or(""));
  sdkreading::Put(std::string_view(title).substr(0, 128), e.record.title);
  const std::optional<std::string> paper = value("HdPhysicalPaperSize");
  if (!paper) return e;
  sdkreading::Put(std::string_view(*paper).substr(0, 64), e.record.paperName);
  const std::optional<std::string> direction = value("HdDirection");
  if (!direction || (*direction != "Vertical" && *direction != "Horizontal")) return e;
  e.record.direction = *direction == "Horizontal" ? 1 : 0;
  const std::optional<std::string> margins = value("HdMargines");
  const sdkreading::Verdict m = margins ? sdkreading::Margins(*margins, e.record.margins) : sdkreading::Verdict::kFails;
  if (m != sdkreading::Verdict::kOpens) {
    e.verdict = m == sdkreading::Verdict::kFails ? Expected::kLeftOut : Expected::kOpen;
    return e;
  }
  const std::string thumbnail = sdkreading::WithoutQuotes(value("HdThumbnail").value_or(""));
  const std::string name = thumbnail.substr(0, 128);
  if (!name.empty()) {
    const std::optional<std::string> resolved = sdkreading::ResolvedName(name, path.substr(0, path.rfind('\\')), &e.thumbnailOpen);
    if (resolved && !e.record.thumbnail.Set(*resolved)) e.record.thumbnail.Clear();
  }
  e.verdict = Expected::kKept;
  return e;
}

bool Matches(const Expected& e, int paperType, int marginType) {
  if (std::string_view(e.record.paperName) != PaperName(paperType)) return false;
  return marginType == 0 || std::equal(e.record.margins, e.record.margins + 4, kMarginTypes[marginType]);
}

// A search's matches against the reading: in collection order every kept record that matches and
// no other, but for those the reading leaves open; each match as the reading has it.
void CompareMatches(const ZUFLayoutSearch& search, int count, const std::vector<Expected>& expected, int paperType,
                    int marginType, const char* which) {
  const std::string what = std::string(which) + " search: ";
  if (count != search.GetCount()) Fail(what + "the count given is not the count kept");
  std::size_t next = 0;
  for (int i = 0; i < count; ++i) {
    ZUFSearchResult got;
    if (search.GetResult(i, &got) != SDKERR_OK) Fail(what + "match " + std::to_string(i) + " is missing");
    PathBuffer path;
    if (!search.GetResultPath(i, &path) || std::string_view(path.path) != got.script.path) Fail(what + "the path of a match");
    for (; next < expected.size() && expected[next].path != got.script.path; ++next) {
      if (expected[next].verdict == Expected::kKept && Matches(expected[next], paperType, marginType)) {
        Fail(what + expected[next].path + " matches and was left out");
      }
    }
    if (next == expected.size()) Fail(what + std::string(got.script.path) + " matched out of order or was never collected");
    const Expected& e = expected[next++];
    if (e.verdict == Expected::kLeftOut) Fail(what + e.path + " matched, though its header leaves it out");
    if (e.verdict == Expected::kOpen) continue;
    if (!Matches(e, paperType, marginType)) Fail(what + e.path + " matched another paper or other margins");
    ZUFSearchResult want = e.record;
    want.script = got.script;
    if (e.thumbnailOpen) want.thumbnail = got.thumbnail;
    const auto differs = [&](const char* field, std::string_view a, std::string_view b) {
      if (a != b) Fail(what + e.path + ": " + field + " '" + std::string(a) + "', '" + std::string(b) + "' expected");
    };
    differs("title", got.title, want.title);
    differs("paper", got.paperName, want.paperName);
    differs("thumbnail", got.thumbnail.path, want.thumbnail.path);
    if (got.direction != want.direction || !std::equal(got.margins, got.margins + 4, want.margins)) {
      Fail(what + e.path + ": the direction or the margins");
    }
  }
  for (; next < expected.size(); ++next) {
    if (expected[next].verdict == Expected::kKept && Matches(expected[next], paperType, marginType)) {
      Fail(what + expected[next].path + " matches and was left out");
    }
  }
  ZUFSearchResult past;
  if (search.GetResult(count, &past) != SDKERR_FRAME_INDEX) Fail(what + "a match past the count");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 5) return 0;
  const bool recursive = data[0] & 1;
  const int paper[2] = {PaperType(data[1] % kPaperTypeCount), PaperType(data[3] % kPaperTypeCount)};
  const int margin[2] = {data[2] % 7, data[4] % 7};
  const std::string_view input(reinterpret_cast<const char*>(data) + 5, size - 5);

  static const std::string root = fuzzscratch::Folder("fuzz_layout_search") + "/frames";
  std::error_code ec;
  stdfs::remove_all(root, ec);
  if (!stdfs::create_directory(root, ec)) std::abort();
  const std::string folder = fs::FromNativePath(root);

  Tree tree;
  std::size_t files = 0;
  for (std::size_t from = 0; from < input.size() && files < 16;) {
    std::size_t end = input.find('\0', from);
    if (end == std::string_view::npos) end = input.size();
    const std::string_view entry = input.substr(from, end - from);
    from = end + 1;
    const std::size_t lf = entry.find('\n');
    if (lf == std::string_view::npos) continue;
    std::vector<std::string> parts;
    for (std::size_t at = 0; at <= lf;) {
      std::size_t cut = entry.find('/', at);
      if (cut == std::string_view::npos || cut > lf) cut = lf;
      parts.emplace_back(entry.substr(at, cut - at));
      at = cut + 1;
    }
    if (parts.size() > 4 || !std::all_of(parts.begin(), parts.end(), NameOk)) continue;
    std::string& last = parts.back();
    if (last.size() >= 2 && last[0] == '+' && last[1] >= '0' && last[1] <= '9') {
      std::size_t length = folder.size();
      for (const std::string& p : parts) length += 1 + p.size();
      const std::size_t want = 259 + static_cast<std::size_t>(last[1] - '0');
      if (length - 2 > want) continue;
      last = std::string(want - (length - 2), 'x') + last.substr(2);
    }
    Tree* at = &tree;
    std::string native = root;
    bool placed = true;
    for (std::size_t i = 0; i + 1 < parts.size() && placed; ++i) {
      placed = !at->files.count(parts[i]);
      at = &at->folders[parts[i]];
      native += "/" + parts[i];
      stdfs::create_directory(native, ec);
    }
    if (!placed || at->folders.count(last)) continue;
    native += "/" + last;
    const std::string_view bytes = entry.substr(lf + 1);
    if (!fs::OverwriteFile(fs::FromNativePath(native), bytes.data(), bytes.size())) std::abort();
    at->files[last] = std::string(bytes);
    ++files;
  }

  // The collection alone.
  std::vector<std::pair<std::string, const std::string*>> collected;
  Collect(tree, folder, recursive, &collected);
  ZUFFileSearch collection;
  int n = -1;
  if (collection.Collect(&n, folder.c_str(), recursive) != SDKERR_OK) Fail("the folder was not searched");
  if (n != static_cast<int>(collected.size())) {
    Fail("collected " + std::to_string(n) + " scripts, " + std::to_string(collected.size()) + " expected");
  }
  for (int i = 0; i < n; ++i) {
    PathBuffer path;
    if (collection.GetPath(i, &path) != SDKERR_OK || collected[static_cast<std::size_t>(i)].first != path.path) {
      Fail("collected " + std::string(path.path) + " where " + collected[static_cast<std::size_t>(i)].first + " was expected");
    }
  }

  // The search and a second one of the same folder, which matches what the first read again.
  std::vector<Expected> expected;
  for (const auto& [path, bytes] : collected) expected.push_back(Read(path, *bytes));
  PathBuffer where;
  if (!where.Set(folder)) std::abort();
  ZUFLayoutSearch search;
  for (int s = 0; s < 2; ++s) {
    int count = -1;
    if (search.Search(&count, paper[s], margin[s], &where, recursive) != SDKERR_OK) Fail("the search failed");
    CompareMatches(search, count, expected, paper[s], margin[s], s == 0 ? "the first" : "the second");
  }
  return 0;
}
