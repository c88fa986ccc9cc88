/*
 * Serves byte ranges of a file from one block buffer and decodes numbers through windows on it. A
 * window checks the range, adds its base and asks the source, which checks again against the file
 * size. Reads move the buffer and the file position, so threads must not share a source without
 * locking.
 */
#include "sdk/MetadataSource.h"

#include <algorithm>
#include <cstring>

bool MetadataFileSource::Open(const std::string& path) {
  // An object opened again must not serve bytes buffered from the previous file.
  m_bufferLength = 0;
  m_size = 0;
  if (!m_file.Open(path, fs::File::kRead)) return false;
  return m_file.Size(&m_size);
}

bool MetadataFileSource::ReadAt(std::uint64_t pos, void* buffer, std::size_t size) {
  // Comparing size with what remains after pos avoids a sum that could wrap around.
  if (pos > m_size || size > m_size - pos) return false;
  auto* out = static_cast<unsigned char*>(buffer);
  while (size > 0) {
    if (pos >= m_bufferPos && pos < m_bufferPos + m_bufferLength) {
      const std::size_t at = static_cast<std::size_t>(pos - m_bufferPos);
      // With the block at 0 full, 10 bytes at 16380 take 4 from it; the next pass refills at 16384
      // for the other 6.
      const std::size_t n = std::min(size, m_bufferLength - at);
      std::memcpy(out, m_buffer + at, n);
      out += n;
      pos += n;
      size -= n;
      continue;
    }
    std::size_t got = 0;
    // The buffer counts as empty until the read succeeds, so a failed read leaves no stale bytes
    // marked valid.
    m_bufferLength = 0;
    if (!m_file.Seek(pos) || !m_file.Read(m_buffer, kBlock, &got) || got == 0) return false;
    m_bufferPos = pos;
    m_bufferLength = got;
  }
  return true;
}

bool MetadataWindow::Read(std::uint64_t offset, void* buffer, std::size_t size) const {
  if (!m_source || !Contains(offset, size)) return false;
  return m_source->ReadAt(m_base + offset, buffer, size);
}

std::uint16_t MetadataWindow::U16At(const unsigned char* p) const {
  return m_bigEndian ? static_cast<std::uint16_t>(p[0] << 8 | p[1]) : static_cast<std::uint16_t>(p[1] << 8 | p[0]);
}

std::uint32_t MetadataWindow::U32At(const unsigned char* p) const {
  if (m_bigEndian) {
    return static_cast<std::uint32_t>(p[0]) << 24 | static_cast<std::uint32_t>(p[1]) << 16 |
           static_cast<std::uint32_t>(p[2]) << 8 | p[3];
  }
  return static_cast<std::uint32_t>(p[3]) << 24 | static_cast<std::uint32_t>(p[2]) << 16 |
         static_cast<std::uint32_t>(p[1]) << 8 | p[0];
}

bool MetadataWindow::U16(std::uint64_t offset, std::uint16_t* v) const {
  unsigned char b[2];
  if (!Read(offset, b, 2)) return false;
  *v = U16At(b);
  return true;
}

bool MetadataWindow::U32(std::uint64_t offset, std::uint32_t* v) const {
  unsigned char b[4];
  if (!Read(offset, b, 4)) return false;
  *v = U32At(b);
  return true;
}
