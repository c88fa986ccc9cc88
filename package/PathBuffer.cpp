/*
 * Fills and reads a fixed path array, keeping it terminated and within both its limits.
 */
#include "package/PathBuffer.h"

#include <cstring>

#include "platform/Codepage.h"

bool PathBuffer::Set(std::string_view utf8) {
  Clear();
  if (utf8.size() >= kCapacity || ByteLength(utf8) > static_cast<std::size_t>(kMaxBytes)) return false;
  // A zero inside the text would end the path early, and later readers would see a different,
  // shorter path.
  if (utf8.find('\0') != std::string_view::npos) return false;
  std::memcpy(path, utf8.data(), utf8.size());
  path[utf8.size()] = '\0';
  return true;
}

std::string_view PathBuffer::View() const {
  // Bounded by the array, so an unterminated path is not read past its end.
  const void* end = std::memchr(path, '\0', kCapacity);
  const std::size_t n = end ? static_cast<std::size_t>(static_cast<const char*>(end) - path) : kCapacity;
  return std::string_view(path, n);
}

std::size_t PathBuffer::ByteLength(std::string_view utf8) { return cp932::CountedLength(utf8); }
