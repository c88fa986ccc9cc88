#pragma once
// The fixed parts of a packaged frame file: the 12-byte header and the 66-byte directory of each
// of the five file groups with its three tables (offsets, sizes, 13-byte names). All integers are
// little-endian.
#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/Types.h"

namespace package_format {

constexpr int kGroupCount = 5;
constexpr std::size_t kHeaderSize = 12;
constexpr std::size_t kDirectorySize = 66;
constexpr std::size_t kNameSize = 13;          // 12 bytes of CP932 name and a zero
constexpr std::size_t kBytesPerFile = 4 + 4 + kNameSize;
constexpr WORD kEntryCount = 5;
constexpr WORD kTypeLong = 4;
constexpr char kMagic[6] = {'M', 'V', 'Z', 'U', 'F', '\0'};
constexpr BYTE kVersionMajor = 1;
constexpr BYTE kVersionMinor = 0;

struct Header {
  char magic[6] = {};
  BYTE versionMajor = 0;
  BYTE versionMinor = 0;
  DWORD length = 0;
};

struct DirectoryEntry {
  WORD tag = 0;
  WORD type = 0;
  DWORD count = 0;
  DWORD value = 0;
};

using NameRecord = std::array<char, kNameSize>;

// One group: entry 1 holds the file count, entries 2 to 4 the table positions, entry 5 and next
// the position of the following directory.
struct Directory {
  WORD entryCount = 0;
  DirectoryEntry entries[kEntryCount];
  DWORD next = 0;
  std::vector<DWORD> offsets;
  std::vector<DWORD> sizes;
  std::vector<NameRecord> names;

  DWORD FileCount() const { return entries[0].value; }
};

Header MakeHeader();
bool IsValidHeader(const Header& h);

void AppendHeader(const Header& h, std::string* out);
void AppendDirectory(const Directory& d, std::string* out);  // with its tables when it has files
Header ParseHeader(const unsigned char* p);
void ParseDirectory(const unsigned char* p, Directory* d);  // the 66 fixed bytes only

// The directory of group g with its fixed fields and file count n; positions are left at 0.
Directory MakeDirectory(int group, DWORD n);

// The CP932 name of a record: the bytes before its first zero; false when it has none.
bool NameOfRecord(const NameRecord& r, std::string_view* name);

}  // namespace package_format
