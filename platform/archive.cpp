/*
 * Builds or reads a block of CP932 text held in one string, converting at each call. The
 * constructor fixes the direction, and the read position moves only after a line has been
 * converted.
 */
#include "platform/archive.h"

#include <utility>

#include "platform/codepage.h"

CArchive::CArchive() : m_mode(store) {}

CArchive::CArchive(std::string bytes) : m_mode(load), m_bytes(std::move(bytes)) {}

bool CArchive::WriteString(const std::string& text) {
  if (!IsStoring()) return false;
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
  // The "\r" goes only when a "\n" follows: "ab\r\n" gives "ab", but a final "ab\r" keeps it.
  std::size_t lineEnd = end;
  if (newline != std::string::npos && lineEnd > m_position && m_bytes[lineEnd - 1] == '\r')
    --lineEnd;
  // The limit counts CP932 bytes without the line ending.
  if (lineEnd - m_position > maxBytes) return false;
  std::string line;
  if (!cp932::ToUtf8(std::string_view(m_bytes).substr(m_position, lineEnd - m_position), &line))
    return false;
  m_position = newline == std::string::npos ? end : end + 1;
  *text = std::move(line);
  return true;
}
