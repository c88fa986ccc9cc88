#pragma once
// The parser for frame-set files (".usm"): the set's header values. Every accessor reads the first
// "HEADER" section and answers 7012 when its key is missing.
#include <cstddef>

#include "package/PackageFileEntry.h"
#include "sdk/ZUFParser.h"

class USMParser : public ZUFParser {
 public:
  // A page file name holds at most 255 CP932 bytes; the buffer has room for their UTF-8 form.
  static constexpr int kMaxFileNameBytes = PackageFileEntry::kMaxTextBytes;
  static constexpr std::size_t kFileNameCapacity = PackageFileEntry::kTextCapacity;

  USMParser() = default;
  explicit USMParser(const char* path) : ZUFParser(path) {}

  // "HdClassification": the numbers before and after the point.
  int GetClassificationMajor(BYTE* major) const;
  int GetClassificationMinor(BYTE* minor) const;
  // "HdCount" as a decimal number.
  int GetCount(int* count) const;
  // The n-th "HdFilename" (from 0), double quotes left out, into a buffer of kFileNameCapacity
  // bytes.
  int GetFileName(int n, char* name) const;
  // "HdCapability" as a decimal number.
  int GetCapability(int* capability) const;
};
