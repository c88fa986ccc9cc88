/*
 * Translates the header and directories between their structs and the bytes in the file, field by
 * field, so neither struct padding nor the machine's byte order shows in the format. The Append
 * functions add to the end of the string, so the caller's order of calls becomes the file's
 * layout. The Parse functions take fields from fixed distances without a length check: the caller
 * must supply kHeaderSize or kDirectorySize bytes.
 */
#include "package/PackageDirectory.h"

#include <cstring>

namespace package_format {

namespace {

void Put16(std::string* out, WORD v) {
  out->push_back(static_cast<char>(v & 0xFF));
  out->push_back(static_cast<char>(v >> 8));
}

void Put32(std::string* out, DWORD v) {
  for (int i = 0; i < 4; ++i) out->push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
}

WORD Get16(const unsigned char* p) { return static_cast<WORD>(p[0] | (p[1] << 8)); }

DWORD Get32(const unsigned char* p) {
  return static_cast<DWORD>(p[0]) | (static_cast<DWORD>(p[1]) << 8) | (static_cast<DWORD>(p[2]) << 16) |
         (static_cast<DWORD>(p[3]) << 24);
}

}  // namespace

Header MakeHeader() {
  Header h;
  std::memcpy(h.magic, kMagic, sizeof kMagic);
  h.versionMajor = kVersionMajor;
  h.versionMinor = kVersionMinor;
  h.length = kHeaderSize;
  return h;
}

bool IsValidHeader(const Header& h) {
  // The comparison includes the closing zero of the magic, so a longer word with the same first
  // letters fails.
  return std::memcmp(h.magic, kMagic, sizeof kMagic) == 0 && h.versionMajor == kVersionMajor &&
         h.versionMinor == kVersionMinor && h.length == kHeaderSize;
}

void AppendHeader(const Header& h, std::string* out) {
  out->append(h.magic, sizeof h.magic);
  out->push_back(static_cast<char>(h.versionMajor));
  out->push_back(static_cast<char>(h.versionMinor));
  Put32(out, h.length);
}

Header ParseHeader(const unsigned char* p) {
  Header h;
  std::memcpy(h.magic, p, sizeof h.magic);
  h.versionMajor = p[6];
  h.versionMinor = p[7];
  h.length = Get32(p + 8);
  return h;
}

void AppendDirectory(const Directory& d, std::string* out) {
  Put16(out, d.entryCount);
  for (const DirectoryEntry& e : d.entries) {
    Put16(out, e.tag);
    Put16(out, e.type);
    Put32(out, e.count);
    Put32(out, e.value);
  }
  Put32(out, d.next);
  // The reader relies on this table order and on each table having exactly as many elements as the
  // file count in entries[0].
  for (DWORD v : d.offsets) Put32(out, v);
  for (DWORD v : d.sizes) Put32(out, v);
  for (const NameRecord& r : d.names) out->append(r.data(), r.size());
}

void ParseDirectory(const unsigned char* p, Directory* d) {
  d->entryCount = Get16(p);
  for (int i = 0; i < kEntryCount; ++i) {
    // An entry takes 2 + 2 + 4 + 4 = 12 bytes after the 2-byte entry count. The last one starts at
    // 50, so next lies at 2 + 5 * 12 = 62. Five entries are read whatever entryCount says.
    const unsigned char* e = p + 2 + 12 * i;
    d->entries[i].tag = Get16(e);
    d->entries[i].type = Get16(e + 2);
    d->entries[i].count = Get32(e + 4);
    d->entries[i].value = Get32(e + 8);
  }
  d->next = Get32(p + 62);
}

Directory MakeDirectory(int group, DWORD n) {
  Directory d;
  d.entryCount = kEntryCount;
  // Group 2 gets the tags 201, 202, 203, 204 and 299.
  const WORD base = static_cast<WORD>(group * 100);
  const WORD tags[kEntryCount] = {static_cast<WORD>(base + 1), static_cast<WORD>(base + 2),
                                  static_cast<WORD>(base + 3), static_cast<WORD>(base + 4),
                                  static_cast<WORD>(base + 99)};
  for (int i = 0; i < kEntryCount; ++i) {
    d.entries[i].tag = tags[i];
    d.entries[i].type = kTypeLong;
    d.entries[i].count = 1;
    d.entries[i].value = 0;
  }
  d.entries[0].value = n;
  return d;
}

bool NameOfRecord(const NameRecord& r, std::string_view* name) {
  // The search stops at the record's 13 bytes. The resulting view points into the record and is
  // valid only as long as it; a leading zero gives an empty name and still true.
  const void* end = std::memchr(r.data(), '\0', r.size());
  if (!end) return false;
  *name = std::string_view(r.data(), static_cast<std::size_t>(static_cast<const char*>(end) - r.data()));
  return true;
}

}  // namespace package_format
