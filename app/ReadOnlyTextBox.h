#pragma once
// A box of text the user reads, selects and copies but never changes: read-only for keys, and
// taken off the input method, so nothing composes in it and no result of an input method is
// inserted.
#include <QPlainTextEdit>
#include <QVariant>

class CReadOnlyTextBox : public QPlainTextEdit {
  Q_OBJECT

 public:
  explicit CReadOnlyTextBox(QWidget* parent = nullptr);

  QVariant inputMethodQuery(Qt::InputMethodQuery query) const override;
  // The form the input method's own query calls, by name.
  Q_INVOKABLE QVariant inputMethodQuery(Qt::InputMethodQuery query, QVariant argument) const;

 protected:
  void inputMethodEvent(QInputMethodEvent* event) override;
  void changeEvent(QEvent* event) override;
};
