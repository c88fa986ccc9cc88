/*
 * Turns a failed picture load into one message: some results have a fixed text, others name the
 * file, and working copy failures are explained by the state of the temporary folder.
 */
#include "layout/PictureLoadMessage.h"

#include <vector>

#include "foundation/MessageFormat.h"
#include "foundation/TempTrouble.h"
#include "layout/ImageFrameItem.h"
#include "layout/LayoutServices.h"
#include "platform/Fs.h"

namespace {

constexpr int kTooLargeText = 146;
constexpr int kTooSmallText = 147;
constexpr int kUnreadableText = 25;
constexpr int kKindNotAvailableText = 242;

void ShowTempTrouble(TempTrouble trouble) {
  ShowLayoutMessage(TempTroubleTextId(trouble), MB_ICONHAND, {TempTroubleFolder()});
}

}  // namespace

void ShowPictureLoadFailure(int result, const std::string& file,
                            const fs::WriteFailure& workCopy) {
  switch (result) {
    case CImageFrameItem::kLoadOk:
      return;
    case CImageFrameItem::kLoadTooLarge:
      ShowLayoutMessage(kTooLargeText, MB_ICONHAND);
      return;
    case CImageFrameItem::kLoadTooSmall:
      ShowLayoutMessage(kTooSmallText, MB_ICONHAND);
      return;
    case CImageFrameItem::kLoadNotAvailable:
      ShowLayoutMessage(kKindNotAvailableText, MB_ICONHAND);
      return;
    case CImageFrameItem::kLoadNoWorkCopy:
      ShowWorkCopyFailure(workCopy);
      return;
    default:
      break;
  }
  // Without a name to fill in, even kLoadNoMemory gets the general text.
  if (file.empty()) {
    ShowLayoutMessage(kUnreadableText, MB_ICONHAND);
    return;
  }
  // As the user's file manager names it; a name without a native form as it stands.
  const std::string native = fs::ToNativePath(file);
  // Results without a case of their own, such as kLoadBadAspect, keep this text.
  int text = kUnreadablePictureNamedText;
  if (result == CImageFrameItem::kLoadUnreadable) text = kPictureNotReadableText;
  if (result == CImageFrameItem::kLoadNoMemory) text = kPictureWithoutMemoryText;
  ShowLayoutMessage(text, MB_ICONHAND, {native.empty() ? file : native});
}

void ShowWorkCopyFailure(const fs::WriteFailure& failure) {
  // The trouble is shown without a test for kNone, unlike in TellTempTrouble, so
  // FindWorkCopyTrouble has to return one that has a text.
  ShowTempTrouble(FindWorkCopyTrouble(failure));
}

BOOL TellTempTrouble(const fs::WriteFailure& failure) {
  const TempTrouble trouble = FindTempTrouble(failure);
  // The folder does not explain the failure; FALSE tells the caller that no message was shown.
  if (trouble == TempTrouble::kNone) return FALSE;
  ShowTempTrouble(trouble);
  return TRUE;
}
