#pragma once
// Waiting for a condition another thread brings about, on any thread and without handling
// events: a test waits for what it needs, never for a length of time. The limit only turns a
// condition that never comes into a failure instead of a hang; it is far beyond any slow run.
#include <chrono>
#include <functional>
#include <thread>

namespace zuftest {

// True once reached() holds; false when it still does not after limit.
inline bool WaitUntil(const std::function<bool()>& reached,
                      std::chrono::milliseconds limit = std::chrono::minutes(1)) {
  const auto giveUp = std::chrono::steady_clock::now() + limit;
  while (!reached()) {
    if (std::chrono::steady_clock::now() > giveUp) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return true;
}

}  // namespace zuftest
