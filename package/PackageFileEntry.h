#pragma once
// One packed file as the package queries report it. The two texts hold at most 255 bytes in
// their CP932 form; the arrays have room for that in UTF-8.
#include <cstddef>

#include "platform/Types.h"

struct PackageFileEntry {
  static constexpr int kMaxTextBytes = 255;  // limit on the CP932 form
  static constexpr std::size_t kTextCapacity = kMaxTextBytes * 3 + 1;

  char folder[kTextCapacity] = {};  // folder part of the name a script refers to it by
  char name[kTextCapacity] = {};
  DWORD offset = 0;
  DWORD size = 0;
};
