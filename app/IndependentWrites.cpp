#include "app/IndependentWrites.h"

#include <future>

#include "foundation/WorkerPool.h"

namespace {

bool RunOne(const IndependentWrite& job) {
  try {
    return job.run();
  } catch (...) {
    return false;
  }
}

}  // namespace

std::size_t RunIndependentWrites(const std::vector<IndependentWrite>& jobs, WorkerPool* pool) {
  if (!pool || jobs.size() < 2) {
    std::size_t done = 0;
    while (done < jobs.size() && RunOne(jobs[done])) ++done;
    return done;
  }
  ByteBudget& budget = pool->WholePictureBudget();
  std::vector<std::future<bool>> running;
  running.reserve(jobs.size());
  for (const auto& job : jobs) {
    // Taken here, before the job is queued, so that no worker waits holding a place in the
    // queue; given back by the job when it ends.
    budget.Acquire(job.bytes);
    try {
      running.push_back(pool->Submit([&job, &budget] {
        const bool ok = RunOne(job);
        budget.Release(job.bytes);
        return ok;
      }));
    } catch (...) {
      // Not queued: run here, in its place.
      std::promise<bool> here;
      here.set_value(RunOne(job));
      budget.Release(job.bytes);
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
