// Feeds arbitrary bytes to the package reader as a package file: reads every entry the index
// accepted and places every accepted name below a scratch folder the way unpacking would; then
// opens it as the editor does (the analysis of its scripts), asks every query about every
// layout and file, and unpacks it. Every answer must agree with the index: the entries the
// queries give are the index's entries with the index's bytes; for plain scripts and names the
// layouts' headers, counts and entries, the set's header and information and the package's type
// are what a reading of the scripts of its own gives (SdkReading.h), field by field; an unpack
// writes exactly
// those bytes below its target, or nothing when it fails; an unpack that succeeds wrote every
// file the package lists (set file, its thumbnail, scripts, thumbnails, sounds, pictures). The
// index itself must be the container's own layout, read here from the bytes (PackageContainer.h).
#include <unistd.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <system_error>
#include <vector>

#include "fuzz/PackageContainer.h"
#include "fuzz/PackageFixedParts.h"
#include "fuzz/PackageFiles.h"
#include "fuzz/SdkReading.h"
#include "fuzz/ScratchFolder.h"
#include "package/PZUFPackageInfo.h"
#include "package/ResolvePath.h"
#include "package/ResultCodes.h"
#include "platform/AsciiCase.h"
#include "platform/Fs.h"
#include "sdk/PackageZUF.h"

namespace {

namespace stdfs = std::filesystem;

const std::string& Scratch() { return fuzzscratch::Folder("fuzz_package"); }

[[noreturn]] void Fail(const char* what, const std::string& name) {
  std::fprintf(stderr, "fuzz_package: %s: %s\n", what, name.c_str());
  __builtin_trap();
}

std::string Bytes(const PZUFPackageInfo& info, const char* name, DWORD size) {
  std::string bytes(size, '\0');
  if (size > 0 && info.ReadFile(name, bytes.data(), size) != SDKERR_OK) Fail("an accepted entry does not read", name);
  return bytes;
}

// The entry a query gave is the index's entry of that name, and reads as the index's bytes; when
// the rules say which entry it must be, it is that one, field by field.
void CheckEntry(PackageZUF& package, const PZUFPackageInfo& info, int layout, int type, int sub,
                const std::optional<PackageFileEntry>& want = std::nullopt) {
  PackageFileEntry entry;
  if (package.GetFileEntry(layout, type, sub, &entry) != SDKERR_OK) Fail("a counted file has no entry", std::to_string(type));
  DWORD offset = 0, size = 0;
  if (info.FindFile(entry.name, &offset, &size) != SDKERR_OK || offset != entry.offset || size != entry.size) {
    Fail("a query's entry is not the index's", entry.name);
  }
  if (want) {
    PackageFileEntry expected = *want;
    expected.offset = offset;
    expected.size = size;
    const std::string what = "the entry of type " + std::to_string(type) + ", " + std::to_string(sub) + " of layout " +
                             std::to_string(layout);
    fieldlist::Compare("fuzz_package", what.c_str(), entry, expected);
  }
  if (entry.size == 0) return;
  std::string bytes(entry.size, '\0');
  if (package.ReadFileData(layout, type, sub, bytes.data(), entry.size) != SDKERR_OK) Fail("a file's data does not read", entry.name);
  if (bytes != Bytes(info, entry.name, entry.size)) Fail("a file's data is not the index's bytes", entry.name);
}

PackageFileEntry Named(const std::string& name) {
  PackageFileEntry e;
  sdkreading::Put(name, e.name);
  return e;
}

// The set file: the first entry of group 1 whose name, in upper case, first holds ".USM" at its
// end.
std::optional<std::string> SetFileName(const fuzzcontainer::Container& c) {
  for (const fuzzcontainer::Entry& e : c.groups[1]) {
    const std::string upper = ascii::Upper(e.name);
    const std::size_t at = upper.find(".USM");
    if (at != std::string::npos && at + 4 == upper.size()) return e.name;
  }
  return std::nullopt;
}

std::string BytesOf(const fuzzcontainer::Container& c, const std::string& name, const std::uint8_t* data,
                    std::size_t size) {
  const fuzzcontainer::Entry* e = fuzzcontainer::Find(c, name);
  if (!e || std::uint64_t{e->offset} + e->size > size) return std::string();
  return std::string(reinterpret_cast<const char*>(data) + e->offset, e->size);
}

void CheckQueries(const PathBuffer& path, const PZUFPackageInfo& info, const std::uint8_t* data, std::size_t size) {
  PackageZUF package;
  if (package.Open(path) != SDKERR_OK) return;
  const fuzzcontainer::Container c = fuzzcontainer::Read(data, size);
  // The set file by the reader's rules, read by the rules of its own (only plain names: the
  // container's bytes are then the reader's names).
  const std::optional<std::string> setName = SetFileName(c);
  const bool plainNames = std::all_of(c.groups, c.groups + 5, [](const auto& g) {
    return std::all_of(g.begin(), g.end(), [](const fuzzcontainer::Entry& e) { return sdkreading::Plain(e.name); });
  });
  const sdkreading::SetReading set = setName && plainNames ? sdkreading::ReadSet(BytesOf(c, *setName, data, size))
                                                           : sdkreading::SetReading{};
  const bool setKnown = plainNames && (!setName || set.verdict != sdkreading::Verdict::kUnsure);
  char kind = -1;
  if (package.GetPackageType(&kind) != SDKERR_OK || kind < 0 || kind > 2) Fail("a package of no type", "");
  if (setKnown) {
    const int want = !setName ? 0 : set.verdict == sdkreading::Verdict::kOpens && set.info.classificationMajor == 0 ? 2 : 1;
    if (set.verdict != sdkreading::Verdict::kFails && kind != want) Fail("the package's type is not its set file's", std::to_string(kind));
  }
  int layouts = 0;
  for (;; ++layouts) {
    char name[PackageZUF::kNameBufferSize];
    ZUFLayoutHeader header;
    if (layouts == info.GetFileCount(0)) break;
    if (package.GetLayoutInfo(layouts, name, &header) != SDKERR_OK) Fail("a layout of the index has no info", std::to_string(layouts));
    PackageFileCounts counts;
    if (package.GetLayoutFileCounts(layouts, &counts) != SDKERR_OK) Fail("a layout has no counts", name);
    // The layout by the rules: its header, its counts, the entries of its files.
    const std::string scriptName = c.groups[0][static_cast<std::size_t>(layouts)].name;
    const sdkreading::Layout layout =
        plainNames ? sdkreading::ReadLayout(BytesOf(c, scriptName, data, size), "") : sdkreading::Layout{};
    if (layout.verdict == sdkreading::Verdict::kFails) Fail("a layout the rules refuse opened", scriptName);
    const bool known = layout.verdict == sdkreading::Verdict::kOpens;
    if (known) {
      if (scriptName != name) Fail("a layout is not named as its entry", name);
      fieldlist::Compare("fuzz_package", ("the header of layout " + scriptName).c_str(), header, layout.header,
                         layout.headerSkip);
      PackageFileCounts want;
      want.otherFiles = (setName ? 1 : 0) + (set.cameraThumbnail.empty() ? 0 : 1) + (layout.rawSound.empty() ? 0 : 1);
      want.thumbnails = layout.rawThumbnail.empty() ? 0 : 1;
      want.pictures = static_cast<int>(std::count_if(layout.objects.begin(), layout.objects.end(), [](const auto& o) {
        return o.info.kind == 0 && !o.pictureName.empty();
      }));
      fieldlist::Compare("fuzz_package", ("the counts of layout " + scriptName).c_str(), counts, want,
                         setKnown ? std::vector<std::string>{} : std::vector<std::string>{"otherFiles"});
    }
    std::vector<PackageFileEntry> others;
    if (setName) others.push_back(Named(*setName));
    if (!set.cameraThumbnail.empty()) others.push_back(sdkreading::EntryOf(set.cameraThumbnail));
    if (!layout.rawSound.empty()) others.push_back(sdkreading::EntryOf(layout.rawSound));
    const bool othersKnown = known && setKnown && static_cast<int>(others.size()) == counts.otherFiles;
    std::vector<PackageFileEntry> pictures;
    for (const sdkreading::Object& o : layout.objects) {
      if (o.info.kind == 0 && !o.pictureName.empty()) pictures.push_back(sdkreading::EntryOf(o.pictureName));
    }
    CheckEntry(package, info, layouts, PackageZUF::kLayoutScript, 0,
               known ? std::optional<PackageFileEntry>(Named(scriptName)) : std::nullopt);
    for (int i = 0; i < counts.otherFiles; ++i) {
      CheckEntry(package, info, layouts, PackageZUF::kOtherFile, i,
                 othersKnown ? std::optional<PackageFileEntry>(others[static_cast<std::size_t>(i)]) : std::nullopt);
    }
    if (counts.thumbnails) {
      CheckEntry(package, info, layouts, PackageZUF::kThumbnail, 0,
                 known ? std::optional<PackageFileEntry>(sdkreading::EntryOf(layout.rawThumbnail)) : std::nullopt);
    }
    for (int i = 0; i < counts.pictures; ++i) {
      CheckEntry(package, info, layouts, PackageZUF::kPicture, i,
                 known ? std::optional<PackageFileEntry>(pictures[static_cast<std::size_t>(i)]) : std::nullopt);
    }
  }
  if (kind != 0) {
    char name[PackageZUF::kNameBufferSize];
    ZUFLayoutHeader header;
    PackageSetInfo setInfo;
    const int rc = package.GetLayoutSetInfo(name, &header, &setInfo);
    if (rc != SDKERR_OK && rc != PKGERR_KEY_MISSING) Fail("a set package without its set", "");
    if (setKnown && set.verdict != sdkreading::Verdict::kUnsure &&
        (rc == SDKERR_OK) != (set.verdict == sdkreading::Verdict::kOpens)) {
      Fail("the set information's answer is not what the set file's keys give", std::to_string(rc));
    }
    if (rc != SDKERR_OK) return;  // the failed query closed it
    if (setKnown && set.verdict == sdkreading::Verdict::kOpens) {
      if (*setName != name) Fail("the set file is not named as its entry", name);
      std::vector<std::string> headerSkip, infoSkip;
      for (const std::string& field : set.skip) (field.rfind("info.", 0) == 0 ? infoSkip : headerSkip).push_back(field.substr(field.rfind("info.", 0) == 0 ? 5 : 0));
      fieldlist::Compare("fuzz_package", "the set's header", header, set.header, headerSkip);
      fieldlist::Compare("fuzz_package", "the set information", setInfo, set.info, infoSkip);
    }
    if (layouts > 0) {
      CheckEntry(package, info, 0, PackageZUF::kSetFile, 0,
                 setKnown ? std::optional<PackageFileEntry>(Named(*setName)) : std::nullopt);
    }
  }
  // A layout past the last is refused, and the refusal closes the package.
  char name[PackageZUF::kNameBufferSize];
  ZUFLayoutHeader header;
  if (package.GetLayoutInfo(layouts, name, &header) != PKGERR_INDEX_RANGE) Fail("a layout past the last", "");
  if (package.GetLayoutInfo(0, name, &header) != PKGERR_NOT_OPEN) Fail("a failed query left it open", "");
}

// Every file the package lists, with a size, is one of the files written (by its path below the
// target, without regard to case: an entry named twice is written once), with the index's bytes.
void CheckEveryListedFileWritten(const PathBuffer& path, const PZUFPackageInfo& info, const std::string& target,
                                 const std::map<std::string, std::string>& written) {
  PZUFUnpackAnalize analysis;
  if (analysis.Open(path) != SDKERR_OK) Fail("a package that unpacked does not open", "");
  for (const PackageFileEntry& entry : fuzzpackage::Listed(analysis)) {
    const std::optional<std::string> placed = fuzzpackage::PlacedPath(entry, fs::FromNativePath(target));
    if (!placed) Fail("a listed file has no place below the target", entry.name);
    const auto file = written.find(ascii::Lower(fs::ToNativePath(*placed)));
    if (file == written.end()) Fail("an unpack that succeeded left out a listed file", entry.name);
    if (file->second != Bytes(info, entry.name, entry.size)) Fail("a listed file is not the index's bytes", entry.name);
  }
}

// Unpacking writes exactly the index's bytes below the target, or nothing at all.
void CheckUnpack(const PathBuffer& path, const PZUFPackageInfo& info) {
  const std::string target = Scratch() + "/out";
  std::error_code ec;
  stdfs::remove_all(target, ec);
  if (!stdfs::create_directory(target, ec)) abort();
  PackageZUF package;
  PathBuffer folder;
  if (!folder.Set(fs::FromNativePath(target))) abort();
  const int rc = package.Unpack(path, folder, nullptr);
  std::map<std::string, std::string> written;  // by lower-case path
  for (const stdfs::directory_entry& e : stdfs::recursive_directory_iterator(target)) {
    if (rc != SDKERR_OK) Fail("a failed unpack left a file", e.path().string());
    if (e.is_symlink()) Fail("an unpack made a link", e.path().string());
    if (!e.is_regular_file()) continue;
    const std::string name = e.path().filename().string();
    DWORD offset = 0, size = 0;
    if (info.FindFile(name.c_str(), &offset, &size) != SDKERR_OK) Fail("an unpacked file the index does not hold", name);
    std::string bytes;
    if (!fs::ReadFileBytes(fs::FromNativePath(e.path().string()), &bytes)) abort();
    if (bytes != Bytes(info, name.c_str(), size)) Fail("an unpacked file is not the index's bytes", name);
    written[ascii::Lower(e.path().string())] = std::move(bytes);
  }
  if (rc == SDKERR_OK) CheckEveryListedFileWritten(path, info, target, written);
  stdfs::remove_all(target, ec);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string package = fs::FromNativePath(Scratch() + "/input.fdp");
  if (!fs::OverwriteFile(package, data, size)) abort();
  PathBuffer path;
  if (!path.Set(package)) abort();

  PZUFPackageInfo info;
  const int opened = info.Open(&path);
  fuzzcontainer::Compare("fuzz_package", opened, info, data, size);
  fuzzfixedparts::Compare("fuzz_package", data, size);
  if (opened != SDKERR_OK) return 0;
  const std::string target = fs::FromNativePath(Scratch());
  for (int g = 0; g < 5; ++g) {
    for (int i = 0; i < info.GetFileCount(g); ++i) {
      char name[PackageFileEntry::kTextCapacity];
      if (info.GetEntryName(g, i, name, sizeof name) != SDKERR_OK) abort();
      DWORD offset = 0, length = 0;
      if (info.FindFile(name, &offset, &length) != SDKERR_OK) abort();
      // Open accepted the entry, so its bytes are in the file.
      std::vector<char> bytes(length > 0 ? length : 1);
      if (length > 0 && info.ReadFile(name, bytes.data(), length) != SDKERR_OK) abort();
      // Every accepted name must stay a plain name inside the target folder; nothing is created.
      PathBuffer out;
      if (MakeTargetPath("", name, target.c_str(), &out, nullptr) != SDKERR_OK) abort();
      const std::string placed(out.View());
      if (placed.compare(0, target.size() + 1, target + "\\") != 0) abort();
      if (placed.find('\\', target.size() + 1) != std::string::npos) abort();
    }
  }
  CheckQueries(path, info, data, size);
  CheckUnpack(path, info);
  return 0;
}
