#pragma once
// The longest path the system takes, counted in bytes of its native form without the terminating
// zero byte (the system's limit of 4096 bytes holds that byte too). A path's Windows form is
// longer by its drive letter and colon, so limits are checked on the native form.
#include <cstddef>

namespace fs {

constexpr std::size_t kMaxNativePathBytes = 4095;
// The Windows form of the longest native path: "Z:" before the root.
constexpr std::size_t kMaxWindowsPathBytes = kMaxNativePathBytes + 2;

}  // namespace fs
