#pragma once
// Buffer helpers shared by the row converters and run-length decoders of CImageFile.
#include <cstdint>
#include <memory>

#include "foundation/MemoryBlock.h"
#include "platform/Types.h"

namespace pixelconvert {

// Owner of a page-allocated buffer until it is handed out with release().
struct PageFree {
  void operator()(void* p) const {
    if (p) FreeVirtualMemory(p);
  }
};
using PageBuffer = std::unique_ptr<BYTE, PageFree>;

// A zero-filled page-allocated buffer of size bytes; null when the size is not positive or
// does not fit the allocator.
inline BYTE* AllocBytes(std::int64_t size) {
  if (size <= 0 || size > INT32_MAX) return nullptr;
  return static_cast<BYTE*>(AllocVirtualMemory(static_cast<int>(size)));
}

// Hands out a finished conversion, freeing its source when asked.
inline BYTE* Finish(BYTE* out, void* source, BOOL freeSource) {
  if (freeSource && source) FreeVirtualMemory(source);
  return out;
}

// Runs a conversion body that may throw a cancel; null (and out freed) when it did.
template <typename Body>
BYTE* Convert(BYTE* out, void* source, BOOL freeSource, Body body) {
  if (!out) return nullptr;
  try {
    body(out);
  } catch (int) {
    FreeVirtualMemory(out);
    return nullptr;
  }
  return Finish(out, source, freeSource);
}

}  // namespace pixelconvert
