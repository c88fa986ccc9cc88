#include "platform/PixelMemory.h"

#include <sys/mman.h>

#include <cstdint>
#include <cstdlib>

namespace pixelmemory {

namespace {

constexpr std::size_t kAlign = 64;

std::size_t MappedLength(std::size_t bytes) { return (bytes + kHugePage - 1) / kHugePage * kHugePage; }

// A heap block from calloc, which clears only memory it cannot vouch for: what comes fresh from
// the system is zero already, and an aligned allocation cleared by hand would write it all once
// more. The block starts at the first 64-byte boundary with room before it for the pointer the
// heap gave, kept there for Free.
void* FromHeap(std::size_t bytes, bool cleared) {
  const std::size_t total = bytes + kAlign + sizeof(void*);
  void* raw = cleared ? std::calloc(total, 1) : std::malloc(total);
  if (!raw) return nullptr;
  const auto start = reinterpret_cast<std::uintptr_t>(raw) + sizeof(void*);
  auto* block = reinterpret_cast<void**>((start + kAlign - 1) / kAlign * kAlign);
  block[-1] = raw;
  return block;
}

}  // namespace

void* Allocate(std::size_t bytes, bool cleared) {
  if (bytes == 0) bytes = 1;
  if (bytes < kMappedFrom) return FromHeap(bytes, cleared);
  // Mapped one huge page longer, then trimmed to a huge-page boundary at both ends.
  const std::size_t length = MappedLength(bytes);
  void* mapped = mmap(nullptr, length + kHugePage, PROT_READ | PROT_WRITE,
                      MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (mapped == MAP_FAILED) return nullptr;
  const auto start = reinterpret_cast<std::uintptr_t>(mapped);
  const std::uintptr_t aligned = (start + kHugePage - 1) / kHugePage * kHugePage;
  if (aligned > start) munmap(mapped, aligned - start);
  const std::size_t tail = kHugePage - (aligned - start);
  if (tail > 0) munmap(reinterpret_cast<void*>(aligned + length), tail);
  void* block = reinterpret_cast<void*>(aligned);
  madvise(block, length, MADV_HUGEPAGE);  // only advice: without huge pages it is the same memory
  return block;
}

void Free(void* block, std::size_t bytes) {
  if (!block) return;
  if (bytes == 0) bytes = 1;
  if (bytes < kMappedFrom)
    std::free(static_cast<void**>(block)[-1]);
  else
    munmap(block, MappedLength(bytes));
}

}  // namespace pixelmemory
