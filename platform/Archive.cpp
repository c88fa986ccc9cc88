/*
 * Keeps a whole archive in memory as one byte string, either being written or being read. Writers
 * append at the end and readers move m_position forward. Nothing in the bytes marks a value's type
 * or width, so values must be read in the order and sizes they were written. Text is UTF-8 outside
 * and code page 932 inside; numbers are little-endian on every machine. A read that fails leaves
 * the position where it was.
 */
#include "platform/Archive.h"

#include <cstring>
#include <utility>

#include "platform/Codepage.h"

CArchive::CArchive() : m_mode(store) {}

CArchive::CArchive(std::string bytes) : m_mode(load), m_bytes(std::move(bytes)) {}

bool CArchive::WriteString(const std::string& text) {
  if (!IsStoring()) return false;
  // Converted aside first, so text that cannot be converted adds nothing. No line end is added:
  // the caller must write one for ReadString to find.
  std::string bytes;
  if (!cp932::FromUtf8(text, &bytes)) return false;
  m_bytes += bytes;
  return true;
}

bool CArchive::ReadString(std::string* text, std::size_t maxBytes) {
  if (!text) return false;
  text->clear();
  if (!IsLoading() || m_position >= m_bytes.size()) return false;
  const std::size_t newline = m_bytes.find('\n', m_position);
  const std::size_t end = newline == std::string::npos ? m_bytes.size() : newline;
  std::size_t lineEnd = end;
  // For "ab\r\n" the line is "ab" and the position moves by 4. A carriage return at the end of a
  // last line without a newline is kept.
  if (newline != std::string::npos && lineEnd > m_position && m_bytes[lineEnd - 1] == '\r')
    --lineEnd;
  // The limit counts stored bytes, before the conversion to UTF-8.
  if (lineEnd - m_position > maxBytes) return false;
  std::string line;
  if (!cp932::ToUtf8(std::string_view(m_bytes).substr(m_position, lineEnd - m_position), &line))
    return false;
  m_position = newline == std::string::npos ? end : end + 1;
  *text = std::move(line);
  return true;
}

namespace {

template <typename Unsigned>
void AppendLittleEndian(std::string* bytes, Unsigned value) {
  // Lowest byte first: 0x1234 is stored as 34 12.
  for (std::size_t i = 0; i < sizeof(Unsigned); ++i)
    bytes->push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
}

template <typename Unsigned>
Unsigned TakeLittleEndian(const std::string& bytes, std::size_t position) {
  Unsigned value = 0;
  // The cast through unsigned char keeps bytes from 0x80 up from being sign-extended over the
  // higher ones. Callers check the remaining length first.
  for (std::size_t i = 0; i < sizeof(Unsigned); ++i)
    value |= static_cast<Unsigned>(static_cast<unsigned char>(bytes[position + i])) << (8 * i);
  return value;
}

}  // namespace

bool CArchive::WriteInt16(std::int16_t value) {
  if (!IsStoring()) return false;
  AppendLittleEndian(&m_bytes, static_cast<std::uint16_t>(value));
  return true;
}

bool CArchive::WriteInt32(std::int32_t value) {
  if (!IsStoring()) return false;
  AppendLittleEndian(&m_bytes, static_cast<std::uint32_t>(value));
  return true;
}

bool CArchive::WriteFloat(float value) {
  std::uint32_t bits;
  std::memcpy(&bits, &value, sizeof bits);
  if (!IsStoring()) return false;
  AppendLittleEndian(&m_bytes, bits);
  return true;
}

bool CArchive::WriteDouble(double value) {
  std::uint64_t bits;
  std::memcpy(&bits, &value, sizeof bits);
  if (!IsStoring()) return false;
  AppendLittleEndian(&m_bytes, bits);
  return true;
}

bool CArchive::WriteBytes(const void* data, std::size_t size) {
  // A null pointer is accepted only with size 0.
  if (!IsStoring() || (!data && size)) return false;
  m_bytes.append(static_cast<const char*>(data), size);
  return true;
}

bool CArchive::ReadInt16(std::int16_t* value) {
  if (!value || BytesLeft() < 2) return false;
  *value = static_cast<std::int16_t>(TakeLittleEndian<std::uint16_t>(m_bytes, m_position));
  m_position += 2;
  return true;
}

bool CArchive::ReadInt32(std::int32_t* value) {
  if (!value || BytesLeft() < 4) return false;
  *value = static_cast<std::int32_t>(TakeLittleEndian<std::uint32_t>(m_bytes, m_position));
  m_position += 4;
  return true;
}

bool CArchive::ReadFloat(float* value) {
  if (!value || BytesLeft() < 4) return false;
  const std::uint32_t bits = TakeLittleEndian<std::uint32_t>(m_bytes, m_position);
  std::memcpy(value, &bits, sizeof bits);
  m_position += 4;
  return true;
}

bool CArchive::ReadDouble(double* value) {
  if (!value || BytesLeft() < 8) return false;
  const std::uint64_t bits = TakeLittleEndian<std::uint64_t>(m_bytes, m_position);
  std::memcpy(value, &bits, sizeof bits);
  m_position += 8;
  return true;
}

bool CArchive::ReadBytes(void* data, std::size_t size) {
  if (!IsLoading() || (!data && size) || BytesLeft() < size) return false;
  // With size 0 data may be null, which memcpy must not be given.
  if (size) std::memcpy(data, m_bytes.data() + m_position, size);
  m_position += size;
  return true;
}
