// The worker pool: every task runs once on one of its own threads, results and exceptions come
// back through the futures, and the pool ends only after the tasks queued before.
#include <gtest/gtest.h>

#include <sched.h>

#include <atomic>
#include <future>
#include <mutex>
#include <set>
#include <stdexcept>
#include <system_error>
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

// A system that gives only so many threads (EAGAIN from a low process limit or a container's
// pids limit): the start of thread number g_threadsAllowed + 1 fails as std::thread's does.
std::atomic<int> g_threadsAllowed{0};
std::atomic<int> g_threadsStarted{0};

std::thread StartLimited(std::function<void()> body) {
  if (g_threadsStarted.load() >= g_threadsAllowed.load())
    throw std::system_error(std::make_error_code(std::errc::resource_unavailable_try_again));
  ++g_threadsStarted;
  return std::thread(std::move(body));
}

TEST(WorkerPoolTest, APoolAskedForMoreThreadsThanTheSystemGivesWorksWithThoseItGot) {
  struct Case {
    int allowed;
    int asked;
  };
  for (const Case c : {Case{0, 4}, Case{1, 4}, Case{3, 8}, Case{2, 2}}) {
    SCOPED_TRACE(c.allowed);
    g_threadsAllowed = c.allowed;
    g_threadsStarted = 0;
    std::mutex lock;
    std::set<std::thread::id> seen;
    std::vector<std::future<int>> results;
    {
      WorkerPool pool(c.asked, &StartLimited);
      EXPECT_EQ(pool.Size(), c.allowed);
      for (int i = 0; i < 40; ++i) {
        results.push_back(pool.Submit([i, &lock, &seen] {
          std::lock_guard<std::mutex> hold(lock);
          seen.insert(std::this_thread::get_id());
          return i + 1;
        }));
      }
      for (int i = 0; i < 40; ++i) EXPECT_EQ(results[i].get(), i + 1);
    }
    if (c.allowed == 0) {
      // Without a thread of its own the pool runs the work where it is submitted.
      EXPECT_EQ(seen, std::set<std::thread::id>{std::this_thread::get_id()});
    } else {
      EXPECT_EQ(seen.count(std::this_thread::get_id()), 0u);
      EXPECT_LE(static_cast<int>(seen.size()), c.allowed);
    }
  }
}

// Tasks that each hold a share of the budget never hold more than it together, nor more shares
// than it allows, whatever the pool's width; a share larger than the whole budget still runs,
// alone; a task of no bytes takes no share.
TEST(WorkerPoolTest, TheWholePictureBudgetBoundsWhatTasksHoldAtOnce) {
  constexpr std::size_t kLimit = 100;
  WorkerPool pool(8, nullptr, kLimit, 2);
  ByteBudget& budget = pool.WholePictureBudget();
  std::atomic<std::size_t> held{0};
  std::atomic<int> holders{0};
  std::atomic<std::size_t> most{0};
  std::atomic<int> mostHolders{0};
  std::atomic<int> largeRuns{0};
  std::atomic<int> alongsideLarge{0};
  auto raise = [](auto& top, auto now) {
    auto seen = top.load();
    while (now > seen && !top.compare_exchange_weak(seen, now)) {
    }
  };
  std::vector<std::future<void>> done;
  for (int i = 0; i < 90; ++i) {
    const std::size_t bytes = i % 30 == 15 ? 3 * kLimit : 20 + (i % 3) * 10;
    done.push_back(pool.Submit([&, bytes] {
      const ByteBudget::Share share(budget, bytes);
      const std::size_t now = held += bytes;
      const int together = ++holders;
      if (bytes > kLimit) {
        ++largeRuns;
        if (now != bytes) ++alongsideLarge;
      } else {
        raise(most, now);
        raise(mostHolders, together);
      }
      std::this_thread::yield();
      --holders;
      held -= bytes;
    }));
  }
  // Tasks of no bytes are never held up, not even behind the large ones.
  for (int i = 0; i < 20; ++i) {
    done.push_back(pool.Submit([&] { const ByteBudget::Share none(budget, 0); }));
  }
  for (auto& d : done) d.get();
  EXPECT_EQ(largeRuns.load(), 3);
  EXPECT_EQ(alongsideLarge.load(), 0);
  EXPECT_LE(most.load(), kLimit);
  EXPECT_LE(mostHolders.load(), 2);
  EXPECT_GE(most.load(), 20u);
  EXPECT_EQ(budget.Held(), 0u);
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
