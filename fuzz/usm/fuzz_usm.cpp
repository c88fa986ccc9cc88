// Feeds arbitrary bytes to the camera-set reader as a set file with its pages, and reads the set
// the way the editor's open does: the set file, then every page it lists, joined to the set's
// folder. Every name the join accepts must stay inside that folder, and every page the set
// lists must be either read or refused: the count the set gives is the number of names it
// lists, each of them is there, and a page that is read was there to read. The set file is also
// read by a reading of the target's own (fuzz/SetText.h): a set it finds well formed must be
// read, one it finds malformed refused, and a set read must give its header as the file holds
// it, every field of its field list.
//
// Input: a set file and its pages (fuzz/SetInput.h). A file "outside.usd" lies beside the set's
// folder, for names that try to leave it.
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
#include "fuzz/FieldList.h"
#include "fuzz/PathRules.h"
#include "fuzz/ScratchFolder.h"
#include "fuzz/SetInput.h"
#include "fuzz/SetText.h"
#include "foundation/Folders.h"
#include "foundation/Paths.h"
#include "platform/Fs.h"

ZUF_RECORD_FIELDS(USMHeader, revision, title, comment, capability, classification, count, fileNames, dscThumbnail);

namespace {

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

// The reader's answer against the set file's own reading.
void CompareWithTheFile(std::string_view bytes, const CUSMFile& set, bool read) {
  const settext::SetText file{std::string(bytes)};
  if (file.verdict() == settext::SetText::Verdict::kWellFormed && !read) Fail("a well-formed set refused", "");
  if (file.verdict() == settext::SetText::Verdict::kMalformed && read) Fail("a malformed set read", "");
  if (!read || file.verdict() != settext::SetText::Verdict::kWellFormed) return;
  USMHeader want;
  want.revision = file.revision;
  want.title = file.title;
  want.comment = file.comment;
  want.capability = file.capability;
  want.classification = file.classification;
  want.count = file.count;
  want.fileNames = file.names;
  want.dscThumbnail = file.dscThumbnail;
  fieldlist::Compare("fuzz_usm", "the set's header", set.GetHeader(), want);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const bool made = [] {
    if (mkdir((Scratch() + "/set").c_str(), 0700) != 0) abort();
    Write(Scratch() + "/outside.usd", kOutsidePage);
    return true;
  }();
  (void)made;

  const std::vector<std::string_view> parts = setinput::Split(data, size);
  setinput::Write(Scratch() + "/set", parts);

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
    // A set may list a page as "" (the format takes any quoted name): no page of that name is
    // read, the join refuses it.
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
