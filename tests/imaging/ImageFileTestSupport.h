#pragma once
// Helpers of the picture-file tests: little-endian byte builders, files in the test's own
// folder named in the program's path form, and owners for page-allocated results.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "foundation/MemoryBlock.h"
#include "platform/Fs.h"
#include "tests/common/TempFolder.h"

namespace imagetest {

using Bytes = std::vector<std::uint8_t>;

inline void Le16(Bytes& b, std::uint32_t v) {
  b.push_back(static_cast<std::uint8_t>(v));
  b.push_back(static_cast<std::uint8_t>(v >> 8));
}
inline void Le32(Bytes& b, std::uint32_t v) {
  Le16(b, v & 0xFFFF);
  Le16(b, v >> 16);
}
inline void Append(Bytes& b, std::initializer_list<int> values) {
  for (int v : values) b.push_back(static_cast<std::uint8_t>(v));
}

inline std::string NativeFile(const std::string& name) { return zuftest::TempFolder() + "/" + name; }

// Writes the bytes into the test folder; the path in the program's form.
inline std::string WriteFixture(const std::string& name, const Bytes& bytes) {
  const std::string native = NativeFile(name);
  zuftest::WriteNativeFile(native, std::string(bytes.begin(), bytes.end()));
  return fs::FromNativePath(native);
}

inline Bytes ReadBytes(const std::string& native) {
  const std::string s = zuftest::ReadNativeFile(native);
  return Bytes(s.begin(), s.end());
}

struct PageFree {
  void operator()(void* p) const {
    if (p) FreeVirtualMemory(p);
  }
};
using Owned = std::unique_ptr<std::uint8_t, PageFree>;

// The bytes of a page-allocated result as a vector (the result is freed).
inline Bytes Take(std::uint8_t* p, std::size_t size) {
  Owned owner(p);
  return p ? Bytes(p, p + size) : Bytes{};
}

// A 32-bit pixel in memory order blue, green, red, fourth byte.
inline Bytes Pixel(int b, int g, int r, int x = 0) { return Bytes{std::uint8_t(b), std::uint8_t(g), std::uint8_t(r), std::uint8_t(x)}; }

inline Bytes Concat(std::initializer_list<Bytes> parts) {
  Bytes out;
  for (const Bytes& p : parts) out.insert(out.end(), p.begin(), p.end());
  return out;
}

}  // namespace imagetest
