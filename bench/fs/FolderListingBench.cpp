// Listing a folder of 2000 dated photos, named plainly and with the wave dash the input method
// types (〜): the listing reads the folder once, whatever the names hold, so both take about
// the same time. Also the lookup of one such name, and of its stored form (～), which finds it.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "platform/Fs.h"
#include "platform/FsFind.h"

namespace {

constexpr int kEntries = 2000;

// A folder of kEntries empty pictures whose names hold middle (native), made once per name kind.
std::string MakeFolder(const std::string& middle) {
  char pattern[] = "/tmp/zuf-bench-list-XXXXXX";
  const char* made = mkdtemp(pattern);
  if (!made) return "";
  const std::string folder = made;
  for (int i = 0; i < kEntries; ++i) {
    std::ofstream(folder + "/2024" + middle + std::to_string(10000 + i) + ".jpg");
  }
  return folder;
}

const std::string& Folder(bool twinNamed) {
  static const std::string plain = MakeFolder("-");
  static const std::string twin = MakeFolder("\u301C");
  return twinNamed ? twin : plain;
}

void ListFolder(benchmark::State& state) {
  const std::string folder = Folder(state.range(0) != 0);
  const std::string pattern = fs::FromNativePath(folder) + "\\*.*";
  std::size_t listed = 0;
  for (auto _ : state) {
    fs::FindFile find;
    listed = 0;
    for (bool more = find.First(pattern); more; more = find.Next()) ++listed;
    benchmark::DoNotOptimize(listed);
  }
  if (listed != kEntries) state.SkipWithError("the listing missed entries");
  state.SetLabel(state.range(0) ? "names with \u301C" : "plain names");
}
BENCHMARK(ListFolder)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// One name of the twin-named folder, as a frame file stores it (～): found by its stored form.
void FindStoredName(benchmark::State& state) {
  const std::string folder = fs::FromNativePath(Folder(true));
  const std::string stored = folder + "\\2024\uFF5E" + std::to_string(10000 + kEntries / 2) + ".jpg";
  std::string found;
  for (auto _ : state) {
    found = fs::FromStoredPath(stored);
    benchmark::DoNotOptimize(found);
  }
  if (found == stored) state.SkipWithError("the stored form did not find the name");
}
BENCHMARK(FindStoredName)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  for (const bool twin : {false, true}) {
    std::error_code ignored;
    std::filesystem::remove_all(Folder(twin), ignored);
  }
  return 0;
}
