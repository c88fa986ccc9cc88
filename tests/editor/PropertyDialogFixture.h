#pragma once
// The item property dialogs' tests: the program's artwork and localization file (or one the
// test writes), an application object, a recording desktop offering drive Z:, and helpers to
// open a dialog as its modal run does and to run it modally with a step once it is up.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include <QApplication>
#include <QTest>
#include <QTimer>

#include "app/ZUFEditorApp.h"
#include "app/ZUFEditorAppInstance.h"
#include "dialogs/ArtworkResources.h"
#include "dialogs/CDialog.h"
#include "platform/Codepage.h"
#include "platform/Fs.h"
#include "tests/common/TempFolder.h"
#include "tests/foundation/FakeFoundationServices.h"
#include "tests/foundation/FakeModalServices.h"

class PropertyDialogTest : public testing::Test {
 protected:
  PropertyDialogTest() : artwork_(SourcePath("/res")) {
    previousResources_ = GetResourceProvider();
    SetResourceProvider(&artwork_);
    SetZUFEditorApp(&app_);
    modal_.drives = {DriveRoot{"Z:\\", DRIVE_FIXED}};
    modal_.workArea = RECT{0, 0, 1920, 1040};
    UseIni(SourcePath("/res/Localize.ini"));
  }
  ~PropertyDialogTest() override {
    SetZUFEditorApp(nullptr);
    SetResourceProvider(previousResources_);
  }

  static std::string SourcePath(const char* tail) {
    return fs::FromNativePath(std::string(ZUF_SOURCE_ROOT) + tail);
  }
  void UseIni(const std::string& path) {
    shell_.reset();
    shell_ = std::make_unique<FakeFoundationServices>(path);
  }
  // A localization file of the test's own (UTF-8 text, written in code page 932).
  void WriteIni(const char* text) {
    std::string bytes;
    ASSERT_TRUE(cp932::FromUtf8(text, &bytes));
    zuftest::WriteNativeFile(zuftest::TempFolder() + "/Localize.ini", bytes);
    UseIni(fs::FromNativePath(zuftest::TempFolder()) + "\\Localize.ini");
  }

  // Makes the dialog, initialises it and shows it, as DoModal does before it waits.
  static void Open(CDialog& dialog) {
    ASSERT_TRUE(dialog.Create());
    dialog.OnInitDialog();
    dialog.show();
  }
  // Runs modal (which starts the dialog's run) with during called once the dialog is up; a
  // dialog still open afterwards is cancelled.
  static int RunModal(CDialog& dialog, const std::function<void()>& during,
                      const std::function<int()>& modal) {
    QTimer::singleShot(0, &dialog, [&dialog, &during] {
      during();
      if (dialog.isVisible()) dialog.EndDialog(IDCANCEL);
    });
    return modal();
  }
  static void Click(CDialog& dialog, int id) {
    QWidget* w = dialog.GetDlgItemWidget(id);
    ASSERT_NE(w, nullptr) << id;
    QTest::mouseClick(w, Qt::LeftButton, Qt::NoModifier, QPoint(4, w->height() / 2));
  }
  static bool Enabled(const CDialog& dialog, int id) {
    const QWidget* w = dialog.GetDlgItemWidget(id);
    return w && w->isEnabled();
  }

  ArtworkResourceProvider artwork_;
  ResourceProvider* previousResources_ = nullptr;
  std::unique_ptr<FakeFoundationServices> shell_;
  FakeModalServices modal_;
  CZUFEditorApp app_;
};
