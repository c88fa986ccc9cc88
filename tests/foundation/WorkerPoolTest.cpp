// The worker pool: every task runs once on one of its own threads, results and exceptions come
// back through the futures, and the pool ends only after the tasks queued before.
#include <gtest/gtest.h>

#include <sched.h>

#include <atomic>
#include <future>
#include <mutex>
#include <set>
#include <stdexcept>
#include <thread>
#include <vector>

#include "foundation/WorkerPool.h"

namespace {

TEST(WorkerPoolTest, EveryTaskRunsOnceOnThePoolsThreadsWithItsOwnResult) {
  for (const int threads : {1, 3, 8}) {
    SCOPED_TRACE(threads);
    WorkerPool pool(threads);
    EXPECT_EQ(pool.Size(), threads);
    std::mutex lock;
    std::set<std::thread::id> seen;
    std::atomic<int> runs{0};
    std::vector<std::future<long>> results;
    for (int i = 0; i < 200; ++i) {
      results.push_back(pool.Submit([i, &lock, &seen, &runs] {
        ++runs;
        std::lock_guard<std::mutex> hold(lock);
        seen.insert(std::this_thread::get_id());
        return static_cast<long>(i) * i;
      }));
    }
    for (int i = 0; i < 200; ++i) EXPECT_EQ(results[i].get(), static_cast<long>(i) * i);
    EXPECT_EQ(runs.load(), 200);
    EXPECT_LE(static_cast<int>(seen.size()), threads);
    EXPECT_EQ(seen.count(std::this_thread::get_id()), 0u);
  }
}

TEST(WorkerPoolTest, ATaskThatThrowsHandsItsExceptionToItsFutureAndThePoolGoesOn) {
  WorkerPool pool(2);
  auto failing = pool.Submit([]() -> int { throw std::runtime_error("no picture"); });
  auto fine = pool.Submit([] { return 7; });
  EXPECT_THROW(failing.get(), std::runtime_error);
  EXPECT_EQ(fine.get(), 7);
}

TEST(WorkerPoolTest, EndingThePoolFirstRunsEveryQueuedTask) {
  std::atomic<int> runs{0};
  std::promise<void> release;
  std::shared_future<void> gate = release.get_future().share();
  {
    WorkerPool pool(2);
    // Both threads wait at the gate while the rest queue up behind them.
    for (int i = 0; i < 50; ++i) {
      pool.Submit([gate, &runs] {
        gate.wait();
        ++runs;
      });
    }
    release.set_value();
  }
  EXPECT_EQ(runs.load(), 50);
}

// The shared pool is as wide as the cores the process may use, not the machine: pinned to one
// core (as a shared or a small machine runs it) it makes one thread, not one per core.
TEST(WorkerPoolTest, UsableCoresFollowsTheAffinityOfTheCaller) {
  cpu_set_t original;
  CPU_ZERO(&original);
  ASSERT_EQ(sched_getaffinity(0, sizeof(original), &original), 0);
  EXPECT_EQ(WorkerPool::UsableCores(), CPU_COUNT(&original));

  std::vector<int> allowed;
  for (int cpu = 0; cpu < CPU_SETSIZE && allowed.size() < 2; ++cpu)
    if (CPU_ISSET(cpu, &original)) allowed.push_back(cpu);
  for (std::size_t n = 1; n <= allowed.size(); ++n) {
    cpu_set_t narrow;
    CPU_ZERO(&narrow);
    for (std::size_t i = 0; i < n; ++i) CPU_SET(allowed[i], &narrow);
    ASSERT_EQ(sched_setaffinity(0, sizeof(narrow), &narrow), 0);
    const int seen = WorkerPool::UsableCores();
    ASSERT_EQ(sched_setaffinity(0, sizeof(original), &original), 0);
    EXPECT_EQ(seen, static_cast<int>(n));
  }
}

}  // namespace
