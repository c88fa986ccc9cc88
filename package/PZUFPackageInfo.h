#pragma once
// Reads the index of a packaged frame file and the bytes of single packed files. The file comes
// from outside: every count, offset, size and name is checked against the file before it is used.
#include <functional>

#include "package/PackageDirectory.h"
#include "package/PackageFileEntry.h"
#include "package/PathBuffer.h"
#include "platform/Types.h"

class PZUFPackageInfo {
 public:
  PZUFPackageInfo() = default;

  // Reads and checks the header and the five directories with their tables. 7001 when the file
  // does not exist; 7002 for a header of another format (also a file shorter than a header), a name that is not a plain file name
  // (separator, drive, "..", control character, no terminator, not CP932) or entries that overlap
  // each other or the index; 6002 when the file cannot be read or a table or an entry reaches
  // past its end. On failure nothing is kept.
  int Open(const PathBuffer* path);

  // The group's file count; 0 for a group outside 0 to 4.
  int GetFileCount(int group) const;
  // The UTF-8 name of an entry, with its terminating zero, into a buffer of size bytes; nothing
  // is written beyond them. 7003 for a group or index out of range, 6100 for a null or empty
  // buffer, 6201 (an empty text in the buffer) when the name does not fit. A 256-byte buffer
  // always holds a name: at most 12 CP932 bytes are at most 36 UTF-8 bytes.
  int GetEntryName(int group, int index, char* name, std::size_t size) const;
  // Finds a name over all groups, in group and table order, single-byte letters without regard
  // to case. 7004 when it is in no table.
  int FindFile(const char* name, DWORD* offset, DWORD* size) const;
  // Reads size bytes from the start of the named file's contents (a larger size reads on into what
  // follows). 7004 for an unknown name, 6100 for a null buffer, 6002 when the package file has
  // fewer bytes there.
  int ReadFile(const char* name, void* buffer, unsigned size) const;
  // Hands the named file's whole contents to sink in pieces of at most 1 MiB, so a large entry
  // never sits in memory whole. 7004 for an unknown name, 6002 when the package file no longer
  // holds the entry or sink answers false.
  int ReadFileInPieces(const char* name, const std::function<bool(const void*, std::size_t)>& sink) const;

  void Reset();

  const PathBuffer& GetPath() const { return m_path; }

 private:
  int ReadIndex(const PathBuffer& path);

  PathBuffer m_path;
  package_format::Header m_header;
  package_format::Directory m_directories[package_format::kGroupCount];
};
