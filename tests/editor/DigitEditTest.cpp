/*
 * Drives a CDigitEdit with key clicks, raw key events, pasted clipboard text, input method events
 * and direct calls to Commit, and compares the text it ends up with. Typing, pasting and
 * committing each have a table of cases and a function that walks it with a new edit per case.
 * These functions are kept apart from their tests because the locale test runs all three again
 * under a decimal comma. Refusals while typing are seen as beeps recorded by a
 * FakeDesktopServices, which has to be alive while the edit gets its keys.
 */
#include "app/DigitEdit.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QTest>
#include <clocale>
#include <string>

#include "tests/editor/FakeDesktopServices.h"

namespace {

// The rules an edit is given before a case. With places at -1 the number of decimals is not
// limited: kAnyPlaces lets "1.2345" grow to "1.23456".
struct EditSetup {
  bool integerOnly = true;
  int places = -1;
  bool minus = true;
};

// Equal positions put the caret there; otherwise selEnd is exclusive, and since setSelection wants
// a length, 3 and 4 in "3.14" select just the "4".
void Configure(CDigitEdit* edit, const EditSetup& setup, const char* text, int selStart,
               int selEnd) {
  edit->SetIntegerOnly(setup.integerOnly);
  edit->SetDecimalPlaces(setup.places);
  edit->SetAllowMinus(setup.minus);
  edit->setText(QString::fromUtf8(text));
  if (selStart == selEnd)
    edit->setCursorPosition(selStart);
  else
    edit->setSelection(selStart, selEnd - selStart);
}

constexpr EditSetup kInteger{true, -1, true};
constexpr EditSetup kNoMinus{true, -1, false};
constexpr EditSetup kTwoPlaces{false, 2, true};
constexpr EditSetup kAnyPlaces{false, -1, true};

// One key pressed on a prepared text. When beep is true the key is refused, so expect repeats the
// starting text.
struct TypedCase {
  const char* why;
  EditSetup setup;
  const char* text;
  int selStart;
  int selEnd;
  char key;
  const char* expect;
  bool beep;
};

// A key is judged by the text that would result, with the selection already gone. In "-12" with
// "-1" selected, a new minus is fine because only "2" remains, giving "-2". A point typed into
// "314" at 1 leaves two decimals and is taken; at 0 it would leave three, one more than kTwoPlaces
// allows.
const TypedCase kTyped[] = {
    {"minus between the digits", kInteger, "12", 1, 1, '-', "12", true},
    {"minus at the start", kInteger, "12", 0, 0, '-', "-12", false},
    {"second minus at the start", kInteger, "-12", 0, 0, '-', "-12", true},
    {"minus over a selection holding the first", kInteger, "-12", 0, 2, '-', "-2", false},
    {"minus not allowed", kNoMinus, "12", 0, 0, '-', "12", true},
    {"a third decimal", kTwoPlaces, "3.14", 4, 4, '5', "3.14", true},
    {"the last decimal selected", kTwoPlaces, "3.14", 3, 4, '9', "3.19", false},
    {"a digit before the point", kTwoPlaces, "3.14", 0, 0, '7', "73.14", false},
    {"decimals not limited", kAnyPlaces, "1.2345", 6, 6, '6', "1.23456", false},
    {"a point in an integer edit", kInteger, "12", 1, 1, '.', "12", true},
    {"a point leaving two decimals", kTwoPlaces, "314", 1, 1, '.', "3.14", false},
    {"a point leaving three decimals", kTwoPlaces, "314", 0, 0, '.', "314", true},
    {"a second point", kTwoPlaces, "3.14", 4, 4, '.', "3.14", true},
    {"a point over the selected point", kTwoPlaces, "3.14", 0, 2, '.', ".14", false},
    {"a letter", kInteger, "12", 2, 2, 'a', "12", true},
    {"a comma", kAnyPlaces, "12", 2, 2, ',', "12", true},
};

void CheckTyped() {
  for (const TypedCase& c : kTyped) {
    SCOPED_TRACE(c.why);
    // New for each case, as the beep count below is exact and must not include beeps of earlier
    // rows.
    FakeDesktopServices desktop;
    CDigitEdit edit;
    Configure(&edit, c.setup, c.text, c.selStart, c.selEnd);
    QTest::keyClick(&edit, c.key);
    EXPECT_EQ(edit.text().toStdString(), c.expect);
    EXPECT_EQ(desktop.beeps.size(), c.beep ? 1u : 0u);
  }
}

TEST(DigitEditTest, TypedCharactersFollowTheRules) { CheckTyped(); }

// A key whose text is a full-width digit or sign (a desktop in its wide mode without an input
// method) is taken as the ASCII character under the same rules; a refused one still beeps.
TEST(DigitEditTest, AFullWidthCharacterTypedIsTakenAsItsAsciiCharacter) {
  const struct {
    const char* why;
    EditSetup setup;
    const char* text;
    int caret;
    const char* typed;
    const char* expect;
    bool beep;
  } cases[] = {
      {"a digit", kInteger, "12", 2, "５", "125", false},
      {"a minus at the start", kInteger, "12", 0, "－", "-12", false},
      {"the kana-mode point", kTwoPlaces, "3", 1, "。", "3.", false},
      {"a point in an integer edit", kInteger, "12", 2, "．", "12", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.why);
    FakeDesktopServices desktop;
    CDigitEdit edit;
    Configure(&edit, c.setup, c.text, c.caret, c.caret);
    // QTest::keyClick takes a Latin character, so the wide one travels as the text of a hand-made
    // key press. sendEvent delivers it before returning, and the result can be read at once.
    QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString::fromUtf8(c.typed));
    QApplication::sendEvent(&edit, &press);
    EXPECT_EQ(edit.text().toStdString(), c.expect);
    EXPECT_EQ(desktop.beeps.size(), c.beep ? 1u : 0u);
  }
}

// From "-12" with the caret at the end, Backspace leaves "-1", Home goes before the minus and
// Delete removes it, leaving "1". None of these keys may beep.
TEST(DigitEditTest, ControlKeysPassUnfiltered) {
  FakeDesktopServices desktop;
  CDigitEdit edit;
  Configure(&edit, kInteger, "-12", 3, 3);
  QTest::keyClick(&edit, Qt::Key_Backspace);
  QTest::keyClick(&edit, Qt::Key_Home);
  QTest::keyClick(&edit, Qt::Key_Delete);
  EXPECT_EQ(edit.text().toStdString(), "1");
  EXPECT_TRUE(desktop.beeps.empty());
}

// caret is the position expected after the paste, not the one before it.
struct PasteCase {
  const char* why;
  EditSetup setup;
  const char* text;
  int selStart;
  int selEnd;
  const char* clipboard;
  const char* expect;
  int caret;
};

// Characters go in one by one, each judged against the text so far. Pasting "-9-" before "5" takes
// the minus at 0 and the 9 at 1, then drops the second minus, which is no longer at the start:
// "-95", caret 2. The selection goes only with the first accepted character, so "abc" leaves "123"
// whole, with the caret at the selection's start.
const PasteCase kPastes[] = {
    {"letters are dropped", kInteger, "", 0, 0, "1a2", "12", 2},
    {"full-width digits are taken as digits", kInteger, "", 0, 0, "１２3", "123", 3},
    {"a full-width minus and point as theirs", kTwoPlaces, "", 0, 0, "－１。５", "-1.5", 4},
    {"the kana-mode minus at the start", kInteger, "", 0, 0, "ー２４", "-24", 3},
    {"other double-byte characters are dropped", kInteger, "", 0, 0, "１あ２", "12", 2},
    {"a minus only at the start", kInteger, "5", 0, 0, "-9-", "-95", 2},
    {"the first accepted character replaces the selection", kInteger, "123", 1, 2, "x9", "193", 2},
    {"decimals are counted as they go in", kTwoPlaces, "", 0, 0, "3.14159", "3.14", 4},
    {"nothing accepted keeps the selection's text", kInteger, "123", 0, 3, "abc", "123", 0},
};

void CheckPastes() {
  for (const PasteCase& c : kPastes) {
    SCOPED_TRACE(c.why);
    FakeDesktopServices desktop;
    // The clipboard belongs to the whole application, so each case sets its own text before
    // Ctrl+V.
    QApplication::clipboard()->setText(QString::fromUtf8(c.clipboard));
    CDigitEdit edit;
    Configure(&edit, c.setup, c.text, c.selStart, c.selEnd);
    QTest::keyClick(&edit, Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(edit.text().toStdString(), c.expect);
    EXPECT_EQ(edit.cursorPosition(), c.caret);
    EXPECT_TRUE(desktop.beeps.empty());  // pasting drops characters silently
  }
}

TEST(DigitEditTest, PastedTextKeepsWhatTheRulesAccept) { CheckPastes(); }

struct CommitCase {
  const char* why;
  bool integerOnly;
  int places;
  double minimum;
  double maximum;
  const char* text;
  const char* expect;
};

// The limits of a 32-bit int, both held exactly by a double.
constexpr double kMin = -2147483648.0;
constexpr double kMax = 2147483647.0;

// The longest readable number at the start is taken, or 0 if there is none, and then clamped:
// "abc" reads as 0 and becomes 1 in the range 1 to 256. An integer edit is also held to the int
// range, even where its own range is wider. Without a number of places the general form keeps six
// significant digits, so 1234567 becomes "1.23457e+06".
const CommitCase kCommits[] = {
    {"above the range", true, -1, 1, 256, "300", "256"},
    {"not a number", true, -1, 1, 256, "abc", "1"},
    {"empty", true, -1, 1, 256, "", "1"},
    {"truncated toward zero", true, -1, kMin, kMax, "2.5", "2"},
    {"negative, truncated toward zero", true, -1, kMin, kMax, "-2.5", "-2"},
    {"beyond the int range", true, -1, kMin, kMax, "99999999999", "2147483647"},
    {"a range beyond the int range", true, -1, -1e12, 1e12, "-99999999999", "-2147483648"},
    {"exactly the decimal places", false, 3, kMin, kMax, "1.5", "1.500"},
    {"below the range with decimals", false, 2, 0.5, 10, "0.1", "0.50"},
    {"general form", false, -1, kMin, kMax, "0.5", "0.5"},
    {"general form of a large value", false, -1, kMin, kMax, "1234567", "1.23457e+06"},
    {"blanks, exponent and trailing text", true, -1, kMin, kMax, "  1e3x", "1000"},
    {"an exponent without digits is not read", true, -1, kMin, kMax, "7e", "7"},
    {"no hexadecimal", true, -1, kMin, kMax, "0x10", "0"},
    {"no nan", false, -1, kMin, kMax, "nan", "0"},
    {"an overflowing exponent clamps", false, 2, 0, 100, "1e999", "100.00"},
    {"a lone point", true, -1, 1, 256, ".", "1"},
};

void CheckCommits() {
  for (const CommitCase& c : kCommits) {
    SCOPED_TRACE(c.why);
    CDigitEdit edit;
    edit.SetIntegerOnly(c.integerOnly);
    edit.SetDecimalPlaces(c.places);
    edit.SetRange(c.minimum, c.maximum);
    edit.setText(QString::fromUtf8(c.text));
    edit.Commit();
    EXPECT_EQ(edit.text().toStdString(), c.expect);
  }
}

TEST(DigitEditTest, CommitClampsAndRewritesTheNumber) { CheckCommits(); }

// The toolkit sets the process locale from the environment; a decimal comma must change nothing.
TEST(DigitEditTest, ACommaDecimalLocaleChangesNothing) {
  // A null name only asks for the current locale. The answer is copied because later setlocale
  // calls may overwrite it.
  const std::string saved = std::setlocale(LC_ALL, nullptr);
  const char* used = nullptr;
  // Systems spell the names differently. A name that is not installed returns null and leaves the
  // locale as it was, so skipping below needs no restoring.
  for (const char* name : {"de_DE.UTF-8", "de_DE.utf8", "fr_FR.UTF-8", "fr_FR.utf8"}) {
    if (std::setlocale(LC_ALL, name)) {
      used = name;
      break;
    }
  }
  if (!used) GTEST_SKIP() << "no comma-decimal locale installed";
  char check[16];
  // Proves that the C library now writes a comma; without it the checks below would show nothing.
  std::snprintf(check, sizeof check, "%.1f", 2.5);
  EXPECT_STREQ(check, "2,5") << used;
  // Typing still takes the point, not the locale's comma.
  CheckTyped();
  CheckPastes();
  CheckCommits();
  // The locale is process-wide and later tests would inherit it. The checks above use EXPECT,
  // which does not leave the function, so this line is reached even when they fail.
  std::setlocale(LC_ALL, saved.c_str());
}

TEST(DigitEditTest, TakesNoInputMethodText) {
  CDigitEdit edit;
  EXPECT_FALSE(edit.testAttribute(Qt::WA_InputMethodEnabled));
  edit.setText("5");
  edit.setCursorPosition(1);
  QInputMethodEvent commit;
  // Plain digits that typing would accept: it is the way in that is refused, not the characters.
  commit.setCommitString(QStringLiteral("12"));
  QApplication::sendEvent(&edit, &commit);
  QInputMethodEvent japanese;
  japanese.setCommitString(QStringLiteral("あい"));
  QApplication::sendEvent(&edit, &japanese);
  EXPECT_EQ(edit.text().toStdString(), "5");
}

}  // namespace
