#include "app/ZUFEditorApp.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "foundation/Paths.h"
#include "foundation/SaveFolderTrouble.h"
#include "foundation/SystemFolders.h"
#include "platform/Codepage.h"
#include "platform/EndRequest.h"
#include "platform/Fs.h"
#include "platform/Settings.h"
#include "tests/common/LookAlikeCharacters.h"
#include "tests/common/TempFolder.h"
#include "tests/common/TempFolderTrouble.h"
#include "tests/foundation/FakeFoundationServices.h"
#include "tests/foundation/FakeModalServices.h"

namespace {

settings::UserSettings Store() { return settings::UserSettings("Morva", "TORVANEX2.2"); }

std::string StoreFile() { return zuftest::TempFolder() + "/config/Morva/TORVANEX2.2.ini"; }

std::string ImageFolder() {
  std::string folder;
  EXPECT_TRUE(GetModuleFolder(&folder));
  return folder + "Image";
}

}  // namespace

TEST(AppSettings, AnEmptyStoreGivesEveryDefault) {
  CZUFEditorApp constructed;
  CZUFEditorApp loaded;
  loaded.LoadSettings();
  std::string documents;
  ASSERT_TRUE(GetMyDocumentsFolder(&documents));
  for (const CZUFEditorApp* app : {&constructed, &loaded}) {
    SCOPED_TRACE(app == &constructed ? "constructed" : "loaded from nothing");
    EXPECT_EQ(app->GetShowOpeningOnStartUp(), 1);
    EXPECT_EQ(app->GetShowNewWizardOnStartUp(), 1);
    EXPECT_EQ(app->GetMainWindowRect().left, -32768);
    EXPECT_EQ(app->GetMainWindowRect().top, -32768);
    EXPECT_EQ(app->GetToolBoxWindowRect().left, -32768);
    EXPECT_EQ(app->GetTransparentWindowRect().top, -32768);
    EXPECT_EQ(app->GetRangeWindowRect().left, -32768);
    EXPECT_EQ(app->GetChangeModeWindowPos(), (POINT{-32768, -32768}));
    EXPECT_EQ(app->GetMainWindowMaximize(), 0);
    EXPECT_EQ(app->GetShowToolBoxWindow(), 1);
    EXPECT_EQ(app->GetShowChangeModeWindow(), 1);
    EXPECT_EQ(app->GetLoadLayoutFolder(), documents);
    EXPECT_EQ(app->GetLoadImageFolderForInsertFrame(), ImageFolder());
    EXPECT_EQ(app->GetLoadImageFolderForBkFrame(), ImageFolder());
    EXPECT_EQ(app->GetUnit(), 1);
    EXPECT_EQ(app->GetInsertFrameImage(), 0);
    EXPECT_EQ(app->GetSingleZUFDefaultPaperSize(), 3);
    EXPECT_EQ(app->GetSingleZUFDefaultPaperDirection(), 0);
    EXPECT_EQ(app->GetSingleZUFDefaultPaperMargin(), 0);
    EXPECT_EQ(app->GetDSCZUFDefaultPaperDirection(), 1);
    EXPECT_EQ(app->GetGaussianRatio(), 50);
    EXPECT_EQ(app->GetSetTransparencyRatio(), 100);
    EXPECT_EQ(app->GetCancelTransparencyRatio(), 0);
    EXPECT_EQ(app->GetSetTransparency(), 0);
    EXPECT_EQ(app->GetOpenFileFilterIndex(), 1);
    EXPECT_TRUE(app->GetRecentFileList().empty());
  }
  // Reading writes nothing: the store is written at shutdown only.
  EXPECT_EQ(zuftest::ReadNativeFile(StoreFile()), "");
  EXPECT_FALSE(std::filesystem::exists(zuftest::TempFolder() + "/config/Morva"));
}

TEST(AppSettings, SettersTakeTheirRangeAndRefuseTheRest) {
  using Getter = std::function<int(const CZUFEditorApp&)>;
  using Setter = std::function<BOOL(CZUFEditorApp&, int)>;
  struct Case {
    const char* why;
    Getter get;
    Setter set;
    int lowest, highest;
  };
#define ROW(name, lo, hi)                                                   \
  Case{#name, [](const CZUFEditorApp& a) { return a.Get##name(); },        \
       [](CZUFEditorApp& a, int v) { return a.Set##name(v); }, lo, hi}
  const Case cases[] = {
      ROW(ShowOpeningOnStartUp, 0, 1),          ROW(ShowNewWizardOnStartUp, 0, 1),
      ROW(MainWindowMaximize, 0, 1),            ROW(ShowToolBoxWindow, 0, 1),
      ROW(ShowChangeModeWindow, 0, 1),          ROW(Unit, 0, 2),
      ROW(InsertFrameImage, 0, 3),              ROW(SingleZUFDefaultPaperSize, 0, 24),
      ROW(SingleZUFDefaultPaperDirection, 0, 1), ROW(SingleZUFDefaultPaperMargin, 0, 6),
      ROW(DSCZUFDefaultPaperDirection, 0, 1),   ROW(GaussianRatio, 0, 100),
      ROW(SetTransparencyRatio, 0, 100),        ROW(CancelTransparencyRatio, 0, 100),
      ROW(SetTransparency, 0, 1),               ROW(OpenFileFilterIndex, 1, 4),
  };
#undef ROW
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    CZUFEditorApp app;
    EXPECT_EQ(c.set(app, c.highest), 1);
    EXPECT_EQ(c.get(app), c.highest);
    EXPECT_EQ(c.set(app, c.lowest), 1);
    EXPECT_EQ(c.get(app), c.lowest);
    EXPECT_EQ(c.set(app, c.highest + 1), 0);
    EXPECT_EQ(c.set(app, c.lowest - 1), 0);
    EXPECT_EQ(c.get(app), c.lowest);  // a refused value leaves the setting alone
  }

  CZUFEditorApp app;
  EXPECT_EQ(app.SetSingleZUFDefaultPaperSize(11), 0);  // the paper without a key
  EXPECT_EQ(app.GetSingleZUFDefaultPaperSize(), 3);
  EXPECT_EQ(app.SetSingleZUFDefaultPaperSize(24), 1);
  EXPECT_EQ(app.SetOpenFileFilterIndex(0), 0);
  EXPECT_EQ(app.SetUnit(3), 0);

  EXPECT_EQ(app.SetMainWindowRect(nullptr), 0);
  EXPECT_EQ(app.SetChangeModeWindowPos(nullptr), 0);
  EXPECT_EQ(app.SetLoadLayoutFolder(nullptr), 0);
  EXPECT_EQ(app.SetLoadImageFolderForBkFrame(nullptr), 0);
  EXPECT_EQ(app.GetLoadImageFolderForBkFrame(), ImageFolder());
  EXPECT_EQ(app.SetLoadImageFolderForInsertFrame("Z:\\pictures"), 1);
  EXPECT_EQ(app.GetLoadImageFolderForInsertFrame(), "Z:\\pictures");
}

TEST(AppSettings, EverySettingSurvivesSaveAndLoad) {
  CZUFEditorApp app;
  const RECT main{10, 20, 410, 520}, tool{-5, 7, 273, 400}, trans{1, 2, 3, 4}, range{0, 0, 0, 0};
  const POINT mode{-300, 12};
  ASSERT_EQ(app.SetMainWindowRect(&main), 1);
  ASSERT_EQ(app.SetToolBoxWindowRect(&tool), 1);
  ASSERT_EQ(app.SetTransparentWindowRect(&trans), 1);
  ASSERT_EQ(app.SetRangeWindowRect(&range), 1);
  ASSERT_EQ(app.SetChangeModeWindowPos(&mode), 1);
  ASSERT_EQ(app.SetShowOpeningOnStartUp(0), 1);
  ASSERT_EQ(app.SetMainWindowMaximize(1), 1);
  ASSERT_EQ(app.SetUnit(2), 1);
  ASSERT_EQ(app.SetSingleZUFDefaultPaperSize(12), 1);
  ASSERT_EQ(app.SetGaussianRatio(0), 1);
  ASSERT_EQ(app.SetOpenFileFilterIndex(4), 1);
  ASSERT_EQ(app.SetLoadLayoutFolder("Z:\\フレーム\\ 作品 "), 1);
  app.AddRecentFile("Z:\\a.zuk");
  app.SaveSettings();

  const settings::UserSettings store = Store();
  EXPECT_EQ(store.GetInt("App Info", "MainWindowX", 0), 10);
  EXPECT_EQ(store.GetInt("App Info", "MainWindowY", 0), 20);
  EXPECT_EQ(store.GetInt("App Info", "MainWindowW", 0), 400);
  EXPECT_EQ(store.GetInt("App Info", "MainWindowH", 0), 500);
  EXPECT_EQ(store.GetInt("App Info", "ChangeModeWindowX", 0), -300);

  CZUFEditorApp back;
  back.LoadSettings();
  EXPECT_EQ(back.GetMainWindowRect(), main);
  EXPECT_EQ(back.GetToolBoxWindowRect(), tool);
  EXPECT_EQ(back.GetTransparentWindowRect(), trans);
  EXPECT_EQ(back.GetRangeWindowRect(), range);
  EXPECT_EQ(back.GetChangeModeWindowPos(), mode);
  EXPECT_EQ(back.GetShowOpeningOnStartUp(), 0);
  EXPECT_EQ(back.GetMainWindowMaximize(), 1);
  EXPECT_EQ(back.GetUnit(), 2);
  EXPECT_EQ(back.GetSingleZUFDefaultPaperSize(), 12);
  EXPECT_EQ(back.GetGaussianRatio(), 0);
  EXPECT_EQ(back.GetOpenFileFilterIndex(), 4);
  EXPECT_EQ(back.GetLoadLayoutFolder(), "Z:\\フレーム\\ 作品 ");
  EXPECT_EQ(back.GetLoadImageFolderForBkFrame(), ImageFolder());
  EXPECT_EQ(back.GetRecentFileList(), std::vector<std::string>{"Z:\\a.zuk"});

  // The store is UTF-8 on disk, as every file under ~/.config.
  const std::string bytes = zuftest::ReadNativeFile(StoreFile());
  EXPECT_NE(bytes.find("[App Info]"), std::string::npos);
  EXPECT_NE(bytes.find("LoadLayoutFolder=\"Z:\\フレーム\\ 作品 \""), std::string::npos) << bytes;
}

TEST(AppSettings, LoadTakesStoredValuesWithoutTheSettersChecks) {
  settings::UserSettings store = Store();
  ASSERT_TRUE(store.SetInt("App Info", "Unit", 5));
  ASSERT_TRUE(store.SetInt("App Info", "SingleZUFDefaultPaperSize", 11));
  ASSERT_TRUE(store.SetString("App Info", "LoadImageFolderForBkFrame", ""));
  ASSERT_TRUE(store.SetInt("App Info", "MainWindowX", 2147483600));  // X + W wraps, no overflow
  ASSERT_TRUE(store.SetInt("App Info", "MainWindowW", 100));
  CZUFEditorApp app;
  app.LoadSettings();
  EXPECT_EQ(app.GetUnit(), 5);
  EXPECT_EQ(app.GetSingleZUFDefaultPaperSize(), 11);
  EXPECT_EQ(app.GetLoadImageFolderForBkFrame(), ImageFolder());  // empty means the default
  EXPECT_EQ(app.GetMainWindowRect().left, 2147483600);
  EXPECT_EQ(app.GetMainWindowRect().right, static_cast<LONG>(-2147483596LL));
  app.SaveSettings();
  EXPECT_EQ(Store().GetInt("App Info", "MainWindowW", 0), 100);
}

TEST(AppSettings, UISettingsComeFromTheLocalizationFile) {
  struct Case {
    const char* why;
    std::string section;
    int showOpeningFirst, autoCutter, memoryCard, defaultUnit, frameType, registerTo;
  };
  const Case cases[] = {
      {"missing values take defaults", "[UISetting]\r\n", 1, 0, 0, 1, 0, 7},
      {"values as written", "[UISetting]\r\nShowOpeningFirst=0\r\nShowAutoCutter=1\r\n"
       "EnableMemoryCardDrive=1\r\nDefaultUnit=2\r\nEditableFrameType=2\r\nEnableRegisterTo=3\r\n",
       0, 1, 1, 2, 2, 3},
      {"a default unit outside 0 to 2 becomes 1", "[UISetting]\r\nDefaultUnit=7\r\n", 1, 0, 0, 1, 0, 7},
      {"a negative default unit becomes 1", "[UISetting]\r\nDefaultUnit=-1\r\n", 1, 0, 0, 1, 0, 7},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    const std::string native = zuftest::TempFolder() + "/Localize.ini";
    zuftest::WriteNativeFile(native, c.section);
    CZUFEditorApp app;
    app.LoadUISettings(fs::FromNativePath(native));
    EXPECT_EQ(app.GetShowOpeningFirst(), c.showOpeningFirst);
    EXPECT_EQ(app.GetShowAutoCutter(), c.autoCutter);
    EXPECT_EQ(app.GetEnableMemoryCardDrive(), c.memoryCard);
    EXPECT_EQ(app.GetDefaultUnit(), c.defaultUnit);
    EXPECT_EQ(app.GetEditableFrameType(), c.frameType);
    EXPECT_EQ(app.GetEnableRegisterTo(), c.registerTo);
    // The switches give the defaults of the two settings that follow them.
    app.LoadSettings();
    EXPECT_EQ(app.GetShowOpeningOnStartUp(), c.showOpeningFirst);
    EXPECT_EQ(app.GetUnit(), c.defaultUnit);
  }
  CZUFEditorApp missingFile;
  missingFile.LoadUISettings(fs::FromNativePath(zuftest::TempFolder() + "/none.ini"));
  EXPECT_EQ(missingFile.GetEnableRegisterTo(), 7);
}

TEST(AppSettings, ADamagedStoreGivesDefaultsAndCanBeSavedOver) {
  static const char kJunk[] = "\x00\xFF\xFE[\x81\n=\r\r\n]]=";
  struct Case {
    const char* why;
    std::string bytes;
  };
  const Case cases[] = {
      {"numbers that are texts", "[App Info]\r\nGaussianRatio=abc\r\nUnit=2x\r\nMainWindowX=\r\n"},
      {"a section name that is not CP932", "[App Info\xFF]\r\nGaussianRatio=70\r\n"},
      {"bytes that are not CP932 in a value", "[App Info]\r\nGaussianRatio=7\xFF\r\n"},
      {"binary junk", std::string(kJunk, sizeof kJunk - 1)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    zuftest::WriteNativeFile(StoreFile(), c.bytes);
    CZUFEditorApp app;
    app.LoadSettings();
    EXPECT_EQ(app.GetGaussianRatio(), 50);
    EXPECT_EQ(app.GetUnit(), 1);
    EXPECT_EQ(app.GetMainWindowRect().left, -32768);
    ASSERT_EQ(app.SetGaussianRatio(80), 1);
    app.SaveSettings();
    CZUFEditorApp back;
    back.LoadSettings();
    EXPECT_EQ(back.GetGaussianRatio(), 80);
  }
}

TEST(AppSettings, AFolderWithoutACp932FormKeepsWhatTheStoreHad) {
  CZUFEditorApp app;
  ASSERT_EQ(app.SetLoadLayoutFolder("Z:\\frames"), 1);
  app.SaveSettings();
  ASSERT_EQ(app.SetLoadLayoutFolder("Z:\\café"), 1);  // é has no CP932 form
  ASSERT_EQ(app.SetGaussianRatio(10), 1);
  app.SaveSettings();
  CZUFEditorApp back;
  back.LoadSettings();
  EXPECT_EQ(back.GetLoadLayoutFolder(), "Z:\\frames");
  EXPECT_EQ(back.GetGaussianRatio(), 10);  // the other settings are saved all the same
}

// A folder or file named with a look-alike that has a twin is kept as it is spelled on disk; one
// with ¥ or ‾ would come back as another name in a frame file (with ¥ as a path separator), so
// the store keeps it nowhere.
TEST(AppSettings, AFolderOrFileNamedWithALookAlikeIsKeptAsSpelledOrNowhere) {
  for (const zuftest::LookAlike& lookAlike : zuftest::kLookAlikes) {
    const std::string c = lookAlike.character;
    SCOPED_TRACE(c);
    const bool twinned = std::string(lookAlike.readBack) == lookAlike.textForm;
    std::filesystem::remove(StoreFile());
    CZUFEditorApp app;
    ASSERT_EQ(app.SetLoadLayoutFolder("Z:\\frames"), 1);
    ASSERT_EQ(app.SetLoadImageFolderForInsertFrame("Z:\\photos"), 1);
    ASSERT_EQ(app.SetLoadImageFolderForBkFrame("Z:\\backs"), 1);
    app.SaveSettings();
    const std::string folder = "Z:\\tmp\\x\\" + c + "100";
    ASSERT_EQ(app.SetLoadLayoutFolder(folder.c_str()), 1);
    ASSERT_EQ(app.SetLoadImageFolderForInsertFrame(folder.c_str()), 1);
    ASSERT_EQ(app.SetLoadImageFolderForBkFrame(folder.c_str()), 1);
    app.AddRecentFile("Z:\\tmp\\plain.zuk");
    app.AddRecentFile(folder + "\\MEMDOC.zuk");
    app.SaveSettings();
    CZUFEditorApp back;
    back.LoadSettings();
    const std::string& kept = folder;
    EXPECT_EQ(back.GetLoadLayoutFolder(), twinned ? kept : "Z:\\frames");
    EXPECT_EQ(back.GetLoadImageFolderForInsertFrame(), twinned ? kept : "Z:\\photos");
    EXPECT_EQ(back.GetLoadImageFolderForBkFrame(), twinned ? kept : "Z:\\backs");
    if (twinned) {
      EXPECT_EQ(back.GetRecentFileList(), (std::vector<std::string>{kept + "\\MEMDOC.zuk", "Z:\\tmp\\plain.zuk"}));
    } else {
      EXPECT_EQ(back.GetRecentFileList(), std::vector<std::string>{"Z:\\tmp\\plain.zuk"});
    }
  }
}

// The folders and files of an older settings file are as a code-page-932 file kept them (〜 as ～,
// a case the disk does not have): the start-up finds each on disk, once, and keeps it as spelled
// there; none is taken where two entries answer it. A file with the mark holds names as spelled
// on disk, taken as they stand.
TEST(AppSettings, OnlyTheNamesOfAnOlderFileAreLookedUpOnDisk) {
  const std::string tmp = zuftest::TempFolder();
  const std::string w = fs::FromNativePath(tmp);
  std::filesystem::create_directories(tmp + "/写真\u301C");
  std::filesystem::create_directories(tmp + "/Frames");
  std::filesystem::create_directories(tmp + "/Photo");
  std::filesystem::create_directories(tmp + "/PHOTO");
  zuftest::WriteNativeFile(tmp + "/春\u301C夏.zuk", "");
  const std::string text = "[App Info]\r\nLoadLayoutFolder=" + w + "\\写真\uFF5E\r\nLoadImageFolderForInsertFrame=" + w +
                           "\\frames\r\nLoadImageFolderForBkFrame=" + w + "\\photo\r\nUnit=2\r\n[RecentUsedFile]\r\n"
                           "RecentUsedFile1=" + w + "\\春\uFF5E夏.zuk\r\nRecentUsedFile2=" + w + "\\gone.zuk\r\n";
  std::string older;
  ASSERT_TRUE(cp932::FromUtf8(text, &older));
  const struct {
    const char* what;
    std::string bytes;
    bool looked;
  } files[] = {{"an older file", older, true}, {"a file with the mark", "\xEF\xBB\xBF" + text, false}};
  for (const auto& f : files) {
    SCOPED_TRACE(f.what);
    zuftest::WriteNativeFile(StoreFile(), f.bytes);
    CZUFEditorApp app;
    app.LoadSettings();
    EXPECT_EQ(app.GetUnit(), 2);
    const std::vector<std::string> recent{w + (f.looked ? "\\春\u301C夏.zuk" : "\\春\uFF5E夏.zuk"), w + "\\gone.zuk"};
    const auto expect = [&](const CZUFEditorApp& a) {
      EXPECT_EQ(a.GetLoadLayoutFolder(), w + (f.looked ? "\\写真\u301C" : "\\写真\uFF5E"));
      EXPECT_EQ(a.GetLoadImageFolderForInsertFrame(), w + (f.looked ? "\\Frames" : "\\frames"));
      EXPECT_EQ(a.GetLoadImageFolderForBkFrame(), w + "\\photo");  // Photo and PHOTO: neither
      EXPECT_EQ(a.GetRecentFileList(), recent);
    };
    expect(app);
    // Kept as found: the next start reads them so from the file, which has the mark now.
    EXPECT_EQ(zuftest::ReadNativeFile(StoreFile()).rfind("\xEF\xBB\xBF", 0), 0u);
    CZUFEditorApp next;
    next.LoadSettings();
    expect(next);
  }
}

// The last version's file, UTF-8 without the mark, read-only: the start reads its folders and
// recent frames as written and tells the user once, naming the file and why, that this run's
// changes are not kept; the end of that run says nothing more. A later start finds the copy
// kept the first time: it makes no other and says nothing, and its end tells the changes lost.
TEST(AppSettings, AnOlderFileThatTakesNoWriteIsToldOnceAndItsChangesAreNotLostSilently) {
  FakeFoundationServices foundation(fs::FromNativePath(std::string(ZUF_SOURCE_ROOT) + "/res/Localize.ini"));
  FakeModalServices modal;
  const std::string folder = zuftest::TempFolder() + "/config/Morva/";
  const std::string text = "[App Info]\r\nLoadLayoutFolder=Z:\\home\\taro\\写真\r\nUnit=2\r\n[RecentUsedFile]\r\n"
                           "RecentUsedFile1=Z:\\home\\taro\\ピクチャ\\2026年.zuk\r\n";
  zuftest::WriteNativeFile(StoreFile(), text);
  ASSERT_TRUE(fs::SetReadOnly(fs::FromNativePath(StoreFile()), true));
  const auto boxNames = [&](const RecordedBox& box, int textId) {
    EXPECT_EQ(box.textId, textId);
    EXPECT_NE(box.text.find(StoreFile()), std::string::npos) << box.text;
    EXPECT_NE(box.text.find("読み取り専用"), std::string::npos) << box.text;
  };
  {
    CZUFEditorApp app;
    app.LoadSettings();
    EXPECT_EQ(app.GetLoadLayoutFolder(), "Z:\\home\\taro\\写真");
    EXPECT_EQ(app.GetUnit(), 2);
    EXPECT_EQ(app.GetRecentFileList(), std::vector<std::string>{"Z:\\home\\taro\\ピクチャ\\2026年.zuk"});
    ASSERT_EQ(modal.boxes.size(), 1u);
    boxNames(modal.boxes[0], 380);
    ASSERT_TRUE(app.SetUnit(0));
    app.SaveSettings();
    EXPECT_EQ(modal.boxes.size(), 1u) << "told twice in one run";
  }
  EXPECT_EQ(zuftest::ReadNativeFile(folder + "TORVANEX2.2.utf8.ini"), text);
  modal.boxes.clear();
  {
    CZUFEditorApp app;
    app.LoadSettings();
    EXPECT_EQ(app.GetLoadLayoutFolder(), "Z:\\home\\taro\\写真");
    EXPECT_TRUE(modal.boxes.empty()) << "told again at the next start";
    ASSERT_TRUE(app.SetUnit(0));
    app.SaveSettings();
    ASSERT_EQ(modal.boxes.size(), 1u);
    boxNames(modal.boxes[0], 381);
  }
  EXPECT_FALSE(std::filesystem::exists(folder + "TORVANEX2.2.utf8.2.ini"));
  EXPECT_EQ(zuftest::ReadNativeFile(StoreFile()), text);
  ASSERT_TRUE(fs::SetReadOnly(fs::FromNativePath(StoreFile()), false));
}

namespace {

// The settings file's folder (native).
std::string StoreFolder() { return zuftest::TempFolder() + "/config/Morva"; }

// Runs one start and one end of the program's settings, changing a setting in between or not,
// and gives the boxes the run showed.
std::vector<RecordedBox> RunOnce(FakeModalServices& modal, bool change) {
  modal.boxes.clear();
  CZUFEditorApp app;
  app.LoadSettings();
  if (change) {
    EXPECT_TRUE(app.SetGaussianRatio(app.GetGaussianRatio() == 70 ? 71 : 70));
  }
  app.SaveSettings();
  return modal.boxes;
}

std::string BoxIds(const std::vector<RecordedBox>& boxes) {
  std::string ids;
  for (const RecordedBox& box : boxes) ids += std::to_string(box.textId) + " ";
  return ids;
}

}  // namespace

// A file that takes no write, older (without the mark, lacking most keys the program writes) or
// with the mark: a run that changed nothing says nothing at its end, whatever the file lacks;
// one that changed a setting is told its changes are lost, naming the file and the cause.
TEST(AppSettings, OnlyARunThatChangedSomethingIsToldItsChangesAreLost) {
  FakeFoundationServices foundation(fs::FromNativePath(std::string(ZUF_SOURCE_ROOT) + "/res/Localize.ini"));
  FakeModalServices modal;
  const struct {
    const char* what;
    std::string bytes;
    bool older;
  } files[] = {
      {"an older file lacking keys", "[App Info]\r\nUnit=2\r\n", true},
      {"a file with the mark", "\xEF\xBB\xBF[App Info]\r\nUnit=2\r\n", false},
  };
  for (const auto& f : files) {
    SCOPED_TRACE(f.what);
    std::filesystem::remove_all(StoreFolder());
    zuftest::WriteNativeFile(StoreFile(), f.bytes);
    ASSERT_TRUE(fs::SetReadOnly(fs::FromNativePath(StoreFile()), true));
    // The first start of an older file tells that it cannot be taken over, and nothing more.
    const std::vector<RecordedBox> first = RunOnce(modal, false);
    EXPECT_EQ(BoxIds(first), f.older ? "380 " : "");
    for (int run = 0; run < 2; ++run) {
      SCOPED_TRACE("a later run that changed nothing");
      EXPECT_EQ(BoxIds(RunOnce(modal, false)), "");
    }
    const std::vector<RecordedBox> changed = RunOnce(modal, true);
    ASSERT_EQ(BoxIds(changed), "381 ");
    EXPECT_NE(changed[0].text.find(StoreFile()), std::string::npos) << changed[0].text;
    EXPECT_NE(changed[0].text.find("読み取り専用"), std::string::npos) << changed[0].text;
    EXPECT_NE(changed[0].text.find("今回変更した設定"), std::string::npos) << changed[0].text;
    EXPECT_EQ(zuftest::ReadNativeFile(StoreFile()), f.bytes);
    ASSERT_TRUE(fs::SetReadOnly(fs::FromNativePath(StoreFile()), false));
  }
}

// An older file in a folder that takes nothing new, so that its copy cannot be kept: a read-only
// folder, a full disk. The first start tells it, naming the settings file (not the copy it could
// not make) and why; the next starts say nothing; a run that changed something is told so.
TEST(AppSettings, AnOlderFileWhoseCopyCannotBeMadeIsToldOnceNamingTheFileAndTheCause) {
  FakeFoundationServices foundation(fs::FromNativePath(std::string(ZUF_SOURCE_ROOT) + "/res/Localize.ini"));
  FakeModalServices modal;
  const std::string older = "[App Info]\r\nUnit=2\r\nGaussianRatio=60\r\n";
  enum Trouble { kReadOnlyFolder, kFullDisk };
  const struct {
    const char* what;
    Trouble trouble;
  } cases[] = {{"a read-only folder", kReadOnlyFolder}, {"a full disk", kFullDisk}};
  std::string skipped;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::filesystem::remove_all(zuftest::TempFolder() + "/state");
    std::filesystem::create_directories(StoreFolder());
    std::unique_ptr<zuftest::SmallFolder> small;
    if (c.trouble == kFullDisk) {
      small = std::make_unique<zuftest::SmallFolder>(StoreFolder());
      if (!small->Ready()) {
        skipped += std::string(c.what) + ": " + small->Why() + "; ";
        continue;
      }
    }
    zuftest::WriteNativeFile(StoreFile(), older);
    std::unique_ptr<zuftest::ReadOnlyFolder> readOnly;
    int error = ENOSPC;
    if (c.trouble == kReadOnlyFolder) {
      readOnly = std::make_unique<zuftest::ReadOnlyFolder>(StoreFolder());
      if (!readOnly->Ready()) {
        skipped += std::string(c.what) + ": " + readOnly->Why() + "; ";
        continue;
      }
      error = readOnly->Error();
    } else {
      ASSERT_TRUE(zuftest::FillUp(StoreFolder()));
    }
    const std::vector<RecordedBox> first = RunOnce(modal, false);
    ASSERT_EQ(BoxIds(first), "380 ");
    const std::string& text = first[0].text;
    EXPECT_NE(text.find(StoreFile() + "\n"), std::string::npos) << text;
    EXPECT_EQ(text.find("cp932"), std::string::npos) << "names the copy: " << text;
    EXPECT_NE(text.find(SaveFolderTroubleText(error, GetFolderPart(fs::FromNativePath(StoreFile())))), std::string::npos)
        << "not the cause: " << text;
    EXPECT_NE(text.find("今回変更した設定"), std::string::npos) << text;
    for (int run = 0; run < 3; ++run) {
      SCOPED_TRACE("a later start");
      EXPECT_EQ(BoxIds(RunOnce(modal, false)), "") << "told again";
    }
    EXPECT_EQ(BoxIds(RunOnce(modal, true)), "381 ");
    EXPECT_EQ(zuftest::ReadNativeFile(StoreFile()), older);
    readOnly.reset();
    small.reset();
    std::filesystem::remove_all(StoreFolder());
  }
  if (!skipped.empty()) GTEST_SKIP() << skipped;
}

// The same trouble told at a start, mended, and met again: told again, once.
TEST(AppSettings, ATroubleMendedAndMetAgainIsToldAgain) {
  FakeFoundationServices foundation(fs::FromNativePath(std::string(ZUF_SOURCE_ROOT) + "/res/Localize.ini"));
  FakeModalServices modal;
  const std::string older = "[App Info]\r\nUnit=2\r\n";
  std::filesystem::create_directories(StoreFolder());
  zuftest::WriteNativeFile(StoreFile(), older);
  {
    zuftest::ReadOnlyFolder readOnly(StoreFolder());
    ASSERT_TRUE(readOnly.Ready()) << readOnly.Why();
    EXPECT_EQ(BoxIds(RunOnce(modal, false)), "380 ");
    EXPECT_EQ(BoxIds(RunOnce(modal, false)), "");
  }
  // The folder takes writes again: the file is taken over, silently.
  EXPECT_EQ(BoxIds(RunOnce(modal, false)), "");
  EXPECT_EQ(zuftest::ReadNativeFile(StoreFile()).rfind("\xEF\xBB\xBF", 0), 0u);
  std::filesystem::remove_all(StoreFolder());
  std::filesystem::create_directories(StoreFolder());
  zuftest::WriteNativeFile(StoreFile(), older);
  zuftest::ReadOnlyFolder again(StoreFolder());
  ASSERT_TRUE(again.Ready()) << again.Why();
  EXPECT_EQ(BoxIds(RunOnce(modal, false)), "380 ");
  EXPECT_EQ(BoxIds(RunOnce(modal, false)), "");
}

// A run that ends at a signal with its changes unwritten shows nothing: standard error says
// which file and why, and the next start tells it, once. A run that changed nothing says nothing
// there either.
TEST(AppSettings, ARunEndedAtASignalSaysItsLossOnStandardErrorAndTheNextStartTellsItOnce) {
  FakeFoundationServices foundation(fs::FromNativePath(std::string(ZUF_SOURCE_ROOT) + "/res/Localize.ini"));
  FakeModalServices modal;
  zuftest::WriteNativeFile(StoreFile(), "\xEF\xBB\xBF[App Info]\r\nUnit=2\r\n");
  ASSERT_TRUE(fs::SetReadOnly(fs::FromNativePath(StoreFile()), true));
  for (const bool change : {false, true}) {
    SCOPED_TRACE(change ? "a run that changed a setting" : "a run that changed nothing");
    modal.boxes.clear();
    {
      CZUFEditorApp app;
      app.LoadSettings();
      if (change) {
        ASSERT_TRUE(app.SetGaussianRatio(70));
      }
      endrequest::Raise();
      testing::internal::CaptureStderr();
      app.SaveSettings();
      const std::string said = testing::internal::GetCapturedStderr();
      endrequest::Clear();
      EXPECT_EQ(BoxIds(modal.boxes), "") << "a box at a signal's end";
      if (change) {
        EXPECT_NE(said.find(StoreFile()), std::string::npos) << said;
        EXPECT_NE(said.find("not saved"), std::string::npos) << said;
      } else {
        EXPECT_EQ(said, "");
      }
    }
    const std::vector<RecordedBox> next = RunOnce(modal, false);
    if (!change) {
      EXPECT_EQ(BoxIds(next), "");
      continue;
    }
    ASSERT_EQ(BoxIds(next), "387 ");
    EXPECT_NE(next[0].text.find(StoreFile()), std::string::npos) << next[0].text;
    EXPECT_NE(next[0].text.find("読み取り専用"), std::string::npos) << next[0].text;
    EXPECT_EQ(BoxIds(RunOnce(modal, false)), "") << "told again";
  }
  ASSERT_TRUE(fs::SetReadOnly(fs::FromNativePath(StoreFile()), false));
}
