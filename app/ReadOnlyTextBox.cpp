/*
 * Shows text that cannot be edited and keeps the input method away from it, both when the box is
 * built and whenever its read-only state changes.
 */
#include "app/ReadOnlyTextBox.h"

#include <QEvent>
#include <QInputMethodEvent>

#include "app/InputMethodDetach.h"

CReadOnlyTextBox::CReadOnlyTextBox(QWidget* parent) : QPlainTextEdit(parent) {
  setReadOnly(true);
  KeepInputMethodDetached(this);
}

QVariant CReadOnlyTextBox::inputMethodQuery(Qt::InputMethodQuery query) const {
  return DetachedInputMethodAnswer(query, QPlainTextEdit::inputMethodQuery(query));
}

// Queries that carry an argument get the same detached answer as the plain ones.
QVariant CReadOnlyTextBox::inputMethodQuery(Qt::InputMethodQuery query, QVariant argument) const {
  return DetachedInputMethodAnswer(query, QPlainTextEdit::inputMethodQuery(query, argument));
}

void CReadOnlyTextBox::inputMethodEvent(QInputMethodEvent* event) {
  // An input method that composes all the same changes nothing.
  event->ignore();
}

void CReadOnlyTextBox::changeEvent(QEvent* event) {
  QPlainTextEdit::changeEvent(event);
  // The base class sets its input-method support anew when read-only changes, so it is detached
  // again afterwards.
  if (event->type() == QEvent::ReadOnlyChange) KeepInputMethodDetached(this);
}
