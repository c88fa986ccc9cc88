#pragma once
// Small helpers shared by the package tests.
#include <cstdint>
#include <string>

#include "package/PathBuffer.h"
#include "platform/Fs.h"
#include "tests/common/TempFolder.h"

namespace pkgtest {

// Windows form of a path inside the test's temporary folder.
inline std::string Win(const std::string& relative) {
  return fs::FromNativePath(zuftest::TempFolder() + "/" + relative);
}
inline std::string Native(const std::string& relative) { return zuftest::TempFolder() + "/" + relative; }

inline PathBuffer Path(const std::string& utf8) {
  PathBuffer p;
  p.Set(utf8);
  return p;
}

// Little-endian byte builder for hand-made packages.
struct Bytes {
  std::string s;
  Bytes& u8(unsigned v) {
    s.push_back(static_cast<char>(v & 0xFF));
    return *this;
  }
  Bytes& u16(unsigned v) { return u8(v).u8(v >> 8); }
  Bytes& u32(std::uint32_t v) { return u16(v & 0xFFFF).u16(v >> 16); }
  Bytes& raw(const std::string& b) {
    s += b;
    return *this;
  }
  Bytes& zeros(std::size_t n) {
    s.append(n, '\0');
    return *this;
  }
  // One 66-byte directory: entry count 5, five (tag, 4, 1, value) entries, then the link.
  Bytes& dir(int group, std::uint32_t n, std::uint32_t offs, std::uint32_t sizes, std::uint32_t names,
             std::uint32_t next) {
    const std::uint32_t values[5] = {n, offs, sizes, names, next};
    const unsigned tags[5] = {1, 2, 3, 4, 99};
    u16(5);
    for (int i = 0; i < 5; ++i) u16(group * 100 + tags[i]).u16(4).u32(1).u32(values[i]);
    return u32(next);
  }
  Bytes& header() { return raw(std::string("MVZUF\0", 6)).u8(1).u8(0).u32(12); }
  // A 13-byte name record.
  Bytes& name(const std::string& n) {
    std::string r = n.substr(0, 13);
    r.resize(13, '\0');
    return raw(r);
  }
};

inline std::string Pattern(std::size_t n, unsigned mul, unsigned add) {
  std::string s;
  for (std::size_t i = 0; i < n; ++i) s.push_back(static_cast<char>((i * mul + add) & 0xFF));
  return s;
}

}  // namespace pkgtest
