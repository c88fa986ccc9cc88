#include "app/CustomizedEdit.h"

#include <QAction>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QPointer>

#include "foundation/ClipboardText.h"

namespace {

// Text of a key event that the edit takes as typed characters: not empty, no control character.
bool IsCharacterInput(const QKeyEvent* event) {
  const QString text = event->text();
  if (text.isEmpty()) return false;
  for (QChar c : text)
    if (c.category() == QChar::Other_Control) return false;
  return true;
}

}  // namespace

CCustomizedEdit::CCustomizedEdit(QWidget* parent) : QLineEdit(parent) {
  // Dropped text would pass by InsertText and its filter.
  setAcceptDrops(false);
}

void CCustomizedEdit::Commit() {}

void CCustomizedEdit::PasteFromClipboard() { InsertText(GetClipboardText()); }

void CCustomizedEdit::GetSel(int* start, int* end) const {
  int s = cursorPosition();
  int e = s;
  if (hasSelectedText()) {
    s = selectionStart();
    e = selectionEnd();
  }
  if (start) *start = s;
  if (end) *end = e;
}

void CCustomizedEdit::InsertText(const std::string& text) {
  int s = 0, e = 0;
  GetSel(&s, &e);
  const QString t = this->text();
  setText(t.left(s) + QString::fromStdString(text) + t.mid(e));
  setCursorPosition(s);
}

void CCustomizedEdit::OnCharacter(QKeyEvent* event) {
  QLineEdit::keyPressEvent(event);
  if (m_bAutoTab && text().length() >= maxLength()) AutoTab();
}

void CCustomizedEdit::AutoTab() {
  if (!focusNextChild()) return;
  QWidget* next = window()->focusWidget();
  if (auto* edit = qobject_cast<QLineEdit*>(next); edit && edit != this) edit->selectAll();
}

void CCustomizedEdit::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
    if (m_bCommit) Commit();
    QLineEdit::keyPressEvent(event);  // and on to the dialog's default button
    return;
  }
  if (event->matches(QKeySequence::Paste)) {
    if (!isReadOnly()) PasteFromClipboard();
    event->accept();
    return;
  }
  if (IsCharacterInput(event)) {
    OnCharacter(event);
    return;
  }
  QLineEdit::keyPressEvent(event);
}

void CCustomizedEdit::focusOutEvent(QFocusEvent* event) {
  QLineEdit::focusOutEvent(event);
  // The edit's own context menu takes the focus only for a moment; the edit is not left.
  if (m_bCommit && event->reason() != Qt::PopupFocusReason) Commit();
}

void CCustomizedEdit::inputMethodEvent(QInputMethodEvent* event) {
  if (event->commitString().isEmpty()) {
    QLineEdit::inputMethodEvent(event);
    return;
  }
  InsertText(event->commitString().toStdString());
  // The composition still ends as usual, without the result a second time.
  QInputMethodEvent rest(event->preeditString(), event->attributes());
  QLineEdit::inputMethodEvent(&rest);
  event->accept();
}

void CCustomizedEdit::contextMenuEvent(QContextMenuEvent* event) {
  QPointer<QMenu> menu = createStandardContextMenu();
  if (!menu) return;
  menu->setAttribute(Qt::WA_DeleteOnClose);
  // The standard menu names its entries only by their (translated) texts.
  const QString paste = QLineEdit::tr("&Paste");
  for (QAction* action : menu->actions()) {
    if (!action->text().startsWith(paste)) continue;
    disconnect(action, &QAction::triggered, nullptr, nullptr);
    connect(action, &QAction::triggered, this, &CCustomizedEdit::PasteFromClipboard);
  }
  menu->popup(event->globalPos());
  event->accept();
}

void CCustomizedEdit::mouseReleaseEvent(QMouseEvent* event) {
  const QClipboard* clipboard = QGuiApplication::clipboard();
  if (event->button() == Qt::MiddleButton && clipboard && clipboard->supportsSelection()) {
    if (!isReadOnly()) {
      deselect();
      InsertText(clipboard->text(QClipboard::Selection).toStdString());
    }
    event->accept();
    return;
  }
  QLineEdit::mouseReleaseEvent(event);
}
