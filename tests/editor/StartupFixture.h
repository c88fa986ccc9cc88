#pragma once
// The shell started in a test: the shipped localization file and artwork, the desktop recorded
// (boxes, a 1280 x 1024 work area), the shell's dialogs recorded, the layout's real services,
// and an application whose program folder the test chooses. The user's store lies in the
// test's folder; Store() writes into it before the start.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <QApplication>

#include "app/AppLayoutServices.h"
#include "app/ZUFEditorApp.h"
#include "app/ZUFEditorAppInstance.h"
#include "dialogs/ArtworkResources.h"
#include "platform/Fs.h"
#include "platform/Settings.h"
#include "platform/gdi/Cursor.h"
#include "platform/gdi/Icon.h"
#include "tests/common/TempFolder.h"
#include "tests/editor/FakeDialogService.h"
#include "tests/editor/UserStoreAccess.h"
#include "tests/foundation/FakeFoundationServices.h"
#include "tests/foundation/FakeModalServices.h"

class StartupApp : public CZUFEditorApp {
 public:
  // Windows form with a trailing backslash; "" for an unknown folder.
  std::string programFolder;
  // When set, openings are recorded instead of carried out.
  bool recordOpenings = false;
  std::vector<std::string> openings;

  CZUFEditorDoc* OpenDocumentFile(const std::string* path) override {
    if (!recordOpenings) return CZUFEditorApp::OpenDocumentFile(path);
    openings.push_back(path ? *path : "<new>");
    return nullptr;
  }

 protected:
  BOOL GetProgramFolder(std::string* out) override {
    if (programFolder.empty()) return FALSE;
    *out = programFolder;
    return TRUE;
  }
};

class StartupFixture : public testing::Test, protected UserStoreAccess {
 protected:
  StartupFixture()
      : foundation_(fs::FromNativePath(std::string(ZUF_SOURCE_ROOT) + "/res/Localize.ini")),
        artwork_(fs::FromNativePath(std::string(ZUF_SOURCE_ROOT) + "/res")) {
    previousResources_ = GetResourceProvider();
    previousCursors_ = GetCursorProvider();
    previousLayout_ = GetLayoutServices();
    previousApp_ = GetZUFEditorApp();
    SetResourceProvider(&artwork_);
    SetCursorProvider(&artwork_);
    SetLayoutServices(&layout_);
    SetZUFEditorApp(&app_);
    app_.programFolder = fs::FromNativePath(std::string(ZUF_SOURCE_ROOT) + "/res/");
    modal_.workArea = RECT{0, 0, 1280, 1024};
    modal_.boxAnswer = IDOK;
  }
  ~StartupFixture() override {
    Exit();
    SetZUFEditorApp(previousApp_);
    SetLayoutServices(previousLayout_);
    SetCursorProvider(previousCursors_);
    SetResourceProvider(previousResources_);
  }

  int Exit() {
    if (exited_) return 0;
    exited_ = true;
    return app_.ExitInstance();
  }

  // A start without the logo; with or without the wizard.
  static void QuietStart(bool wizard) {
    Store("ShowOpeningOnStartUp", 0);
    Store("ShowNewWizardOnStartUp", wizard ? 1 : 0);
  }

  FakeFoundationServices foundation_;
  FakeModalServices modal_;
  FakeDialogService dialogs_;
  ArtworkResourceProvider artwork_;
  AppLayoutServices layout_;
  StartupApp app_;

 private:
  bool exited_ = false;
  ResourceProvider* previousResources_;
  CursorProvider* previousCursors_;
  LayoutServices* previousLayout_;
  CZUFEditorApp* previousApp_;
};
