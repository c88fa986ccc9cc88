#pragma once
// The input of the camera-set targets: the set file, then up to eight page files, separated by
// NUL. The set is written as "ABCDEF_0.usm" into a folder and page i beside it as the i-th page
// name of a camera set of that name ("ABCDEF00.usd" ...); a page the input does not give is
// not there.
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "platform/Fs.h"

namespace setinput {

constexpr char kSetName[] = "ABCDEF_0.usm";
inline const char* const kPages[8] = {"ABCDEF00.usd", "ABCDEF01.usd", "ABCDEF11.usd", "ABCDEF10.usd",
                                      "ABCDEF21.usd", "ABCDEF20.usd", "ABCDEF31.usd", "ABCDEF30.usd"};

// The set file's bytes and the pages', in order.
inline std::vector<std::string_view> Split(const std::uint8_t* data, std::size_t size) {
  std::vector<std::string_view> parts;
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  for (std::size_t from = 0;;) {
    const std::size_t at = input.find('\0', from);
    parts.push_back(input.substr(from, at == std::string_view::npos ? std::string_view::npos : at - from));
    if (at == std::string_view::npos || parts.size() == 9) return parts;
    from = at + 1;
  }
}

// Writes the set and its pages into folder (native); the native path of the set file.
inline std::string Write(const std::string& folder, const std::vector<std::string_view>& parts) {
  const auto put = [](const std::string& native, std::string_view bytes) {
    if (!fs::OverwriteFile(fs::FromNativePath(native), bytes.data(), bytes.size())) abort();
  };
  put(folder + "/" + kSetName, parts[0]);
  for (std::size_t i = 0; i < 8; ++i) {
    const std::string page = folder + "/" + kPages[i];
    if (i + 1 < parts.size()) {
      put(page, parts[i + 1]);
    } else {
      unlink(page.c_str());
    }
  }
  return folder + "/" + kSetName;
}

}  // namespace setinput
