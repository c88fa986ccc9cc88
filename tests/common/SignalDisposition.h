#pragma once
// A signal's disposition set for a scope and put back after. A test that raises a signal the
// program takes sets it to its default first: a suite started from a script with & inherits
// SIGINT (and under nohup SIGHUP) ignored, which the program rightly keeps ignored.
#include <csignal>

#include <signal.h>

namespace zuftest {

class DispositionScope {
 public:
  DispositionScope(int signal, void (*handler)(int)) : m_signal(signal) {
    struct sigaction set = {};
    set.sa_handler = handler;
    sigemptyset(&set.sa_mask);
    sigaction(signal, &set, &m_old);
  }
  ~DispositionScope() { sigaction(m_signal, &m_old, nullptr); }
  DispositionScope(const DispositionScope&) = delete;
  DispositionScope& operator=(const DispositionScope&) = delete;

 private:
  int m_signal;
  struct sigaction m_old = {};
};

// The signals that end a session (SIGTERM, SIGHUP, SIGINT) at their default, as a session gives
// them, for the scope.
class SessionSignalsAtDefault {
 public:
  SessionSignalsAtDefault() = default;

 private:
  DispositionScope m_term{SIGTERM, SIG_DFL};
  DispositionScope m_hup{SIGHUP, SIG_DFL};
  DispositionScope m_int{SIGINT, SIG_DFL};
};

}  // namespace zuftest
