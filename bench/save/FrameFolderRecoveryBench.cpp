// The recovery a frame's open and save run first, in a camera card's DCIM folder of 20,000
// pictures with nothing to put right: the open lists the folder once, and the save, claimed
// first, lists it once too (then stages, moves in and commits a small frame). For scale, one
// listing of the folder that asks every entry for its size and kind, as a folder view does.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "foundation/FrameSave.h"
#include "foundation/FrameSaveClaim.h"
#include "foundation/InterruptedSaves.h"
#include "platform/Fs.h"
#include "platform/FsFind.h"

namespace {

constexpr int kEntries = 20000;

struct Card {
  std::string root;    // native
  std::string folder;  // native
  std::string frame;   // Windows form
};

const Card& TheCard() {
  static const Card card = [] {
    Card made;
    char pattern[] = "/tmp/zuf-bench-dcim-XXXXXX";
    if (!mkdtemp(pattern)) return made;
    made.root = pattern;
    // The list of saves under way lives in the data folder: the bench's own.
    setenv("XDG_DATA_HOME", (made.root + "/data").c_str(), 1);
    made.folder = made.root + "/DCIM";
    std::filesystem::create_directories(made.folder);
    for (int i = 0; i < kEntries; ++i) std::ofstream(made.folder + "/IMG_" + std::to_string(10000 + i) + ".JPG");
    std::ofstream(made.folder + "/page.zuk") << "frame";
    made.frame = fs::FromNativePath(made.folder + "/page.zuk");
    return made;
  }();
  return card;
}

void OpenRoad(benchmark::State& state) {
  const Card& card = TheCard();
  std::size_t told = 0;
  for (auto _ : state) {
    told = RecoverFrameSaves(card.frame).size();
    benchmark::DoNotOptimize(told);
  }
  if (told != 0) state.SkipWithError("recovery found a save to put right");
}
BENCHMARK(OpenRoad)->Unit(benchmark::kMillisecond);

void SaveRoad(benchmark::State& state) {
  const Card& card = TheCard();
  bool saved = true;
  for (auto _ : state) {
    FrameSaveClaim claim(card.frame);
    if (!RecoverFrameSaves(card.frame, 0, {}, claim.Id()).empty()) saved = false;
    FrameSave save(card.frame);
    save.Begin();
    std::ofstream(fs::ToNativePath(save.StagedFrame())) << "frame";
    save.Apply();
    save.Commit();
    saved = saved && claim.Id().empty();
  }
  if (!saved) state.SkipWithError("the save did not take its claim over");
}
BENCHMARK(SaveRoad)->Unit(benchmark::kMillisecond);

void ListingEveryEntry(benchmark::State& state) {
  const Card& card = TheCard();
  std::size_t listed = 0;
  for (auto _ : state) {
    fs::FindFile find;
    listed = 0;
    for (bool more = find.First(fs::FromNativePath(card.folder) + "\\*.*"); more; more = find.Next()) ++listed;
    benchmark::DoNotOptimize(listed);
  }
  if (listed != kEntries + 1) state.SkipWithError("the listing missed entries");
}
BENCHMARK(ListingEveryEntry)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  std::error_code ignored;
  if (!TheCard().root.empty()) std::filesystem::remove_all(TheCard().root, ignored);
  return 0;
}
