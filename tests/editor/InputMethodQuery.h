#pragma once
// What the platform's input method learns of a field before it composes: the field takes the
// focus in its active window, and the question goes to the application's focus object, as the
// input method's own questions do. A field that answers "not enabled" gets plain keys.
#include <gtest/gtest.h>

#include <QApplication>
#include <QGuiApplication>
#include <QInputMethod>
#include <QInputMethodQueryEvent>
#include <QLineEdit>
#include <QTest>
#include <QWidget>

namespace zuftest {

struct InputMethodAnswer {
  bool focused = false;    // the field became the application's focus object
  bool enabled = false;    // what the input method was told (Qt::ImEnabled)
  bool attribute = false;  // Qt::WA_InputMethodEnabled
};

inline InputMethodAnswer AskFocusedField(QWidget* field) {
  InputMethodAnswer answer;
  QWidget* window = field->window();
  window->show();
  window->activateWindow();
  if (!QTest::qWaitForWindowActive(window)) return answer;
  field->setFocus(Qt::OtherFocusReason);
  answer.focused = QTest::qWaitFor([field] { return QGuiApplication::focusObject() == field; });
  if (!answer.focused) return answer;
  // Both roads the platform plugins take: the input method's query, and the event itself.
  const bool asked = QInputMethod::queryFocusObject(Qt::ImEnabled, QVariant()).toBool();
  QInputMethodQueryEvent query(Qt::ImEnabled);
  QApplication::sendEvent(QGuiApplication::focusObject(), &query);
  answer.enabled = asked || query.value(Qt::ImEnabled).toBool();
  answer.attribute = field->testAttribute(Qt::WA_InputMethodEnabled);
  return answer;
}

// The field, asked as the input method asks it, takes no composition; then keys typed over its
// whole text arrive as they are (the caller checks what the field then holds).
inline void TypeAsPlainKeys(QLineEdit* edit, const char* keys) {
  const InputMethodAnswer answer = AskFocusedField(edit);
  ASSERT_TRUE(answer.focused);
  EXPECT_FALSE(answer.enabled);
  EXPECT_FALSE(answer.attribute);
  edit->selectAll();
  QTest::keyClicks(edit, keys);
}

}  // namespace zuftest
