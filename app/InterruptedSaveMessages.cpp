#include "app/InterruptedSaveMessages.h"

#include <string>

#include "foundation/LocalizedMessage.h"
#include "foundation/ModalServices.h"
#include "foundation/Paths.h"
#include "foundation/SaveFolderTrouble.h"
#include "platform/Fs.h"

namespace {

// The frame, and which save it holds.
constexpr int kHoldsOldSaveText = 350;
constexpr int kHoldsNewSaveText = 351;
constexpr int kNeverSavedText = 352;
// The frame, what could not be put right, and why.
constexpr int kLeftoverText = 353;

int TextOf(InterruptedSave::Outcome outcome) {
  switch (outcome) {
    case InterruptedSave::kOldSave: return kHoldsOldSaveText;
    case InterruptedSave::kNewSave: return kHoldsNewSaveText;
    case InterruptedSave::kNeverSaved: return kNeverSavedText;
    case InterruptedSave::kLeftover: return kLeftoverText;
  }
  return kLeftoverText;
}

}  // namespace

void TellInterruptedSaves(const std::vector<InterruptedSave>& saves, Window* owner) {
  for (const InterruptedSave& save : saves) {
    std::vector<FormatArg> args{fs::ToNativePath(save.frame)};
    if (save.outcome == InterruptedSave::kLeftover) {
      args.emplace_back(fs::ToNativePath(save.leftover));
      // What the folder refused, where the cause says something of it.
      args.emplace_back(SaveFolderTroubleText(save.error, GetFolderPart(save.leftover)));
    }
    const UINT icon = save.outcome == InterruptedSave::kLeftover ? MB_ICONHAND : MB_ICONWARNING;
    LocalizedMessageBox(TextOf(save.outcome), icon, &args, owner);
  }
}
