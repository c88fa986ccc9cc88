#pragma once
// What the fields taken off the input method share, so that what is typed reaches them as plain
// keys. The platform's input method composes for the focused field whenever the field answers
// that it takes composition (Qt::ImEnabled), asked through the query event or through the
// invokable inputMethodQuery(query, argument). A line edit answers yes on both roads whatever
// its Qt::WA_InputMethodEnabled attribute says, and turns the attribute back on when it stops
// being read-only; a detached field answers no on both and keeps the attribute off.
#include <QVariant>

class QWidget;

// The answer of a detached field to one query, given the answer the line edit would give.
QVariant DetachedInputMethodAnswer(Qt::InputMethodQuery query, const QVariant& own);

// Clears the attribute and, when the field has the focus, has the input method ask again.
void KeepInputMethodDetached(QWidget* field);
