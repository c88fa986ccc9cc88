#include "app/IndependentWrites.h"

#include <future>
#include <vector>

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
  // The plain copies go to the pool; the jobs that hold a whole picture run here, one after
  // another, while the copies are made: their coders' buffers are then this thread's alone, as
  // in a save without the pool, however wide the pool is.
  std::vector<std::future<bool>> copies(jobs.size());
  for (std::size_t i = 0; i < jobs.size(); ++i) {
    if (jobs[i].bytes != 0) continue;
    const IndependentWrite& job = jobs[i];
    try {
      copies[i] = pool->Submit([&job] { return RunOne(job); });
    } catch (...) {
      // Not queued: run here, with the pictures.
    }
  }
  std::vector<bool> succeeded(jobs.size(), false);
  for (std::size_t i = 0; i < jobs.size(); ++i) {
    if (!copies[i].valid()) succeeded[i] = RunOne(jobs[i]);
  }
  // Every job is waited for, so none is still writing once the caller cleans up.
  for (std::size_t i = 0; i < jobs.size(); ++i) {
    if (copies[i].valid()) succeeded[i] = copies[i].get();
  }
  std::size_t done = 0;
  while (done < jobs.size() && succeeded[done]) ++done;
  return done;
}
