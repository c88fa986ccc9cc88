#pragma once
// A test's read-only mount of one folder (root only).
#include <sys/mount.h>

#include <string>

// The folder bound over itself read-only for the object's life; Ready() false when the machine
// allows no mounts.
class ReadOnlyBind {
 public:
  explicit ReadOnlyBind(const std::string& folder) : folder_(folder) {
    if (mount(folder_.c_str(), folder_.c_str(), nullptr, MS_BIND, nullptr) != 0) return;
    bound_ = true;
    ready_ =
        mount(nullptr, folder_.c_str(), nullptr, MS_REMOUNT | MS_BIND | MS_RDONLY, nullptr) == 0;
  }
  ~ReadOnlyBind() {
    if (bound_) umount2(folder_.c_str(), MNT_DETACH);
  }
  ReadOnlyBind(const ReadOnlyBind&) = delete;
  ReadOnlyBind& operator=(const ReadOnlyBind&) = delete;
  bool Ready() const { return ready_; }

 private:
  std::string folder_;
  bool bound_ = false;
  bool ready_ = false;
};

