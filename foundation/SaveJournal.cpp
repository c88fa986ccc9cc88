#include "foundation/SaveJournal.h"

#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <sstream>

#include "foundation/Folders.h"
#include "foundation/Paths.h"
#include "platform/Fs.h"
#include "platform/FsFind.h"
#include "platform/FsSystem.h"

namespace savejournal {

namespace {

constexpr const char* kBegin = "zufsave 1";
constexpr const char* kPlan = "plan";
constexpr const char* kTakenBack = "taken back";
constexpr const char* kCopyCommit = "commit by copy";
constexpr const char* kStaging = "staging";
constexpr const char* kIdentities = "identities";
constexpr const char* kListBegin = "zufsaving 1";
constexpr const char* kProgramFolder = "Morva\\TORVANEX2.2";
constexpr const char* kListFolderName = "SavesInProgress";

// Values stand on one line each: line breaks, tabs and '%' are written as %XX.
std::string Escape(const std::string& text) {
  std::string out;
  for (const char c : text) {
    if (c == '%' || c == '\n' || c == '\r' || c == '\t') {
      char hex[4];
      std::snprintf(hex, sizeof hex, "%%%02X", static_cast<unsigned char>(c));
      out += hex;
    } else {
      out += c;
    }
  }
  return out;
}

std::string Unescape(const std::string& text) {
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '%' && i + 2 < text.size() && std::isxdigit(static_cast<unsigned char>(text[i + 1])) &&
        std::isxdigit(static_cast<unsigned char>(text[i + 2]))) {
      out += static_cast<char>(std::stoi(text.substr(i + 1, 2), nullptr, 16));
      i += 2;
    } else {
      out += text[i];
    }
  }
  return out;
}

std::vector<std::string> Lines(const std::string& record) {
  std::vector<std::string> lines;
  std::istringstream in(record);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// The value after "key " on a line, unescaped; false when the line is not that key's.
bool Value(const std::string& line, const std::string& key, std::string* value) {
  if (line.size() < key.size() + 1 || line.compare(0, key.size(), key) != 0 || line[key.size()] != ' ')
    return false;
  *value = Unescape(line.substr(key.size() + 1));
  return true;
}

bool Exists(const std::string& path) {
  fs::FileInfo info;
  return fs::GetFileInfo(path, &info, false);
}

std::string In(const std::string& folder, const std::string& relative) { return folder + "\\" + relative; }

}  // namespace

std::string ParentOf(const std::string& path) {
  const std::size_t slash = path.rfind('\\');
  return slash == std::string::npos ? path : path.substr(0, slash);
}

std::string NameOf(const std::string& path) {
  const std::size_t slash = path.rfind('\\');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string CutName(const std::string& name) {
  if (name.size() <= kMaxNameBytes) return name;
  std::size_t end = kMaxNameBytes;
  while (end > 0 && (static_cast<unsigned char>(name[end]) & 0xC0) == 0x80) --end;
  return name.substr(0, end);
}

std::string JournalName(const std::string& frameName, const std::string& id) {
  return "." + CutName(frameName) + kMarker + id;
}

std::string StagingName(const std::string& id) { return kMarker + id; }

std::string AsideName(const std::string& id) { return kMarker + id + ".old"; }

std::string LinkCopyName(const std::string& id) { return kMarker + id + ".new"; }

std::string StagedFrameName(const std::string& frameName) { return CutName(frameName) + ".zufnew"; }

bool ParseHelperName(const std::string& name, HelperName* helper) {
  const std::size_t marker = name.rfind(kMarker);
  if (marker == std::string::npos) return false;
  const std::size_t digitsAt = marker + std::string(kMarker).size();
  if (name.size() < digitsAt + kIdDigits) return false;
  const std::string id = name.substr(digitsAt, kIdDigits);
  for (const char c : id) {
    if (!std::isxdigit(static_cast<unsigned char>(c))) return false;
  }
  const std::string rest = name.substr(digitsAt + kIdDigits);
  HelperName parsed;
  parsed.id = id;
  if (marker == 0) {
    if (rest == "") parsed.kind = HelperName::kStaging;
    else if (rest == ".old") parsed.kind = HelperName::kAside;
    else if (rest == ".new") parsed.kind = HelperName::kLinkCopy;
    else return false;
  } else {
    if (name[0] != '.' || marker < 2) return false;
    if (rest == "") parsed.kind = HelperName::kJournal;
    else if (rest == ".part") parsed.kind = HelperName::kJournalPart;
    else return false;
    parsed.frameName = name.substr(1, marker - 1);
  }
  *helper = parsed;
  return true;
}

bool IsSaveHelperName(const std::string& name) {
  HelperName helper;
  if (ParseHelperName(name, &helper)) return true;
  // Earlier versions staged in "~save<n>.tmp" and set old files aside in "~old<n>.tmp".
  for (const char* stem : {"~save", "~old"}) {
    const std::string head = stem;
    if (name.size() > head.size() + 4 && name.compare(0, head.size(), head) == 0 &&
        name.compare(name.size() - 4, 4, ".tmp") == 0) {
      const std::string digits = name.substr(head.size(), name.size() - head.size() - 4);
      bool all = !digits.empty();
      for (const char c : digits) all = all && std::isdigit(static_cast<unsigned char>(c));
      if (all) return true;
    }
  }
  return false;
}

std::string FrameIdentity(const std::string& path) {
  const int fd = fs::OpenForReading(path);
  if (fd < 0) return "none";
  std::uint64_t h = 14695981039346656037ull;  // FNV-1a
  std::uint64_t size = 0;
  char buf[65536];
  for (;;) {
    const ssize_t n = read(fd, buf, sizeof buf);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    for (ssize_t i = 0; i < n; ++i) {
      h ^= static_cast<unsigned char>(buf[i]);
      h *= 1099511628211ull;
    }
    size += static_cast<std::uint64_t>(n);
  }
  close(fd);
  char text[48];
  std::snprintf(text, sizeof text, "%llu %016llx", static_cast<unsigned long long>(size),
                static_cast<unsigned long long>(h));
  return text;
}

std::string EmptyIdentity() {
  char text[48];
  std::snprintf(text, sizeof text, "0 %016llx", 14695981039346656037ull);
  return text;
}

std::string EntryIdentity(const std::string& path) {
  fs::FileInfo info;
  if (!fs::GetFileInfo(path, &info, false)) return "none";
  if (info.isLink) return "link";
  if (!info.isDirectory) {
    const std::string identity = FrameIdentity(path);
    return identity == "none" ? "other" : identity;
  }
  std::vector<std::string> names;
  fs::FindFile find;
  for (bool more = find.First(path + "\\*.*"); more; more = find.Next()) names.push_back(find.Data().name);
  std::sort(names.begin(), names.end());
  std::uint64_t h = 14695981039346656037ull;  // FNV-1a over each name and what it is
  const auto mix = [&h](const std::string& text) {
    for (const char c : text) {
      h ^= static_cast<unsigned char>(c);
      h *= 1099511628211ull;
    }
    h *= 1099511628211ull;  // where the text ends
  };
  for (const std::string& name : names) {
    mix(name);
    mix(EntryIdentity(path + "\\" + name));
  }
  char text[48];
  std::snprintf(text, sizeof text, "folder %zu %016llx", names.size(), static_cast<unsigned long long>(h));
  return text;
}

bool SameEntry(const std::string& a, const std::string& b) {
  if (a == b) return true;
  fs::FileInfo one, other;
  return fs::GetFileInfo(a, &one, false) && fs::GetFileInfo(b, &other, false) && one.device == other.device &&
         one.inode == other.inode;
}

bool OpensListed(const std::string& folder, const std::string& listed, const std::string& other,
                 const std::vector<std::string>& listing) {
  if (listed == other) return true;
  if (!fs::EqualsNoCase(listed, other)) return false;
  if (SameEntry(folder + "\\" + listed, folder + "\\" + other)) return true;
  return std::find(listing.begin(), listing.end(), other) == listing.end() && Exists(folder + "\\" + other);
}

std::string FolderKey(const std::string& path) {
  fs::FileInfo info;
  if (!fs::GetFileInfo(path, &info, false) || info.isLink || !info.isDirectory) return "";
  // The inode alone: a card's device number changes from one mount to the next.
  return std::to_string(info.inode);
}

std::string BeginRecord(const std::string& frameName, const std::string& oldIdentity) {
  return std::string(kBegin) + "\nframe " + Escape(frameName) + "\nold " + Escape(oldIdentity) + "\n";
}

std::string PlanRecord(const Journal& plan) {
  std::string out = std::string(kPlan) + "\n";
  if (!plan.newIdentity.empty()) out += "new " + Escape(plan.newIdentity) + "\n";
  for (const std::string& f : plan.madeFolders) out += "mkdir " + Escape(f) + "\n";
  for (const std::string& f : plan.asideFolders) out += "aside " + Escape(f) + "\n";
  for (const Move& m : plan.moves) out += "move " + Escape(m.from) + "\t" + Escape(m.to) + "\n";
  return out;
}

std::string StagingRecord(const std::string& stagingKey) {
  return std::string(kStaging) + "\nfolder " + Escape(stagingKey) + "\n";
}

std::string IdentitiesRecord(const Journal& plan) {
  std::string out = std::string(kIdentities) + "\n";
  for (const Identity& i : plan.identities) out += "file " + Escape(i.path) + "\t" + Escape(i.identity) + "\n";
  return out;
}

std::string RecordedIdentity(const Journal& journal, const std::string& relative) {
  for (const Identity& i : journal.identities) {
    if (i.path == relative) return i.identity;
  }
  return "";
}

std::string CopyCommitRecord(const std::string& linkCopy) {
  return std::string(kCopyCommit) + "\ncopy " + Escape(linkCopy) + "\n";
}

std::string TakenBackRecord() { return std::string(kTakenBack) + "\n"; }

bool ParseJournal(const std::vector<std::string>& records, Journal* journal) {
  *journal = Journal{};
  if (records.empty()) return false;
  std::vector<Identity> identities;
  bool identitiesSeen = false;
  const std::vector<std::string> begin = Lines(records[0]);
  if (begin.size() < 3 || begin[0] != kBegin || !Value(begin[1], "frame", &journal->frameName) ||
      !Value(begin[2], "old", &journal->oldIdentity)) {
    return false;
  }
  for (std::size_t r = 1; r < records.size(); ++r) {
    const std::vector<std::string> lines = Lines(records[r]);
    if (lines.empty()) continue;
    if (lines[0] == kTakenBack) {
      journal->takenBack = true;
      continue;
    }
    if (lines[0] == kCopyCommit) {
      journal->copyCommit = journal->ready && lines.size() >= 2 && Value(lines[1], "copy", &journal->linkCopy);
      continue;
    }
    if (lines[0] == kStaging) {
      if (!journal->ready && lines.size() >= 2) Value(lines[1], "folder", &journal->stagingKey);
      continue;
    }
    if (lines[0] == kIdentities) {
      if (journal->ready) continue;
      identities.clear();
      identitiesSeen = true;
      for (std::size_t i = 1; i < lines.size(); ++i) {
        const std::size_t tab = lines[i].find('\t');
        if (lines[i].compare(0, 5, "file ") != 0 || tab == std::string::npos) return false;
        identities.push_back({Unescape(lines[i].substr(5, tab - 5)), Unescape(lines[i].substr(tab + 1))});
      }
      continue;
    }
    if (lines[0] != kPlan || journal->ready) continue;
    journal->ready = true;
    journal->proven = identitiesSeen;
    journal->identities = identities;
    for (std::size_t i = 1; i < lines.size(); ++i) {
      std::string value;
      if (Value(lines[i], "new", &value)) {
        journal->newIdentity = value;
      } else if (Value(lines[i], "mkdir", &value)) {
        journal->madeFolders.push_back(value);
      } else if (Value(lines[i], "aside", &value)) {
        journal->asideFolders.push_back(value);
      } else if (lines[i].compare(0, 5, "move ") == 0) {
        const std::size_t tab = lines[i].find('\t');
        if (tab == std::string::npos) return false;
        journal->moves.push_back({Unescape(lines[i].substr(5, tab - 5)), Unescape(lines[i].substr(tab + 1))});
      } else {
        return false;
      }
    }
  }
  return true;
}

namespace {

// The names of a relative path, split at either separator; a leading separator or a drive shows
// as the refusal it is.
Refusal SplitRelative(const std::string& path, std::vector<std::string>* names) {
  names->clear();
  if (path.empty()) return Refusal::kOther;
  if (path[0] == '\\') return Refusal::kAbsolute;
  if (path[0] == '/') return Refusal::kAbsolute;
  const std::size_t colon = path.find(':');
  if (colon != std::string::npos) {
    // "C:\x" is an absolute Windows path, "C:x" a drive's current folder.
    const bool absolute = colon == 1 && path.size() > 2 && (path[2] == '\\' || path[2] == '/');
    return absolute ? Refusal::kAbsolute : Refusal::kDrive;
  }
  std::string name;
  for (std::size_t i = 0; i <= path.size(); ++i) {
    if (i == path.size() || path[i] == '\\' || path[i] == '/') {
      if (name == "..") return Refusal::kClimbs;
      if (name.empty() || name == ".") return Refusal::kOther;
      names->push_back(name);
      name.clear();
    } else {
      name += path[i];
    }
  }
  return Refusal::kNone;
}

// A name a save moves: one of the frame's files, never the frame file, a helper or a control
// character.
bool IsMovedName(const std::string& name, const std::string& frameName) {
  // A card does not tell case apart: ".ZUFSAVE-<id>.OLD" there is a helper's name too.
  std::string lower = name;
  for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  if (fs::EqualsNoCase(name, frameName) || IsSaveHelperName(name) || IsSaveHelperName(lower)) return false;
  for (const char c : name) {
    if (static_cast<unsigned char>(c) < 0x20) return false;
  }
  return true;
}

bool IsLinkAt(const std::string& path) {
  fs::FileInfo info;
  return fs::GetFileInfo(path, &info, false) && info.isLink;
}

bool EndsWithNoCase(const std::string& name, const char* tail) {
  const std::string t = tail;
  return name.size() > t.size() && fs::EqualsNoCase(name.substr(name.size() - t.size()), t);
}

// A camera set's page: the set's name cut to six bytes (space-filled; five where a double-byte
// character would be cut), two letters, ".usd"; another set's pages are none of its.
bool IsSetPageName(const std::string& name, const std::string& frameName) {
  if ((name.size() != 12 && name.size() != 11) || !EndsWithNoCase(name, ".usd")) return false;
  const std::string base = name.substr(0, name.size() - 6);
  return (CompanionName(frameName) + "      ").compare(0, base.size(), base) == 0;
}

// What a save moves directly in the frame's folder: only a camera set's, its pages and its
// companion folder; every other frame's save moves files in its companion folder alone.
bool IsFrameLevelName(const std::string& name, const std::string& frameName) {
  return EndsWithNoCase(frameName, ".usm") && (IsSetPageName(name, frameName) || name == CompanionName(frameName));
}

// The shape of one move of the save: a staged name into the frame's folder or the companion
// folder, or a live one of those into its aside.
bool IsSavesMove(const std::vector<std::string>& from, const std::vector<std::string>& to,
                 const std::string& frameName, const std::string& id) {
  const std::string companion = CompanionName(frameName);
  const std::string staging = StagingName(id);
  const std::string aside = AsideName(id);
  const std::string& name = from.back();
  if (!IsMovedName(name, frameName) || to.empty() || to.back() != name) return false;
  if ((from.size() == 1 || to.size() == 1) && !IsFrameLevelName(name, frameName)) return false;
  if (from.size() == 2 && from[0] == staging) return to.size() == 1;
  if (from.size() == 3 && from[0] == staging && from[1] == companion)
    return to.size() == 2 && to[0] == companion;
  if (from.size() == 1) return to.size() == 2 && to[0] == aside;
  if (from.size() == 2 && from[0] == companion) return to.size() == 3 && to[0] == companion && to[1] == aside;
  return false;
}

}  // namespace

std::string CompanionName(const std::string& frameName) {
  const std::size_t dot = frameName.rfind('.');
  return dot == std::string::npos || dot == 0 ? frameName : frameName.substr(0, dot);
}

std::vector<std::string> AsidesOf(const std::string& frameName, const std::string& id) {
  // Only a camera set's save sets files aside beside the frame.
  std::vector<std::string> asides{CompanionName(frameName) + "\\" + AsideName(id)};
  if (EndsWithNoCase(frameName, ".usm")) asides.push_back(AsideName(id));
  return asides;
}

std::string LinkCopyFor(const std::string& frame, const std::string& id) {
  if (!IsLinkAt(frame)) return "";
  std::string target;
  if (!fs::ResolveLinks(frame, &target)) return "";
  return ParentOf(target) + "\\" + LinkCopyName(id);
}

Refusal CheckPlan(const std::string& folder, const std::string& frameName, const std::string& id,
                  const Journal& journal) {
  const std::string companion = CompanionName(frameName);
  const std::vector<std::string> asides = AsidesOf(frameName, id);
  std::vector<std::string> names, other;
  for (const std::string& made : journal.madeFolders) {
    if (const Refusal r = SplitRelative(made, &names); r != Refusal::kNone) return r;
    if (names.size() != 1 || names[0] != companion) return Refusal::kOther;
  }
  for (const std::string& aside : journal.asideFolders) {
    if (const Refusal r = SplitRelative(aside, &names); r != Refusal::kNone) return r;
    std::string joined;
    for (const std::string& n : names) joined += (joined.empty() ? "" : "\\") + n;
    if (std::find(asides.begin(), asides.end(), joined) == asides.end()) return Refusal::kOther;
  }
  for (const Move& move : journal.moves) {
    if (const Refusal r = SplitRelative(move.from, &names); r != Refusal::kNone) return r;
    if (const Refusal r = SplitRelative(move.to, &other); r != Refusal::kNone) return r;
    if (!IsSavesMove(names, other, frameName, id)) return Refusal::kOther;
  }
  if (journal.copyCommit && journal.linkCopy != LinkCopyFor(folder + "\\" + frameName, id)) return Refusal::kOther;
  // Every folder the steps pass through is the save's own or the companion folder, itself none
  // of them a link.
  for (const std::string& through : {companion, StagingName(id), StagingName(id) + "\\" + companion,
                                      companion + "\\" + AsideName(id), AsideName(id)}) {
    if (IsLinkAt(In(folder, through))) return Refusal::kLink;
  }
  return Refusal::kNone;
}

namespace {

bool IsUnder(const std::string& relative, const std::string& folder) {
  return relative.size() > folder.size() + 1 && relative.compare(0, folder.size() + 1, folder + "\\") == 0;
}

// Whether the entry at path is what the journal recorded for relative.
bool IsRecorded(const Journal& journal, const std::string& relative, const std::string& path) {
  // This run's own plan needs no identities, but what is not there is not there.
  if (journal.trusted) return Exists(path);
  if (!journal.proven) return false;
  const std::string recorded = RecordedIdentity(journal, relative);
  return !recorded.empty() && recorded != "none" && EntryIdentity(path) == recorded;
}

std::string EmptyFolderIdentity() {
  char text[48];
  std::snprintf(text, sizeof text, "folder 0 %016llx", 14695981039346656037ull);
  return text;
}

// An empty entry standing at to, of the kind of the entry still at from: the exclusive claim of
// a name a rename cut off left.
bool IsClaimOf(const std::string& to, const std::string& from) {
  const std::string claim = EntryIdentity(to);
  const bool folder = EntryIdentity(from).compare(0, 7, "folder ") == 0;
  return claim == (folder ? EmptyFolderIdentity() : EmptyIdentity());
}

bool RemoveEntry(const std::string& path) {
  fs::FileInfo info;
  if (!fs::GetFileInfo(path, &info, false)) return true;
  if (info.isLink) return fs::DeleteFile(path);
  return info.isDirectory ? (FolderExists(path) && DeleteFolder(path)) : DeleteFileForce(path);
}

std::vector<std::string> EntriesOf(const std::string& folder) {
  std::vector<std::string> names;
  fs::FindFile find;
  for (bool more = find.First(folder + "\\*.*"); more; more = find.Next()) names.push_back(find.Data().name);
  return names;
}

// What a staging folder holds, file by file: true when nothing stays in it.
bool EmptyStagedFolder(const std::string& path, const std::string& relative, const Journal& journal, bool byFolder) {
  bool empty = true;
  for (const std::string& name : EntriesOf(path)) {
    const std::string entry = path + "\\" + name;
    const std::string inside = relative + "\\" + name;
    fs::FileInfo info;
    if (!fs::GetFileInfo(entry, &info, false)) continue;
    if (info.isDirectory && !info.isLink) {
      if (!EmptyStagedFolder(entry, inside, journal, byFolder) || !fs::RemoveDirectory(entry)) empty = false;
      continue;
    }
    // A staged copy of a read-only picture is read-only too: it goes all the same.
    if (info.isLink ? (byFolder && fs::DeleteFile(entry))
                    : ((byFolder || IsRecorded(journal, inside, entry)) && DeleteFileForce(entry)))
      continue;
    empty = false;
  }
  return empty;
}

// An old folder set aside (a camera set's), file by file: each goes while it is what the
// journal recorded of it where it stood (recorded), a folder when empty. A run cut while this
// removed it leaves the rest to the next.
void RemoveRecordedTree(const std::string& path, const std::string& recorded, const Journal& journal) {
  for (const std::string& name : EntriesOf(path)) {
    const std::string entry = path + "\\" + name;
    fs::FileInfo info;
    if (!fs::GetFileInfo(entry, &info, false)) continue;
    if (info.isDirectory && !info.isLink) RemoveRecordedTree(entry, recorded + "\\" + name, journal);
    else if (!info.isLink && IsRecorded(journal, recorded + "\\" + name, entry)) DeleteFileForce(entry);
  }
  fs::RemoveDirectory(path);
}

}  // namespace

bool TakeBack(const std::string& folder, const Journal& journal, std::string* failed, bool* moved) {
  bool any = false;
  for (auto it = journal.moves.rbegin(); it != journal.moves.rend(); ++it) {
    const std::string from = In(folder, it->from);
    const std::string to = In(folder, it->to);
    const bool settingAside = std::any_of(journal.asideFolders.begin(), journal.asideFolders.end(),
                                          [&](const std::string& a) { return IsUnder(it->to, a); });
    // The set-aside of the name a new file takes, when an old file of that name stood.
    const auto aside = std::find_if(journal.moves.begin(), journal.moves.end(),
                                    [&](const Move& m) { return m.from == it->to; });
    if (Exists(from) && Exists(to)) {
      // Cut between the claim of the name and the rename: the empty claim is the save's own
      // while the entry it was made for stands at its source as recorded.
      if (IsRecorded(journal, it->from, from) && IsClaimOf(to, from)) {
        errno = 0;
        if (!RemoveEntry(to)) {
          *failed = to;
          return false;
        }
        any = true;
        continue;
      }
      // A move to another volume (a companion folder mounted apart) copies and then removes the
      // original: both stand when the run ended in between. The copy is the save's only where
      // the old file of that name had gone aside, or there was none, and while it is the staged
      // file's twin: whatever else stands there is the old file or someone's, never removed. The
      // old file is in its aside only as recorded: an empty claim there is no old file, and the
      // old one still stands in its place, however alike the new one is.
      const bool inCompanion = it->to.find('\\') != std::string::npos;
      if (settingAside || !inCompanion ||
          (aside != journal.moves.end() && !IsRecorded(journal, aside->from, In(folder, aside->to))) ||
          FolderExists(to) || !IsRecorded(journal, it->from, to) || FrameIdentity(to) != FrameIdentity(from))
        continue;
      errno = 0;
      if (!fs::DeleteFile(to)) {
        *failed = to;
        return false;
      }
      any = true;
      continue;
    }
    if (Exists(from) || !Exists(to)) continue;  // never taken, or already back
    if (!settingAside) {
      // A new file goes back into the staging folder only while it is the one staged, and only
      // once the old file of its name, where one stood, is in its aside.
      if (!IsRecorded(journal, it->from, to)) continue;
      if (aside != journal.moves.end() && !IsRecorded(journal, aside->from, In(folder, aside->to))) continue;
      // A folder (a camera set's own) only after its set-aside: a folder standing where none
      // was set aside may have been filled since.
      if (aside == journal.moves.end() && !journal.trusted && FolderExists(to)) continue;
    }
    errno = 0;
    if (!fs::MoveFile(to, from)) {
      *failed = to;
      return false;
    }
    any = true;
  }
  for (auto it = journal.madeFolders.rbegin(); it != journal.madeFolders.rend(); ++it) {
    const std::string made = In(folder, *it);
    // A folder that holds anything now is the user's: it stays.
    if (FolderExists(made) && !IsLinkAt(made)) fs::RemoveDirectory(made);
  }
  if (moved) *moved = any;
  return true;
}

bool EmptyStaging(const std::string& folder, const std::string& id, const Journal& journal, std::string* failed) {
  const std::string staging = In(folder, StagingName(id));
  fs::FileInfo info;
  if (!fs::GetFileInfo(staging, &info, false)) return true;
  // Before the plan no file of it is recorded: the folder the save made holds only its own.
  const bool byFolder =
      journal.trusted || (!journal.ready && !journal.stagingKey.empty() && FolderKey(staging) == journal.stagingKey);
  errno = 0;
  if (!info.isLink && info.isDirectory && EmptyStagedFolder(staging, StagingName(id), journal, byFolder) &&
      fs::RemoveDirectory(staging))
    return true;
  if (errno == 0 || errno == ENOENT) errno = ENOTEMPTY;
  *failed = staging;
  return false;
}

bool RemoveLinkCopy(const Journal& journal, const std::string& linkCopy, std::string* failed) {
  if (linkCopy.empty() || !journal.copyCommit || linkCopy != journal.linkCopy) return true;
  fs::FileInfo info;
  if (!fs::GetFileInfo(linkCopy, &info, false)) return true;
  errno = 0;
  if (!info.isLink && !info.isDirectory && (journal.trusted || FrameIdentity(linkCopy) == journal.newIdentity) &&
      fs::DeleteFile(linkCopy))
    return true;
  if (errno == 0) errno = EEXIST;
  *failed = linkCopy;
  return false;
}

bool RemoveAsides(const std::string& folder, const Journal& journal, const std::vector<std::string>& asides,
                  bool finished, std::string* failed) {
  for (const std::string& relative : asides) {
    const std::string aside = In(folder, relative);
    if (!Exists(aside)) continue;
    errno = 0;
    // A link where an aside belongs is no aside of the save's: it stays, and is named.
    if (IsLinkAt(aside)) {
      errno = ELOOP;
      *failed = aside;
      return false;
    }
    if (finished) {
      for (const Move& move : journal.moves) {
        const std::string old = In(folder, move.to);
        if (!IsUnder(move.to, relative) || !Exists(old)) continue;
        if (FolderExists(old) && !IsLinkAt(old)) RemoveRecordedTree(old, move.from, journal);
        else if (IsRecorded(journal, move.from, old)) RemoveEntry(old);
      }
    }
    if (fs::RemoveDirectory(aside)) continue;
    if (errno == 0) errno = EACCES;
    *failed = aside;
    return false;
  }
  return true;
}

std::string ListFolder() {
  std::string data;
  if (!fs::GetSpecialFolderPath(fs::CSIDL_COMMON_APPDATA, &data)) return "";
  return JoinPath(JoinPath(data, kProgramFolder), kListFolderName);
}

std::string ListRecord(const std::string& frame, const std::string& oldIdentity) {
  return std::string(kListBegin) + "\nframe " + Escape(fs::ToNativePath(frame)) + "\nold " +
         Escape(oldIdentity) + "\n";
}

bool ParseListRecord(const std::string& record, std::string* frame, std::string* oldIdentity) {
  const std::vector<std::string> lines = Lines(record);
  std::string native;
  if (lines.size() < 3 || lines[0] != kListBegin || !Value(lines[1], "frame", &native) ||
      !Value(lines[2], "old", oldIdentity)) {
    return false;
  }
  *frame = fs::FromNativePath(native);
  return !frame->empty();
}

std::string ListNewRecord(const std::string& newIdentity) { return "new " + Escape(newIdentity) + "\n"; }

bool ParseListLaterRecord(const std::string& record, std::string* newIdentity, std::string* stagingKey) {
  const std::vector<std::string> lines = Lines(record);
  if (lines.empty()) return false;
  if (lines[0] == kStaging) return lines.size() >= 2 && Value(lines[1], "folder", stagingKey);
  return Value(lines[0], "new", newIdentity);
}

}  // namespace savejournal
