#pragma once
// A small file of records that a job appends to as it goes, so that a later run finds how far
// it got: each record is on the disk before Append returns, and a record cut off by a crash or a
// power cut is left out when the file is read back. The job holds the file (flock) while it
// runs; the system drops the hold however the job ends, so a file nobody holds belongs to a job
// that ended without finishing.
#include <string>
#include <vector>

namespace fs {

class RecordFile {
 public:
  RecordFile() = default;
  ~RecordFile();
  RecordFile(const RecordFile&) = delete;
  RecordFile& operator=(const RecordFile&) = delete;
  // A held file moves with its hold.
  RecordFile(RecordFile&& other) noexcept;
  RecordFile& operator=(RecordFile&& other) noexcept;

  // Makes the file at path (Windows form) with its first record and holds it: the file shows
  // under its name only with that record on the disk, and held, and the name is flushed with
  // its folder. Fails, with errno, when anything stands at path, also where the file system has
  // neither the no-replace rename nor hard links. readableByAll: other users may read it, and so
  // tell a job under way (IsHeld); else it is this user's alone.
  bool Create(const std::string& path, const std::string& first, bool readableByAll = false);
  // Holds an existing file of this user's or another's without waiting: false with errno
  // EWOULDBLOCK when another process holds it, EINVAL when no regular file stands at path, or
  // the error that refused it.
  bool Take(const std::string& path);
  bool IsOpen() const { return m_fd >= 0; }
  // Whether the file held belongs to the user the process runs as.
  bool IsMine() const;
  // Whether a process holds the file at path now, also one of another user's that this user
  // may only read (the file is made readable to all for that). False when it is not there.
  static bool IsHeld(const std::string& path);

  // Appends one record (any bytes) and flushes it to the disk.
  bool Append(const std::string& record);
  // The whole records, in order, up to the first that is cut off or damaged, and at most
  // maxRecords of them: nothing past them is read.
  std::vector<std::string> Read(std::size_t maxRecords = 16) const;
  // Removes the file while it is still held, then lets it go.
  bool Remove();
  // Lets the file go, leaving it where it is.
  void Close();

 private:
  int m_fd = -1;
  std::string m_native;
};

}  // namespace fs
