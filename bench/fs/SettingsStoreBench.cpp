// The settings store over a user's file as the editor keeps it (its window places, switches,
// folders and ten recent files, names in Japanese): every value read once through one store, as
// the start-up's LoadSettings reads them, and a single value read through a store of its own.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "platform/Fs.h"
#include "platform/Settings.h"

namespace {

constexpr char kCompany[] = "BenchMaker";
constexpr char kTitle[] = "BenchEditor";

// The names the editor keeps in "App Info": numbers, four window places, three folders.
std::vector<std::string> Names() {
  std::vector<std::string> names;
  for (int i = 0; i < 20; ++i) names.push_back("Switch" + std::to_string(i));
  for (const char* window : {"MainWindow", "ToolBoxWindow", "TransparentWindow", "RangeWindow"}) {
    for (const char* side : {"X", "Y", "W", "H"}) names.push_back(std::string(window) + side);
  }
  return names;
}

// The configuration folder, removed when the bench ends.
struct ConfigFolder {
  std::string path;
  ~ConfigFolder() {
    std::error_code ignored;
    if (!path.empty()) std::filesystem::remove_all(path, ignored);
  }
};

// A private configuration folder with the file written through the store, once.
bool MakeStore() {
  static ConfigFolder config;
  static const bool made = [] {
    char pattern[] = "/tmp/zuf-bench-settings-XXXXXX";
    const char* folder = mkdtemp(pattern);
    if (!folder) return false;
    config.path = folder;
    setenv("XDG_CONFIG_HOME", folder, 1);
    std::vector<settings::UserSettings::Value> values;
    for (const std::string& name : Names()) values.push_back({"App Info", name, "123"});
    for (const char* folderName : {"LoadLayoutFolder", "LoadImageFolderForInsertFrame", "LoadImageFolderForBkFrame"})
      values.push_back({"App Info", folderName, "Z:\\home\\user\\写真\\2024年\\春〜夏"});
    for (int i = 1; i <= 10; ++i) {
      values.push_back({"RecentUsedFile", "RecentUsedFile" + std::to_string(i),
                        "Z:\\home\\user\\フレーム\\旅行の写真" + std::to_string(i) + ".zuk"});
    }
    return settings::UserSettings(kCompany, kTitle).SetStrings(values);
  }();
  return made;
}

void ReadEverySetting(benchmark::State& state) {
  if (!MakeStore()) {
    state.SkipWithError("the store could not be made");
    return;
  }
  const std::vector<std::string> names = Names();
  long sum = 0;
  for (auto _ : state) {
    const settings::UserSettings store(kCompany, kTitle);
    for (const std::string& name : names) sum += store.GetInt("App Info", name, 0);
    for (const char* folder : {"LoadLayoutFolder", "LoadImageFolderForInsertFrame", "LoadImageFolderForBkFrame"})
      sum += static_cast<long>(store.GetString("App Info", folder, "").size());
    for (int i = 1; i <= 10; ++i)
      sum += static_cast<long>(store.GetString("RecentUsedFile", "RecentUsedFile" + std::to_string(i), "").size());
    benchmark::DoNotOptimize(sum);
  }
  if (sum == 0) state.SkipWithError("nothing was read");
}
BENCHMARK(ReadEverySetting)->Unit(benchmark::kMicrosecond);

void ReadOneSetting(benchmark::State& state) {
  if (!MakeStore()) {
    state.SkipWithError("the store could not be made");
    return;
  }
  std::string value;
  for (auto _ : state) {
    value = settings::UserSettings(kCompany, kTitle).GetString("RecentUsedFile", "RecentUsedFile10", "");
    benchmark::DoNotOptimize(value);
  }
  if (value.empty()) state.SkipWithError("nothing was read");
}
BENCHMARK(ReadOneSetting)->Unit(benchmark::kMicrosecond);

}  // namespace
