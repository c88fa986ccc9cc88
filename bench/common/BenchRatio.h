#pragma once
// The ratio table every bench prints after its cases: each pair names one of our cases and the
// reference case of the same operation on the same input (an outside library, or memcpy of the
// same bytes as the limit), and the goal. Ratio = reference time / our time, so above 1 is
// faster than the reference. With --benchmark_repetitions the median of each case is used.
#include <vector>

namespace benchratio {

struct Pair {
  const char* what;       // the operation, as the table shows it
  const char* ours;       // full case name, e.g. "BM_Rotate/0/real_time"
  const char* reference;  // full case name of the reference
  double goal;            // the ratio to reach
};

// Runs the registered cases as BENCHMARK_MAIN does, then prints the table of pairs whose two
// cases both ran (a reference that was not built, or filtered out, leaves its pair out).
int Main(int argc, char** argv, const std::vector<Pair>& pairs);

}  // namespace benchratio
