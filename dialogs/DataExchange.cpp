/*
 * Moves values between dialog members and controls, in the direction m_bSaveAndValidate gives. The
 * DDX functions record their control id in the CDataExchange, so a following DDV_MaxChars or Fail
 * knows which control is meant. A refusal while saving leaves through Fail as an exception: later
 * exchanges of that pass do not run, while members saved earlier keep their new values. Length
 * limits count CP932 bytes, not characters, with one helper for both typing and saving.
 */
#include "dialogs/DataExchange.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QSlider>
#include <QValidator>
#include <charconv>
#include <climits>

#include "dialogs/CDialog.h"
#include "platform/Codepage.h"

namespace {

// Refuses input whose CP932 form would be longer than the limit.
class Cp932LengthValidator : public QValidator {
 public:
  Cp932LengthValidator(int maxBytes, QObject* parent) : QValidator(parent), m_max(maxBytes) {}
  State validate(QString& input, int&) const override {
    // Invalid rather than Intermediate makes the edit reject the keystroke at once.
    return Cp932ByteCount(input.toStdString()) <= m_max ? Acceptable : Invalid;
  }

 private:
  int m_max;
};

bool ParseInt(const std::string& text, int* out) {
  std::size_t i = 0, end = text.size();
  while (i < end && (text[i] == ' ' || text[i] == '\t')) ++i;
  while (end > i && (text[end - 1] == ' ' || text[end - 1] == '\t')) --end;
  if (i == end) return false;
  // from_chars takes a minus but no plus, so the plus is skipped here, and "+-5" is refused rather
  // than read as -5.
  if (text[i] == '+') {
    ++i;
    if (i == end || text[i] == '-') return false;
  }
  // The wider type lets 2147483648 parse and then fail the range test; the end-pointer test
  // refuses "12a".
  long long v = 0;
  auto [ptr, ec] = std::from_chars(text.data() + i, text.data() + end, v);
  if (ec != std::errc() || ptr != text.data() + end || v < INT_MIN || v > INT_MAX) return false;
  *out = static_cast<int>(v);
  return true;
}

QWidget* Control(CDataExchange* dx, int id) {
  dx->PrepareControl(id);
  return dx->m_pDlgWnd ? dx->m_pDlgWnd->GetDlgItemWidget(id) : nullptr;
}

// The bytes one character takes as a text.
int CharacterBytes(std::string_view text, std::size_t at) {
  const std::string_view one = text.substr(at, static_cast<std::size_t>(cp932::Utf8CharLength(text, at)));
  return static_cast<int>(cp932::CountedLength(cp932::TextForm(one)));
}

}  // namespace

int Cp932ByteCount(const std::string& text) {
  return static_cast<int>(cp932::CountedLength(cp932::TextForm(text)));
}

// Adds whole characters until the next would pass the limit: "aあb" with maxBytes 2 counts 1, then
// 3, and returns "a".
std::string CutToCp932Bytes(const std::string& text, int maxBytes) {
  int total = 0;
  std::size_t i = 0;
  while (i < text.size()) {
    total += CharacterBytes(text, i);
    if (total > maxBytes) break;
    i += static_cast<std::size_t>(cp932::Utf8CharLength(text, i));
  }
  return text.substr(0, i);
}

void CDataExchange::Fail() {
  if (m_pDlgWnd) m_pDlgWnd->GotoDlgCtrl(m_idLastControl);
  throw CDataExchangeFailure{m_idLastControl};
}

void DDX_Text(CDataExchange* dx, int id, std::string& value) {
  if (!dx || !dx->m_pDlgWnd) return;
  dx->PrepareControl(id);
  if (dx->m_bSaveAndValidate)
    value = dx->m_pDlgWnd->GetDlgItemText(id);
  else
    dx->m_pDlgWnd->SetDlgItemText(id, value);
}

void DDX_Text(CDataExchange* dx, int id, int& value) {
  if (!dx || !dx->m_pDlgWnd) return;
  dx->PrepareControl(id);
  if (dx->m_bSaveAndValidate) {
    int parsed = 0;
    // Fail throws, so value keeps its old number when the text is refused.
    if (!ParseInt(dx->m_pDlgWnd->GetDlgItemText(id), &parsed)) dx->Fail();
    value = parsed;
  } else {
    // Enough for the longest int, "-2147483648", at 11 characters; to_chars adds no terminator,
    // hence the end pointer.
    char buffer[16];
    auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value);
    dx->m_pDlgWnd->SetDlgItemText(id, std::string(buffer, ec == std::errc() ? end : buffer));
  }
}

// Has to follow the DDX call of its own edit directly, because the control comes from
// m_idLastControl.
void DDV_MaxChars(CDataExchange* dx, const std::string& value, int maxBytes) {
  if (!dx || !dx->m_pDlgWnd) return;
  if (dx->m_bSaveAndValidate) {
    if (Cp932ByteCount(value) > maxBytes) dx->Fail();
    return;
  }
  if (auto* edit = qobject_cast<QLineEdit*>(dx->m_pDlgWnd->GetDlgItemWidget(dx->m_idLastControl))) {
    // setValidator does not delete the validator it replaces, so repeated loads would pile them up
    // on the edit.
    delete edit->validator();
    edit->setValidator(new Cp932LengthValidator(maxBytes, edit));
  }
}

void DDX_Check(CDataExchange* dx, int id, int& value) {
  if (!dx || !dx->m_pDlgWnd) return;
  dx->PrepareControl(id);
  if (dx->m_bSaveAndValidate)
    value = static_cast<int>(dx->m_pDlgWnd->IsDlgButtonChecked(id));
  else
    dx->m_pDlgWnd->CheckDlgButton(id, static_cast<UINT>(value));
}

void DDX_Radio(CDataExchange* dx, int id, int& value) {
  if (!dx || !dx->m_pDlgWnd) return;
  dx->PrepareControl(id);
  const std::vector<int> ids = dx->m_pDlgWnd->GetRadioGroupIds(id);
  if (dx->m_bSaveAndValidate) {
    // Stays -1 when no button is checked; otherwise it becomes the position in the group, not the
    // id: with 1034 and 1035, a checked 1035 gives 1.
    value = -1;
    for (std::size_t i = 0; i < ids.size(); ++i)
      if (dx->m_pDlgWnd->IsDlgButtonChecked(ids[i]) == BST_CHECKED) value = static_cast<int>(i);
    return;
  }
  for (std::size_t i = 0; i < ids.size(); ++i)
    dx->m_pDlgWnd->CheckDlgButton(ids[i], static_cast<int>(i) == value ? BST_CHECKED : BST_UNCHECKED);
}

void DDX_LBIndex(CDataExchange* dx, int id, int& index) {
  auto* list = qobject_cast<QListWidget*>(Control(dx, id));
  if (!list) return;
  if (dx->m_bSaveAndValidate)
    index = list->currentRow();
  else
    list->setCurrentRow(index >= 0 && index < list->count() ? index : -1);
}

void DDX_CBIndex(CDataExchange* dx, int id, int& index) {
  auto* combo = qobject_cast<QComboBox*>(Control(dx, id));
  if (!combo) return;
  if (dx->m_bSaveAndValidate)
    index = combo->currentIndex();
  else
    combo->setCurrentIndex(index >= 0 && index < combo->count() ? index : -1);
}

// QSlider clamps a loaded value to its range, so a load and a save can change the member.
void DDX_Slider(CDataExchange* dx, int id, int& value) {
  auto* slider = qobject_cast<QSlider*>(Control(dx, id));
  if (!slider) return;
  if (dx->m_bSaveAndValidate)
    value = slider->sliderPosition();  // the thumb, also while it is dragged
  else
    slider->setValue(value);
}
