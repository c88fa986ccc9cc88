// Feeds arbitrary bytes to the frame-set member scan as a ".usm" file. Every name it gives must
// be a non-empty text, and a refused file gives none.
#include <cstddef>
#include <cstdint>
#include <list>
#include <string>

#include "fuzz/FuzzInputFile.h"
#include "app/FrameFolders.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string& path = fuzzinput::Write(data, size);
  std::list<std::string> names;
  if (ReadFrameSetMemberNames(path, &names)) {
    for (const std::string& name : names) {
      if (name.empty()) __builtin_trap();
    }
  } else if (!names.empty()) {
    __builtin_trap();
  }
  return 0;
}
