#pragma once
// A real save, watched before each of its steps: what stands on the disk then is what a run
// killed there leaves (the system drops a killed run's holds, and its files are as they were
// written). The save runs in a child of a small process forked once, before the fuzzer's heap
// grows, so no destructor of the save's runs in the fuzzer's own process and a save costs the
// fork of that small process, not of the fuzzer's.
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>

#include "platform/Fs.h"

namespace savecutter {

using Save = void (*)(int shape);
// Called in the child before step `step` (1 the first) of the save of shape changes anything,
// and once more, with the number after the last, when the save is done.
using Watch = void (*)(int shape, long step);

namespace detail {
inline int g_requests = -1;  // this process's write end
inline int g_answers = -1;   // its read end
inline Watch g_watch = nullptr;
inline int g_shape = 0;
inline long g_steps = 0;

[[noreturn]] inline void Serve(Save save, int requests, int answers) {
  for (;;) {
    int shape = 0;
    // The fuzzer's end closes when it ends, however it ends: so does this process.
    if (read(requests, &shape, sizeof shape) != static_cast<ssize_t>(sizeof shape)) _exit(0);
    const pid_t child = fork();
    if (child == 0) {
      g_shape = shape;
      fs::SetStepSeam([](const char*, const char*) { g_watch(g_shape, ++g_steps); });
      try {
        save(shape);
      } catch (...) {
        _exit(255);
      }
      fs::SetStepSeam(nullptr);
      g_watch(shape, g_steps + 1);
      _exit(0);
    }
    int status = 0;
    while (child > 0 && waitpid(child, &status, 0) < 0) {
    }
    const int answer = child > 0 && WIFEXITED(status) ? WEXITSTATUS(status) : 255;
    if (write(answers, &answer, sizeof answer) != static_cast<ssize_t>(sizeof answer)) _exit(0);
  }
}
}  // namespace detail

// Forks the process that runs the saves; once, before any Run.
inline void Start(Save save, Watch watch) {
  detail::g_watch = watch;
  int requests[2], answers[2];
  if (pipe(requests) != 0 || pipe(answers) != 0) abort();
  const pid_t server = fork();
  if (server < 0) abort();
  if (server == 0) {
    close(requests[1]);
    close(answers[0]);
    detail::Serve(save, requests[0], answers[1]);
  }
  close(requests[0]);
  close(answers[1]);
  detail::g_requests = requests[1];
  detail::g_answers = answers[0];
}

// Runs save(shape) in a child, watched; whether it went through.
inline bool Run(int shape) {
  int answer = 255;
  if (write(detail::g_requests, &shape, sizeof shape) != static_cast<ssize_t>(sizeof shape) ||
      read(detail::g_answers, &answer, sizeof answer) != static_cast<ssize_t>(sizeof answer))
    abort();
  return answer == 0;
}

}  // namespace savecutter
