/*
 * Answers whether a file lies in one of the shared frame folders and whether a frame set beside it
 * names it. The folder tests fetch the known folder first and count a folder that cannot be found
 * as no match. Membership goes in three steps: ReadFrameSetMemberNames takes the names out of one
 * set, CollectFrameSetMembers joins them with the folder and keeps those that exist, and
 * IsReferencedByFrameSet looks for the path among them. Nothing is cached, so each question reads
 * the store or the disk again.
 */
#include "app/FrameFolders.h"

#include <algorithm>
#include <list>
#include <vector>

#include "app/MultibyteText.h"
#include "app/SiblingApps.h"
#include "foundation/Folders.h"
#include "foundation/Paths.h"
#include "foundation/SystemFolders.h"
#include "foundation/Text.h"
#include "platform/Codepage.h"
#include "platform/Fs.h"
#include "platform/FsFind.h"
#include "platform/Settings.h"

namespace {

constexpr const char* kMachineCompany = "Morva";
constexpr const char* kRegisterKey = "Software\\MORVA\\Sablewick";

// Comparing the characters directly keeps the answer independent of the locale and valid for bytes
// above 0x7F, which may be negative as char and must not go to isspace unconverted.
bool IsSpace(char c) {
  return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f';
}

// Text made only of blanks ends with b equal to e and gives an empty string.
std::string Trim(const std::string& s) {
  std::size_t b = 0, e = s.size();
  while (b < e && IsSpace(s[b])) ++b;
  while (e > b && IsSpace(s[e - 1])) --e;
  return s.substr(b, e - b);
}

BOOL FolderOfPathIs(const std::string& path, BOOL (*getFolder)(std::string&)) {
  std::string folder;
  if (!getFolder(folder)) return FALSE;
  return MbsEqualNoCase(GetFolderPart(path), folder) ? TRUE : FALSE;
}

}  // namespace

BOOL GetVellomaticFrameFolder(std::string& out) {
  std::string folder;
  if (!GetVellomaticFolder(folder)) return FALSE;
  out = JoinPath(folder, "Config\\UDL");
  return TRUE;
}

BOOL GetLegacyUDLFolder(std::string& out) {
  std::string common;
  if (!GetCommonFilesFolder(&common)) return FALSE;
  out = JoinPath(common, "UDL");
  return TRUE;
}

BOOL GetCurrentUDLFolder(std::string& out) {
  if (!IsWin2000OrLater()) return GetLegacyUDLFolder(out);
  std::string folder;
  if (!GetUDLDataFolder(&folder)) return FALSE;
  out = folder;
  return TRUE;
}

BOOL IsInCurrentUDLFolder(const std::string& path) { return FolderOfPathIs(path, GetCurrentUDLFolder); }

BOOL IsInLegacyUDLFolder(const std::string& path) { return FolderOfPathIs(path, GetLegacyUDLFolder); }

BOOL IsSiblingFrameFolder(const std::string& folder) {
  return IsVellomaticFrameFolder(folder) || IsRegisteredFrameFolder(folder);
}

BOOL IsInSiblingFrameFolder(const std::string& path) {
  return IsSiblingFrameFolder(GetFolderPart(path));
}

BOOL IsVellomaticFrameFolder(const std::string& folder) {
  std::string frames;
  if (!GetVellomaticFrameFolder(frames)) return FALSE;
  return MbsEqualNoCase(folder, frames) ? TRUE : FALSE;
}

BOOL IsRegisteredFrameFolder(const std::string& folder) {
  std::list<std::string> folders;
  if (!GetRegisteredFrameFolders(folders)) return FALSE;
  return std::any_of(folders.begin(), folders.end(),
                     [&](const std::string& f) { return MbsEqualNoCase(folder, f); })
             ? TRUE
             : FALSE;
}

BOOL GetRegisteredFrameFolders(std::list<std::string>& out) {
  std::vector<std::string> subkeys;
  if (!settings::GetMachineSubkeys(kMachineCompany, kRegisterKey, &subkeys)) return FALSE;
  for (const std::string& subkey : subkeys) {
    std::string folder;
    if (!ReadMachineValue(std::string(kRegisterKey) + "\\" + subkey, "ZUFFolder", &folder) ||
        folder.empty())
      continue;
    // "C:\Frames\" becomes "C:\Frames", the form in which folder parts are compared; with the
    // backslash left on it would never match.
    if (folder.back() == '\\') folder.pop_back();
    // Kept by other programs in code page 932, in the stored form of its names.
    out.push_back(fs::FromStoredPath(folder));
  }
  return TRUE;
}

BOOL IsReferencedByFrameSet(const std::string& path) {
  std::list<std::string> members;
  if (!CollectFrameSetMembers(GetFolderPart(path), &members)) return FALSE;
  // The members are listed in lower case under this same folder part, so lowering the path is
  // enough for a plain comparison.
  const std::string wanted = MbsLower(path);
  return std::find(members.begin(), members.end(), wanted) != members.end() ? TRUE : FALSE;
}

BOOL CollectFrameSetMembers(const std::string& folder, std::list<std::string>* out) {
  if (folder.empty() || !out) return FALSE;
  std::string pattern = folder;
  if (pattern.back() != '\\') pattern += '\\';
  pattern += "*.usm";
  fs::FindFile find;
  // A folder without frame sets is a success that appends nothing.
  if (!find.First(pattern)) return TRUE;
  do {
    const fs::FindData& data = find.Data();
    if (data.isDirectory) continue;
    std::list<std::string> names;
    // The result is not needed: a set that fails to read leaves names empty, and the search goes
    // on with the next one.
    ReadFrameSetMemberNames(JoinPath(folder, data.name), &names);
    for (const std::string& name : names) {
      // Names come from the file: one that climbs out of the folder or names a drive is no
      // member of this folder.
      std::string member;
      if (!JoinPathChecked(&member, folder, name)) continue;
      // Found as the disk spells it; listed in lower case, as members are compared.
      if (FileExists(member)) out->push_back(MbsLower(member));
    }
  } while (find.Next());
  return TRUE;
}

BOOL ReadFrameSetMemberNames(const std::string& path, std::list<std::string>* out) {
  if (path.empty() || !out) return FALSE;
  std::string bytes;
  if (!fs::ReadFileBytes(path, &bytes)) return FALSE;
  // Only the member lines are read, so only they must be code page 932. Cutting the comment and
  // finding the key may look at the bytes: no delimiter is ever a trail byte.
  std::list<std::string> found;
  std::size_t pos = 0;
  while (pos < bytes.size()) {
    std::size_t end = bytes.find('\n', pos);
    // A last line without a line feed ends at the end of the text, and pos then passes the size
    // and stops the loop.
    if (end == std::string::npos) end = bytes.size();
    const std::string raw = Trim(CutScriptComment(bytes.substr(pos, end - pos)));
    pos = end + 1;
    // Only the first ten characters are compared, so a numbered key such as "HdFilename2=a.usd"
    // counts as well.
    if (raw.size() < 10 || !MbsEqualNoCase(std::string_view(raw).substr(0, 10), "HdFilename"))
      continue;
    std::string line;
    // One member line that does not convert fails the whole file. The names gathered so far are in
    // found, so out stays as it was.
    if (!cp932::ToUtf8(raw, &line)) return FALSE;
    const std::size_t eq = line.find('=');
    if (eq == std::string::npos) continue;
    const std::string value = line.substr(eq + 1);
    // "At least two characters" counts the bytes of the file's code page.
    if (cp932::ByteLength(value) < 2) continue;
    // A value of just two quotes is long enough to get here but leaves an empty name, which the
    // next line drops.
    const std::string name = StripQuotes(value);
    if (!name.empty()) found.push_back(name);
  }
  out->splice(out->end(), found);
  return TRUE;
}
