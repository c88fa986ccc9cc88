#pragma once
// The picture readers take paths, so each fuzz input is written to one file in the run's private
// folder and handed over in the program's path form.
#include <fcntl.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz/ScratchFolder.h"
#include "platform/Fs.h"

namespace fuzzinput {

inline const std::string& Write(const std::uint8_t* data, std::size_t size) {
  static int fd = -1;
  static std::string path;
  if (fd < 0) {
    const std::string name = fuzzscratch::Folder("zuf-fuzz") + "/input";
    fd = open(name.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0) abort();
    path = fs::FromNativePath(name);
  }
  if (ftruncate(fd, 0) != 0) abort();
  std::size_t done = 0;
  while (done < size) {
    const ssize_t n = pwrite(fd, data + done, size - done, static_cast<off_t>(done));
    if (n <= 0) abort();
    done += static_cast<std::size_t>(n);
  }
  return path;
}

}  // namespace fuzzinput
