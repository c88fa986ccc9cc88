/*
 * Reports composition as off while passing other query answers through, and makes a focused
 * field's cleared attribute known to the input method at once.
 */
#include "app/InputMethodDetach.h"

#include <QGuiApplication>
#include <QInputMethod>
#include <QWidget>

QVariant DetachedInputMethodAnswer(Qt::InputMethodQuery query, const QVariant& own) {
  return query == Qt::ImEnabled ? QVariant(false) : own;
}

void KeepInputMethodDetached(QWidget* field) {
  if (!field) return;
  field->setAttribute(Qt::WA_InputMethodEnabled, false);
  if (field->hasFocus()) QGuiApplication::inputMethod()->update(Qt::ImEnabled);
}
