/*
 * Turns a failed settings write into words for the user. The dialog path takes its text from the
 * moment and its cause from the file's present state or the failure, while the line for standard
 * error needs no user interface and uses the system's own wording.
 */
#include "app/SettingsWriteMessages.h"

#include <cstring>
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
constexpr int kLastRunsChangesNotWrittenText = 387;
// The cause for a file that is read-only itself, where the folder's causes say nothing.
constexpr int kReadOnlyFileText = 382;

std::string Cause(const std::string& settingsFile, const fs::WriteFailure& failure) {
  fs::FileInfo info;
  // Looked at first and afresh, since a read-only file can sit in a writable folder. A folder
  // standing at that path falls through to the folder causes.
  if (fs::GetFileInfo(settingsFile, &info) && !info.isDirectory && info.readOnly)
    return LocalizedText(kReadOnlyFileText, {});
  // A failure that names no path is blamed on the settings file's own folder.
  return SaveFolderTroubleText(failure.error, GetFolderPart(failure.path.empty() ? settingsFile : failure.path));
}

int TextOf(SettingsWriteMoment moment) {
  switch (moment) {
    case SettingsWriteMoment::kTakingOver: return kTakeOverNotWrittenText;
    case SettingsWriteMoment::kSavingChanges: return kChangesNotWrittenText;
    case SettingsWriteMoment::kLastRunsChanges: return kLastRunsChangesNotWrittenText;
  }
  return kChangesNotWrittenText;
}

}  // namespace

void TellSettingsNotWritten(const std::string& settingsFile, const fs::WriteFailure& failure,
                            SettingsWriteMoment moment) {
  // The order counts: file first, cause second, for all three texts.
  const std::vector<FormatArg> args{fs::ToNativePath(settingsFile), Cause(settingsFile, failure)};
  LocalizedMessageBox(TextOf(moment), MB_ICONWARNING, &args);
}

std::string SettingsNotWrittenLine(const std::string& settingsFile, const fs::WriteFailure& failure) {
  return "ZUFEditor: the settings changed in this run were not saved: " + fs::ToNativePath(settingsFile) + ": " +
         std::strerror(failure.error) + "\n";
}
