// The settings table of the application object: which store value holds which member, its
// default, and the load and save over the user store.
#include <cstdint>
#include <cstdio>
#include <string>

#include "app/SettingsWriteMessages.h"
#include "app/ZUFEditorApp.h"
#include "foundation/Paths.h"
#include "foundation/SystemFolders.h"
#include "platform/Fs.h"
#include "platform/Settings.h"
#include "platform/SettingsTroubleNote.h"

namespace {

constexpr const char* kSection = "App Info";
constexpr const char* kRecentSection = "RecentUsedFile";

enum FolderKind { kDocumentsFolder, kImageFolder };

// Coordinates add up as 32-bit values do; a damaged store must not overflow them.
LONG Add32(LONG a, LONG b) {
  return static_cast<LONG>(static_cast<std::uint32_t>(a) + static_cast<std::uint32_t>(b));
}
LONG Sub32(LONG a, LONG b) {
  return static_cast<LONG>(static_cast<std::uint32_t>(a) - static_cast<std::uint32_t>(b));
}

std::string FolderDefault(int kind) {
  std::string folder;
  if (kind == kDocumentsFolder) {
    if (!GetMyDocumentsFolder(&folder)) return "";
    return folder;
  }
  if (!GetModuleFolder(&folder)) return "";
  return folder + "Image";
}

std::string RecentValueName(int number) { return kRecentSection + std::to_string(number); }

}  // namespace

struct CZUFEditorApp::IntRow {
  const char* name;
  int CZUFEditorApp::*member;
  int def;
  int CZUFEditorApp::*defaultFrom;  // a "UISetting" switch that gives the default, or null
};

struct CZUFEditorApp::RectRow {
  const char* prefix;  // prefix + "X", "Y", "W", "H"
  RECT CZUFEditorApp::*member;
};

struct CZUFEditorApp::StringRow {
  const char* name;
  std::string CZUFEditorApp::*member;
  int folderKind;  // FolderKind of the text that replaces an empty value
};

class CZUFEditorApp::SettingsSource {
 public:
  explicit SettingsSource(const settings::UserSettings* store) : m_store(store) {}
  int Int(const std::string& name, int def) const {
    return m_store ? m_store->GetInt(kSection, name, def) : def;
  }
  std::string Text(const std::string& name) const {
    return m_store ? m_store->GetString(kSection, name, "") : "";
  }

 private:
  const settings::UserSettings* m_store;
};

const std::vector<CZUFEditorApp::IntRow>& CZUFEditorApp::IntRows() {
  using A = CZUFEditorApp;
  static const std::vector<IntRow> rows = {
      {"ShowOpeningOnStartUp", &A::m_bShowOpeningOnStartUp, 1, &A::m_nShowOpeningFirst},
      {"ShowNewWizardOnStartUp", &A::m_bShowNewWizardOnStartUp, 1, nullptr},
      {"MainWindowMaximize", &A::m_bMainWindowMaximize, 0, nullptr},
      {"ShowToolBoxWindow", &A::m_bShowToolBoxWindow, 1, nullptr},
      {"ShowChangeModeWindow", &A::m_bShowChangeModeWindow, 1, nullptr},
      {"Unit", &A::m_nUnit, 1, &A::m_nDefaultUnit},
      {"InsertFrameImage", &A::m_nInsertFrameImage, 0, nullptr},
      {"SingleZUFDefaultPaperSize", &A::m_nSingleZUFDefaultPaperSize, 3, nullptr},
      {"SingleZUFDefaultPaperDirection", &A::m_nSingleZUFDefaultPaperDirection, 0, nullptr},
      {"SingleZUFDefaultPaperMargin", &A::m_nSingleZUFDefaultPaperMargin, 0, nullptr},
      {"DSCZUFDefaultPaperDirection", &A::m_nDSCZUFDefaultPaperDirection, 1, nullptr},
      {"GaussianRatio", &A::m_nGaussianRatio, 50, nullptr},
      {"SetTransparencyRatio", &A::m_nSetTransparencyRatio, 100, nullptr},
      {"CancelTransparencyRatio", &A::m_nCancelTransparencyRatio, 0, nullptr},
      {"SetTransparency", &A::m_nSetTransparency, 0, nullptr},
      {"OpenFileFilterIndex", &A::m_nOpenFileFilterIndex, 1, nullptr},
  };
  return rows;
}

const std::vector<CZUFEditorApp::RectRow>& CZUFEditorApp::RectRows() {
  using A = CZUFEditorApp;
  static const std::vector<RectRow> rows = {
      {"MainWindow", &A::m_rcMainWindow},
      {"ToolBoxWindow", &A::m_rcToolBoxWindow},
      {"TransparentWindow", &A::m_rcTransparentWindow},
      {"RangeWindow", &A::m_rcRangeWindow},
  };
  return rows;
}

const std::vector<CZUFEditorApp::StringRow>& CZUFEditorApp::StringRows() {
  using A = CZUFEditorApp;
  static const std::vector<StringRow> rows = {
      {"LoadLayoutFolder", &A::m_strLoadLayoutFolder, kDocumentsFolder},
      {"LoadImageFolderForInsertFrame", &A::m_strLoadImageFolderForInsertFrame, kImageFolder},
      {"LoadImageFolderForBkFrame", &A::m_strLoadImageFolderForBkFrame, kImageFolder},
  };
  return rows;
}

CZUFEditorApp::CZUFEditorApp() { ReadSettings(SettingsSource(nullptr)); }

void CZUFEditorApp::ReadSettings(const SettingsSource& source) {
  for (const IntRow& row : IntRows()) {
    const int def = row.defaultFrom ? this->*row.defaultFrom : row.def;
    this->*row.member = source.Int(row.name, def);
  }
  for (const RectRow& row : RectRows()) {
    const std::string p = row.prefix;
    RECT& rect = this->*row.member;
    rect.left = source.Int(p + "X", kNotSaved);
    rect.top = source.Int(p + "Y", kNotSaved);
    rect.right = Add32(rect.left, source.Int(p + "W", kNotSaved));
    rect.bottom = Add32(rect.top, source.Int(p + "H", kNotSaved));
  }
  m_ptChangeModeWindow.x = source.Int("ChangeModeWindowX", kNotSaved);
  m_ptChangeModeWindow.y = source.Int("ChangeModeWindowY", kNotSaved);
  for (const StringRow& row : StringRows()) {
    std::string text = source.Text(row.name);
    if (text.empty()) text = FolderDefault(row.folderKind);
    this->*row.member = std::move(text);
  }
}

void CZUFEditorApp::LoadSettings() {
  settings::UserSettings store(kRegistryKey, kAppTitle);
  const settings::UserSettings::TakeOver takeOver = store.TakeOverOlderFile();
  ReadSettings(SettingsSource(&store));
  LoadRecentFileList(store);
  if (takeOver.read == settings::UserSettings::Encoding::kCp932) FindOlderNamesOnDisk(&store);
  m_loadedValues.clear();
  for (auto& [key, text] : SettingValues()) m_loadedValues[key] = text;
  for (auto& [key, text] : RecentValues()) m_loadedValues[key] = text;
  m_placedValues = m_loadedValues;
  // Nobody is there to read a message at a signal's end: what is still to be told stays noted.
  if (EndRequested()) return;
  settings::TroubleNote note(kRegistryKey, kAppTitle);
  const std::string file = store.FilePath();
  const fs::WriteFailure lost = note.TakeUnsaved();
  if (lost.Failed()) TellSettingsNotWritten(file, lost, SettingsWriteMoment::kLastRunsChanges);
  // A file with the mark, or none, has nothing left to take over: a trouble met later is told.
  if (takeOver.read == settings::UserSettings::Encoding::kMarked || takeOver.written) {
    note.ForgetTold();
    return;
  }
  // An older file that takes no write is told once, naming the settings file, even where the
  // failed write was its kept copy's (the same folder): a later start finds the copy kept the
  // first time or the note, and says nothing, yet the end of a run that changed something tells
  // its changes lost (TellSettingsNotWrittenOnce).
  if (takeOver.keptBefore || note.WasTold(file, takeOver.failure.error)) return;
  TellSettingsNotWritten(file, takeOver.failure, SettingsWriteMoment::kTakingOver);
  note.SetTold(file, takeOver.failure.error);
  m_bSettingsNotWrittenTold = TRUE;
}

void CZUFEditorApp::TellSettingsNotWrittenOnce(const settings::UserSettings& store) {
  if (m_bSettingsNotWrittenTold || !store.LastWriteFailure().Failed() || !ChangedThisRun()) return;
  m_bSettingsNotWrittenTold = TRUE;
  if (EndRequested()) {
    // A signal's end waits on nobody: said on standard error, and told at the next start.
    const std::string line = SettingsNotWrittenLine(store.FilePath(), store.LastWriteFailure());
    std::fputs(line.c_str(), stderr);
    std::fflush(stderr);
    settings::TroubleNote(kRegistryKey, kAppTitle).SetUnsaved({store.LastWriteFailure().error, store.FilePath()});
    return;
  }
  TellSettingsNotWritten(store.FilePath(), store.LastWriteFailure(), SettingsWriteMoment::kSavingChanges);
}

bool CZUFEditorApp::ChangedThisRun() const {
  const auto changed = [this](const std::string& key, const std::string& text) {
    const auto read = m_loadedValues.find(key);
    const auto placed = m_placedValues.find(key);
    return (read == m_loadedValues.end() || read->second != text) &&
           (placed == m_placedValues.end() || placed->second != text);
  };
  for (const auto& [key, text] : SettingValues())
    if (changed(key, text)) return true;
  for (const auto& [key, text] : RecentValues())
    if (changed(key, text)) return true;
  return false;
}

void CZUFEditorApp::KeepProgramPlaces() {
  for (const auto& [key, text] : SettingValues()) {
    const std::string name = key.substr(key.find('\n') + 1);
    for (const char* window : {"MainWindow", "ToolBoxWindow", "ChangeModeWindow"}) {
      if (name.rfind(window, 0) == 0) m_placedValues[key] = text;
    }
  }
}

void CZUFEditorApp::FindOlderNamesOnDisk(settings::UserSettings* store) {
  // An older file held the folders and files in their stored form (〜 as ～, another case): each
  // is the entry on disk it stands for, kept as spelled there from now on.
  std::vector<settings::UserSettings::Value> found;
  const auto find = [&found](std::string* path, const char* section, const std::string& name) {
    const std::string onDisk = fs::FromStoredPath(*path);
    if (onDisk == *path) return;
    *path = onDisk;
    found.push_back({section, name, onDisk});
  };
  for (const StringRow& row : StringRows()) {
    if (!store->GetString(kSection, row.name, "").empty()) find(&(this->*row.member), kSection, row.name);
  }
  for (std::size_t i = 0; i < m_recentFiles.size(); ++i) {
    find(&m_recentFiles[i], kRecentSection, RecentValueName(static_cast<int>(i) + 1));
  }
  store->SetStrings(found);
}

std::vector<std::pair<std::string, std::string>> CZUFEditorApp::SettingValues() const {
  std::vector<std::pair<std::string, std::string>> values;
  const std::string section = std::string(kSection) + '\n';
  auto add = [&values, &section](const std::string& name, int value) {
    values.emplace_back(section + name, std::to_string(value));
  };
  for (const IntRow& row : IntRows()) add(row.name, this->*row.member);
  for (const RectRow& row : RectRows()) {
    const std::string p = row.prefix;
    const RECT& rect = this->*row.member;
    add(p + "X", rect.left);
    add(p + "Y", rect.top);
    add(p + "W", Sub32(rect.right, rect.left));
    add(p + "H", Sub32(rect.bottom, rect.top));
  }
  add("ChangeModeWindowX", m_ptChangeModeWindow.x);
  add("ChangeModeWindowY", m_ptChangeModeWindow.y);
  // The folders and files are kept as spelled on disk.
  for (const StringRow& row : StringRows()) {
    const std::string& text = this->*row.member;
    if (settings::IsStorableText(text)) values.emplace_back(section + row.name, text);
  }
  return values;
}

std::vector<std::pair<std::string, std::string>> CZUFEditorApp::RecentValues() const {
  std::vector<std::string> kept;
  for (const std::string& path : m_recentFiles) {
    // An empty value would end the list on the next load and lose the entries after it.
    if (!path.empty() && settings::IsStorableText(path)) kept.push_back(path);
  }
  std::vector<std::pair<std::string, std::string>> values;
  for (int n = 1; n <= kMaxRecentFiles; ++n) {
    const std::size_t i = static_cast<std::size_t>(n - 1);
    values.emplace_back(std::string(kRecentSection) + '\n' + RecentValueName(n), i < kept.size() ? kept[i] : "");
  }
  return values;
}

namespace {

std::vector<settings::UserSettings::Value> StoreValues(const std::vector<std::pair<std::string, std::string>>& pairs) {
  std::vector<settings::UserSettings::Value> values;
  for (const auto& [key, text] : pairs) {
    const std::size_t cut = key.find('\n');
    values.push_back({key.substr(0, cut), key.substr(cut + 1), text});
  }
  return values;
}

}  // namespace

void CZUFEditorApp::SaveSettings() {
  settings::UserSettings store(kRegistryKey, kAppTitle);
  if (!store.SetStrings(StoreValues(SettingValues()))) TellSettingsNotWrittenOnce(store);
  SaveRecentFileList();
}

void CZUFEditorApp::LoadRecentFileList() { LoadRecentFileList(settings::UserSettings(kRegistryKey, kAppTitle)); }

void CZUFEditorApp::LoadRecentFileList(const settings::UserSettings& store) {
  m_recentFiles.clear();
  for (int n = 1; n <= kMaxRecentFiles; ++n) {
    std::string path = store.GetString(kRecentSection, RecentValueName(n), "");
    if (path.empty()) break;
    m_recentFiles.push_back(std::move(path));
  }
}

void CZUFEditorApp::SaveRecentFileList() {
  settings::UserSettings store(kRegistryKey, kAppTitle);
  if (!store.SetStrings(StoreValues(RecentValues()))) TellSettingsNotWrittenOnce(store);
}
