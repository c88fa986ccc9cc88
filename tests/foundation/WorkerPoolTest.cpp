// The worker pool: every task runs once on one of its own threads, results and exceptions come
// back through the futures, and the pool ends only after the tasks queued before.
#include <gtest/gtest.h>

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

}  // namespace
