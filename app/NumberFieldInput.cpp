#include "app/NumberFieldInput.h"

#include <memory>

#include <QEvent>
#include <QInputMethodEvent>
#include <QInputMethodQueryEvent>
#include <QLineEdit>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QValidator>
#include <QWidget>

#include "app/InputMethodDetach.h"

namespace {

// A copy of the event with its commit narrowed (its pre-edit, attributes and replacement kept).
std::unique_ptr<QInputMethodEvent> NarrowedCommit(const QInputMethodEvent& event) {
  auto narrowed = std::make_unique<QInputMethodEvent>(event.preeditString(), event.attributes());
  narrowed->setCommitString(NarrowNumberText(event.commitString()), event.replacementStart(),
                            event.replacementLength());
  return narrowed;
}

class NumberInputWatcher : public QObject {
 public:
  explicit NumberInputWatcher(QWidget* field) : QObject(field) {}

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    switch (event->type()) {
      case QEvent::InputMethodQuery: {
        auto* query = static_cast<QInputMethodQueryEvent*>(event);
        if (!(query->queries() & Qt::ImEnabled)) break;
        // The field answers the rest itself; only "enabled" is ours.
        watched->event(query);
        query->setValue(Qt::ImEnabled, false);
        return true;
      }
      case QEvent::InputMethod: {
        const auto* method = static_cast<QInputMethodEvent*>(event);
        if (method->commitString().isEmpty() ||
            NarrowNumberText(method->commitString()) == method->commitString())
          break;
        const std::unique_ptr<QInputMethodEvent> narrowed = NarrowedCommit(*method);
        watched->event(narrowed.get());
        event->setAccepted(narrowed->isAccepted());
        return true;
      }
      case QEvent::ReadOnlyChange:
        // A line edit turns its attribute on again when it stops being read-only.
        KeepInputMethodDetached(static_cast<QWidget*>(watched));
        break;
      default:
        break;
    }
    return QObject::eventFilter(watched, event);
  }
};

// The field's own check, given the text with its full-width characters narrowed: what is pasted
// or dropped into the field ("１２８") is read as the number it shows instead of being refused.
// A validator may rewrite the text it checks, and the line edit then takes that text.
class NarrowingValidator : public QValidator {
 public:
  NarrowingValidator(const QValidator* own, QObject* parent)
      : QValidator(parent), m_own(const_cast<QValidator*>(own)) {}

  State validate(QString& input, int& pos) const override {
    // One character for one: the caret stays where it was.
    input = NarrowNumberText(input);
    return m_own ? m_own->validate(input, pos) : Acceptable;
  }
  void fixup(QString& input) const override {
    if (m_own) m_own->fixup(input);
  }

 private:
  QPointer<QValidator> m_own;
};

void NarrowWhatTheLineTakes(QLineEdit* edit) {
  if (!edit || dynamic_cast<const NarrowingValidator*>(edit->validator())) return;
  edit->setValidator(new NarrowingValidator(edit->validator(), edit));
}

}  // namespace

void KeepNumberInputPlain(QWidget* field) {
  if (!field) return;
  field->installEventFilter(new NumberInputWatcher(field));
  KeepInputMethodDetached(field);
  // A number box's text is its line edit's.
  auto* edit = qobject_cast<QLineEdit*>(field);
  NarrowWhatTheLineTakes(edit ? edit : field->findChild<QLineEdit*>());
}

QString NarrowNumberText(const QString& text) {
  QString narrow = text;
  for (QChar& c : narrow) {
    const char16_t u = c.unicode();
    if (u >= 0xFF01 && u <= 0xFF5E)
      c = QChar(static_cast<char16_t>(u - 0xFF01 + 0x21));
    else if (u == 0x3000)
      c = QLatin1Char(' ');
    else if (u == 0x3002)  // 。
      c = QLatin1Char('.');
    else if (u == 0x30FC || u == 0x2212)  // ー, the minus sign
      c = QLatin1Char('-');
  }
  return narrow;
}
