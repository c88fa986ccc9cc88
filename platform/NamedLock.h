#pragma once
// Named objects that tell one program another one runs (a mutex or semaphore by name). Each name
// is a lock file in the per-user runtime folder ($XDG_RUNTIME_DIR when it is a private folder of
// the user, else the program's private temporary folder), held with flock while its owner runs.
// The system drops the lock when the holder ends, however it ends, so a lock file left behind by
// a program that died counts as free.
#include <string>

namespace namedlock {

// Native path of the lock file of a name: the runtime folder, then the name with every byte
// other than an ASCII letter, digit, '-' or '_' written as %XX, then ".lock". The file always
// lies directly in the runtime folder, whatever the name holds. "" for an empty name, a name
// too long for a file name, or when no runtime folder can be had.
std::string LockFilePath(const std::string& name);

// True when some holder (this process included) holds the lock of name now. Only looks: a
// missing lock file means free and is not created.
bool IsHeld(const std::string& name);

// Holds the lock of a name for its lifetime.
class NamedLock {
 public:
  NamedLock() = default;
  ~NamedLock();
  NamedLock(const NamedLock&) = delete;
  NamedLock& operator=(const NamedLock&) = delete;

  // Creates the lock file when missing (mode 0600, never through a link) and takes the lock
  // without waiting. False when another holder has it or the file cannot be had.
  bool TryAcquire(const std::string& name);
  void Release();
  bool IsLocked() const { return m_fd >= 0; }

 private:
  int m_fd = -1;
};

}  // namespace namedlock
