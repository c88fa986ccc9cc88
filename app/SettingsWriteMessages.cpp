#include "app/SettingsWriteMessages.h"

#include <string>
#include <vector>

#include "foundation/LocalizedMessage.h"
#include "foundation/ModalServices.h"
#include "foundation/Paths.h"
#include "foundation/SaveFolderTrouble.h"
#include "platform/Fs.h"

namespace {

// The file, and why it takes no write.
constexpr int kTakeOverNotWrittenText = 380;
constexpr int kChangesNotWrittenText = 381;
// The cause for a file that is read-only itself, where the folder's causes say nothing.
constexpr int kReadOnlyFileText = 382;

std::string Cause(const fs::WriteFailure& failure) {
  fs::FileInfo info;
  if (fs::GetFileInfo(failure.path, &info) && !info.isDirectory && info.readOnly)
    return LocalizedText(kReadOnlyFileText, {});
  return SaveFolderTroubleText(failure.error, GetFolderPart(failure.path));
}

}  // namespace

void TellSettingsNotWritten(const fs::WriteFailure& failure, SettingsWriteMoment moment) {
  const std::vector<FormatArg> args{fs::ToNativePath(failure.path), Cause(failure)};
  LocalizedMessageBox(moment == SettingsWriteMoment::kTakingOver ? kTakeOverNotWrittenText : kChangesNotWrittenText,
                      MB_ICONWARNING, &args);
}
