#include "app/InterruptedSaveMessages.h"

#include <string>

#include <QCoreApplication>
#include <QEventLoop>

#include "foundation/LocalizedMessage.h"
#include "foundation/ModalServices.h"
#include "foundation/Paths.h"
#include "foundation/SaveFolderTrouble.h"
#include "foundation/SaveJournal.h"
#include "platform/Fs.h"

namespace {

// The frame, and which save it holds.
constexpr int kHoldsOldSaveText = 350;
constexpr int kHoldsNewSaveText = 351;
constexpr int kNeverSavedText = 352;
// The frame, what could not be put right, and why.
constexpr int kLeftoverText = 353;
// The frame, the journal not obeyed, and why (a text of its own per refusal).
constexpr int kRefusedText = 343;
constexpr int kClimbsText = 344;
constexpr int kAbsoluteText = 345;
constexpr int kDriveText = 346;
constexpr int kLinkText = 347;
constexpr int kOtherShapeText = 348;
constexpr int kOwnerText = 349;
// The frame, which another program is saving: nothing was read or changed.
constexpr int kBusyText = 357;
// The frame, and the folder its old files were left in, or the folder they went back to.
constexpr int kKeptText = 359;
constexpr int kPutBackText = 361;
// The frame, and the staging folder left as it is: it holds what no record proves the save's.
constexpr int kUnprovenText = 362;
// The frame, which is as it was before the save cut off began.
constexpr int kUnchangedText = 363;
constexpr int kNoIdentitiesText = 364;
constexpr int kDamagedText = 365;

int TextOf(InterruptedSave::Outcome outcome) {
  switch (outcome) {
    case InterruptedSave::kOldSave: return kHoldsOldSaveText;
    case InterruptedSave::kNewSave: return kHoldsNewSaveText;
    case InterruptedSave::kNeverSaved: return kNeverSavedText;
    case InterruptedSave::kLeftover: return kLeftoverText;
    case InterruptedSave::kRefused: return kRefusedText;
    case InterruptedSave::kKept: return kKeptText;
    case InterruptedSave::kPutBack: return kPutBackText;
    case InterruptedSave::kBusy: return kBusyText;
    case InterruptedSave::kUnproven: return kUnprovenText;
    case InterruptedSave::kUnchanged: return kUnchangedText;
  }
  return kLeftoverText;
}

int RefusalText(int refusal) {
  switch (static_cast<savejournal::Refusal>(refusal)) {
    case savejournal::Refusal::kClimbs: return kClimbsText;
    case savejournal::Refusal::kAbsolute: return kAbsoluteText;
    case savejournal::Refusal::kDrive: return kDriveText;
    case savejournal::Refusal::kLink: return kLinkText;
    case savejournal::Refusal::kOwner: return kOwnerText;
    case savejournal::Refusal::kUnproven: return kNoIdentitiesText;
    case savejournal::Refusal::kDamaged: return kDamagedText;
    case savejournal::Refusal::kOther:
    case savejournal::Refusal::kNone: break;
  }
  return kOtherShapeText;
}

}  // namespace

bool AnotherRunIsSaving(const std::vector<InterruptedSave>& saves) {
  for (const InterruptedSave& save : saves) {
    if (save.outcome == InterruptedSave::kBusy) return true;
  }
  return false;
}

void TellInterruptedSaves(const std::vector<InterruptedSave>& saves, Window* owner) {
  for (const InterruptedSave& save : saves) {
    std::vector<FormatArg> args{fs::ToNativePath(save.frame)};
    UINT icon = MB_ICONWARNING;
    switch (save.outcome) {
      case InterruptedSave::kLeftover:
        args.emplace_back(fs::ToNativePath(save.leftover));
        // What the folder refused, where the cause says something of it.
        args.emplace_back(SaveFolderTroubleText(save.error, GetFolderPart(save.leftover)));
        icon = MB_ICONHAND;
        break;
      case InterruptedSave::kRefused:
        args.emplace_back(fs::ToNativePath(save.leftover));
        args.emplace_back(LocalizedText(RefusalText(save.refusal), {}));
        icon = MB_ICONHAND;
        break;
      case InterruptedSave::kKept:
      case InterruptedSave::kPutBack:
      case InterruptedSave::kUnproven:
        args.emplace_back(fs::ToNativePath(save.leftover));
        break;
      default:
        break;
    }
    LocalizedMessageBox(TextOf(save.outcome), icon, &args, owner);
  }
}

std::function<void()> WhileWaitingForAnotherRun() {
  return [] { QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents); };
}
