/*
 * Lets the user edit the page grid's cell size in the display unit while storing it as whole dots.
 * Opening replaces missing sizes, sets both edits up for the unit and writes the lengths into
 * them. From then on each user edit is converted straight into its stored length, and OK judges
 * the stored dots, not the text. The dialog's own writes raise the same change notification as
 * typing, so m_bInternalChange must be set around them.
 */
#include "dialogs/SetGridDialog.h"

#include <array>

#include "Script/LocalizeScript.h"
#include "app/DigitEdit.h"
#include "app/ZUFEditorAppInstance.h"
#include "dialogs/DataExchange.h"
#include "dialogs/DisplayUnits.h"
#include "foundation/LocalizedMessage.h"
#include "foundation/ModalServices.h"
#include "foundation/FoundationServices.h"

namespace {

// The cell sizes OK accepts, in the unit, and how message 164 names them.
struct GridBounds {
  int unit;
  double lowest;
  double highest;
  const char* lowestText;
  const char* highestText;
};

// In millimetres and inches the bounds lie half a dot outside 1 and 256, so a conversion error
// cannot refuse a whole-dot end value: 256 dots are about 18.062 mm and pass 18.0975, while 257
// are about 18.133 and fail. The texts are rounded inwards, so both named figures are themselves
// in range.
constexpr std::array<GridBounds, 3> kBounds{{
    {0, 1.0, 256.0, "1", "256"},
    {1, 0.03527777, 18.0975, "0.036", "18.097"},
    {2, 0.00138889, 0.7125, "0.002", "0.712"},
}};

// Null for a unit without a row; OnOK then closes without a range check.
const GridBounds* FindBounds(int unit) {
  for (const GridBounds& b : kBounds)
    if (b.unit == unit) return &b;
  return nullptr;
}

std::string UnitLabel(int textId) {
  std::string text;
  CLocalizeScript().GetCaption(textId, &text);
  return text;
}

}  // namespace

CSetGridDialog::CSetGridDialog(QWidget* parent)
    : CDialog(kTemplateId, parent), m_nUnit(GetAppUnit()) {}

QWidget* CSetGridDialog::CreateControlWidget(const ControlTemplate& t) {
  if (t.id != kWidthId && t.id != kHeightId) return CDialog::CreateControlWidget(t);
  auto* edit = new CDigitEdit(this);
  edit->SetAllowMinus(FALSE);
  (t.id == kWidthId ? m_pWidthEdit : m_pHeightEdit) = edit;
  return edit;
}

// The lengths are not exchanged here, so UpdateData leaves them alone; OnLengthChanged stores
// them.
void CSetGridDialog::DoDataExchange(CDataExchange* dx) {
  DDX_Check(dx, kShowGridId, m_bShowGrid);
  DDX_Check(dx, kSnapGridId, m_bSnapGrid);
}

BOOL CSetGridDialog::OnInitDialog() {
  CDialog::OnInitDialog();
  Localize(GetUIFont());
  // Must come before ShowLengthsInUnit, which writes these values into the edits.
  if (m_nGridWidth < 1) m_nGridWidth = kDefaultGridSize;
  if (m_nGridHeight < 1) m_nGridHeight = kDefaultGridSize;
  ShowLengthsInUnit();
  if (QWidget* ok = GetDlgItemWidget(IDOK)) ok->setEnabled(m_nGridWidth >= 1 && m_nGridHeight >= 1);
  return TRUE;
}

void CSetGridDialog::SetTextInternally(CDigitEdit* edit, const std::string& text) {
  // A text equal to the edit's raises no change, so the flag is cleared here as well.
  m_bInternalChange = TRUE;
  edit->setText(QString::fromStdString(text));
  m_bInternalChange = FALSE;
}

// Commit may rewrite the text, so it needs the same guard as a direct write. OnLengthChanged
// clears the flag at the first notification, so the flag is raised anew for each operation.
void CSetGridDialog::CommitInternally(CDigitEdit* edit) {
  m_bInternalChange = TRUE;
  edit->Commit();
  m_bInternalChange = FALSE;
}

void CSetGridDialog::ShowLengthsInUnit() {
  if (m_nShownUnit == m_nUnit || !m_pWidthEdit || !m_pHeightEdit) return;
  const DisplayUnit* row = FindDisplayUnit(m_nUnit);
  const struct {
    CDigitEdit* edit;
    int dots;
    int labelId;
  } fields[] = {{m_pWidthEdit, m_nGridWidth, kWidthUnitId},
                {m_pHeightEdit, m_nGridHeight, kHeightUnitId}};
  for (const auto& f : fields) {
    if (row) {
      // The number format is set before the text is written and committed, so that the commit
      // works under the unit's rules.
      f.edit->SetIntegerOnly(row->integerOnly);
      f.edit->SetDecimalPlaces(row->decimalPlaces);
    }
    SetTextInternally(f.edit, FormatFixed(DotsToUnit(m_nUnit, static_cast<float>(f.dots)), 6));
    CommitInternally(f.edit);
    if (row) {
      // The limit only stops typing; a longer text the dialog wrote is cut to it without
      // changing the stored length (OK still judges that).
      m_bInternalChange = TRUE;
      f.edit->setMaxLength(row->gridTextLimit);
      m_bInternalChange = FALSE;
      SetDlgItemText(f.labelId, UnitLabel(row->labelTextId));
    }
  }
  m_nShownUnit = m_nUnit;
}

BOOL CSetGridDialog::OnCommand(int id, int code) {
  if ((id == kWidthId || id == kHeightId) && code == EN_CHANGE) {
    OnLengthChanged(id);
    return TRUE;
  }
  return CDialog::OnCommand(id, code);
}

void CSetGridDialog::OnLengthChanged(int id) {
  if (m_bInternalChange) {
    m_bInternalChange = FALSE;
    return;
  }
  // This fetches the check boxes only.
  UpdateData(TRUE);
  const double width = ReadDouble(GetDlgItemText(kWidthId));
  const double height = ReadDouble(GetDlgItemText(kHeightId));
  // Only the edited side is converted. The other keeps its exact dots instead of being derived
  // again from its shortened text.
  if (id == kWidthId)
    m_nGridWidth = UnitToDots(m_nUnit, width);
  else
    m_nGridHeight = UnitToDots(m_nUnit, height);
  // Both figures need only be above zero here; the range waits for OnOK, so a half-typed number
  // brings no message.
  if (QWidget* ok = GetDlgItemWidget(IDOK)) ok->setEnabled(width > 0 && height > 0);
}

void CSetGridDialog::OnOK() {
  if (!UpdateData(TRUE)) return;
  if (const GridBounds* b = FindBounds(m_nUnit)) {
    const float width = DotsToUnit(m_nUnit, static_cast<float>(m_nGridWidth));
    const float height = DotsToUnit(m_nUnit, static_cast<float>(m_nGridHeight));
    const auto inside = [b](float v) { return v >= b->lowest && v <= b->highest; };
    // If both sides are out of range, the focus goes to the width.
    if (!inside(width) || !inside(height)) {
      const std::vector<FormatArg> args{b->lowestText, b->highestText};
      LocalizedMessageBox(164, MB_OK | MB_ICONERROR, &args, this);
      // The user mends the value that was refused.
      GotoDlgCtrl(inside(width) ? kHeightId : kWidthId);
      return;
    }
  }
  EndDialog(IDOK);
}
