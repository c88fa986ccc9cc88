#pragma once
// Real saves cut off before one of their steps, as a killed run leaves them. Each runs in a
// child that ends at once at the cut (no destructor, no take-back, its holds dropped by the
// system), forked by a small process that is itself forked once, before the fuzzer's heap grows:
// a cut then costs the fork of that small process, not of the fuzzer's.
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>

#include "platform/Fs.h"

namespace savecutter {

using Save = void (*)(int shape);

namespace detail {
inline int g_requests = -1;  // this process's write end
inline int g_answers = -1;   // its read end
inline long g_cut = 0;
inline long g_steps = 0;

[[noreturn]] inline void Serve(Save save, int requests, int answers) {
  for (;;) {
    int request[2];
    // The fuzzer's end closes when it ends, however it ends: so does this process.
    if (read(requests, request, sizeof request) != static_cast<ssize_t>(sizeof request)) _exit(0);
    const pid_t child = fork();
    if (child == 0) {
      g_cut = request[1];
      fs::SetStepSeam([](const char*, const char*) {
        if (++g_steps == g_cut) _exit(0);
      });
      try {
        save(request[0]);
      } catch (...) {
        _exit(255);
      }
      _exit(static_cast<int>(g_steps < 250 ? g_steps + 1 : 250));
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
inline void Start(Save save) {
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

// Runs save(shape) in a child that ends before its step `cut` (1 the first; 0 none): 0 when it
// was cut, else 1 + the steps it took; 255 when it failed.
inline int Run(int shape, int cut) {
  const int request[2] = {shape, cut};
  int answer = 255;
  if (write(detail::g_requests, request, sizeof request) != static_cast<ssize_t>(sizeof request) ||
      read(detail::g_answers, &answer, sizeof answer) != static_cast<ssize_t>(sizeof answer))
    abort();
  return answer;
}

}  // namespace savecutter
