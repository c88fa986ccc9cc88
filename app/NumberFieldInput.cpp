#include "app/NumberFieldInput.h"

#include <memory>

#include <QEvent>
#include <QInputMethodEvent>
#include <QInputMethodQueryEvent>
#include <QObject>
#include <QString>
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

}  // namespace

void KeepNumberInputPlain(QWidget* field) {
  if (!field) return;
  field->installEventFilter(new NumberInputWatcher(field));
  KeepInputMethodDetached(field);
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
