#pragma once
// An open file for code that reads or writes in pieces (packages, large pictures), so that a
// whole file never has to sit in memory.
#include <cstddef>
#include <cstdint>
#include <string>

namespace fs {

class File {
 public:
  enum Mode {
    kRead,    // an existing regular file, read only
    kCreate,  // created or truncated, read and write; never through a link, never read-only
  };

  File() = default;
  ~File();
  File(const File&) = delete;
  File& operator=(const File&) = delete;

  bool Open(const std::string& path, Mode mode);
  bool IsOpen() const { return m_fd >= 0; }
  // Reads up to size bytes at the position; *got says how many (0 at the end of the file).
  bool Read(void* buffer, std::size_t size, std::size_t* got);
  // Writes all size bytes at the position.
  bool Write(const void* data, std::size_t size);
  bool Seek(std::uint64_t position);
  // The file's current length; false when it cannot be read.
  bool Size(std::uint64_t* size) const;
  // False when the file was open for writing and its bytes could not be flushed.
  bool Close();

 private:
  int m_fd = -1;
};

}  // namespace fs
