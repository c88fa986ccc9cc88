/*
 * Lists the ways of saving that suit the active document and carries out the one confirmed.
 * OnInitDialog gathers facts about the document and the settings, and BuildSaveChoices turns them
 * into choice numbers whose captions fill the combo box. From then on the caption shown is the
 * key: IdentifyChoice maps it back to its number, which selects both the description and the
 * branch OnYes takes. Saves and nested dialogs run before EndDialog, so their outcome becomes this
 * dialog's result.
 */
#include "dialogs/SelectSaveDialog.h"

#include <QComboBox>
#include <QPainter>

#include "Script/LocalizeScript.h"
#include "app/ActiveDocument.h"
#include "app/FrameFolders.h"
#include "app/ReadOnlyTextBox.h"
#include "app/ZUFEditorAppInstance.h"
#include "app/ZUFEditorDoc.h"
#include "dialogs/CornerPicture.h"
#include "dialogs/DataExchange.h"
#include "dialogs/SaveAsPackagedZUFDialog.h"
#include "dialogs/SaveChoices.h"
#include "dialogs/VLRegistDialog.h"
#include "foundation/FoundationServices.h"
#include "foundation/Localizers.h"
#include "foundation/SystemFolders.h"
#include "foundation/Text.h"
#include "layout/InsertImageFrameItem.h"
#include "layout/LayoutManager.h"
#include "platform/AsciiCase.h"

namespace {

std::string Caption(int id) {
  std::string text;
  CLocalizeScript().GetCaption(id, &text);
  return text;
}

// Without an installed application, a default-constructed one supplies the setting's default.
int EnableRegisterTo() {
  const CZUFEditorApp* app = GetZUFEditorApp();
  return app ? app->GetEnableRegisterTo() : CZUFEditorApp().GetEnableRegisterTo();
}

// "Frame.ZUK" gives ".zuk". A shorter path comes back whole, and "a.jpeg" gives "jpeg", which
// matches none of the extensions compared.
std::string LastFourLower(const std::string& path) {
  return ascii::Lower(path.size() >= 4 ? path.substr(path.size() - 4) : path);
}

}  // namespace

CSelectSaveDialog::CSelectSaveDialog(int mode, QWidget* parent)
    : CDialog(kTemplateId, parent), m_nMode(mode > 1 ? 0 : mode) {}

QWidget* CSelectSaveDialog::CreateControlWidget(const ControlTemplate& t) {
  if (t.id != kDescriptionId) return CDialog::CreateControlWidget(t);
  return new CReadOnlyTextBox(this);
}

// Only m_nSelected follows the index; the description and OnYes go by the text shown.
void CSelectSaveDialog::DoDataExchange(CDataExchange* dx) { DDX_CBIndex(dx, kListId, m_nSelected); }

BOOL CSelectSaveDialog::OnInitDialog() {
  CDialog::OnInitDialog();
  if (m_nMode == 0)
    if (QWidget* no = GetDlgItemWidget(IDNO)) no->hide();
  LocalizeDialog(m_nMode == 0 ? kTemplateId : kQuestionSection, this, GetLocalizeFilePath(),
                 GetUIFont());
  m_picture.LoadBitmapResource(kBitmapId, devicePixelRatioF());

  SaveChoiceFacts facts;
  facts.mode = m_nMode;
  facts.enableRegisterTo = EnableRegisterTo();
  facts.cardDrives = GetAppSettings().GetEnableMemoryCardDrive() != 0;
  // With no active document the path, item and camera facts keep their defaults, and the list is
  // still built.
  if (CZUFEditorDoc* doc = GetActiveDocument()) {
    facts.path = doc->GetPathName();
    if (const CLayoutManager* layout = doc->GetLayoutManager()) {
      facts.visibleItems = layout->CountItems(-1, 1, nullptr);
      facts.hasInsertFrame = layout->CountItems(-1, -1, RUNTIME_CLASS(CInsertImageFrameItem)) > 0;
    }
    facts.cameraSet = doc->IsDSCFrame() != FALSE;
    facts.inLegacySharedFolder = IsWin2000OrLater() && IsInLegacyUDLFolder(facts.path);
  }
  m_bCameraSet = facts.cameraSet;
  m_choices = BuildSaveChoices(facts);
  if (auto* list = GetDlgItemAs<QComboBox>(kListId)) {
    list->clear();
    for (int choice : m_choices) list->addItem(QString::fromStdString(Caption(choice)));
  }
  // The index can be applied only once the list has its items, and ShowDescription reads the text
  // that this selection puts in the box.
  m_nSelected = 0;
  UpdateData(FALSE);
  ShowDescription();
  return TRUE;
}

// Compares whole captions, exactly, so the text must come from the same localization that filled
// the list.
int CSelectSaveDialog::IdentifyChoice(const std::string& text) {
  for (int id = kSaveUnderCurrentName; id <= kRegisterCard; ++id)
    if (Caption(id) == text) return id;
  return 0;
}

void CSelectSaveDialog::ShowDescription() {
  const int choice = IdentifyChoice(GetDlgItemText(kListId));
  // An unrecognized text leaves the description as it was.
  if (!choice) return;
  std::string text = Caption(SaveChoiceDescription(choice, m_bCameraSet));
  // Captions carry line breaks in escaped form; they become real ones before the text is shown.
  UnescapeNewline(&text);
  SetDlgItemText(kDescriptionId, text);
}

BOOL CSelectSaveDialog::OnCommand(int id, int code) {
  if (id == kListId && code == CBN_SELCHANGE) {
    ShowDescription();
    return TRUE;
  }
  if (code == BN_CLICKED && id == IDYES) {
    OnYes();
    return TRUE;
  }
  if (code == BN_CLICKED && id == IDNO) {
    // In mode 0 the button is hidden; a No that still arrives is swallowed and the dialog stays
    // open.
    if (m_nMode == 1) EndDialog(IDNO);
    return TRUE;
  }
  return CDialog::OnCommand(id, code);
}

// A ".zuk" path goes straight to DoSaveAs, which gets the name and so need not ask for one. The
// three other extensions must pass CheckBeforeSave, with 0 for ".fdp" and 1 for ".usd" and ".usm",
// and then ValidateSavePath, where any result but 0 stops the save. A document without a path has
// no matching extension and ends as IDCANCEL.
int CSelectSaveDialog::SaveUnderCurrentName() {
  CZUFEditorDoc* doc = GetActiveDocument();
  if (!doc) return IDCANCEL;
  const std::string path = doc->GetPathName();
  const std::string ext = LastFourLower(path);
  if (ext == ".zuk") return doc->DoSaveAs(".zuk", &path, FALSE) ? IDOK : IDCANCEL;
  if (ext != ".fdp" && ext != ".usd" && ext != ".usm") return IDCANCEL;
  if (!doc->CheckBeforeSave(ext == ".fdp" ? 0 : 1)) return IDCANCEL;
  if (doc->ValidateSavePath(ext.c_str(), path.c_str(), TRUE) != 0) return IDCANCEL;
  return doc->OnSaveDocument(path) ? IDOK : IDCANCEL;
}

void CSelectSaveDialog::OnYes() {
  const int choice = IdentifyChoice(GetDlgItemText(kListId));
  // Yes does nothing while the text matches no choice; every branch below closes the dialog.
  if (!choice) return;
  CZUFEditorDoc* doc = GetActiveDocument();
  switch (choice) {
    case kSaveUnderCurrentName:
      EndDialog(SaveUnderCurrentName());
      return;
    case kSaveAsDocument:
      UpdateData(TRUE);
      // The document asks for the name itself and takes it as its path name.
      EndDialog(doc && doc->DoSaveAs(".zuk", nullptr, TRUE) ? IDOK : IDCANCEL);
      return;
    case kSaveAsPackaged: {
      // The check takes the same argument as for ".fdp" above; registration below uses the 1 of
      // ".usd" and ".usm".
      if (!doc || !doc->CheckBeforeSave(0)) {
        EndDialog(IDCANCEL);
        return;
      }
      UpdateData(TRUE);
      CSaveAsPackagedZUFDialog packaged(this);
      EndDialog(packaged.DoModal() == IDOK ? IDOK : IDCANCEL);
      return;
    }
    default: {
      if (!doc || !doc->CheckBeforeSave(1)) {
        EndDialog(IDCANCEL);
        return;
      }
      UpdateData(TRUE);
      // Shared registration is mode 0 and card registration mode 1; whatever other choice gets
      // this far is mode 2.
      const int mode = choice == kRegisterShared ? 0 : choice == kRegisterCard ? 1 : 2;
      CVLRegistDialog regist(mode, this);
      // Only a registration that saved counts; -1 (card drives off) saved nothing.
      EndDialog(regist.DoModal() == IDOK ? IDOK : IDCANCEL);
      return;
    }
  }
}

void CSelectSaveDialog::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  DrawCornerPicture(&painter, &m_picture, height());
}
