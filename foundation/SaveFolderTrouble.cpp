/*
 * Turns the errno value of a failed write into a localized message that names the folder.
 */
#include "foundation/SaveFolderTrouble.h"

#include <cerrno>

#include "foundation/LocalizedMessage.h"
#include "platform/Fs.h"

namespace {

constexpr int kFullText = 310;
constexpr int kOverQuotaText = 311;
constexpr int kNoPermissionText = 312;
constexpr int kReadOnlyText = 313;
constexpr int kFileTooLargeText = 314;
constexpr int kSavingElsewhereText = 358;

}  // namespace

int SaveFolderTroubleTextId(int error) {
  switch (error) {
    case ENOSPC: return kFullText;
    case EDQUOT: return kOverQuotaText;
    case EACCES:
    case EPERM: return kNoPermissionText;
    case EROFS: return kReadOnlyText;
    case EFBIG: return kFileTooLargeText;
    case EALREADY: return kSavingElsewhereText;
    default: break;
  }
  // Zero means "no text": SaveFolderTroubleText then returns an empty string before converting the
  // path.
  return 0;
}

std::string SaveFolderTroubleText(int error, const std::string& folder) {
  const int id = SaveFolderTroubleTextId(error);
  if (id == 0) return "";
  const std::string native = fs::ToNativePath(folder);
  // When the conversion gives an empty path, the Windows form stands in, so the message still
  // names the folder.
  return LocalizedText(id, {native.empty() ? folder : native});
}
