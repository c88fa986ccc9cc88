#pragma once
// The one-line edit of the program's dialogs. Beyond the plain edit it can move the focus on
// when its text is full (auto-tab), runs a commit step on Enter and when it loses the focus
// (with the commit flag), and takes every pasted text and every input-method result through
// InsertText, which subclasses filter. Texts are UTF-8.
//
// Pasting means the paste key (Ctrl+V, Shift+Insert), the context menu's Paste and the middle
// button's selection paste; dropped text is not taken. setText keeps to the text limit
// (maxLength), so an insertion never makes the text longer than the limit.
#include <string>

#include <QLineEdit>

#include "platform/Types.h"

class CCustomizedEdit : public QLineEdit {
  Q_OBJECT

 public:
  explicit CCustomizedEdit(QWidget* parent = nullptr);

  virtual BOOL GetAutoTab() const { return m_bAutoTab; }
  virtual void SetAutoTab(BOOL autoTab) { m_bAutoTab = autoTab; }
  virtual BOOL GetCommitEnabled() const { return m_bCommit; }
  virtual void SetCommitEnabled(BOOL commit) { m_bCommit = commit; }
  // Nothing here; subclasses check and rewrite their text.
  virtual void Commit();
  // InsertText with the clipboard's text ("" when it holds none).
  virtual void PasteFromClipboard();
  // Replaces the selection (or inserts at the caret) with text; the caret then stands at the
  // start of the former selection.
  virtual void InsertText(const std::string& text);

  // The selection as start and end (both the caret when nothing is selected), in characters.
  void GetSel(int* start, int* end) const;

 protected:
  // One typed character (its key event carries printable text): the default handling, then
  // auto-tab.
  virtual void OnCharacter(QKeyEvent* event);

  void keyPressEvent(QKeyEvent* event) override;
  void focusOutEvent(QFocusEvent* event) override;
  void inputMethodEvent(QInputMethodEvent* event) override;
  void contextMenuEvent(QContextMenuEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  // With the text at its limit: the focus to the next tab stop of the window, and when that is
  // an edit, its whole text selected.
  void AutoTab();

  BOOL m_bAutoTab = FALSE;
  BOOL m_bCommit = FALSE;
};
