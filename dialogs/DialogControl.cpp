/*
 * Presents a Qt widget through the Window interface: geometry goes to the widget helpers, while
 * text is handled by widget type. SetWindowText keeps the text as given in m_text and shows a form
 * suited to the widget. GetWindowText reads edits and combo boxes directly, since the user can
 * change them, and answers m_text for the rest, so the '&' marks of a button or label survive a
 * round trip.
 */
#include "dialogs/DialogControl.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>

#include "dialogs/CDialog.h"
#include "dialogs/WidgetWindow.h"

namespace {

QString Shown(const std::string& text) {
  QString s = QString::fromStdString(text);
  s.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  s.remove(QChar('\r'));
  return s;
}

}  // namespace

// "&File" gives "File", "A&&B" gives "A&B", and a lone '&' at the end is dropped.
std::string StripMnemonics(const std::string& text) {
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '&') {
      if (i + 1 < text.size() && text[i + 1] == '&') {
        out += '&';
        ++i;
      }
      continue;
    }
    out += text[i];
  }
  return out;
}

DialogControl::DialogControl(CDialog* dialog, const ControlTemplate& t, QWidget* widget)
    : m_dialog(dialog), m_id(t.id), m_kind(t.kind), m_flags(t.flags), m_widget(widget),
      m_text(t.text ? t.text : "") {
  SetWindowText(m_text);
}

Window* DialogControl::GetParent() const { return m_dialog; }
RECT DialogControl::GetWindowRect() const { return WidgetWindowRect(m_widget); }
RECT DialogControl::GetClientRect() const { return WidgetClientRect(m_widget); }
POINT DialogControl::GetClientOrigin() const { return WidgetClientOrigin(m_widget); }

void DialogControl::MoveWindow(int x, int y, int width, int height) {
  MoveWidgetWindow(m_widget, x, y, width, height);
}

std::string DialogControl::GetWindowText() const {
  if (auto* edit = qobject_cast<QLineEdit*>(m_widget)) return edit->text().toStdString();
  if (auto* combo = qobject_cast<QComboBox*>(m_widget)) return combo->currentText().toStdString();
  if (auto* text = qobject_cast<QPlainTextEdit*>(m_widget)) return text->toPlainText().toStdString();
  return m_text;
}

void DialogControl::SetWindowText(const std::string& text) {
  m_text = text;
  if (auto* edit = qobject_cast<QLineEdit*>(m_widget)) {
    edit->setText(QString::fromStdString(text));
  } else if (auto* button = qobject_cast<QAbstractButton*>(m_widget)) {
    button->setText(Shown(text));
  } else if (auto* group = qobject_cast<QGroupBox*>(m_widget)) {
    group->setTitle(Shown(text));
  } else if (auto* label = qobject_cast<QLabel*>(m_widget)) {
    // setText would replace an icon label's picture. The buddy is looked up at this moment, so one
    // attached later needs the text set again for its mnemonic to show.
    if (!(m_flags & kIcon)) label->setText(Shown(label->buddy() ? text : StripMnemonics(text)));
  } else if (auto* combo = qobject_cast<QComboBox*>(m_widget)) {
    // A fixed list keeps its selection; only m_text changes, which GetWindowText does not read for
    // a combo box.
    if (combo->isEditable()) combo->setEditText(QString::fromStdString(text));
  } else if (auto* multiLine = qobject_cast<QPlainTextEdit*>(m_widget)) {
    multiLine->setPlainText(Shown(text));
  }
}

void DialogControl::SetFont(const LOGFONT* font, bool) { SetWidgetFont(m_widget, font); }
