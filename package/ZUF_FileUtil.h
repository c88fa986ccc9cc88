#pragma once
// A file of the SDK that reports failures as SDK result codes.
//
// An open file is read and written in pieces, so packing and unpacking never hold more than the
// piece at hand. Opening for writing creates the file empty. CloseFileHandle reports whether the
// file was closed cleanly; a writer must call it and check.
#include <cstddef>
#include <memory>
#include <string>

#include "package/PathBuffer.h"
#include "platform/Types.h"

class ZUF_FileUtil {
 public:
  // With keepOpen the file is opened now (for writing too with write) and stays open until
  // destruction; without it every operation opens the file for reading and closes it again.
  ZUF_FileUtil(const char* path, bool keepOpen, bool write);
  virtual ~ZUF_FileUtil();
  ZUF_FileUtil(const ZUF_FileUtil&) = delete;
  ZUF_FileUtil& operator=(const ZUF_FileUtil&) = delete;

  // The file's size; 0 (and result 0) when it cannot be opened, 6002 above 2 GiB - 1.
  int GetSize(int* size);
  // Reads count bytes at the current position (the start when not kept open). 6100 for a null
  // buffer; 6002 when the file cannot be opened or fewer bytes are there (outCount still says how
  // many were read).
  int Read(unsigned count, void* buffer, unsigned* outCount);
  // Writes at the current position through the held handle. 6100 for a null buffer, 6002 without a
  // handle open for writing.
  int Write(unsigned count, const void* buffer, unsigned* outCount);
  // Moves the position of the held handle; 6002 without one or for a negative position.
  int Seek(LONG position);
  // Whether the file exists, as PathExists; false for a name with wildcards.
  bool Exists() const;

  bool IsOpen() const { return m_handle != nullptr; }
  // Closes and clears a held handle; false when writing its bytes to the disk failed.
  bool CloseFileHandle();

 private:
  struct OpenFile;
  bool OpenFileHandle(const char* name, bool write);

  PathBuffer m_path;
  std::unique_ptr<OpenFile> m_handle;
  BYTE m_keepOpen = 0;
};
