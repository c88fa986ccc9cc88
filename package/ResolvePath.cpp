/*
 * Builds full backslash paths from script names and package entries and creates the folders they
 * need. A path is cut into parts, its "." and ".." steps are worked out on those parts, and the
 * joined text goes through fs::FromStoredPath with the length of the leading piece that keeps its
 * spelling. Unpacked files do not go through ResolvePath, because there a ".." must stop at the
 * target folder and a link on the way must be refused.
 */
#include "package/ResolvePath.h"

#include <algorithm>
#include <cerrno>
#include <string_view>

#include "package/FileSystemUtil.h"
#include "package/PackageName.h"
#include "package/PathUtil.h"
#include "package/ResultCodes.h"
#include "platform/Fs.h"

namespace {

std::vector<std::string> SplitAtBackslashes(std::string_view p) {
  std::vector<std::string> parts;
  std::size_t i = 0;
  while (i <= p.size()) {
    // The end is clamped to the size because npos + 1 would wrap to 0 and start the scan over.
    // Empty parts are skipped, so "\a\\b\" gives "a" and "b".
    const std::size_t end = std::min(p.find('\\', i), p.size());
    if (end > i) parts.emplace_back(p.substr(i, end - i));
    i = end + 1;
  }
  return parts;
}

std::string Join(const std::vector<std::string>& parts, std::size_t count) {
  std::string out;
  for (std::size_t i = 0; i < count; ++i) {
    if (i > 0) out += '\\';
    out += parts[i];
  }
  return out;
}

std::string WithBackslash(std::string s) {
  if (s.empty() || s.back() != '\\') s += '\\';
  return s;
}

// Creates folder unless it exists; records what it created.
int EnsureFolder(const std::string& folder, std::vector<std::string>* created) {
  fs::FileInfo info;
  if (fs::GetFileInfo(folder, &info)) return SDKERR_OK;
  if (CreateFolder(folder.c_str()) != SDKERR_OK) return SDKERR_FILE_IO;
  if (created) created->push_back(folder);
  return SDKERR_OK;
}

}  // namespace

int ResolvePath(const char* name, const char* base, PathBuffer* out) {
  if (out) out->Clear();
  if (!out || !name || name[0] == '\0' || !IsUsablePath(name)) return SDKERR_INVALID_ARGUMENT;
  if (base && !IsUsablePath(base)) return SDKERR_INVALID_ARGUMENT;
  const std::string b = base ? base : "";
  std::string working;
  if (HasDriveLetter(name)) {
    working = name;
  } else if (name[0] == '\\') {
    if (!HasDriveLetter(b.c_str())) return SDKERR_INVALID_ARGUMENT;
    working = b.substr(0, 2) + name;
  } else {
    // An empty base leaves just a leading backslash, which the split drops, so "a\b" stays "a\b".
    working = WithBackslash(b) + name;
  }
  std::vector<std::string> parts = SplitAtBackslashes(working);
  // The base's own parts are the caller's spelling; the name's come from a script.
  std::size_t fromBase = HasDriveLetter(name) || name[0] == '\\' ? 0 : SplitAtBackslashes(b).size();
  int pending = 0;
  // Walking backwards lets a ".." wait in pending for the nearest ordinary part before it.
  // "C:\a\b\..\c" loses ".." and then "b", leaving "C:\a\c". Part 0 is outside the loop, so the
  // drive survives surplus ".." steps.
  for (std::size_t i = parts.size(); i-- > 1;) {
    const bool gone = parts[i] == "." || parts[i] == ".." || pending > 0;
    if (parts[i] == "..") {
      ++pending;
    } else if (gone && parts[i] != ".") {
      --pending;
    }
    if (gone) {
      parts.erase(parts.begin() + static_cast<std::ptrdiff_t>(i));
      // A removed base part no longer counts as kept spelling: base "C:\a\b" with name "..\c" goes
      // from 3 parts to 2, so "C:\a" is the piece left as spelt.
      if (i < fromBase) --fromBase;
    }
  }
  const std::string written = Join(parts, parts.size());
  const std::string result = fs::FromStoredPath(written, Join(parts, std::min(fromBase, parts.size())).size(), nullptr);
  if (!out->Set(result)) return SDKERR_INVALID_ARGUMENT;
  return SDKERR_OK;
}

int ResolveAndCreateFolders(const char* path, const char* base, PathBuffer* out,
                            std::vector<std::string>* created) {
  const int rc = ResolvePath(path, base, out);
  if (rc != SDKERR_OK) return rc;
  const std::vector<std::string> parts = SplitAtBackslashes(out->View());
  // Growing prefixes make each parent before its child: "C:\a\b" checks "C:\a" and then "C:\a\b".
  // After a failure, created still lists the folders already made.
  for (std::size_t n = 2; n <= parts.size(); ++n) {
    if (EnsureFolder(Join(parts, n), created) != SDKERR_OK) return SDKERR_FILE_IO;
  }
  return SDKERR_OK;
}

int MakeTargetPath(const char* folder, const char* fileName, const char* target, PathBuffer* out,
                   std::vector<std::string>* created, fs::WriteFailure* folderFailure) {
  if (out) out->Clear();
  if (!out || !fileName || !IsSafeEntryName(fileName)) return SDKERR_FILE_IO;
  if (!target || !IsUsablePath(target) || !HasDriveLetter(target)) return SDKERR_FILE_IO;

  // The folder part, confined: no drive, no root, ".." stops at the target.
  std::vector<std::string> steps;
  if (folder && folder[0] != '\0') {
    if (!IsUsablePath(folder)) return SDKERR_FILE_IO;
    std::string_view rel(folder);
    if (HasDriveLetter(folder)) rel.remove_prefix(2);
    for (const std::string& part : SplitAtBackslashes(rel)) {
      if (part == ".") continue;
      if (part == "..") {
        // A ".." with nothing left to remove is ignored: "x\..\..\y" ends as the single step "y".
        if (!steps.empty()) steps.pop_back();
        continue;
      }
      if (!IsSafeEntryName(part)) return SDKERR_FILE_IO;
      steps.push_back(part);
    }
  }

  std::string current = target;
  while (current.size() > 3 && current.back() == '\\') current.pop_back();
  // The target is the caller's spelling; the steps and the name come from the package, made
  // elsewhere, so each one stands for the entry already there that is its only twin.
  std::string path = WithBackslash(current);
  const std::size_t targetLength = path.size();
  for (const std::string& step : steps) path += step + '\\';
  path += fileName;
  path = fs::FromStoredPath(path, targetLength, nullptr);
  // The path waits in a local buffer. Its length is checked before the first folder is made, and
  // out receives it only once every folder stands, so a failure leaves out cleared.
  PathBuffer result;
  if (!result.Set(path)) return SDKERR_FILE_IO;
  // Matching may have respelled the steps, so they are read back from the final path; otherwise
  // folders could be made under a spelling the returned path does not use.
  steps = SplitAtBackslashes(std::string_view(path).substr(targetLength));
  steps.pop_back();

  for (const std::string& step : steps) {
    current = WithBackslash(current) + step;
    fs::FileInfo info;
    if (fs::GetFileInfo(current, &info, /*followLinks=*/false)) {
      // A link or a file where a folder should be could lead the file elsewhere.
      if (info.isLink || !info.isDirectory) return SDKERR_FILE_IO;
      continue;
    }
    errno = 0;
    if (CreateFolder(current.c_str()) != SDKERR_OK) {
      if (folderFailure) *folderFailure = fs::FailureOf(current);
      return SDKERR_FILE_IO;
    }
    if (created) created->push_back(current);
  }
  *out = result;
  return SDKERR_OK;
}
