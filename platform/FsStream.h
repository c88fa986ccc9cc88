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
    // A new file, read and write: fails when anything exists at the path (a link, even a
    // dangling one, included), so it never writes through a link or over another file.
    kCreateNew,
  };

  // What tells one state of a file from another: any write changes the change time, which no
  // user can set back, and a replaced file has another inode.
  struct Stamp {
    std::uint64_t device = 0;
    std::uint64_t inode = 0;
    std::uint64_t size = 0;
    std::int64_t modifiedNs = 0;
    std::int64_t changedNs = 0;
    bool operator==(const Stamp&) const = default;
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
  // The open file's stamp; false when it cannot be read.
  bool GetStamp(Stamp* stamp) const;
  // False when the file was open for writing and its bytes could not be flushed.
  bool Close();

 private:
  int m_fd = -1;
};

}  // namespace fs
