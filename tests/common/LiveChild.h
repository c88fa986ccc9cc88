#pragma once
// Another live process for a test: a forked child runs a setup, tells the parent one line, and
// lives on until the test ends it, holding whatever the setup took (a lock, a folder). Ended
// cleanly (it exits 0) or killed, as an instance of the program ends.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <functional>
#include <string>

namespace zuftest {

class LiveChild {
 public:
  explicit LiveChild(const std::function<std::string()>& setup) {
    int up[2], down[2];
    if (pipe(up) != 0) return;
    if (pipe(down) != 0) {
      close(up[0]);
      close(up[1]);
      return;
    }
    std::fflush(nullptr);
    m_pid = fork();
    if (m_pid == 0) {
      close(up[0]);
      close(down[1]);
      std::string line;
      try {
        line = setup();
      } catch (...) {
      }
      line += '\n';
      if (write(up[1], line.data(), line.size()) < 0) _exit(125);
      char c;
      while (read(down[0], &c, 1) > 0) {
      }
      _exit(0);
    }
    close(up[1]);
    close(down[0]);
    if (m_pid < 0) {
      close(up[0]);
      close(down[1]);
      return;
    }
    m_toChild = down[1];
    char c;
    ssize_t n;
    while ((n = read(up[0], &c, 1)) > 0 || (n < 0 && errno == EINTR)) {
      if (n > 0 && c == '\n') break;
      if (n > 0) m_answer += c;
    }
    close(up[0]);
  }
  ~LiveChild() { End(); }
  LiveChild(const LiveChild&) = delete;
  LiveChild& operator=(const LiveChild&) = delete;

  // What the setup answered.
  const std::string& Answer() const { return m_answer; }
  // The child ends by itself (it only exits: nothing of its own end runs); its exit code.
  int End() { return Wait(false); }
  // The child is killed; -1 as its exit code.
  int Kill() { return Wait(true); }

 private:
  int Wait(bool killIt) {
    if (m_pid <= 0) return -1;
    if (killIt) kill(m_pid, SIGKILL);
    if (m_toChild >= 0) close(m_toChild);
    m_toChild = -1;
    int status = 0;
    while (waitpid(m_pid, &status, 0) < 0 && errno == EINTR) {
    }
    m_pid = -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }

  pid_t m_pid = -1;
  int m_toChild = -1;
  std::string m_answer;
};

}  // namespace zuftest
