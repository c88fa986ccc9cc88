#pragma once
// A serialization archive in memory: either storing (bytes are appended) or loading (bytes are
// read from a given block). Text is UTF-8 in the program and code page 932 inside the archive.
// Nothing read back is trusted: every read stops at the end of the data.
#include <cstddef>
#include <string>

class CArchive {
 public:
  enum Mode { store = 0, load = 1 };

  // An empty archive for storing.
  CArchive();
  // An archive that loads from a copy of bytes.
  explicit CArchive(std::string bytes);
  CArchive(const CArchive&) = delete;
  CArchive& operator=(const CArchive&) = delete;

  bool IsStoring() const { return m_mode == store; }
  bool IsLoading() const { return m_mode == load; }
  // Everything stored so far (storing), or the whole block (loading).
  const std::string& GetBytes() const { return m_bytes; }

  // Appends the text's CP932 bytes as they stand: no length, no terminator. False, with nothing
  // written, when loading or when a character has no CP932 form.
  bool WriteString(const std::string& text);
  // Reads the next line: the bytes up to a "\n" (which is consumed; a "\r" before it is dropped)
  // or to the end of the data. False, with text cleared and the position unchanged, when
  // storing, at the end of the data, when the line is longer than maxBytes, or when the line is
  // not valid CP932.
  bool ReadString(std::string* text, std::size_t maxBytes = kMaxLineBytes);

  // The longest line ReadString accepts unless told otherwise.
  static constexpr std::size_t kMaxLineBytes = 32768;

 private:
  Mode m_mode;
  std::string m_bytes;
  std::size_t m_position = 0;
};
