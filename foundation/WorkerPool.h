#pragma once
// A fixed set of worker threads that run posted tasks in the order they were posted. Tasks get
// copies of what they need and hand results back through their futures; they never touch the
// page, the widgets or other shared state.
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

class WorkerPool {
 public:
  // At least one thread.
  explicit WorkerPool(int threads);
  // Runs every task still queued, then joins the threads.
  ~WorkerPool();
  WorkerPool(const WorkerPool&) = delete;
  WorkerPool& operator=(const WorkerPool&) = delete;

  int Size() const { return static_cast<int>(m_threads.size()); }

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
};
