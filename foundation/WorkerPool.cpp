/*
 * Feeds tasks through one queue, guarded by m_lock, to threads started in the constructor. Submit
 * passes its wrapped task to Post, and Run takes it from the front; with no threads, Post runs it
 * on the caller.
 */
#include "foundation/WorkerPool.h"

#include <sched.h>

#include <algorithm>

namespace {

std::thread StartThread(std::function<void()> body) { return std::thread(std::move(body)); }

}  // namespace

WorkerPool::WorkerPool(int threads, ThreadStarter start, std::size_t wholePictureBytes,
                       int wholePictures)
    : m_budget(wholePictureBytes, wholePictures) {
  const int n = std::max(1, threads);
  if (!start) start = &StartThread;
  // Reserved first so that push_back cannot fail to grow while holding a running thread, whose
  // destruction would end the process.
  m_threads.reserve(static_cast<std::size_t>(n));
  for (int i = 0; i < n; ++i) {
    try {
      m_threads.push_back(start([this] { Run(); }));
    } catch (...) {
      // No more threads (EAGAIN, a process or pids limit, no memory for one): the pool works
      // with those it has.
      break;
    }
  }
}

WorkerPool::~WorkerPool() {
  {
    // Set under the lock so that a worker about to wait cannot miss the wake-up.
    std::lock_guard<std::mutex> hold(m_lock);
    m_stopping = true;
  }
  m_wake.notify_all();
  for (std::thread& t : m_threads) t.join();
}

void WorkerPool::Post(std::function<void()> task) {
  if (m_threads.empty()) {
    task();
    return;
  }
  {
    std::lock_guard<std::mutex> hold(m_lock);
    m_queue.push_back(std::move(task));
  }
  m_wake.notify_one();
}

void WorkerPool::Run() {
  for (;;) {
    std::function<void()> task;
    {
      std::unique_lock<std::mutex> hold(m_lock);
      m_wake.wait(hold, [this] { return m_stopping || !m_queue.empty(); });
      // Tests the queue, not m_stopping, so tasks still queued are run before the threads end.
      if (m_queue.empty()) return;
      task = std::move(m_queue.front());
      m_queue.pop_front();
    }
    // Runs outside the lock, so other workers can take tasks meanwhile.
    task();
  }
}

int WorkerPool::UsableCores() {
  cpu_set_t allowed;
  CPU_ZERO(&allowed);
  if (sched_getaffinity(0, sizeof(allowed), &allowed) == 0) {
    const int count = CPU_COUNT(&allowed);
    if (count > 0) return count;
  }
  // hardware_concurrency may return 0 when the count is unknown.
  const unsigned machine = std::thread::hardware_concurrency();
  return machine > 0 ? static_cast<int>(machine) : 1;
}

WorkerPool& WorkerPool::Shared() {
  static WorkerPool pool(UsableCores());
  return pool;
}
