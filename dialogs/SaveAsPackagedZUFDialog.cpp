/*
 * Runs the packaged save from proposal to written file. Opening the dialog fixes whether the
 * layout is a camera frame set, and that flag then steers the name's length, the check used and
 * the "_0" ending. The folder lives only in m_strFolder, set by the proposal or the folder chooser
 * and painted by hand, while the name moves between its edit and m_strName through UpdateData. OK
 * takes the name, has the target accepted and only then lets the document save.
 */
#include "dialogs/SaveAsPackagedZUFDialog.h"

#include <QLineEdit>
#include <QPainter>

#include "Script/LocalizeScript.h"
#include "app/ActiveDocument.h"
#include "app/SingleByteEdit.h"
#include "app/ZUFEditorDoc.h"
#include "dialogs/CornerPicture.h"
#include "dialogs/DataExchange.h"
#include "dialogs/FrameNameProposal.h"
#include "dialogs/FrameNameRefusal.h"
#include "foundation/BrowseForFolder.h"
#include "foundation/Folders.h"
#include "foundation/FoundationServices.h"
#include "foundation/LocalizedMessage.h"
#include "foundation/ModalServices.h"
#include "platform/Fs.h"
#include "platform/gdi/Font.h"

namespace {

constexpr int kCameraNoteTextId = 159;
constexpr int kSharedFolderMessage = 167;
constexpr int kOverwriteQuestion = 205;
constexpr int kPathTooLongMessage = 21;
// Text 180 with the read-only file's name.
constexpr int kReadOnlyNamedMessage = 354;

std::string WithoutTrailingSlash(std::string folder) {
  // A drive root such as "D:\" is three characters long and keeps its backslash, because "D:"
  // alone means the drive's current folder. "D:\Work\" becomes "D:\Work".
  if (folder.size() > 3 && folder.back() == '\\') folder.pop_back();
  return folder;
}

}  // namespace

CSaveAsPackagedZUFDialog::CSaveAsPackagedZUFDialog(QWidget* parent) : CDialog(kTemplateId, parent) {}

void CSaveAsPackagedZUFDialog::DoDataExchange(CDataExchange* dx) { DDX_Text(dx, kNameId, m_strName); }

QWidget* CSaveAsPackagedZUFDialog::CreateControlWidget(const ControlTemplate& t) {
  // Names are typed in single-byte characters.
  if (t.id == kNameId) return new CSingleByteEdit(this);
  return CDialog::CreateControlWidget(t);
}

BOOL CSaveAsPackagedZUFDialog::OnInitDialog() {
  CDialog::OnInitDialog();
  Localize(GetUIFont());
  m_picture.LoadBitmapResource(kBitmapId, devicePixelRatioF());
  CZUFEditorDoc* doc = GetActiveDocument();
  m_bCameraSet = doc && doc->IsDSCFrame();
  if (auto* edit = GetDlgItemAs<QLineEdit>(kNameId)) {
    // A set's six characters and the "_0" added on OK make eight, the same limit as a single
    // frame's name.
    edit->setMaxLength(m_bCameraSet ? 6 : 8);
  }
  // OK starts disabled and stays so until EnableOk finds a usable name, so an empty proposal
  // leaves it off.
  if (QWidget* ok = GetDlgItemWidget(IDOK)) ok->setEnabled(false);
  const std::string path = doc ? doc->GetPathName() : std::string();
  // Zero means the name is accepted, as in AcceptTarget. Without a document the answer is 1, so no
  // name passes.
  const FrameNameCheck check = [doc, this](const std::string& name) {
    if (!doc) return 1;
    return m_bCameraSet ? doc->CheckDSCFrameName(name.c_str())
                        : doc->CheckSingleFrameName(name.c_str());
  };
  const PackagedSaveProposal proposal =
      ProposePackagedSave(path, m_bCameraSet, !path.empty() && IsInSharedFrameFolder(path),
                          DocumentsFolderWithoutSlash(), check);
  m_strFolder = proposal.folder;
  if (!proposal.name.empty()) {
    m_strName = proposal.name;
    // FALSE copies m_strName into the edit. This must come before EnableOk, which reads the edit
    // and not the member.
    UpdateData(FALSE);
    EnableOk();
  }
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

void CSaveAsPackagedZUFDialog::EnableOk() {
  const std::string name = GetDlgItemText(kNameId);
  const bool ok = !name.empty() && (!m_bCameraSet || name.size() == 6);
  if (QWidget* button = GetDlgItemWidget(IDOK)) button->setEnabled(ok);
}

BOOL CSaveAsPackagedZUFDialog::OnCommand(int id, int code) {
  // Each change of the name decides anew whether OK can be pressed.
  if (id == kNameId && code == EN_CHANGE) {
    EnableOk();
    return TRUE;
  }
  if (id == kFolderButtonId && code == BN_CLICKED) {
    OnChooseFolder();
    return TRUE;
  }
  return CDialog::OnCommand(id, code);
}

void CSaveAsPackagedZUFDialog::OnChooseFolder() {
  std::string chosen;
  // Cancel keeps the folder as it was.
  if (!BrowseForFolder(&chosen, this, m_strFolder.c_str())) return;
  chosen = WithoutTrailingSlash(chosen);
  // The shared-folder test is also used on a document's full path, so the folder is given a
  // closing backslash to read as a location inside itself: "D:\Work" is tested as "D:\Work\". A
  // root already has one, and an empty choice stays empty.
  const std::string probe = chosen.empty() || chosen.back() == '\\' ? chosen : chosen + "\\";
  if (IsInSharedFrameFolder(probe)) {
    LocalizedMessageBox(kSharedFolderMessage, MB_OK | MB_ICONERROR, nullptr, this);
    return;
  }
  // Reached only by a folder that passed, so a refused one leaves the earlier folder in force. The
  // repaint is needed because paintEvent draws the folder's text.
  m_strFolder = chosen;
  update();
}

void CSaveAsPackagedZUFDialog::ClearName() {
  // Member and edit are emptied together, so that a later UpdateData in either direction cannot
  // bring the refused name back.
  m_strName.clear();
  SetDlgItemText(kNameId, "");
  if (QWidget* edit = GetDlgItemWidget(kNameId)) edit->setFocus();
}

void CSaveAsPackagedZUFDialog::OnOK() {
  // Cleared first, so that an OK which stops early does not leave the target of an earlier one in
  // GetTargetPath.
  m_strTarget.clear();
  // Fills m_strName from the edit; AcceptTarget builds the target from that member.
  if (!UpdateData(TRUE)) return;
  CZUFEditorDoc* doc = GetActiveDocument();
  if (!doc) {
    EndDialog(IDCANCEL);
    return;
  }
  if (!AcceptTarget(doc)) return;
  BOOL saved = FALSE;
  {
    // The inner block ends the wait cursor before the dialog closes.
    CWaitCursor wait;
    saved = doc->OnSaveDocument(m_strTarget);
  }
  // The document reports its own failures; a save that did not happen is not reported as done.
  EndDialog(saved ? IDOK : IDCANCEL);
}

// The checks run in order: name rules, overwrite question, path length, read-only file. Answering
// No to the question keeps the typed name for another try, while the other refusals clear it.
// m_strTarget is set only when all have passed.
BOOL CSaveAsPackagedZUFDialog::AcceptTarget(CZUFEditorDoc* doc) {
  std::string folder = m_strFolder;
  // Adds the backslash only where it is missing, as a root folder keeps its own. For a set named
  // "ABCDEF", "D:\Work" leads to "D:\Work\ABCDEF_0.fdp".
  if (folder.empty() || folder.back() != '\\') folder += '\\';
  const std::string name = m_bCameraSet ? m_strName + "_0" : m_strName;
  const std::string target = folder + name + ".fdp";

  const int refusal = m_bCameraSet ? doc->CheckDSCFrameName(name.c_str())
                                   : doc->CheckSingleFrameName(name.c_str());
  if (refusal != 0) {
    ShowFrameNameRefusal(refusal, name, this);
    ClearName();
    return FALSE;
  }
  // The question names the file it would replace.
  const std::vector<FormatArg> replaced{fs::ToNativePath(target)};
  if (FileExists(target) &&
      LocalizedMessageBox(kOverwriteQuestion, MB_YESNO | MB_ICONWARNING | MB_DEFBUTTON2, &replaced,
                          this) != IDYES)
    return FALSE;
  // The length counts CP932 bytes, where a kanji takes two, and not the string's own size. A
  // target of 242 bytes passes and one of 243 is refused.
  if (Cp932ByteCount(target) >= kMaxPathBytes) {
    LocalizedMessageBox(kPathTooLongMessage, MB_OK | MB_ICONERROR, nullptr, this);
    ClearName();
    return FALSE;
  }
  if (IsReadOnlyFile(target)) {
    const std::vector<FormatArg> args{fs::ToNativePath(target)};
    LocalizedMessageBox(kReadOnlyNamedMessage, MB_OK | MB_ICONERROR, &args, this);
    ClearName();
    return FALSE;
  }
  m_strTarget = target;
  return TRUE;
}

void CSaveAsPackagedZUFDialog::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  DrawCornerPicture(&painter, &m_picture, height());
  // The control only lends its rectangle; the folder is drawn there directly on the dialog.
  const QWidget* area = GetDlgItemWidget(kFolderAreaId);
  if (!area) return;
  // The native form is shown where there is one, otherwise the folder as stored.
  const std::string native = fs::ToNativePath(m_strFolder);
  const QString text = QString::fromStdString((native.empty() ? m_strFolder : native) + "    ");
  HFONT uiFont = GetUIFont();
  painter.setFont(uiFont ? uiFont->Qt() : font());
  const QRect r = area->geometry();
  // Cutting in the middle keeps both the start of the path and its last folder readable.
  const QString shown = painter.fontMetrics().elidedText(text, Qt::ElideMiddle, r.width());
  painter.setPen(palette().color(QPalette::WindowText));
  painter.drawText(r, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine | Qt::TextDontClip,
                   shown);
}
