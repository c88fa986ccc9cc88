#include "foundation/BrowseForFolder.h"

#include "Script/LocalizeScript.h"
#include "foundation/Folders.h"
#include "foundation/LocalizedMessage.h"
#include "foundation/ModalServices.h"
#include "foundation/Paths.h"
#include "foundation/SystemFolders.h"
#include "platform/Fs.h"

namespace {

constexpr int kBrowseTitleId = 232;

// The nearest folder above folder that exists and fits in a path; the drive root when none does.
// Whole names only: a name cut to the limit is a folder nobody made.
std::string NearestFittingFolderAbove(const std::string& folder) {
  std::string above = folder;
  while (IsPathTooLong(above) || !FolderExists(above)) {
    std::string up = GetFolderPart(above);
    if (up.empty() || up.size() >= above.size()) break;
    above = std::move(up);
  }
  return above;
}

// The picker hands back no folder deeper than a path can go: the user is told why, and the
// picker stays open for another choice.
bool FitsInAPath(const std::string& nativeFolder) {
  if (!IsPathTooLong(fs::FromNativePath(nativeFolder))) return true;
  // Over the picker, which is the active modal window.
  LocalizedMessageBox(kPathTooLongTextId, MB_OK | MB_ICONERROR, nullptr, nullptr);
  return false;
}

}  // namespace

BOOL BrowseForFolder(std::string* out, Window* owner, const char* startFolder) {
  if (!out) return FALSE;
  std::string start = startFolder ? startFolder : "";
  if (start.empty()) {
    std::string documents;
    if (GetMyDocumentsFolder(&documents)) {
      if (documents.size() > 3 && documents.back() == '\\') documents.pop_back();
      start = documents;
    }
  }
  // Cancel leaves the caller where it was, however deep its folder lies.
  *out = start;

  // A start folder the picker cannot be given whole is not where it opens: the user is told
  // why, and it opens on the nearest folder above that it can be given.
  const bool tooLong = IsPathTooLong(start) != FALSE;
  const std::string opening = tooLong ? NearestFittingFolderAbove(start) : start;

  std::string title;
  CLocalizeScript script;
  if (!script.GetCaption(kBrowseTitleId, &title)) title.clear();

  ModalServices* services = GetModalServices();
  if (services && tooLong)
    LocalizedMessageBox(kPathTooLongTextId, MB_OK | MB_ICONINFORMATION, nullptr, owner);
  std::string chosen;
  if (!services ||
      !services->ChooseFolder(owner, title, fs::ToNativePath(opening), FitsInAPath, &chosen) ||
      chosen.empty())
    return FALSE;
  *out = fs::FromNativePath(chosen);
  return TRUE;
}
