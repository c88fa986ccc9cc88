/*
 * Keeps a line edit detached from the input method by applying the detachment at construction and
 * again after each read-only change, and by passing both forms of the input method query through
 * the same filter over the base class's answer.
 */
#include "app/SingleByteEdit.h"

#include <QEvent>

#include "app/InputMethodDetach.h"

CSingleByteEdit::CSingleByteEdit(QWidget* parent) : QLineEdit(parent) {
  KeepInputMethodDetached(this);
}

QVariant CSingleByteEdit::inputMethodQuery(Qt::InputMethodQuery query) const {
  return DetachedInputMethodAnswer(query, QLineEdit::inputMethodQuery(query));
}

QVariant CSingleByteEdit::inputMethodQuery(Qt::InputMethodQuery query, QVariant argument) const {
  return DetachedInputMethodAnswer(query, QLineEdit::inputMethodQuery(query, argument));
}

void CSingleByteEdit::changeEvent(QEvent* event) {
  QLineEdit::changeEvent(event);
  // The line edit has just turned the attribute back on.
  if (event->type() == QEvent::ReadOnlyChange) KeepInputMethodDetached(this);
}
