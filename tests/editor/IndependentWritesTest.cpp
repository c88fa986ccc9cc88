// The save's independent writes on the pool: the jobs that hold a whole picture run no more of
// them at once than the pool's budget allows, however wide the pool, and the answer is still
// the count of jobs that succeeded before the first failure; they run on the saving thread
// itself, so that their coders' buffers are that thread's alone.
#include "app/IndependentWrites.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "foundation/WorkerPool.h"

namespace {

TEST(IndependentWritesTest, WholePictureJobsRunWithinThePoolsBudget) {
  constexpr std::size_t kPicture = 40;
  WorkerPool pool(8, nullptr, 100, 2);
  std::atomic<int> running{0};
  std::atomic<int> most{0};
  std::atomic<int> runs{0};
  std::vector<IndependentWrite> jobs;
  for (int i = 0; i < 24; ++i) {
    // Every third job is a plain copy that holds no picture.
    const std::size_t bytes = i % 3 == 2 ? 0 : kPicture;
    jobs.push_back({[&, bytes, i] {
                      const int now = bytes ? ++running : running.load();
                      int seen = most.load();
                      while (now > seen && !most.compare_exchange_weak(seen, now)) {
                      }
                      std::this_thread::yield();
                      if (bytes) --running;
                      ++runs;
                      return i != 17;
                    },
                    bytes});
  }
  EXPECT_EQ(RunIndependentWrites(jobs, &pool), 17u);
  EXPECT_EQ(runs.load(), 24);
  EXPECT_LE(most.load(), 2);
  EXPECT_EQ(pool.WholePictureBudget().Held(), 0u);
}

TEST(IndependentWritesTest, WholePictureJobsRunOnTheSavingThreadAndCopiesOnThePool) {
  WorkerPool pool(4);
  const std::thread::id saving = std::this_thread::get_id();
  std::vector<std::thread::id> ranOn(12);
  std::vector<IndependentWrite> jobs;
  for (std::size_t i = 0; i < ranOn.size(); ++i) {
    jobs.push_back({[&ranOn, i] {
                      ranOn[i] = std::this_thread::get_id();
                      return true;
                    },
                    i % 2 == 0 ? std::size_t{40} : 0});
  }
  EXPECT_EQ(RunIndependentWrites(jobs, &pool), jobs.size());
  for (std::size_t i = 0; i < ranOn.size(); ++i) {
    SCOPED_TRACE(i);
    if (i % 2 == 0)
      EXPECT_EQ(ranOn[i], saving);
    else
      EXPECT_NE(ranOn[i], saving);
  }
}

}  // namespace
