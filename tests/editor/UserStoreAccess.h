#pragma once
// The user's store of a program run inside a test: the file the application names in the test's
// temporary folder, and its "App Info" values, for fixtures that start the application.
#include <gtest/gtest.h>

#include <string>

#include "app/ZUFEditorApp.h"
#include "platform/Settings.h"
#include "tests/common/TempFolder.h"

class UserStoreAccess {
 protected:
  static std::string StoreFile() {
    return zuftest::TempFolder() + "/config/Morva/" + CZUFEditorApp::kAppTitle + ".ini";
  }
  static void Store(const std::string& name, int value) {
    settings::UserSettings store(CZUFEditorApp::kRegistryKey, CZUFEditorApp::kAppTitle);
    ASSERT_TRUE(store.SetInt("App Info", name, value));
  }
  static int Stored(const std::string& name) {
    const settings::UserSettings store(CZUFEditorApp::kRegistryKey, CZUFEditorApp::kAppTitle);
    return store.GetInt("App Info", name, -99999);
  }
  static std::string StoredText(const std::string& section, const std::string& name) {
    const settings::UserSettings store(CZUFEditorApp::kRegistryKey, CZUFEditorApp::kAppTitle);
    return store.GetString(section, name, "<none>");
  }
};
