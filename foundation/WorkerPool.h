#pragma once
// A fixed set of worker threads that run posted tasks in the order they were posted. Tasks get
// copies of what they need and hand results back through their futures; they never touch the
// page, the widgets or other shared state. Tasks that need a whole picture in memory take its
// bytes from the pool's budget first, so what they hold at once does not grow with the threads.
#include <condition_variable>
#include <deque>
#include <functional>
#include <future>
#include <memory>
#include <mutex>
#include <thread>
#include <type_traits>
#include <utility>
#include <vector>

#include "foundation/ByteBudget.h"

class WorkerPool {
 public:
  // Starts a thread running body; throws (std::system_error) when the system gives none.
  using ThreadStarter = std::thread (*)(std::function<void()> body);
  // What the whole-picture tasks of one pool may hold at once, whatever the number of cores:
  // two pictures, together no more bytes than two 12-megapixel photos.
  static constexpr std::size_t kWholePictureBytes = std::size_t{2} * 4000 * 3000 * 4;
  static constexpr int kWholePictures = 2;

  // Asks for threads (at least one) and starts as many as the system allows (a process or
  // container limit may stop it early); with none, every task runs on the thread that submits
  // it. start is the seam for the thread start; null starts std::threads.
  explicit WorkerPool(int threads, ThreadStarter start = nullptr,
                      std::size_t wholePictureBytes = kWholePictureBytes,
                      int wholePictures = kWholePictures);
  // Runs every task still queued, then joins the threads.
  ~WorkerPool();
  WorkerPool(const WorkerPool&) = delete;
  WorkerPool& operator=(const WorkerPool&) = delete;

  // The threads that run: 0 when none could be started.
  int Size() const { return static_cast<int>(m_threads.size()); }
  ByteBudget& WholePictureBudget() { return m_budget; }

  // Queues task; its result (or the exception it threw) comes back through the future.
  template <typename Task>
  std::future<std::invoke_result_t<Task>> Submit(Task task) {
    using Result = std::invoke_result_t<Task>;
    auto job = std::make_shared<std::packaged_task<Result()>>(std::move(task));
    std::future<Result> done = job->get_future();
    Post([job] { (*job)(); });
    return done;
  }

  // The cores this thread may run on (its affinity, at least 1): a process pinned to one core
  // gains nothing from more threads than that, only their buffers alive at once.
  static int UsableCores();
  // The process's pool, made on first use with one thread per usable core.
  static WorkerPool& Shared();

 private:
  void Post(std::function<void()> task);
  void Run();

  std::mutex m_lock;
  std::condition_variable m_wake;
  std::deque<std::function<void()>> m_queue;
  bool m_stopping = false;
  std::vector<std::thread> m_threads;
  ByteBudget m_budget;
};
