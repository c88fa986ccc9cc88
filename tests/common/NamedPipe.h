#pragma once
// Named pipes for the tests of readers that must refuse anything but a regular file, and a
// time limit for such a read: a reader that blocks on the pipe is set free again (a writer is
// opened and closed, so it sees the end of the data) and the test fails instead of hanging.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <future>
#include <string>
#include <thread>

namespace zuftest {

// Makes a named pipe at the native path; fails the test when it cannot.
inline void MakeNamedPipe(const std::string& native) {
  ASSERT_EQ(mkfifo(native.c_str(), 0600), 0) << native;
}

// Runs the read on its own thread. True when it returned within the limit; false (with a test
// failure naming the pipe) when it blocked, after releasing it so the thread can be joined. A
// read that refuses the pipe returns at once; the limit is far beyond any slow run, since a
// reader that blocks stays blocked however long one waits.
inline bool AnswersAtOnce(const std::string& pipeNative, const std::function<void()>& read,
                          std::chrono::milliseconds limit = std::chrono::minutes(1)) {
  std::promise<void> done;
  std::future<void> finished = done.get_future();
  std::thread reader([&] {
    read();
    done.set_value();
  });
  const bool inTime = finished.wait_for(limit) == std::future_status::ready;
  if (!inTime) {
    ADD_FAILURE() << "the read of " << pipeNative << " blocked";
    // Releases a reader waiting in open (and one waiting in read once the writer is closed).
    for (int i = 0; i < 50 && finished.wait_for(std::chrono::milliseconds(0)) != std::future_status::ready; ++i) {
      const int fd = open(pipeNative.c_str(), O_WRONLY | O_NONBLOCK);
      if (fd >= 0) close(fd);
      finished.wait_for(std::chrono::milliseconds(100));
    }
  }
  reader.join();
  return inTime;
}

}  // namespace zuftest
