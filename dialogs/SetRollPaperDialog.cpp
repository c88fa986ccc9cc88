#include "dialogs/SetRollPaperDialog.h"

#include <algorithm>
#include <array>

#include <QSlider>

#include "Script/LocalizeScript.h"
#include "app/DigitEdit.h"
#include "app/ZUFEditorAppInstance.h"
#include "dialogs/DataExchange.h"
#include "dialogs/DisplayUnits.h"
#include "foundation/LocalizedMessage.h"
#include "foundation/ModalServices.h"
#include "foundation/FoundationServices.h"

namespace {

// The track bar's steps, the fixed bounds of the length and the decimals of its text, per unit.
struct RollPaperUnit {
  int unit;
  double line;
  double page;
  double lowest;
  double highest;
  int places;
};

constexpr std::array<RollPaperUnit, 3> kUnits{{
    {0, 10.0, 100.0, 500.0, 15840.0, 0},
    {1, 1.0, 10.0, 35.278, 1117.6, 3},
    {2, 0.1, 1.0, 1.389, 44.0, 3},
}};

// Units without a row of their own show dots, so they step as dots do.
const RollPaperUnit& RollPaperUnitOf(int unit) {
  for (const RollPaperUnit& u : kUnits)
    if (u.unit == unit) return u;
  return kUnits[0];
}

// Digits, a point and exactly three decimals, as the edit shows a committed length.
bool HasThreeDecimals(const std::string& text) {
  const std::size_t point = text.find('.');
  if (point == std::string::npos || point == 0 || text.size() - point - 1 != 3) return false;
  for (std::size_t i = 0; i < text.size(); ++i)
    if (i != point && (text[i] < '0' || text[i] > '9')) return false;
  return true;
}

std::string UnitLabel(int textId) {
  std::string text;
  CLocalizeScript().GetCaption(textId, &text);
  return text;
}

}  // namespace

CSetRollPaperDialog::CSetRollPaperDialog(QWidget* parent)
    : CDialog(kTemplateId, parent), m_nUnit(GetAppUnit()) {}

void CSetRollPaperDialog::SetRange(int minimum, int maximum) {
  m_nMinLength = std::max(minimum, kShortestLength);
  m_nMaxLength = std::min(maximum, kLongestLength);
}

float CSetRollPaperDialog::GetLength(int unit, BOOL update) {
  if (update && IsCreated()) UpdateData(TRUE);
  return DotsToUnit(unit, static_cast<float>(m_nLength));
}

QWidget* CSetRollPaperDialog::CreateControlWidget(const ControlTemplate& t) {
  if (t.id != kLengthId) return CDialog::CreateControlWidget(t);
  m_pLengthEdit = new CDigitEdit(this);
  return m_pLengthEdit;
}

void CSetRollPaperDialog::DoDataExchange(CDataExchange* dx) {
  DDX_Slider(dx, kTrackBarId, m_nLength);
}

BOOL CSetRollPaperDialog::OnInitDialog() {
  CDialog::OnInitDialog();
  Localize(GetUIFont());
  if (auto* slider = GetDlgItemAs<QSlider>(kTrackBarId)) {
    slider->setRange(m_nMinLength, m_nMaxLength);
    slider->setValue(m_nLength);
    slider->setTickPosition(QSlider::NoTicks);
  }
  if (m_pLengthEdit) {
    m_pLengthEdit->SetIntegerOnly(FALSE);
    m_pLengthEdit->SetAllowMinus(FALSE);
  }
  ShowLengthInUnit();
  return TRUE;
}

void CSetRollPaperDialog::SetTextInternally(const std::string& text) {
  // A text equal to the edit's raises no change, so the flag is cleared here as well.
  m_bInternalChange = TRUE;
  m_pLengthEdit->setText(QString::fromStdString(text));
  m_bInternalChange = FALSE;
}

void CSetRollPaperDialog::ShowLengthInUnit() {
  if (m_nShownUnit == m_nUnit || !m_pLengthEdit) return;
  const DisplayUnit* row = FindDisplayUnit(m_nUnit);
  if (row) {
    m_pLengthEdit->SetIntegerOnly(row->integerOnly);
    m_pLengthEdit->SetDecimalPlaces(row->decimalPlaces);
  }
  SetTextInternally(FormatFixed(GetLength(m_nUnit, FALSE), 6));
  m_bInternalChange = TRUE;
  m_pLengthEdit->Commit();
  m_bInternalChange = FALSE;
  if (row) {
    // The limit only stops typing; a longer text the dialog wrote is cut to it without
    // changing the length.
    m_bInternalChange = TRUE;
    m_pLengthEdit->setMaxLength(row->rollPaperTextLimit);
    m_bInternalChange = FALSE;
    SetDlgItemText(kUnitLabelId, UnitLabel(row->labelTextId));
  }
  m_nShownUnit = m_nUnit;
}

void CSetRollPaperDialog::OnHScroll(int id, int code, int pos) {
  if (id != kTrackBarId) {
    CDialog::OnHScroll(id, code, pos);
    return;
  }
  const RollPaperUnit& u = RollPaperUnitOf(m_nUnit);
  const std::string previous = GetDlgItemText(kLengthId);
  const double typed = ReadDouble(previous);
  double v = 0;
  bool fromEdit = true;
  switch (code) {
    case TB_LINEUP: v = typed - u.line; break;
    case TB_LINEDOWN: v = typed + u.line; break;
    case TB_PAGEUP: v = typed - u.page; break;
    case TB_PAGEDOWN: v = typed + u.page; break;
    case TB_ENDTRACK: v = typed; break;
    default:  // the thumb moved, or went to an end
      UpdateData(TRUE);
      v = GetLength(m_nUnit, FALSE);
      fromEdit = false;
      break;
  }
  const double clamped = std::clamp(v, u.lowest, u.highest);
  std::string text = FormatFixed(clamped, u.places);
  // A step keeps the decimals the edit showed, but only where they are its three decimals and
  // the step stayed inside the bounds; otherwise the text is the new length itself.
  if (fromEdit && u.places == 3 && clamped == v && HasThreeDecimals(previous))
    text.replace(text.size() - 2, 2, previous, previous.size() - 2, 2);
  if (text != previous) SetDlgItemText(kLengthId, text);
}

BOOL CSetRollPaperDialog::OnCommand(int id, int code) {
  if (id == kLengthId && code == EN_CHANGE) {
    OnLengthChanged();
    return TRUE;
  }
  return CDialog::OnCommand(id, code);
}

void CSetRollPaperDialog::OnLengthChanged() {
  if (m_bInternalChange) {
    m_bInternalChange = FALSE;
    return;
  }
  m_nLength = UnitToDots(m_nUnit, ReadDouble(GetDlgItemText(kLengthId)));
  if (auto* slider = GetDlgItemAs<QSlider>(kTrackBarId)) slider->setValue(m_nLength);
  if (QWidget* ok = GetDlgItemWidget(IDOK)) ok->setEnabled(m_nLength > 0);
}

void CSetRollPaperDialog::OnOK() {
  if (FindDisplayUnit(m_nUnit)) {
    const RollPaperUnit& u = RollPaperUnitOf(m_nUnit);
    double minimum = DotsToUnit(m_nUnit, static_cast<float>(std::max(m_nMinLength, kShortestLength)));
    if (u.places > 0) minimum = ReadDouble(FormatFixed(minimum, u.places));
    const double typed = ReadDouble(GetDlgItemText(kLengthId));
    if (typed < minimum || typed > u.highest) {
      const std::vector<FormatArg> args{FormatFixed(minimum, u.places),
                                        FormatFixed(u.highest, u.places)};
      LocalizedMessageBox(164, MB_OK | MB_ICONERROR, &args, this);
      return;
    }
  }
  if (!UpdateData(TRUE)) return;
  EndDialog(IDOK);
}
