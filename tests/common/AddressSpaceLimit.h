#pragma once
// The process may map only headroom bytes more than it has mapped now, for the object's life:
// a large allocation then fails as on a machine whose memory runs short, while the small ones
// of the code under test still succeed. Only the soft limit moves, so it always comes back.
#include <sys/resource.h>
#include <unistd.h>

#include <cstddef>
#include <fstream>

namespace zuftest {

class AddressSpaceLimit {
 public:
  explicit AddressSpaceLimit(std::size_t headroom) {
    std::ifstream statm("/proc/self/statm");
    std::size_t pages = 0;
    if (!(statm >> pages) || getrlimit(RLIMIT_AS, &old_) != 0) return;
    rlimit limit = old_;
    limit.rlim_cur = pages * static_cast<std::size_t>(sysconf(_SC_PAGESIZE)) + headroom;
    if (old_.rlim_max != RLIM_INFINITY && limit.rlim_cur > old_.rlim_max) return;
    ready_ = setrlimit(RLIMIT_AS, &limit) == 0;
  }
  ~AddressSpaceLimit() {
    if (ready_) setrlimit(RLIMIT_AS, &old_);
  }
  AddressSpaceLimit(const AddressSpaceLimit&) = delete;
  AddressSpaceLimit& operator=(const AddressSpaceLimit&) = delete;
  bool Ready() const { return ready_; }

 private:
  rlimit old_{};
  bool ready_ = false;
};

}  // namespace zuftest
