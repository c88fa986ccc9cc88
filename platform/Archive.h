#pragma once
// A serialization archive in memory: either storing (bytes are appended) or loading (bytes are
// read from a given block). Text is UTF-8 in the program and code page 932 inside the archive.
// Nothing read back is trusted: every read stops at the end of the data.
#include <cstddef>
#include <cstdint>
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

  // Binary fields, little-endian; floating-point values as their IEEE bytes. The writers answer
  // false (nothing written) when loading. The readers answer false, with the value and the
  // position unchanged, when storing or when fewer bytes are left than the field needs.
  bool WriteInt16(std::int16_t value);
  bool WriteInt32(std::int32_t value);
  bool WriteFloat(float value);
  bool WriteDouble(double value);
  bool WriteBytes(const void* data, std::size_t size);
  bool ReadInt16(std::int16_t* value);
  bool ReadInt32(std::int32_t* value);
  bool ReadFloat(float* value);
  bool ReadDouble(double* value);
  bool ReadBytes(void* data, std::size_t size);

  // Bytes not yet read (0 when storing): the bound for every count read back.
  std::size_t BytesLeft() const { return IsLoading() ? m_bytes.size() - m_position : 0; }

  // The longest line ReadString accepts unless told otherwise.
  static constexpr std::size_t kMaxLineBytes = 32768;

 private:
  Mode m_mode;
  std::string m_bytes;
  std::size_t m_position = 0;
};
