// The File menu's roads of the document: Save, the question before a changed document is given
// up, and the new and open commands that lead into the new-layout wizard.
#include <string>

#include "app/DialogService.h"
#include "app/FrameFolders.h"
#include "app/MainFrameLink.h"
#include "app/ZUFEditorApp.h"
#include "app/ZUFEditorAppInstance.h"
#include "app/ZUFEditorDoc.h"
#include "dialogs/WizardMode.h"
#include "foundation/SystemFolders.h"
#include "layout/LayoutManager.h"
#include "platform/Fs.h"

namespace {

// The chooser and the wizard belong to the main window.
QWidget* MainWindow() {
  MainFrameLink* link = GetMainFrameLink();
  return link ? link->GetMainWindow() : nullptr;
}

int EditableFrameType() {
  const CZUFEditorApp* app = GetZUFEditorApp();
  return app ? app->GetEditableFrameType() : 0;
}

// The last four characters, compared without regard to case.
bool EndsWith(const std::string& path, const char* ext) {
  return path.size() >= 4 && fs::EqualsNoCase(path.substr(path.size() - 4), ext);
}

bool InLegacyFolder(const std::string& path) {
  return IsWin2000OrLater() && IsInLegacyUDLFolder(path);
}

int RunSaveChooser(int mode) { return Dialogs().RunSelectSave(MainWindow(), mode); }

}  // namespace

BOOL CZUFEditorDoc::DoSave(const std::string*, BOOL replace) {
  const std::string path = GetPathName();
  const int visible = GetLayoutManager()->CountItems(-1, 1, nullptr);
  if (EndsWith(path, ".zuk")) {
    if (InLegacyFolder(path)) return RunSaveChooser(0);
    if (ValidateSavePath(".zuk", path.c_str(), TRUE) != kSavePathOk) return FALSE;
    return DoSaveAs(".zuk", &path, replace);
  }
  const char* ext = EndsWith(path, ".fdp")   ? ".fdp"
                    : EndsWith(path, ".usd") ? ".usd"
                    : EndsWith(path, ".usm") ? ".usm"
                                             : nullptr;
  // A frame without a visible item has nothing to save in its own kind: the chooser offers
  // what can be done.
  if (!ext || visible <= 0) return RunSaveChooser(0);
  const BOOL printFrame = std::string(ext) != ".fdp";
  if (!CheckBeforeSave(printFrame)) return FALSE;
  if (InLegacyFolder(path)) return RunSaveChooser(0);
  if (ValidateSavePath(ext, path.c_str(), TRUE) != kSavePathOk) return FALSE;
  return OnSaveDocument(path);
}

BOOL CZUFEditorDoc::SaveModified() {
  if (!IsModified()) return TRUE;
  switch (RunSaveChooser(1)) {
    case IDYES:
      return DoFileSave();
    case IDOK:  // the chooser saved
    case IDNO:  // the changes are given up
      return TRUE;
    default:
      // Cancel, or a question that could not be asked: the changes stay.
      return FALSE;
  }
}

void CZUFEditorDoc::OnFileNew() {
  if (EditableFrameType() == 1) return;
  if (!SaveModified()) return;
  Dialogs().RunNewWizard(MainWindow(), WIZARD_NEW_FRAME);
}

void CZUFEditorDoc::OnFileOpen() {
  if (!SaveModified()) return;
  Dialogs().RunNewWizard(MainWindow(), WIZARD_OPEN_FRAME);
}

void CZUFEditorDoc::OnFileNewDSC() {
  if (EditableFrameType() == 2) return;
  if (!SaveModified()) return;
  Dialogs().RunNewWizard(MainWindow(), WIZARD_NEW_DSC_FRAME);
}
