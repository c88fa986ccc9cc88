/*
 * Raises the calling thread's nice value by two, to 19 at most, through its kernel thread id.
 */
#include "dialogs/ThreadPriority.h"

#include <algorithm>
#include <cerrno>

#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

void LowerCurrentThreadPriority() {
  const auto tid = static_cast<id_t>(::syscall(SYS_gettid));
  // -1 is also a valid nice value, so only errno tells a failure.
  errno = 0;
  const int now = ::getpriority(PRIO_PROCESS, tid);
  if (errno == 0) ::setpriority(PRIO_PROCESS, tid, std::min(now + 2, 19));
}
