#include "foundation/BrowseForFolder.h"

#include "Script/LocalizeScript.h"
#include "foundation/LocalizedMessage.h"
#include "foundation/ModalServices.h"
#include "foundation/Paths.h"
#include "foundation/SystemFolders.h"
#include "platform/Fs.h"
#include "platform/Profile.h"

namespace {
constexpr int kBrowseTitleId = 232;
constexpr std::size_t kMaxStartBytes = kPathLimitBytes;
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
  // A start folder the picker cannot be given whole is not where it opens: the user is told why.
  const bool tooLong = IsPathTooLong(start) != FALSE;
  start = profile::CutToCp932Bytes(start, kMaxStartBytes);

  std::string title;
  CLocalizeScript script;
  if (!script.GetCaption(kBrowseTitleId, &title)) title.clear();

  *out = start;
  ModalServices* services = GetModalServices();
  if (services && tooLong)
    LocalizedMessageBox(kPathTooLongTextId, MB_OK | MB_ICONINFORMATION, nullptr, owner);
  std::string chosen;
  if (!services || !services->ChooseFolder(owner, title, fs::ToNativePath(start), &chosen) ||
      chosen.empty())
    return FALSE;
  *out = fs::FromNativePath(chosen);
  return TRUE;
}
