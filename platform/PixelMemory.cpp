#include "platform/PixelMemory.h"

#include <sys/mman.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace pixelmemory {

namespace {

constexpr std::size_t kAlign = 64;

std::size_t MappedLength(std::size_t bytes) { return (bytes + kHugePage - 1) / kHugePage * kHugePage; }

}  // namespace

void* Allocate(std::size_t bytes, bool cleared) {
  if (bytes == 0) bytes = 1;
  if (bytes < kMappedFrom) {
    const std::size_t rounded = (bytes + kAlign - 1) / kAlign * kAlign;
    void* block = std::aligned_alloc(kAlign, rounded);
    if (block && cleared) std::memset(block, 0, rounded);
    return block;
  }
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
    std::free(block);
  else
    munmap(block, MappedLength(bytes));
}

}  // namespace pixelmemory
