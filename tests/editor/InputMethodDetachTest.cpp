// The edits taken off the input method tell the platform's input method, on both roads it
// asks, that they take no composition, and keep saying so after the line edit turns its
// attribute back on; the keys typed then arrive as they are. A plain edit, which composes, is
// the check that the question is really asked.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include <QLineEdit>
#include <QTest>
#include <QWidget>

#include "app/DigitEdit.h"
#include "app/SingleByteEdit.h"
#include "tests/editor/InputMethodQuery.h"

namespace {

TEST(InputMethodDetachTest, DetachedEditsAreToldToPassPlainKeys) {
  struct Case {
    const char* why;
    std::function<QLineEdit*(QWidget*)> make;
    bool readOnlyOnAndOff;
    bool composes;
  };
  const Case cases[] = {
      {"plain edit", [](QWidget* w) { return new QLineEdit(w); }, false, true},
      {"number edit", [](QWidget* w) { return new CDigitEdit(w); }, false, false},
      {"number edit after read-only on and off", [](QWidget* w) { return new CDigitEdit(w); }, true,
       false},
      {"name edit", [](QWidget* w) { return new CSingleByteEdit(w); }, false, false},
      {"name edit after read-only on and off", [](QWidget* w) { return new CSingleByteEdit(w); },
       true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    QWidget window;
    QLineEdit* edit = c.make(&window);
    edit->setGeometry(5, 5, 100, 20);
    window.resize(120, 40);
    if (c.readOnlyOnAndOff) {
      edit->setReadOnly(true);
      edit->setReadOnly(false);
    }
    const zuftest::InputMethodAnswer answer = zuftest::AskFocusedField(edit);
    ASSERT_TRUE(answer.focused);
    EXPECT_EQ(answer.enabled, c.composes);
    EXPECT_EQ(answer.attribute, c.composes);
    QTest::keyClicks(edit, "200");
    EXPECT_EQ(edit->text().toStdString(), "200");
  }
}

}  // namespace
