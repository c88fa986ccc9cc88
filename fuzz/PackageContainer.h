#pragma once
// A package file read straight from its bytes, by the container's layout alone (a 12-byte
// header, then for each of the five groups a 66-byte directory whose first entry counts its
// files, followed by that many offsets, sizes and 13-byte names), as the package targets'
// reference for the index reader: every count, name, offset, size and byte the reader gives
// must be the container's.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "package/PZUFPackageInfo.h"
#include "package/PackageFileEntry.h"
#include "package/ResultCodes.h"
#include "platform/Codepage.h"

namespace fuzzcontainer {

struct Entry {
  std::string name;  // the record's bytes up to its first zero (CP932)
  std::uint32_t offset = 0;
  std::uint32_t size = 0;
};

struct Container {
  bool headerValid = false;  // magic, version 1.0 and header length 12
  bool whole = false;        // every directory and table lies in the file
  std::vector<Entry> groups[5];
  std::size_t indexEnd = 0;  // where the last table ends, when whole
  std::vector<bool> ended;   // per entry in group order: whether its 13-byte record holds a zero
};

inline std::uint32_t Le32(const std::uint8_t* p) {
  return p[0] | p[1] << 8 | p[2] << 16 | std::uint32_t{p[3]} << 24;
}

inline Container Read(const std::uint8_t* data, std::size_t size) {
  Container c;
  static const std::uint8_t kMagic[8] = {'M', 'V', 'Z', 'U', 'F', 0, 1, 0};
  if (size < 12 || std::memcmp(data, kMagic, 8) != 0 || Le32(data + 8) != 12) return c;
  c.headerValid = true;
  std::size_t at = 12;
  for (auto& group : c.groups) {
    if (size - at < 66) return c;
    const std::uint64_t n = Le32(data + at + 10);
    at += 66;
    if (n * 21 > size - at) return c;
    for (std::uint64_t i = 0; i < n; ++i) {
      Entry e;
      e.offset = Le32(data + at + 4 * i);
      e.size = Le32(data + at + 4 * n + 4 * i);
      const std::uint8_t* record = data + at + 8 * n + 13 * i;
      e.name.assign(reinterpret_cast<const char*>(record), strnlen(reinterpret_cast<const char*>(record), 13));
      c.ended.push_back(e.name.size() < 13);
      group.push_back(std::move(e));
    }
    at += static_cast<std::size_t>(21 * n);
  }
  c.whole = true;
  c.indexEnd = at;
  return c;
}

// Why the container's layout refuses the package, or empty when it takes it: every entry lies
// after the index and within the file; no two entries of any size share a byte (entries that
// touch share none, and the program's writer lays them out touching); each name ends within its
// record and is a plain file name: code-page text, not empty, not "." or "..", without control
// characters, DEL, slashes, backslashes or colons.
inline std::string Refusal(const Container& c, std::size_t size) {
  if (!c.headerValid) return "no package header";
  if (!c.whole) return "an index cut short";
  std::vector<std::pair<std::uint64_t, std::uint64_t>> spans;
  std::size_t k = 0;
  for (const auto& group : c.groups) {
    for (const Entry& e : group) {
      const std::uint64_t end = std::uint64_t{e.offset} + e.size;
      if (e.offset < c.indexEnd) return "an entry inside the index";
      if (end > size) return "an entry past the file's end";
      if (e.size > 0) spans.emplace_back(e.offset, end);
      std::string utf8;
      if (!c.ended[k++] || !cp932::ToUtf8(e.name, &utf8) || utf8.empty() || utf8 == "." || utf8 == "..") {
        return "an entry without a plain name";
      }
      for (const char ch : utf8) {
        const unsigned char b = static_cast<unsigned char>(ch);
        if (b < 0x20 || b == 0x7F || b == '\\' || b == '/' || b == ':') return "a name that is not a plain file name";
      }
    }
  }
  std::sort(spans.begin(), spans.end());
  for (std::size_t i = 1; i < spans.size(); ++i) {
    if (spans[i].first < spans[i - 1].second) return "two entries that overlap";
  }
  return std::string();
}

// Two CP932 names alike when their single-byte letters are taken without regard to case and
// double-byte characters byte for byte.
inline bool SameName(const std::string& a, const std::string& b) {
  if (a.size() != b.size()) return false;
  const auto lower = [](unsigned char ch) { return ch >= 'A' && ch <= 'Z' ? ch + 32 : ch; };
  for (std::size_t i = 0; i < a.size(); ++i) {
    const unsigned char ch = static_cast<unsigned char>(a[i]);
    const bool lead = (ch >= 0x81 && ch <= 0x9F) || (ch >= 0xE0 && ch <= 0xFC);
    if (lead && i + 1 < a.size()) {
      if (a[i] != b[i] || a[i + 1] != b[i + 1]) return false;
      ++i;
    } else if (lower(ch) != lower(static_cast<unsigned char>(b[i]))) {
      return false;
    }
  }
  return true;
}

// The entry a lookup of name finds: the first alike in group and table order.
inline const Entry* Find(const Container& c, const std::string& name) {
  for (const auto& group : c.groups) {
    for (const Entry& e : group) {
      if (SameName(e.name, name)) return &e;
    }
  }
  return nullptr;
}

[[noreturn]] inline void Mismatch(const char* target, const std::string& what) {
  std::fprintf(stderr, "%s: the index reader differs from the container: %s\n", target, what.c_str());
  __builtin_trap();
}

// The reader's Open result (rc) and, when it opened, every value it gives against the
// container's bytes: a refused header is refused as one, tables cut short are never accepted,
// and an accepted file has the container's counts, names, entries and bytes.
inline void Compare(const char* target, int rc, const PZUFPackageInfo& info, const std::uint8_t* data,
                    std::size_t size) {
  const Container c = Read(data, size);
  if (!c.headerValid) {
    if (rc != PKGERR_NOT_A_PACKAGE) Mismatch(target, "a file with no package header opened as " + std::to_string(rc));
    return;
  }
  if (!c.whole) {
    if (rc == SDKERR_OK) Mismatch(target, "an index cut short by the file's end was accepted");
    return;
  }
  if (rc != SDKERR_OK) {
    const std::string refusal = Refusal(c, size);
    if (refusal.empty()) Mismatch(target, "a package the container's layout takes was refused with " + std::to_string(rc));
    return;
  }
  const std::string refusal = Refusal(c, size);
  if (!refusal.empty()) Mismatch(target, "a package was accepted with " + refusal);
  for (int g = 0; g < 5; ++g) {
    const std::vector<Entry>& group = c.groups[g];
    if (info.GetFileCount(g) != static_cast<int>(group.size())) {
      Mismatch(target, "group " + std::to_string(g) + " counts " + std::to_string(info.GetFileCount(g)) + " files, " +
                           std::to_string(group.size()) + " in the file");
    }
    for (std::size_t i = 0; i < group.size(); ++i) {
      const std::string where = "entry " + std::to_string(i) + " of group " + std::to_string(g);
      // The name as the reader must give it: the file's code-page bytes as UTF-8. (Turning the
      // reader's name back into bytes would not do: a character the code page holds twice, as
      // EE EB and FA 58 are, comes back in one form only.)
      char name[PackageFileEntry::kTextCapacity];
      std::string utf8;
      if (info.GetEntryName(g, static_cast<int>(i), name, sizeof name) != SDKERR_OK ||
          !cp932::ToUtf8(group[i].name, &utf8) || utf8 != name) {
        Mismatch(target, where + " is not named as in the file");
      }
      const Entry* wanted = Find(c, group[i].name);
      DWORD offset = 0, length = 0;
      if (info.FindFile(name, &offset, &length) != SDKERR_OK || offset != wanted->offset || length != wanted->size) {
        Mismatch(target, where + ": its name finds another offset or size than the file gives");
      }
      // The named bytes, and one more when the file holds one (a read goes on past the entry).
      for (const std::uint64_t want : {std::uint64_t{wanted->size}, std::uint64_t{wanted->size} + 1}) {
        if (want == 0 || want > 1u << 24) continue;
        std::string bytes(static_cast<std::size_t>(want), '\0');
        const int read = info.ReadFile(name, bytes.data(), static_cast<unsigned>(want));
        const bool inFile = wanted->offset + want <= size;
        if ((read == SDKERR_OK) != inFile) Mismatch(target, where + ": a read past the file's end, or one in it refused");
        if (inFile && std::memcmp(bytes.data(), data + wanted->offset, static_cast<std::size_t>(want)) != 0) {
          Mismatch(target, where + ": the bytes read are not the file's at its offset");
        }
      }
    }
  }
}

}  // namespace fuzzcontainer
