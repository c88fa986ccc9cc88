#include "foundation/BrowseForFolder.h"

#include "Script/LocalizeScript.h"
#include "foundation/ModalServices.h"
#include "foundation/SystemFolders.h"
#include "platform/Fs.h"
#include "platform/Profile.h"

namespace {
constexpr int kBrowseTitleId = 232;
constexpr std::size_t kMaxStartBytes = MAX_PATH - 1;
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
  start = profile::CutToCp932Bytes(start, kMaxStartBytes);

  std::string title;
  CLocalizeScript script;
  if (!script.GetCaption(kBrowseTitleId, &title)) title.clear();

  *out = start;
  ModalServices* services = GetModalServices();
  std::string chosen;
  if (!services || !services->ChooseFolder(owner, title, fs::ToNativePath(start), &chosen) ||
      chosen.empty())
    return FALSE;
  *out = fs::FromNativePath(chosen);
  return TRUE;
}
