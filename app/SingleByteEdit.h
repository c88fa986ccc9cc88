#pragma once
// The one-line edit of a name typed in single-byte characters: it is taken off the input
// method, so the keys typed arrive as they are, whatever state the input method is in.
#include <QLineEdit>
#include <QVariant>

class CSingleByteEdit : public QLineEdit {
  Q_OBJECT

 public:
  explicit CSingleByteEdit(QWidget* parent = nullptr);

  QVariant inputMethodQuery(Qt::InputMethodQuery query) const override;
  // The form the input method's own query calls, by name.
  Q_INVOKABLE QVariant inputMethodQuery(Qt::InputMethodQuery query, QVariant argument) const;

 protected:
  void changeEvent(QEvent* event) override;
};
