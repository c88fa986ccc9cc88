/*
 * Saves the active document under a name the user types, into the current UDL folder in mode 0 or
 * onto a drive picked from a list in modes 1 and 2. OnInitDialog lists the drives and proposes a
 * name, EnableOk keeps the OK button in step with the typing, and OnOK turns name and drive into a
 * target path. CheckTarget must accept that path before the document is saved, and its refusals
 * leave the dialog open. Whether the document is a camera set is read once in OnInitDialog and
 * decides the name's length, its check and the files examined.
 */
#include "dialogs/VLRegistDialog.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPainter>
#include <list>

#include "Script/LocalizeScript.h"
#include "app/ActiveDocument.h"
#include "app/FrameFolders.h"
#include "app/SiblingApps.h"
#include "app/SingleByteEdit.h"
#include "app/ZUFEditorAppInstance.h"
#include "app/ZUFEditorDoc.h"
#include "dialogs/CornerPicture.h"
#include "dialogs/DataExchange.h"
#include "dialogs/DriveBoxWidth.h"
#include "dialogs/FrameNameProposal.h"
#include "dialogs/FrameNameRefusal.h"
#include "dialogs/RegistrationTarget.h"
#include "foundation/Folders.h"
#include "foundation/FrameFolderChecks.h"
#include "foundation/FoundationServices.h"
#include "foundation/LocalizedMessage.h"
#include "foundation/ModalServices.h"
#include "foundation/Paths.h"
#include "platform/AsciiCase.h"
#include "platform/Fs.h"

namespace {

constexpr int kBitmapIds[3] = {503, 504, 525};
constexpr int kCameraNoteTextId = 159;
constexpr int kSiblingBusyMessage = 195;
constexpr int kCardFullMessage = 176;
constexpr int kCameraUsesMessage = 262;
constexpr int kSetPageMessage = 265;
constexpr int kSetNameLengthMessage = 243;
constexpr int kNameInUseMessage = 12;
constexpr int kOverwriteQuestion = 196;
// Text 198 with the read-only file's name.
constexpr int kReadOnlyNamedMessage = 355;

void Refuse(int textId, Window* owner) { LocalizedMessageBox(textId, MB_OK | MB_ICONERROR, nullptr, owner); }

bool Exists(const std::string& path) { return FileExists(path) || FolderExists(path); }

// The first program counts only when a path for it is found as well; the second is asked about
// only when the first is not busy.
bool SiblingBusy() {
  std::string path;
  const bool vellomatic = GetVellomaticPath(path) && !path.empty() && IsVellomaticRunning();
  return vellomatic || IsDorrimelRunning();
}

// Without an application object a temporary one answers, which gives the value a newly made object
// holds.
int EnableMemoryCardDrive() {
  const CZUFEditorApp* app = GetZUFEditorApp();
  return app ? app->GetEnableMemoryCardDrive() : CZUFEditorApp().GetEnableMemoryCardDrive();
}

}  // namespace

// A mode outside 0 to 2 becomes 0, so m_nMode can index kBitmapIds without a further check.
CVLRegistDialog::CVLRegistDialog(int mode, QWidget* parent)
    : CDialog(kTemplateId, parent), m_nMode(mode < 0 || mode > 2 ? 0 : mode) {}

void CVLRegistDialog::DoDataExchange(CDataExchange* dx) {
  DDX_Text(dx, kNameId, m_strName);
  DDX_CBIndex(dx, kDriveListId, m_nDrive);
}

QWidget* CVLRegistDialog::CreateControlWidget(const ControlTemplate& t) {
  // Names are typed in single-byte characters.
  if (t.id == kNameId) return new CSingleByteEdit(this);
  return CDialog::CreateControlWidget(t);
}

BOOL CVLRegistDialog::OnInitDialog() {
  CDialog::OnInitDialog();
  Localize(GetUIFont());
  m_picture.LoadBitmapResource(kBitmapIds[m_nMode], devicePixelRatioF());
  CZUFEditorDoc* doc = GetActiveDocument();
  m_bCameraSet = doc && doc->IsDSCFrame();
  if (auto* edit = GetDlgItemAs<QLineEdit>(kNameId)) {
    // A camera set's name gets "_0" added, so six typed characters come to the same eight that a
    // single frame may have.
    edit->setMaxLength(m_bCameraSet ? 6 : 8);
  }
  if (m_nMode == 0) {
    if (QWidget* list = GetDlgItemWidget(kDriveListId)) list->hide();
    if (QWidget* label = GetDlgItemWidget(kDriveLabelId)) label->hide();
  } else {
    // With card drives switched off the dialog ends at once with -1, a result distinct from
    // IDCANCEL, before any drive is listed.
    if (!EnableMemoryCardDrive()) {
      EndDialog(-1);
      return TRUE;
    }
    m_drives.clear();
    for (const DriveRoot& d : GetDriveRoots()) {
      const char letter = ascii::ToUpper(d.root.empty() ? '\0' : d.root[0]);
      // An empty root has become the character 0 and drops out here, together with A and B.
      if (letter < 'C' || letter > 'Z') continue;
      if (d.type != DRIVE_REMOVABLE && d.type != DRIVE_FIXED) continue;
      m_drives.push_back(std::string(1, letter) + ":\\");
    }
    // The rows must keep the order of m_drives, because OnOK uses the selected row as an index
    // into it.
    if (auto* list = GetDlgItemAs<QComboBox>(kDriveListId)) {
      list->clear();
      // Shown as the folder it stands for, as every path the user sees.
      for (const std::string& drive : m_drives) {
        const std::string native = fs::ToNativePath(drive);
        list->addItem(QString::fromStdString(native.empty() ? drive : native));
      }
      WidenToShowEveryEntry(list, GetDlgItemWidget(IDCANCEL));
    }
    m_nDrive = 0;
  }
  if (doc) {
    // The proposal is tried against the same document methods that CheckTarget calls later, chosen
    // by the kind of frame.
    m_strName = ProposeFrameName(doc->GetPathName(), m_bCameraSet, [doc, this](const std::string& name) {
      return m_bCameraSet ? doc->CheckDSCFrameName(name.c_str())
                          : doc->CheckSingleFrameName(name.c_str());
    });
  }
  UpdateData(FALSE);
  // OnCommand skips EnableOk while the controls are being loaded, so the button's first state is
  // set here.
  if (QWidget* ok = GetDlgItemWidget(IDOK)) ok->setEnabled(!m_strName.empty());
  if (m_bCameraSet) {
    std::string note;
    CLocalizeScript().GetCaption(kCameraNoteTextId, &note);
    SetDlgItemText(kCameraNoteId, note);
    SetDlgItemText(kSuffixId, "_0");
  } else {
    SetDlgItemText(kSuffixId, "");
  }
  // The dialog asks for a name: what the user types at once goes there.
  GotoDlgCtrl(kNameId);
  return TRUE;
}

// Reads the field itself, since typing does not change m_strName. For a camera set ABCDE keeps OK
// disabled and ABCDEF enables it.
void CVLRegistDialog::EnableOk() {
  const std::string name = GetDlgItemText(kNameId);
  const bool ok = !name.empty() && (!m_bCameraSet || name.size() == 6);
  if (QWidget* button = GetDlgItemWidget(IDOK)) button->setEnabled(ok);
}

BOOL CVLRegistDialog::OnCommand(int id, int code) {
  if (id == kNameId && code == EN_CHANGE) {
    if (!IsLoading()) EnableOk();
    return TRUE;
  }
  return CDialog::OnCommand(id, code);
}

// For names that have to be given up; SelectName is for a name that can be mended. Member and
// field are emptied together so that they agree.
void CVLRegistDialog::ClearName() {
  m_strName.clear();
  SetDlgItemText(kNameId, "");
  if (QWidget* edit = GetDlgItemWidget(kNameId)) edit->setFocus();
}

void CVLRegistDialog::SelectName() {
  if (auto* edit = GetDlgItemAs<QLineEdit>(kNameId)) {
    edit->setFocus();
    edit->selectAll();
  }
}

void CVLRegistDialog::OnOK() {
  // Set again only after CheckTarget has passed, so a refused attempt leaves no target behind.
  m_strTarget.clear();
  if (m_nMode == 0 && SiblingBusy()) {
    Refuse(kSiblingBusyMessage, this);
    return;
  }
  if (!UpdateData(TRUE)) return;
  CZUFEditorDoc* doc = GetActiveDocument();
  std::string shared;
  if (!doc || (m_nMode == 0 && !GetCurrentUDLFolder(shared))) {
    // Nowhere to save: nothing was saved, so the save is not reported as done.
    EndDialog(IDCANCEL);
    return;
  }
  std::string drive;
  if (m_nMode != 0) {
    // A list without a selection gives -1, as when no drive was found; OK then does nothing.
    if (m_nDrive < 0 || m_nDrive >= static_cast<int>(m_drives.size())) return;
    drive = m_drives[static_cast<std::size_t>(m_nDrive)];
  }
  const std::string target = RegistrationTargetPath(m_nMode, shared, drive, m_strName, m_bCameraSet);
  // A full card ends the dialog, while CheckTarget's refusals keep it open for another name.
  if (m_nMode != 0 && IsCardFull(m_nMode, CountCardFrames(drive, m_nMode == 2), m_bCameraSet)) {
    Refuse(kCardFullMessage, this);
    EndDialog(IDCANCEL);
    return;
  }
  if (!CheckTarget(target, drive)) return;
  m_strTarget = target;
  BOOL saved = FALSE;
  {
    // The inner block ends the wait cursor before the dialog closes.
    CWaitCursor wait;
    saved = doc->OnSaveDocument(target);
  }
  // The document reports its own failures; a save that did not happen is not reported as done.
  EndDialog(saved ? IDOK : IDCANCEL);
}

// Relies on OnOK having found a document, so doc is not tested here. The drive is empty in mode 0
// and is used only for a camera set in the other modes.
BOOL CVLRegistDialog::CheckTarget(const std::string& target, const std::string& drive) {
  CZUFEditorDoc* doc = GetActiveDocument();
  const auto refuseAndClear = [this](int textId) {
    Refuse(textId, this);
    ClearName();
    return FALSE;
  };
  if (m_nMode != 0 && m_bCameraSet) {
    std::list<std::string> used;
    doc->GetMemoryCardFrameNames(drive.c_str(), used);
    // The comparison is exact and covers the whole path in lower case, so only entries in that
    // same form match.
    const std::string lower = ascii::Lower(target);
    for (const std::string& name : used)
      if (name == lower) return refuseAndClear(kCameraUsesMessage);
  }
  // Replacing a single frame that a set refers to would alter the set's page, so the name is
  // refused before any overwriting is offered.
  if (!m_bCameraSet && m_nMode != 2 && IsReferencedByFrameSet(target))
    return refuseAndClear(kSetPageMessage);
  if (m_bCameraSet && m_strName.size() != 6) return refuseAndClear(kSetNameLengthMessage);
  const std::string checked = m_bCameraSet ? m_strName + "_0" : m_strName;
  const int refusal = m_bCameraSet ? doc->CheckDSCFrameName(checked.c_str())
                                   : doc->CheckSingleFrameName(checked.c_str());
  // A positive code is reported with the typed name, a negative one with the name as checked; for
  // a camera set these are ABCDEF and ABCDEF_0.
  if (refusal != 0) {
    // The message says what the name must be; the name stays, selected, to be mended.
    ShowRegistrationNameRefusal(refusal, refusal > 0 ? m_strName : checked, m_bCameraSet, this);
    SelectName();
    return FALSE;
  }
  const std::string companion = doc->GetCompanionFolder(target);
  const std::vector<std::string> pages =
      m_bCameraSet ? FrameSetPagePaths(GetFolderPart(target), m_strName) : std::vector<std::string>{};
  // Only an existing target leads to the overwrite question. Without one, a companion folder or
  // page already standing under these names refuses the name outright.
  if (FileExists(target)) {
    // The question names the file it would replace.
    const std::vector<FormatArg> replaced{fs::ToNativePath(target)};
    // MB_DEFBUTTON2 makes No the default, so a stray Enter replaces nothing. No also leaves the
    // typed name in place.
    if (LocalizedMessageBox(kOverwriteQuestion, MB_YESNO | MB_ICONWARNING | MB_DEFBUTTON2, &replaced,
                            this) != IDYES)
      return FALSE;
  } else {
    if (Exists(companion)) return refuseAndClear(kNameInUseMessage);
    for (const std::string& page : pages)
      if (Exists(page)) return refuseAndClear(kNameInUseMessage);
  }
  // The read-only file is named; the helpers of a save, cut off or another user's, are none of
  // the frame's files.
  std::string readOnly = IsReadOnlyFile(target) ? target : std::string();
  // Target, companion folder and pages are searched in turn and the first hit is kept, so the
  // message names one file. This also runs after a Yes to overwriting, which does not lift the
  // read-only state.
  if (readOnly.empty()) FindReadOnlyFrameFile(companion, &readOnly);
  for (const std::string& page : pages) {
    if (readOnly.empty() && IsReadOnlyFile(page)) readOnly = page;
  }
  if (!readOnly.empty()) {
    const std::vector<FormatArg> args{fs::ToNativePath(readOnly)};
    LocalizedMessageBox(kReadOnlyNamedMessage, MB_OK | MB_ICONERROR, &args, this);
    ClearName();
    return FALSE;
  }
  return TRUE;
}

void CVLRegistDialog::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  DrawCornerPicture(&painter, &m_picture, height());
}
