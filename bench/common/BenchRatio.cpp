/*
 * Runs the registered benchmarks with their usual console output and then prints a table that sets
 * our cases beside their references. While the library runs, the reporter stores times and
 * counters under the case names; Main looks the pairs up there afterwards. A missed goal only
 * prints "no" and leaves the exit status at 0.
 */
#include "bench/common/BenchRatio.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <string>

#include "bench/common/KeptSetup.h"

namespace benchratio {

namespace {

// The console output as usual, plus the real time and the counters of every case: the single
// run's without repetitions, the median with them (a counter under "case#counter").
class RatioReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const Run& run : runs) {
      if (run.error_occurred) continue;
      const std::string name = run.run_name.str();
      if (run.run_type == Run::RT_Aggregate) {
        if (run.aggregate_name != "median") continue;
        medians[name] = run.GetAdjustedRealTime();
        // A counter's key looks like "BM_EncodeOurs/sampling:0#MP/s".
        for (const auto& [counter, value] : run.counters)
          medians[name + "#" + counter] = value.value;
      } else {
        singles[name] = run.GetAdjustedRealTime();
        for (const auto& [counter, value] : run.counters)
          singles[name + "#" + counter] = value.value;
      }
    }
  }

  // A median wins over a single run, because with repetitions each single run overwrites the one
  // before. When neither is there, *time stays untouched.
  bool Time(const std::string& name, double* time) const {
    auto m = medians.find(name);
    if (m != medians.end()) {
      *time = m->second;
      return true;
    }
    auto s = singles.find(name);
    if (s == singles.end()) return false;
    *time = s->second;
    return true;
  }

 private:
  std::map<std::string, double> medians;
  std::map<std::string, double> singles;
};

}  // namespace

int Main(int argc, char** argv, const std::vector<Pair>& pairs) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  benchkept::Release();
  bool header = false;
  for (const Pair& pair : pairs) {
    double ours = 0, reference = 0;
    const std::string suffix = pair.counter ? std::string("#") + pair.counter : std::string();
    // A pair is left out when either case was filtered out or skipped; the last test also keeps
    // the division below from a zero.
    if (!reporter.Time(pair.ours + suffix, &ours) ||
        !reporter.Time(pair.reference + suffix, &reference) || ours <= 0)
      continue;
    if (!header) {
      std::printf("\n%-40s %10s %10s %7s %6s  %s\n", "operation", "ours", "reference", "ratio",
                  "goal", "reached");
      header = true;
    }
    // Above 1 means ours is the smaller value: 40 against a reference of 50 gives 1.25. Times are
    // in each case's own unit, so both cases of a pair need the same one.
    const double ratio = reference / ours;
    std::printf("%-40s %10.3g %10.3g %7.2f %6.2f  %s   (%s vs %s)\n", pair.what, ours, reference,
                ratio, pair.goal, ratio >= pair.goal ? "yes" : "no", pair.ours, pair.reference);
  }
  return 0;
}

}  // namespace benchratio
