/*
 * Carries three layout texts from the active document through the dialog's members to its fields
 * and back. OnInitDialog fills the members and then the fields; title edits refresh the members
 * and the OK button. OnOK writes to the document only after every check has passed, so a refusal
 * leaves it unchanged and the dialog open.
 */
#include "dialogs/HeaderInfoDialog.h"

#include <QPainter>

#include "app/ActiveDocument.h"
#include "app/ZUFEditorDoc.h"
#include "dialogs/CornerPicture.h"
#include "dialogs/DataExchange.h"
#include "dialogs/HoldableText.h"
#include "foundation/FoundationServices.h"
#include "foundation/LocalizedMessage.h"
#include "foundation/ModalServices.h"

namespace {
constexpr int kQuoteMessageId = 182;
}

CHeaderInfoDialog::CHeaderInfoDialog(QWidget* parent) : CDialog(kTemplateId, parent) {}

// UpdateData drives this in both directions: TRUE reads the fields into the members, FALSE fills
// the fields. Each length check follows the transfer of its own text.
void CHeaderInfoDialog::DoDataExchange(CDataExchange* dx) {
  DDX_Text(dx, kAuthorId, m_strAuthor);
  DDV_MaxChars(dx, m_strAuthor, kMaxTextBytes);
  DDX_Text(dx, kCommentId, m_strComment);
  DDV_MaxChars(dx, m_strComment, kMaxTextBytes);
  DDX_Text(dx, kTitleId, m_strTitle);
  DDV_MaxChars(dx, m_strTitle, kMaxTextBytes);
}

BOOL CHeaderInfoDialog::OnInitDialog() {
  // The members must be loaded before UpdateData(FALSE) copies them out; without an active
  // document they keep their present values.
  if (CZUFEditorDoc* doc = GetActiveDocument()) {
    m_strAuthor = doc->GetLayoutAuthor();
    m_strComment = doc->GetLayoutComment();
    m_strTitle = doc->GetLayoutTitle();
  }
  CDialog::OnInitDialog();
  m_picture.LoadBitmapResource(kBitmapId, devicePixelRatioF());
  Localize(GetUIFont());
  UpdateData(FALSE);
  EnableOk();
  return TRUE;
}

// Looks at the member, not the field, so the member has to be current before the call.
void CHeaderInfoDialog::EnableOk() {
  if (QWidget* ok = GetDlgItemWidget(IDOK)) ok->setEnabled(!m_strTitle.empty());
}

BOOL CHeaderInfoDialog::OnCommand(int id, int code) {
  if (id == kTitleId && code == EN_CHANGE) {
    // Reading back while the fields are still being filled could overwrite members that have not
    // been shown yet.
    if (!IsLoading()) {
      UpdateData(TRUE);
      EnableOk();
    }
    return TRUE;
  }
  return CDialog::OnCommand(id, code);
}

void CHeaderInfoDialog::OnOK() {
  if (!UpdateData(TRUE)) return;
  const auto quoted = [](const std::string& s) { return s.find('"') != std::string::npos; };
  if (quoted(m_strAuthor) || quoted(m_strComment) || quoted(m_strTitle)) {
    LocalizedMessageBox(kQuoteMessageId, MB_OK | MB_ICONERROR, nullptr, this);
    return;
  }
  // The chain stops at the first refused text, so the user gets one message at a time.
  if (!AcceptHoldableText(this, kAuthorId, m_strAuthor) ||
      !AcceptHoldableText(this, kCommentId, m_strComment) ||
      !AcceptHoldableText(this, kTitleId, m_strTitle)) {
    return;
  }
  if (CZUFEditorDoc* doc = GetActiveDocument()) {
    doc->SetLayoutAuthor(m_strAuthor);
    doc->SetLayoutComment(m_strComment);
    doc->SetLayoutTitle(m_strTitle);
    doc->SetModifiedFlag(TRUE);
  }
  EndDialog(IDOK);
}

void CHeaderInfoDialog::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  DrawCornerPicture(&painter, &m_picture, height());
}
