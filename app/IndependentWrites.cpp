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

bool RunIndependentWrites(const std::vector<std::function<bool()>>& jobs, WorkerPool* pool) {
  if (!pool || jobs.size() < 2) {
    for (const auto& job : jobs) {
      if (!RunOne(job)) return false;
    }
    return true;
  }
  std::vector<std::future<bool>> done;
  done.reserve(jobs.size());
  bool ok = true;
  for (const auto& job : jobs) {
    try {
      done.push_back(pool->Submit([&job] { return RunOne(job); }));
    } catch (...) {
      ok = ok && RunOne(job);
    }
  }
  // Every job is waited for, so none is still writing once the caller cleans up.
  for (auto& d : done) ok = d.get() && ok;
  return ok;
}
