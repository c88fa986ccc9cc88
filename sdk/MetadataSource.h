#pragma once
// The bytes of a photo file as the metadata reader sees them: an opened file read in pieces
// through platform/fs, and windows on it (a JPEG segment, a TIFF structure) in which every
// offset, count and length taken from the file is checked in 64 bits before anything is read.
// Nothing here is larger than one read at a time, so a hostile length never allocates.
#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/FsStream.h"

class MetadataSource {
 public:
  virtual ~MetadataSource() = default;
  virtual std::uint64_t Size() const = 0;
  // Reads exactly size bytes at pos; false (buffer untouched or partly written) when they are
  // not all there.
  virtual bool ReadAt(std::uint64_t pos, void* buffer, std::size_t size) = 0;
};

// A regular file opened through platform/fs, read through a small buffer so the many small
// reads of a directory walk cost few calls.
class MetadataFileSource : public MetadataSource {
 public:
  // False when the file cannot be opened as a regular file or sized.
  bool Open(const std::string& path);
  std::uint64_t Size() const override { return m_size; }
  bool ReadAt(std::uint64_t pos, void* buffer, std::size_t size) override;

 private:
  static constexpr std::size_t kBlock = 16384;
  fs::File m_file;
  std::uint64_t m_size = 0;
  std::uint64_t m_bufferPos = 0;
  std::size_t m_bufferLength = 0;
  unsigned char m_buffer[kBlock];
};

// A range [base, base + length) of a source with a byte order: a TIFF structure inside a file
// or inside a JPEG segment. Offsets are relative to base.
class MetadataWindow {
 public:
  MetadataWindow(MetadataSource* source, std::uint64_t base, std::uint64_t length, bool bigEndian)
      : m_source(source), m_base(base), m_length(length), m_bigEndian(bigEndian) {}

  std::uint64_t Base() const { return m_base; }
  std::uint64_t Length() const { return m_length; }
  bool BigEndian() const { return m_bigEndian; }
  void SetBigEndian(bool big) { m_bigEndian = big; }
  // Whether size bytes at offset lie inside the window (computed without overflow).
  bool Contains(std::uint64_t offset, std::uint64_t size) const {
    return offset <= m_length && size <= m_length - offset;
  }
  bool Read(std::uint64_t offset, void* buffer, std::size_t size) const;
  bool U16(std::uint64_t offset, std::uint16_t* v) const;
  bool U32(std::uint64_t offset, std::uint32_t* v) const;
  // 16 or 32 bits from bytes already read, in the window's order.
  std::uint16_t U16At(const unsigned char* p) const;
  std::uint32_t U32At(const unsigned char* p) const;

 private:
  MetadataSource* m_source;
  std::uint64_t m_base;
  std::uint64_t m_length;
  bool m_bigEndian;
};
