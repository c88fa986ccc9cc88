#pragma once
// What a number field makes of text an input method commits. A Japanese input method commits
// digits in their full-width forms ("１４") and, in kana mode, the point and the minus sign as
// '。' and 'ー'; a number field reads them as the characters they stand for, so that nothing
// typed is dropped. The fields that are taken off the input method get the same reading for a
// commit that reaches them all the same and for pasted text.
#include <memory>

#include <QString>

class QInputMethodEvent;
class QWidget;

// text with the full-width forms of ASCII, the ideographic space and the kana-mode point and
// minus signs turned into their ASCII characters; every other character stays.
QString NarrowNumberText(const QString& text);

// A copy of the event with its commit narrowed (its pre-edit, attributes and replacement kept).
std::unique_ptr<QInputMethodEvent> NarrowedCommit(const QInputMethodEvent& event);

// For a number field of a window the program does not make itself (the toolkit's colour
// chooser): it answers the query the desktop's input method asks (the query event) that it
// takes no composition, and a commit that arrives all the same is narrowed before the field
// takes it. The watcher goes with the field.
void KeepNumberInputPlain(QWidget* field);
