#include "dialogs/FontListCombo.h"

#include <QAbstractItemView>
#include <QLineEdit>

#include "app/InputMethodDetach.h"
#include "app/NumberFieldInput.h"

FontListCombo::FontListCombo(QWidget* parent, std::function<void()> dropped,
                             std::function<void()> closed)
    : QComboBox(parent), m_dropped(std::move(dropped)), m_closed(std::move(closed)) {}

void FontListCombo::TakeNumbersOnly() {
  m_bNumbers = true;
  // Making the list editable turned the attribute on.
  KeepInputMethodDetached(this);
  // Full-width digits pasted or dropped in are the digits they stand for, as the other number
  // fields read them, so that the number shown is the one taken.
  QLineEdit* edit = lineEdit();
  if (!edit) return;
  connect(edit, &QLineEdit::textEdited, this, [edit](const QString& text) {
    const QString narrow = NarrowNumberText(text);
    if (narrow == text) return;
    const int caret = edit->cursorPosition();
    edit->setText(narrow);
    edit->setCursorPosition(caret);
  });
}

void FontListCombo::showPopup() {
  if (m_dropped) m_dropped();
  QComboBox::showPopup();
}

void FontListCombo::hidePopup() {
  // Hiding the list (as its dialog goes) hides a popup that was never open.
  const bool open = view() && view()->isVisible();
  QComboBox::hidePopup();
  if (open && m_closed) m_closed();
}

void FontListCombo::Detach() {
  m_dropped = nullptr;
  m_closed = nullptr;
}

QVariant FontListCombo::inputMethodQuery(Qt::InputMethodQuery query) const {
  const QVariant own = QComboBox::inputMethodQuery(query);
  return m_bNumbers ? DetachedInputMethodAnswer(query, own) : own;
}

QVariant FontListCombo::inputMethodQuery(Qt::InputMethodQuery query, const QVariant& argument) const {
  const QVariant own = QComboBox::inputMethodQuery(query, argument);
  return m_bNumbers ? DetachedInputMethodAnswer(query, own) : own;
}
