#include "app/DigitEdit.h"

#include <algorithm>
#include <charconv>
#include <climits>
#include <cmath>
#include <clocale>
#include <cstdlib>
#include <locale.h>
#include <vector>

#include <QEvent>
#include <QInputMethodEvent>
#include <QKeyEvent>

#include "app/DesktopServices.h"
#include "app/InputMethodDetach.h"
#include "app/NumberFieldInput.h"

namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }
bool IsBlank(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

// The "C" locale for strtod_l, made once.
locale_t CLocale() {
  static const locale_t c = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
  return c;
}

// A double truncated toward zero into the int range; the ends stand for everything beyond.
int TruncateToInt(double v) {
  if (std::isnan(v)) return 0;
  if (v >= 2147483647.0) return INT_MAX;
  if (v <= -2147483648.0) return INT_MIN;
  return static_cast<int>(v);
}

// More decimals than this only add zeros a double cannot hold.
constexpr int kMaxDecimalPlaces = 1100;

}  // namespace

CDigitEdit::CDigitEdit(QWidget* parent) : CCustomizedEdit(parent) { KeepInputMethodDetached(this); }

QVariant CDigitEdit::inputMethodQuery(Qt::InputMethodQuery query) const {
  return DetachedInputMethodAnswer(query, CCustomizedEdit::inputMethodQuery(query));
}

QVariant CDigitEdit::inputMethodQuery(Qt::InputMethodQuery query, QVariant argument) const {
  return DetachedInputMethodAnswer(query, CCustomizedEdit::inputMethodQuery(query, argument));
}

void CDigitEdit::changeEvent(QEvent* event) {
  CCustomizedEdit::changeEvent(event);
  // The line edit has just turned the attribute back on.
  if (event->type() == QEvent::ReadOnlyChange) KeepInputMethodDetached(this);
}

bool CDigitEdit::AcceptsCharacter(const QString& t, int s, int e, QChar c) const {
  const int n = static_cast<int>(t.length());
  const int point = static_cast<int>(t.indexOf(QLatin1Char('.')));
  if (c >= QLatin1Char('0') && c <= QLatin1Char('9')) {
    if (m_bIntegerOnly || m_nDecimalPlaces <= 0) return true;
    return point < 0 || point >= s || n - (e - s) - point - 1 < m_nDecimalPlaces;
  }
  if (c == QLatin1Char('-')) {
    if (!m_bAllowMinus || s != 0) return false;
    return !t.startsWith(QLatin1Char('-')) || e > 0;
  }
  if (c == QLatin1Char('.')) {
    if (m_bIntegerOnly) return false;
    if (point < 0) return m_nDecimalPlaces <= 0 || n - e - 1 < m_nDecimalPlaces;
    return s != e && s <= point && point < e;
  }
  return false;
}

void CDigitEdit::OnCharacter(QKeyEvent* event) {
  const QString typed = NarrowNumberText(event->text());
  if (typed.length() != 1) {
    // Several characters from one key go through the insertion filter, one by one.
    InsertText(typed.toStdString());
    event->accept();
    return;
  }
  int s = 0, e = 0;
  GetSel(&s, &e);
  if (!AcceptsCharacter(text(), s, e, typed.front())) {
    MessageBeep(MB_OK);
    event->accept();
    return;
  }
  if (typed != event->text()) {
    // The key of a full-width character goes on as the key of its ASCII one.
    QKeyEvent narrowed(event->type(), event->key(), event->modifiers(), typed, event->isAutoRepeat(),
                       static_cast<quint16>(event->count()));
    CCustomizedEdit::OnCharacter(&narrowed);
    event->setAccepted(narrowed.isAccepted());
    return;
  }
  CCustomizedEdit::OnCharacter(event);
}

void CDigitEdit::InsertText(const std::string& text) {
  QString t = this->text();
  int s = 0, e = 0;
  GetSel(&s, &e);
  int j = s;
  bool pending = s != e;
  // Full-width digits and signs (what a Japanese desktop gives in its wide mode) count as the
  // ASCII ones they stand for.
  for (const QChar c : NarrowNumberText(QString::fromStdString(text))) {
    // Only single-byte characters are candidates; the rest go whole (both of their bytes).
    if (c.unicode() >= 0x80) continue;
    if (!AcceptsCharacter(t, j, pending ? e : j, c)) continue;
    if (pending) {
      t.replace(j, e - j, c);
      pending = false;
    } else {
      t.insert(j, c);
    }
    ++j;
  }
  setText(t);
  setCursorPosition(j);
}

bool CDigitEdit::ReadNumber(const std::string& text, double* value) {
  *value = 0;
  std::size_t i = 0;
  while (i < text.size() && IsBlank(text[i])) ++i;
  const std::size_t start = i;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
  std::size_t digits = 0;
  while (i < text.size() && IsDigit(text[i])) ++i, ++digits;
  if (i < text.size() && text[i] == '.') {
    ++i;
    while (i < text.size() && IsDigit(text[i])) ++i, ++digits;
  }
  if (digits == 0) return false;
  if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
    std::size_t k = i + 1;
    if (k < text.size() && (text[k] == '+' || text[k] == '-')) ++k;
    if (k < text.size() && IsDigit(text[k])) {
      while (k < text.size() && IsDigit(text[k])) ++k;
      i = k;
    }
  }
  // Only the decimal form found above reaches strtod, so it cannot read more than that.
  const std::string number = text.substr(start, i - start);
  *value = strtod_l(number.c_str(), nullptr, CLocale());
  return true;
}

std::string CDigitEdit::FormatNumber(double value) const {
  if (m_bIntegerOnly) return std::to_string(TruncateToInt(value));
  const bool fixed = m_nDecimalPlaces > 0;
  const int places = fixed ? std::min(m_nDecimalPlaces, kMaxDecimalPlaces) : 6;
  std::vector<char> buffer(static_cast<std::size_t>(places) + 400);
  const auto [end, ec] =
      fixed ? std::to_chars(buffer.data(), buffer.data() + buffer.size(), value,
                            std::chars_format::fixed, places)
            : std::to_chars(buffer.data(), buffer.data() + buffer.size(), value,
                            std::chars_format::general, places);
  if (ec != std::errc()) return "0";
  return std::string(buffer.data(), end);
}

void CDigitEdit::Commit() {
  double value = 0;
  ReadNumber(text().toStdString(), &value);
  if (m_dMinimum > value) value = m_dMinimum;
  if (m_dMaximum < value) value = m_dMaximum;
  setText(QString::fromStdString(FormatNumber(value)));
}

void CDigitEdit::inputMethodEvent(QInputMethodEvent* event) {
  // An input method that composes all the same gets nothing taken.
  event->ignore();
}
