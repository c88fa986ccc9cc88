#pragma once
// The save dialogs' world: the document test's, an application whose registration switches the
// test sets, and a temporary folder mounted as the memory card D:.
#include <filesystem>
#include <string>

#include "app/ZUFEditorApp.h"
#include "app/ZUFEditorAppInstance.h"
#include "platform/Fs.h"
#include "tests/editor/DocumentDialogFixture.h"

class RegisterApp : public CZUFEditorApp {
 public:
  int GetEnableRegisterTo() const override { return registerTo; }
  int GetEnableMemoryCardDrive() const override { return cardDrive; }
  int registerTo = 7;
  int cardDrive = 1;
};

class SaveDialogTest : public DocumentDialogTest {
 protected:
  SaveDialogTest() {
    SetZUFEditorApp(&registerApp_);
    fs::MountTableSeam seam;
    seam.table = "/dev/sdz1 " + CardNative() + " vfat rw 0 0\n";
    seam.removableBases = {zuftest::TempFolder() + "/media"};
    fs::SetMountTableSeam(&seam);
    std::filesystem::create_directories(CardNative() + "/MVUDL");
    modal_.drives = {{"D:\\", DRIVE_REMOVABLE}};
  }
  ~SaveDialogTest() override {
    fs::SetMountTableSeam(nullptr);
    SetZUFEditorApp(&app_);
  }
  static std::string CardNative() { return zuftest::TempFolder() + "/media/card"; }
  // count files "F<n><ext>" in the card's frame folder.
  static void FillCard(int count, const char* ext) {
    for (int i = 0; i < count; ++i)
      zuftest::WriteNativeFile(CardNative() + "/MVUDL/F" + std::to_string(i) + ext, "x");
  }
  // A folder of the test in Windows form, made.
  static std::string Folder(const std::string& name) {
    std::filesystem::create_directories(zuftest::TempFolder() + "/" + name);
    return fs::FromNativePath(zuftest::TempFolder() + "/" + name);
  }

  RegisterApp registerApp_;
};
