// Searching a folder tree of 2,000 layout scripts in 10 subfolders: the first search, which
// reads every script's header, and a search of the same tree with other conditions, which is
// answered from what the first one read.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "package/PathBuffer.h"
#include "platform/Fs.h"
#include "sdk/ZUFLayoutSearch.h"

namespace {

// Scripts are numbered 0 to 1999 across the folders. The total has to stay even, because
// BM_FirstSearch expects exactly half of the scripts to match.
constexpr int kFolders = 10, kScriptsPerFolder = 200;

// A script as the editor writes it: a full header and a page of pictures, lines and a text.
std::string Script(int n) {
  // Odd numbers take A4 and even ones HAGAKI, so 1,000 scripts fall on each paper and the match
  // count is known beforehand.
  const char* paper = n % 2 ? "A4" : "HAGAKI";
  const char* margins = n % 3 ? "42,42,42,42" : "42,198,42,42";
  std::string s = "[HEADER]\r\nHdRevision=02.10\r\nHdTitle=\"Layout " + std::to_string(n) +
                  "\"\r\nHdAuthor=\"Bench\"\r\nHdCopyright=\"\"\r\nHdCopyFlag=Possible\r\n"
                  "HdChangeFlag=Possible\r\nHdKeyWord=\"\"\r\nHdComment=\"\"\r\nHdDirection=Vertical\r\n"
                  "HdMargines=" + std::string(margins) + "\r\nHdPhysicalPaperSize=" + paper +
                  "\r\nHdThumbnail=\".\\L" + std::to_string(n) + "\\THUMB.USF\"\r\nHdCapacity=123456\r\n"
                  "HdApplication=\"Editor\"\r\n[PAGE]\r\n";
  for (int i = 0; i < 8; ++i) {
    // Each picture takes a strip of 90 units with a gap of 10 after it: for i = 3 the strip runs
    // from 300 to 390.
    s += "DrawPicture(\".\\L" + std::to_string(n) + "\\Image00" + std::to_string(i) + ".eff\",0," +
         std::to_string(i * 100) + ",0," + std::to_string(i * 100 + 90) + ",500,0,0,4)\r\n";
  }
  s += "DrawPicture(\"\",1,100,600,2000,2400,4,0,4)\r\nDrawLine(0,3000,2900,3000,5,0,0,0)\r\n";
  s += "DrawStrings(\"\",0,\"%Y-%L-%D\",100,3100,2000,3300,0,\"Gothic\",0,0,0,0)\r\n";
  return s;
}

// The tree, made once and removed at exit.
const std::string& Tree() {
  // The string is never destroyed: the removal at exit calls Tree() again, and the path must still
  // be alive then.
  static const std::string& root = *new std::string([] {
    const char* tmp = getenv("TMPDIR");
    std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/bench_sdk-XXXXXX";
    // mkdtemp writes the unique name over the X's in place, so the string itself holds the final
    // path afterwards.
    if (!mkdtemp(pattern.data())) std::abort();
    for (int f = 0; f < kFolders; ++f) {
      const std::string folder = pattern + "/folder" + std::to_string(f);
      std::filesystem::create_directories(folder);
      for (int i = 0; i < kScriptsPerFolder; ++i) {
        const int n = f * kScriptsPerFolder + i;
        // Binary mode keeps the CR LF endings as written, and the temporary stream closes at the
        // end of the statement, so the file is complete before a search reads it.
        std::ofstream(folder + "/layout" + std::to_string(n) + ".usd", std::ios::binary) << Script(n);
      }
    }
    std::atexit([] { std::filesystem::remove_all(Tree()); });
    return pattern;
  }());
  return root;
}

PathBuffer TreePath() {
  PathBuffer p;
  if (!p.Set(fs::FromNativePath(Tree()))) std::abort();
  return p;
}

// Wall time of one search in milliseconds.
void Milliseconds(benchmark::State& state, std::chrono::steady_clock::duration total) {
  state.counters["ms"] = benchmark::Counter(std::chrono::duration<double, std::milli>(total).count(),
                                            benchmark::Counter::kAvgIterations);
}

void BM_FirstSearch(benchmark::State& state) {
  const PathBuffer folder = TreePath();
  int count = 0;
  std::chrono::steady_clock::duration total{};
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    // A new object for each iteration, so no search starts from what an earlier object holds. Its
    // construction falls inside the measured span, its destruction after it.
    ZUFLayoutSearch search;
    const int code = search.Search(&count, 3, 0, &folder, 1);
    total += std::chrono::steady_clock::now() - start;
    if (code != 0 || count != kFolders * kScriptsPerFolder / 2) {
      state.SkipWithError("search failed");
      break;
    }
  }
  Milliseconds(state, total);
}
BENCHMARK(BM_FirstSearch)->Unit(benchmark::kMillisecond);

void BM_CachedSearch(benchmark::State& state) {
  const PathBuffer folder = TreePath();
  ZUFLayoutSearch search;
  int count = 0;
  // Runs before the loop, so the reading of the headers is not measured. The loop must use this
  // same object to be answered from what was read here.
  search.Search(&count, 3, 0, &folder, 1);
  int paper = 0;
  std::chrono::steady_clock::duration total{};
  for (auto _ : state) {
    // Alternates 3, 0, 3 and so on, so that no timed search repeats the conditions of the one
    // before it.
    paper = paper == 0 ? 3 : 0;
    const auto start = std::chrono::steady_clock::now();
    const int code = search.Search(&count, paper, 2, &folder, 1);
    total += std::chrono::steady_clock::now() - start;
    if (code != 0) {
      state.SkipWithError("search failed");
      break;
    }
    benchmark::DoNotOptimize(count);
  }
  Milliseconds(state, total);
}
BENCHMARK(BM_CachedSearch)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
