#pragma once
// Sets the process's umask for one test and puts the old one back.
#include <sys/stat.h>

namespace zuftest {

class UmaskScope {
 public:
  explicit UmaskScope(mode_t mask) : m_old(::umask(mask)) {}
  ~UmaskScope() { ::umask(m_old); }
  UmaskScope(const UmaskScope&) = delete;
  UmaskScope& operator=(const UmaskScope&) = delete;

 private:
  mode_t m_old;
};

}  // namespace zuftest
