/*
 * Derives a suggested frame name and target folder from a document path by string work.
 * ProposePackagedSave first moves a shared-folder path to the documents folder, then takes both
 * name and folder from that moved path, so the two stay consistent.
 */
#include "dialogs/FrameNameProposal.h"

#include "app/FrameFolders.h"
#include "foundation/Paths.h"
#include "foundation/SystemFolders.h"
#include "platform/AsciiCase.h"

namespace {

bool EndsWithNoCase(const std::string& path, const char* suffix) {
  const std::string s(suffix);
  // The size test must come first: with a shorter path the subtraction would wrap and substr would
  // throw.
  return path.size() >= s.size() && ascii::EqualsNoCase(path.substr(path.size() - s.size()), s);
}

std::string WithoutTrailingSlash(std::string folder) {
  // A drive root keeps its backslash, as the folder part of a file on it does.
  if (folder.size() > 3 && folder.back() == '\\') folder.pop_back();
  return folder;
}

}  // namespace

std::string ProposeFrameName(const std::string& path, bool cameraSet, const FrameNameCheck& check) {
  const bool kind = cameraSet ? EndsWithNoCase(path, ".usm") || EndsWithNoCase(path, ".fdp")
                              : EndsWithNoCase(path, ".usd") || EndsWithNoCase(path, ".fdp");
  if (!kind || !check) return "";
  const std::string name = GetFileNamePart(path, FALSE);
  // The check sees the whole title, before the camera cut: "ABCDEF01" is checked in full and then
  // proposed as "ABCDEF".
  if (check(name) != 0) return "";
  return cameraSet ? name.substr(0, 6) : name;
}

PackagedSaveProposal ProposePackagedSave(const std::string& path, bool cameraSet,
                                         bool inSharedFolder, const std::string& documentsFolder,
                                         const FrameNameCheck& check) {
  PackagedSaveProposal p;
  std::string target = path;
  if (!target.empty()) {
    if (inSharedFolder) target = documentsFolder + "\\" + GetFileNamePart(target, TRUE);
    p.name = ProposeFrameName(target, cameraSet, check);
    p.folder = WithoutTrailingSlash(GetFolderPart(target));
  }
  // Also catches a path with no folder part, where a name may still have been proposed.
  if (p.folder.empty()) p.folder = documentsFolder;
  return p;
}

bool IsInSharedFrameFolder(const std::string& path) {
  return IsInSiblingFrameFolder(path) || IsInCurrentUDLFolder(path) ||
         (IsWin2000OrLater() && IsInLegacyUDLFolder(path));
}

std::string DocumentsFolderWithoutSlash() {
  std::string folder;
  if (!GetMyDocumentsFolder(&folder)) return "";
  return WithoutTrailingSlash(folder);
}
