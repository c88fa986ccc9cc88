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
#include "platform/FsSystem.h"

namespace savejournal {

namespace {

constexpr const char* kBegin = "zufsave 1";
constexpr const char* kPlan = "plan";
constexpr const char* kTakenBack = "taken back";
constexpr const char* kCopyCommit = "commit by copy";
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

std::string CopyCommitRecord(const std::string& linkCopy) {
  return std::string(kCopyCommit) + "\ncopy " + Escape(linkCopy) + "\n";
}

std::string TakenBackRecord() { return std::string(kTakenBack) + "\n"; }

bool ParseJournal(const std::vector<std::string>& records, Journal* journal) {
  *journal = Journal{};
  if (records.empty()) return false;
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
    if (lines[0] != kPlan || journal->ready) continue;
    journal->ready = true;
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
  if (name == frameName || IsSaveHelperName(name)) return false;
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

// What a save moves directly in the frame's folder: only a camera set's, its pages and its
// companion folder; every other frame's save moves files in its companion folder alone.
bool IsFrameLevelName(const std::string& name, const std::string& frameName) {
  return EndsWithNoCase(frameName, ".usm") && (EndsWithNoCase(name, ".usd") || name == CompanionName(frameName));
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

bool TakeBack(const std::string& folder, const Journal& journal, std::string* failed) {
  for (auto it = journal.moves.rbegin(); it != journal.moves.rend(); ++it) {
    const std::string from = In(folder, it->from);
    const std::string to = In(folder, it->to);
    const bool settingAside = std::any_of(journal.asideFolders.begin(), journal.asideFolders.end(),
                                          [&](const std::string& a) { return it->to.compare(0, a.size() + 1, a + "\\") == 0; });
    if (Exists(from) && Exists(to)) {
      // A move to another volume (a companion folder mounted apart) copies and then removes the
      // original: both stand when the run ended in between. The copy is the save's only where
      // the old file of that name had gone aside, or there was none, and while it is the staged
      // file's twin: whatever else stands there is the old file or someone's, never removed.
      const auto aside = std::find_if(journal.moves.begin(), journal.moves.end(),
                                      [&](const Move& m) { return m.from == it->to; });
      const bool inCompanion = it->to.find('\\') != std::string::npos;
      if (settingAside || !inCompanion || (aside != journal.moves.end() && !Exists(In(folder, aside->to))) ||
          FolderExists(to) || FrameIdentity(to) != FrameIdentity(from))
        continue;
      errno = 0;
      if (!fs::DeleteFile(to)) {
        *failed = to;
        return false;
      }
      continue;
    }
    if (Exists(from) || !Exists(to)) continue;  // never taken, or already back
    errno = 0;
    if (!fs::MoveFile(to, from)) {
      *failed = to;
      return false;
    }
  }
  for (auto it = journal.madeFolders.rbegin(); it != journal.madeFolders.rend(); ++it) {
    const std::string made = In(folder, *it);
    // A folder that holds anything now is the user's: it stays.
    if (FolderExists(made)) fs::RemoveDirectory(made);
  }
  return true;
}

bool RemoveStaged(const std::string& folder, const std::string& frameName, const std::string& id,
                  const std::string& linkCopy, std::string* failed) {
  std::vector<std::string> helpers{In(folder, StagingName(id)), In(folder, JournalName(frameName, id) + ".part")};
  if (!linkCopy.empty()) helpers.push_back(linkCopy);
  for (const std::string& helper : helpers) {
    if (!Exists(helper)) continue;
    errno = 0;
    if (FolderExists(helper) && !IsLinkAt(helper) ? DeleteFolder(helper) : fs::DeleteFile(helper)) continue;
    if (errno == 0) errno = EACCES;
    *failed = helper;
    return false;
  }
  return true;
}

bool RemoveAsides(const std::string& folder, const std::vector<std::string>& asides, bool finished,
                  std::string* failed) {
  for (const std::string& relative : asides) {
    const std::string aside = In(folder, relative);
    if (!Exists(aside)) continue;
    errno = 0;
    // A link where an aside belongs is no aside of the save's: it stays, and is named.
    if (IsLinkAt(aside)) errno = ELOOP;
    else if (finished ? DeleteFolder(aside) : fs::RemoveDirectory(aside)) continue;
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

}  // namespace savejournal
