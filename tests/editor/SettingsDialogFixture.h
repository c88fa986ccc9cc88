#pragma once
// The settings dialogs' tests: a localization file whose texts show what a box was filled with,
// an application whose display unit the test sets, a recording desktop, and runs of a check in
// the "C" locale and again under a comma-decimal locale.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QTest>
#include <clocale>
#include <functional>
#include <string>
#include <vector>

#include "app/ZUFEditorApp.h"
#include "app/ZUFEditorAppInstance.h"
#include "dialogs/CDialog.h"
#include "tests/editor/DialogFixture.h"
#include "tests/editor/FakeDesktopServices.h"

// An application whose "Unit" is whatever the test says, also values the setter refuses.
class UnitApp : public CZUFEditorApp {
 public:
  int GetUnit() const override { return unit; }
  int unit = 1;
};

// Text 164 holds directives that must come out as they stand.
inline constexpr char kSettingsIni[] =
    "[Caption]\r\n"
    "104=dots\r\n"
    "160=too wide\\nfor the page\r\n"
    "161=caption\r\n"
    "164=%n%x%%: %s .. %s %s\r\n"
    "199=mm\r\n"
    "200=in\r\n";

// What text 164 of kSettingsIni shows for a range.
inline std::string RangeText(const std::string& low, const std::string& high) {
  return "%n%x%: " + low + " .. " + high + " %s";
}

class SettingsDialogTest : public DialogFixture {
 protected:
  SettingsDialogTest() { SetZUFEditorApp(&app_); }
  ~SettingsDialogTest() override { SetZUFEditorApp(nullptr); }
  void SetUp() override { WriteIni(kSettingsIni); }

  // Makes the dialog, initialises it and shows it, as DoModal does before it waits.
  static void Open(CDialog& dialog) {
    ASSERT_TRUE(dialog.Create());
    dialog.OnInitDialog();
    dialog.show();
  }
  // Replaces an edit's whole text by typing it, as the user does.
  static void Type(CDialog& dialog, int id, const char* text) {
    auto* edit = dialog.GetDlgItemAs<QLineEdit>(id);
    ASSERT_NE(edit, nullptr);
    edit->setFocus();
    edit->selectAll();
    QTest::keyClick(edit, Qt::Key_Delete);
    QTest::keyClicks(edit, QString::fromUtf8(text));
  }
  static void ClickOk(CDialog& dialog) {
    QWidget* ok = dialog.GetDlgItemWidget(IDOK);
    ASSERT_NE(ok, nullptr);
    QTest::mouseClick(ok, Qt::LeftButton);
  }
  static bool OkEnabled(const CDialog& dialog) {
    const QWidget* ok = dialog.GetDlgItemWidget(IDOK);
    return ok && ok->isEnabled();
  }
  // The one box shown since the last call: its text id and text; fails the test otherwise.
  ::testing::AssertionResult OneBox(int textId, const std::string& text) {
    const std::vector<RecordedBox> boxes = modal_.boxes;
    modal_.boxes.clear();
    if (boxes.size() != 1)
      return ::testing::AssertionFailure() << boxes.size() << " boxes shown";
    const RecordedBox& b = boxes.front();
    if (b.textId != textId || b.text != text || b.caption != "caption" ||
        b.type != (MB_OK | MB_ICONERROR))
      return ::testing::AssertionFailure() << "box " << b.textId << " \"" << b.text << "\" \""
                                           << b.caption << "\" type " << b.type;
    return ::testing::AssertionSuccess();
  }

  UnitApp app_;
  FakeDesktopServices desktop_;
};

// Runs body in the "C" locale, then under a comma-decimal locale when one is installed.
inline void InEachNumberLocale(const std::function<void()>& body) {
  const std::string saved = std::setlocale(LC_ALL, nullptr);
  {
    SCOPED_TRACE("C locale");
    std::setlocale(LC_ALL, "C");
    body();
  }
  for (const char* name : {"de_DE.UTF-8", "de_DE.utf8", "fr_FR.UTF-8", "fr_FR.utf8"}) {
    if (!std::setlocale(LC_ALL, name)) continue;
    char check[16];
    std::snprintf(check, sizeof check, "%.1f", 2.5);
    EXPECT_STREQ(check, "2,5") << name;
    SCOPED_TRACE(name);
    body();
    break;
  }
  std::setlocale(LC_ALL, saved.c_str());
}
