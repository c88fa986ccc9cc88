#include "foundation/MemoryBlock.h"

#include <cstdlib>
#include <cstring>
#include <new>

#include "platform/PixelMemory.h"

namespace {

// The header in front of each region keeps its length; 64 bytes keep the data aligned for
// vector code. Large regions and small ones follow the pixel memory's one rule.
constexpr std::size_t kHeader = 64;

}  // namespace

void* AllocVirtualMemory(int size) {
  if (size <= 0) return nullptr;
  const std::size_t total = static_cast<std::size_t>(size) + kHeader;
  void* base = pixelmemory::Allocate(total);
  if (!base) return nullptr;
  *static_cast<std::size_t*>(base) = total;
  return static_cast<BYTE*>(base) + kHeader;
}

int FreeVirtualMemory(void* region) {
  if (!region) return 0;
  void* base = static_cast<BYTE*>(region) - kHeader;
  pixelmemory::Free(base, *static_cast<std::size_t*>(base));
  return 1;
}

// The process heap is the C library's; a source with a data word would name another heap, which
// this program never uses, so such a source counts as "no heap".
void* HeapAllocZero(int size, CHeapSource* source) {
  if (source && source->data) return nullptr;
  if (size < 0) return nullptr;
  return std::calloc(size > 0 ? static_cast<std::size_t>(size) : 1, 1);
}

int HeapFreeBlock(void* block, CHeapSource* source) {
  if (!block || (source && source->data)) return 0;
  std::free(block);
  return 1;
}

int CMemoryBlock::CopyFrom(const void* source, UINT length) {
  if (!m_pData) return 0;
  if (length > static_cast<UINT>(m_nSize) || (!source && length)) return 0;
  if (length) std::memmove(m_pData, source, length);
  return 1;
}

CVirtualMemoryBlock::~CVirtualMemoryBlock() { Free(); }

int CVirtualMemoryBlock::Alloc(int size) {
  Free();
  return AllocWithoutFree(size);
}

int CVirtualMemoryBlock::AllocWithoutFree(int size) {
  void* region = AllocVirtualMemory(size);
  if (!region) return 0;
  m_pData = static_cast<BYTE*>(region);
  m_nSize = size;
  return 1;
}

int CVirtualMemoryBlock::Free() {
  if (!m_pData) return 0;
  const int result = FreeVirtualMemory(m_pData);
  m_pData = nullptr;
  m_nSize = 0;
  return result;
}

CHeapMemoryBlock::~CHeapMemoryBlock() { Free(); }

int CHeapMemoryBlock::Alloc(int size) { return Alloc(size, nullptr); }

int CHeapMemoryBlock::Alloc(int size, CHeapSource* source) {
  // A block holding memory is freed first, so a second Alloc never leaks.
  Free();
  if (size <= 0) return 0;  // an empty block holds no buffer
  void* block = HeapAllocZero(size, source);
  if (!block) return 0;
  m_pData = static_cast<BYTE*>(block);
  m_nSize = size;
  m_pSource = source;
  m_bHasHeap = true;
  return 1;
}

int CHeapMemoryBlock::Free() {
  if (!m_pData || !m_bHasHeap) return 0;
  const int result = HeapFreeBlock(m_pData, m_pSource);
  m_pData = nullptr;
  m_nSize = 0;
  m_pSource = nullptr;
  m_bHasHeap = false;
  return result;
}

int CHeapMemoryBlock::ReAlloc(int size) {
  if (!m_pData || !m_bHasHeap || size < 0) return 0;
  // An empty block holds no buffer, as after Alloc(0): no pointer may be left with size 0.
  if (size == 0) return Free();
  void* grown = std::realloc(m_pData, static_cast<std::size_t>(size));
  if (!grown) return 0;
  if (size > m_nSize) std::memset(static_cast<BYTE*>(grown) + m_nSize, 0, size - m_nSize);
  m_pData = static_cast<BYTE*>(grown);
  m_nSize = size;
  return 1;
}
