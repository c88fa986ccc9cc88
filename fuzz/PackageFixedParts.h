#pragma once
// The package container's fixed parts (package/PackageDirectory.h) field by field: the 12-byte
// header and each group's 66-byte directory as the parser gives them, against the bytes read
// here by their offsets alone; the header's check and the writer of both parts against the same
// bytes. The walk from directory to directory is the container's (PackageContainer.h).
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

#include "fuzz/FieldList.h"
#include "package/PackageDirectory.h"

ZUF_RECORD_FIELDS(package_format::Header, magic, versionMajor, versionMinor, length);
ZUF_RECORD_FIELDS(package_format::DirectoryEntry, tag, type, count, value);
ZUF_RECORD_FIELDS(package_format::Directory, entryCount, entries, next, offsets, sizes, names);

namespace fuzzfixedparts {

inline std::uint32_t Le(const std::uint8_t* p, int bytes) {
  std::uint32_t v = 0;
  for (int i = bytes - 1; i >= 0; --i) v = v << 8 | p[i];
  return v;
}

inline package_format::Header HeaderAt(const std::uint8_t* p) {
  package_format::Header h;
  for (int i = 0; i < 6; ++i) h.magic[i] = static_cast<char>(p[i]);
  h.versionMajor = p[6];
  h.versionMinor = p[7];
  h.length = Le(p + 8, 4);
  return h;
}

// The fixed 66 bytes: a count of entries, five 12-byte entries (tag, type, count, value), the
// next directory's position.
inline package_format::Directory DirectoryAt(const std::uint8_t* p) {
  package_format::Directory d;
  d.entryCount = static_cast<WORD>(Le(p, 2));
  for (int i = 0; i < 5; ++i) {
    const std::uint8_t* e = p + 2 + 12 * i;
    d.entries[i] = {static_cast<WORD>(Le(e, 2)), static_cast<WORD>(Le(e + 2, 2)), Le(e + 4, 4), Le(e + 8, 4)};
  }
  d.next = Le(p + 62, 4);
  return d;
}

[[noreturn]] inline void Mismatch(const char* target, const std::string& what) {
  std::fprintf(stderr, "%s: the container's fixed parts: %s\n", target, what.c_str());
  __builtin_trap();
}

// The bytes a part's writer gives for it must be the bytes it was read from.
inline void CompareWritten(const char* target, const char* what, const std::string& written, const std::uint8_t* p,
                           std::size_t n) {
  if (written.size() != n || std::memcmp(written.data(), p, n) != 0) Mismatch(target, std::string(what) + " written back differs");
}

inline void Compare(const char* target, const std::uint8_t* data, std::size_t size) {
  static const std::uint8_t kValid[12] = {'M', 'V', 'Z', 'U', 'F', 0, 1, 0, 12, 0, 0, 0};
  package_format::Header made = package_format::MakeHeader();
  fieldlist::Compare(target, "the header made", made, HeaderAt(kValid));
  // A group's directory as made: entries g x 100 + 1 to 4 and g x 100 + 99, each of type 4
  // (unsigned 32 bits) and count 1, the file count in the first; positions left at 0.
  for (int g = 0; g < 5; ++g) {
    const DWORD n = static_cast<DWORD>(size) + static_cast<DWORD>(g);
    package_format::Directory want;
    want.entryCount = 5;
    const int tags[5] = {1, 2, 3, 4, 99};
    for (int i = 0; i < 5; ++i) want.entries[i] = {static_cast<WORD>(g * 100 + tags[i]), 4, 1, i == 0 ? n : 0};
    fieldlist::Compare(target, ("the directory made for group " + std::to_string(g)).c_str(),
                       package_format::MakeDirectory(g, n), want);
  }
  if (size < 12) return;
  const package_format::Header h = package_format::ParseHeader(data);
  fieldlist::Compare(target, "the header", h, HeaderAt(data));
  if (package_format::IsValidHeader(h) != (std::memcmp(data, kValid, 12) == 0)) {
    Mismatch(target, std::string("a header taken as ") + (package_format::IsValidHeader(h) ? "valid" : "not valid") +
                         " that is " + (package_format::IsValidHeader(h) ? "not" : "valid"));
  }
  std::string out;
  package_format::AppendHeader(h, &out);
  CompareWritten(target, "the header", out, data, 12);
  std::size_t at = 12;
  for (int g = 0; g < 5 && size - at >= 66; ++g) {
    package_format::Directory d;
    package_format::ParseDirectory(data + at, &d);
    const package_format::Directory want = DirectoryAt(data + at);
    fieldlist::Compare(target, ("the directory of group " + std::to_string(g)).c_str(), d, want);
    out.clear();
    package_format::AppendDirectory(d, &out);
    CompareWritten(target, "a directory", out, data + at, 66);
    const std::uint64_t n = want.entries[0].value;
    if (n * 21 > size - at - 66) return;
    at += 66 + static_cast<std::size_t>(21 * n);
  }
}

}  // namespace fuzzfixedparts
