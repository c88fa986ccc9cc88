// Puts arbitrary values into the user store under the names the program keeps its settings and
// recent files by (and a few near them), loads the settings as the program does at start-up,
// and checks every getter against the store's own reading of those values (the store is the
// settings target's to check) under the settings table's rules:
// - a whole number with its default (1 for the two whose default comes from the localization
//   file, which is not read here);
// - a rectangle's left and top from X and Y, right and bottom as X + W and Y + H (32-bit, as
//   stored), -32768 each when absent; the mode bar's point from its X and Y;
// - a folder as stored, and an empty one the folder the program uses when none is stored;
// - the recent files, values 1, 2, ... up to the first empty or missing one, at most ten.
// The settings then saved and loaded again give every getter its value back, and the save
// writes no value the tables below do not name: a setting the program gains and this target
// does not compare stops the first run.
//
// Input: records of a name byte (which value: modulo the table of names below; with the top
// bit set the value is the decimal text of the next four bytes) and a value text ended by a
// zero byte.
#include <sys/stat.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "app/ZUFEditorApp.h"
#include "fuzz/ProfileRules.h"
#include "fuzz/SanitizerCost.h"
#include "fuzz/ScratchFolder.h"
#include "platform/Fs.h"
#include "platform/Settings.h"

// The store is scratch: flushing every write of it to the disk would only slow the run down.
extern "C" int fsync(int) { return 0; }

namespace {

constexpr const char* kSection = "App Info";
constexpr const char* kRecent = "RecentUsedFile";

[[noreturn]] void Fail(const std::string& what) {
  std::fprintf(stderr, "fuzz_app_settings: %s\n", what.c_str());
  __builtin_trap();
}

struct IntSetting {
  const char* name;
  int def;
  int (CZUFEditorApp::*get)() const;
};

// BOOL getters are int getters too.
const std::vector<IntSetting>& Ints() {
  using A = CZUFEditorApp;
  static const std::vector<IntSetting> rows = {
      {"ShowOpeningOnStartUp", 1, &A::GetShowOpeningOnStartUp},
      {"ShowNewWizardOnStartUp", 1, &A::GetShowNewWizardOnStartUp},
      {"MainWindowMaximize", 0, &A::GetMainWindowMaximize},
      {"ShowToolBoxWindow", 1, &A::GetShowToolBoxWindow},
      {"ShowChangeModeWindow", 1, &A::GetShowChangeModeWindow},
      {"Unit", 1, &A::GetUnit},
      {"InsertFrameImage", 0, &A::GetInsertFrameImage},
      {"SingleZUFDefaultPaperSize", 3, &A::GetSingleZUFDefaultPaperSize},
      {"SingleZUFDefaultPaperDirection", 0, &A::GetSingleZUFDefaultPaperDirection},
      {"SingleZUFDefaultPaperMargin", 0, &A::GetSingleZUFDefaultPaperMargin},
      {"DSCZUFDefaultPaperDirection", 1, &A::GetDSCZUFDefaultPaperDirection},
      {"GaussianRatio", 50, &A::GetGaussianRatio},
      {"SetTransparencyRatio", 100, &A::GetSetTransparencyRatio},
      {"CancelTransparencyRatio", 0, &A::GetCancelTransparencyRatio},
      {"SetTransparency", 0, &A::GetSetTransparency},
      {"OpenFileFilterIndex", 1, &A::GetOpenFileFilterIndex},
  };
  return rows;
}

struct RectSetting {
  const char* prefix;
  RECT (CZUFEditorApp::*get)() const;
};

const std::vector<RectSetting>& Rects() {
  using A = CZUFEditorApp;
  static const std::vector<RectSetting> rows = {{"MainWindow", &A::GetMainWindowRect},
                                                {"ToolBoxWindow", &A::GetToolBoxWindowRect},
                                                {"TransparentWindow", &A::GetTransparentWindowRect},
                                                {"RangeWindow", &A::GetRangeWindowRect}};
  return rows;
}

struct TextSetting {
  const char* name;
  std::string (CZUFEditorApp::*get)() const;
};

const std::vector<TextSetting>& Texts() {
  using A = CZUFEditorApp;
  static const std::vector<TextSetting> rows = {{"LoadLayoutFolder", &A::GetLoadLayoutFolder},
                                                {"LoadImageFolderForInsertFrame", &A::GetLoadImageFolderForInsertFrame},
                                                {"LoadImageFolderForBkFrame", &A::GetLoadImageFolderForBkFrame}};
  return rows;
}

// Every value name the input may fill: the settings, the recent files 1 to 11, and a few names
// next to them that are none of the program's.
const std::vector<settings::UserSettings::Value>& Names() {
  static const std::vector<settings::UserSettings::Value> names = [] {
    std::vector<settings::UserSettings::Value> n;
    for (const IntSetting& s : Ints()) n.push_back({kSection, s.name, ""});
    for (const RectSetting& r : Rects()) {
      for (const char* side : {"X", "Y", "W", "H"}) n.push_back({kSection, std::string(r.prefix) + side, ""});
    }
    n.push_back({kSection, "ChangeModeWindowX", ""});
    n.push_back({kSection, "ChangeModeWindowY", ""});
    for (const TextSetting& t : Texts()) n.push_back({kSection, t.name, ""});
    for (int i = 1; i <= 11; ++i) n.push_back({kRecent, kRecent + std::to_string(i), ""});
    n.push_back({kRecent, kRecent + std::string("0"), ""});
    n.push_back({kSection, "RecentUsedFile1", ""});
    n.push_back({"App", "Unit", ""});
    return n;
  }();
  return names;
}

LONG Add32(LONG a, LONG b) { return static_cast<LONG>(static_cast<std::uint32_t>(a) + static_cast<std::uint32_t>(b)); }

std::string Text(const RECT& r) {
  return "(" + std::to_string(r.left) + "," + std::to_string(r.top) + "," + std::to_string(r.right) + "," +
         std::to_string(r.bottom) + ")";
}

// The getters against the store, as the settings table reads it.
void CompareWithStore(const CZUFEditorApp& app, const CZUFEditorApp& defaults, const char* when) {
  const settings::UserSettings store(CZUFEditorApp::kRegistryKey, CZUFEditorApp::kAppTitle);
  const std::string where = std::string(when) + ": ";
  for (const IntSetting& s : Ints()) {
    const int want = store.GetInt(kSection, s.name, s.def);
    if ((app.*s.get)() != want) {
      Fail(where + s.name + " is " + std::to_string((app.*s.get)()) + ", the store gives " + std::to_string(want));
    }
  }
  constexpr int kNotSaved = CZUFEditorApp::kNotSaved;
  for (const RectSetting& r : Rects()) {
    const std::string p = r.prefix;
    const LONG x = store.GetInt(kSection, p + "X", kNotSaved), y = store.GetInt(kSection, p + "Y", kNotSaved);
    const RECT want{x, y, Add32(x, store.GetInt(kSection, p + "W", kNotSaved)),
                    Add32(y, store.GetInt(kSection, p + "H", kNotSaved))};
    const RECT got = (app.*r.get)();
    if (got.left != want.left || got.top != want.top || got.right != want.right || got.bottom != want.bottom) {
      Fail(where + p + " is " + Text(got) + ", the store gives " + Text(want));
    }
  }
  const POINT pos = app.GetChangeModeWindowPos();
  if (pos.x != store.GetInt(kSection, "ChangeModeWindowX", kNotSaved) ||
      pos.y != store.GetInt(kSection, "ChangeModeWindowY", kNotSaved)) {
    Fail(where + "the mode bar's place is not the store's");
  }
  for (const TextSetting& t : Texts()) {
    std::string want = store.GetString(kSection, t.name, "");
    if (want.empty()) want = (defaults.*t.get)();
    if ((app.*t.get)() != want) Fail(where + t.name + " is '" + (app.*t.get)() + "', the store gives '" + want + "'");
  }
  std::vector<std::string> recent;
  for (int n = 1; n <= CZUFEditorApp::kMaxRecentFiles; ++n) {
    const std::string path = store.GetString(kRecent, kRecent + std::to_string(n), "");
    if (path.empty()) break;
    recent.push_back(path);
  }
  if (app.GetRecentFileList() != recent) {
    Fail(where + "the recent files are " + std::to_string(app.GetRecentFileList().size()) + " entries, the store gives " +
         std::to_string(recent.size()));
  }
}

void CompareApps(const CZUFEditorApp& a, const CZUFEditorApp& b) {
  for (const IntSetting& s : Ints()) {
    if ((a.*s.get)() != (b.*s.get)()) Fail(std::string(s.name) + " did not come back from a save");
  }
  for (const RectSetting& r : Rects()) {
    if (Text((a.*r.get)()) != Text((b.*r.get)())) Fail(std::string(r.prefix) + " did not come back from a save");
  }
  if (a.GetChangeModeWindowPos().x != b.GetChangeModeWindowPos().x ||
      a.GetChangeModeWindowPos().y != b.GetChangeModeWindowPos().y) {
    Fail("the mode bar's place did not come back from a save");
  }
  for (const TextSetting& t : Texts()) {
    if ((a.*t.get)() != (b.*t.get)()) Fail(std::string(t.name) + " did not come back from a save");
  }
  if (a.GetRecentFileList() != b.GetRecentFileList()) Fail("the recent files did not come back from a save");
}

// Every value under the settings' section after a save is one the tables below name, or one
// this target put there: the save writes no setting the target does not compare.
void CheckEverySettingListed(const std::string& root) {
  std::string bytes;
  const std::string file = root + "/config/" + CZUFEditorApp::kRegistryKey + "/" + CZUFEditorApp::kAppTitle + ".ini";
  if (!fs::ReadFileBytes(fs::FromNativePath(file), &bytes)) Fail("the save wrote no settings file");
  std::set<std::string> known;
  for (const IntSetting& s : Ints()) known.insert(s.name);
  for (const RectSetting& r : Rects()) {
    for (const char* side : {"X", "Y", "W", "H"}) known.insert(std::string(r.prefix) + side);
  }
  known.insert("ChangeModeWindowX");
  known.insert("ChangeModeWindowY");
  for (const TextSetting& t : Texts()) known.insert(t.name);
  for (const settings::UserSettings::Value& v : Names()) {
    if (v.section == kSection) known.insert(v.entry);
  }
  for (const std::string& key : profilerules::UserFileText(bytes).Keys(kSection)) {
    if (!known.count(key)) Fail("the save writes " + key + ", a setting this target does not compare");
  }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzzscratch::PointUserFoldersAt(fuzzscratch::Folder("fuzz_app_settings"));
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // A store of this input's values only.
  std::vector<settings::UserSettings::Value> values = Names();
  for (std::size_t at = 0; at < size;) {
    const std::uint8_t pick = data[at++];
    settings::UserSettings::Value& v = values[(pick & 0x7F) % values.size()];
    if (pick & 0x80) {
      std::uint32_t n = 0;
      for (int i = 0; i < 4; ++i) n = n << 8 | (at < size ? data[at++] : 0);
      v.text = std::to_string(static_cast<std::int32_t>(n));
      continue;
    }
    const std::size_t end = std::find(data + at, data + size, std::uint8_t{0}) - data;
    v.text.assign(reinterpret_cast<const char*>(data) + at, end - at);
    at = end + 1;
  }
  {
    settings::UserSettings store(CZUFEditorApp::kRegistryKey, CZUFEditorApp::kAppTitle);
    // Values the store refuses are left out: the texts it cannot hold at once, then any other it
    // refuses (no place in its file) one by one. Each change writes the whole file.
    if (!store.SetStrings(values)) {
      std::erase_if(values, [](const settings::UserSettings::Value& v) { return !settings::IsStorableText(v.text); });
      if (!store.SetStrings(values)) {
        for (const settings::UserSettings::Value& v : values) store.SetString(v.section, v.entry, v.text);
      }
    }
  }
  static const CZUFEditorApp defaults;
  auto app = std::make_unique<CZUFEditorApp>();
  app->LoadSettings();
  CompareWithStore(*app, defaults, "loaded");
  app->SaveSettings();
  CheckEverySettingListed(fuzzscratch::Folder("fuzz_app_settings"));
  CZUFEditorApp again;
  again.LoadSettings();
  CompareApps(*app, again);
  return 0;
}
