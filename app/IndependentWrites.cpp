#include "app/IndependentWrites.h"

#include <future>

#include "foundation/WorkerPool.h"

namespace {

bool RunOne(const std::function<bool()>& job) {
  try {
    return job();
  } catch (...) {
    return false;
  }
}

}  // namespace

std::size_t RunIndependentWrites(const std::vector<std::function<bool()>>& jobs,
                                 WorkerPool* pool) {
  if (!pool || jobs.size() < 2) {
    std::size_t done = 0;
    while (done < jobs.size() && RunOne(jobs[done])) ++done;
    return done;
  }
  std::vector<std::future<bool>> running;
  running.reserve(jobs.size());
  for (const auto& job : jobs) {
    try {
      running.push_back(pool->Submit([&job] { return RunOne(job); }));
    } catch (...) {
      // Not queued: run here, in its place.
      std::promise<bool> here;
      here.set_value(RunOne(job));
      running.push_back(here.get_future());
    }
  }
  // Every job is waited for, so none is still writing once the caller cleans up.
  std::size_t done = 0;
  bool failed = false;
  for (auto& r : running) {
    const bool ok = r.get();
    failed = failed || !ok;
    if (!failed) ++done;
  }
  return done;
}
