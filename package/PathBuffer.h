#pragma once
// A path as the package library and the frame SDK pass it: at most 260 bytes in its code page 932
// form plus a terminator. Inside the program the text is UTF-8, so the array has room for the
// UTF-8 form of 260 CP932 bytes (a half-width katakana is one byte there and three here).
#include <cstddef>
#include <string_view>

struct PathBuffer {
  static constexpr int kMaxBytes = 260;  // limit on the CP932 form
  static constexpr std::size_t kCapacity = kMaxBytes * 3 + 1;

  char path[kCapacity] = {};

  // Takes a UTF-8 path; false (buffer cleared) when it is longer than 260 bytes by ByteLength.
  bool Set(std::string_view utf8);

  // The length a path counts with: its CP932 bytes, where a character has no CP932 form (a
  // native folder name can hold anything) its UTF-8 bytes.
  static std::size_t ByteLength(std::string_view utf8);
  void Clear() { path[0] = '\0'; }
  bool IsEmpty() const { return path[0] == '\0'; }
  // The text up to the terminator (the whole array when there is none).
  std::string_view View() const;
};
