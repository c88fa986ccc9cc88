#pragma once
// The ratio table every bench prints after its cases: each pair names one of our cases and the
// reference case of the same operation on the same input (an outside library, or memcpy of the
// same bytes as the limit), and the goal. Ratio = reference time / our time, so above 1 is
// faster than the reference; a pair that names a counter compares that counter instead (a
// smaller value is better, e.g. a peak of memory). With --benchmark_repetitions the median of
// each case is used.
#include <vector>

namespace benchratio {

struct Pair {
  const char* what;       // the operation, as the table shows it
  const char* ours;       // full case name, e.g. "BM_Rotate/0/real_time"
  const char* reference;  // full case name of the reference
  double goal;            // the ratio to reach
  const char* counter = nullptr;  // a counter of both cases instead of their times
};

// Runs the registered cases as BENCHMARK_MAIN does, then prints the table of pairs whose two
// cases both ran (a reference that was not built, or filtered out, leaves its pair out). The
// kept setups (bench/common/KeptSetup.h) go before it returns.
int Main(int argc, char** argv, const std::vector<Pair>& pairs);

}  // namespace benchratio
