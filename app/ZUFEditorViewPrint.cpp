// File > Print as the view runs it: the layout's checks, the wait box, the hand-over files, the
// start of the photo-printing program, and the input made meanwhile thrown away.
#include <string>

#include "app/PrintHandOff.h"
#include "app/SiblingApps.h"
#include "app/WaitPrintSettingDialog.h"
#include "app/ZUFEditorDoc.h"
#include "app/ZUFEditorView.h"
#include "foundation/ModalServices.h"
#include "layout/LayoutManager.h"

namespace {

constexpr int kTextTooManyPerRow = 165;
constexpr int kTextStringSize = 8;
constexpr int kTextNothingToPrint = 9;
constexpr int kTextHandOverFailed = 23;
constexpr int kTextProgramNotStarted = 290;

}  // namespace

void CZUFEditorView::OnFilePrint() {
  CLayoutManager* lm = GetLayoutManager();
  if (!lm || !m_pDocument) return;
  if (!lm->CheckItemsPerRow()) {
    ShowLocalizedMessage(kTextTooManyPerRow, MB_ICONERROR);
    return;
  }
  if (!lm->CheckStringItemSizes()) {
    ShowLocalizedMessage(kTextStringSize, MB_ICONERROR);
    return;
  }
  if (lm->CountPrintableItems() == -1) {
    ShowLocalizedMessage(kTextNothingToPrint, MB_ICONERROR);
    return;
  }
  // Without the program registered there is nowhere to print: nothing is said.
  std::string program;
  if (!GetVellomaticPath(program) || program.empty()) return;

  int failure = 0;
  {
    CWaitPrintSettingDialog wait;
    wait.CreateModeless(this);
    std::string udoPath;
    if (!m_pDocument->PrepareHandOver(udoPath)) {
      failure = kTextHandOverFailed;
    } else if (!StartPrintingProgram(program, udoPath)) {
      failure = kTextProgramNotStarted;
    }
    DispatchPendingDroppingInput();
  }
  // Told once the wait box is gone.
  if (failure) ShowLocalizedMessage(failure, MB_ICONERROR);
}
