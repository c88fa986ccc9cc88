#pragma once
// For a number field of a window the program does not make itself (the toolkit's colour
// chooser). The field answers the query the desktop's input method asks (the query event)
// that it takes no composition, so the keys arrive as they are. Where a commit reaches it all
// the same (the toolkit's line edit says "enabled" on the input method's other road), it is
// read as the characters it stands for: a Japanese input method commits digits in their
// full-width forms ("１４") and, in kana mode, the point and the minus sign as '。' and 'ー',
// and none of that may be dropped. Text pasted or dropped into the field is read the same way
// before the field's own check sees it. The watcher goes with the field.
class QString;
class QWidget;

void KeepNumberInputPlain(QWidget* field);

// text with the full-width forms of ASCII, the ideographic space and the kana-mode point and
// minus signs turned into their ASCII characters; every other character stays.
QString NarrowNumberText(const QString& text);
