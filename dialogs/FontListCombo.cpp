#include "dialogs/FontListCombo.h"

#include <QAbstractItemView>

#include "app/InputMethodDetach.h"

FontListCombo::FontListCombo(QWidget* parent, std::function<void()> dropped,
                             std::function<void()> closed)
    : QComboBox(parent), m_dropped(std::move(dropped)), m_closed(std::move(closed)) {}

void FontListCombo::TakeNumbersOnly() {
  m_bNumbers = true;
  // Making the list editable turned the attribute on.
  KeepInputMethodDetached(this);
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
