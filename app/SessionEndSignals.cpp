#include "app/SessionEndSignals.h"

#include <atomic>
#include <cerrno>
#include <csignal>

#include <fcntl.h>
#include <unistd.h>

#include <QSocketNotifier>

#include "platform/EndRequest.h"

namespace {

// Read by the handler; an int atomic is lock-free, so reading it there is safe.
std::atomic<int> g_writeFd{-1};
static_assert(std::atomic<int>::is_always_lock_free);

// Runs on whatever thread the signal hit: one atomic store, so that waits outside the loop stop
// (platform/EndRequest.h), and one write(), errno kept for the code it interrupted. A full pipe
// already holds a byte the loop has yet to read, so a lost write loses nothing.
extern "C" void OnEndSignal(int signal) {
  const int saved = errno;
  endrequest::Raise();
  const int fd = g_writeFd.load(std::memory_order_relaxed);
  if (fd >= 0) {
    const unsigned char byte = static_cast<unsigned char>(signal);
    [[maybe_unused]] const ssize_t written = write(fd, &byte, 1);
  }
  errno = saved;
}

}  // namespace

const int SessionEndSignals::kSignals[kSignalCount] = {SIGTERM, SIGHUP, SIGINT};

struct SessionEndSignals::Previous {
  struct sigaction actions[kSignalCount];
  int installed = 0;
};

SessionEndSignals::SessionEndSignals(std::function<void(int)> onSignal)
    : m_onSignal(std::move(onSignal)), m_previous(std::make_unique<Previous>()) {
  int fds[2];
  if (pipe2(fds, O_NONBLOCK | O_CLOEXEC) != 0) return;
  m_readFd = fds[0];
  m_writeFd = fds[1];
  int expected = -1;
  if (!g_writeFd.compare_exchange_strong(expected, m_writeFd)) {
    Uninstall();  // another object holds the signals
    return;
  }
  // A signal an earlier run took has nothing to do with this one.
  endrequest::Clear();
  m_notifier = new QSocketNotifier(m_readFd, QSocketNotifier::Read, this);
  connect(m_notifier, &QSocketNotifier::activated, this, &SessionEndSignals::Drain);

  struct sigaction action = {};
  action.sa_handler = OnEndSignal;
  sigemptyset(&action.sa_mask);
  // Interrupted system calls elsewhere carry on as if nothing had happened.
  action.sa_flags = SA_RESTART;
  for (int i = 0; i < kSignalCount; ++i) {
    struct sigaction& previous = m_previous->actions[i];
    if (sigaction(kSignals[i], nullptr, &previous) != 0) {
      Uninstall();
      return;
    }
    m_previous->installed = i + 1;
    // A signal ignored by whoever started us (nohup) stays ignored.
    if (!(previous.sa_flags & SA_SIGINFO) && previous.sa_handler == SIG_IGN) continue;
    if (sigaction(kSignals[i], &action, nullptr) != 0) {
      Uninstall();
      return;
    }
  }
  m_installed = true;
}

SessionEndSignals::~SessionEndSignals() { Uninstall(); }

void SessionEndSignals::Uninstall() {
  // The old dispositions first, so no handler is left writing into a pipe about to close.
  for (int i = m_previous->installed - 1; i >= 0; --i)
    sigaction(kSignals[i], &m_previous->actions[i], nullptr);
  m_previous->installed = 0;
  int mine = m_writeFd;
  g_writeFd.compare_exchange_strong(mine, -1);
  delete m_notifier;
  m_notifier = nullptr;
  if (m_readFd >= 0) close(m_readFd);
  if (m_writeFd >= 0) close(m_writeFd);
  m_readFd = m_writeFd = -1;
  m_installed = false;
}

void SessionEndSignals::Drain() {
  // Several signals may have come together; one call answers them all.
  unsigned char bytes[16];
  int first = 0;
  ssize_t got;
  while ((got = read(m_readFd, bytes, sizeof bytes)) > 0) {
    if (!first) first = bytes[0];
  }
  if (first && m_onSignal) m_onSignal(first);
}
