#pragma once
// Owners of pixel and file buffers: zero-filled regions (large ones mapped by themselves, small
// ones from the heap) or zeroed heap blocks.
#include "platform/Types.h"

// A committed, zero-filled read/write region, or null. The size is kept in front of the region,
// so FreeVirtualMemory needs only the pointer.
void* AllocVirtualMemory(int size);
// Releases a region from AllocVirtualMemory; 0 for null, else 1.
int FreeVirtualMemory(void* region);

// The heap a block comes from. Every caller uses the process heap (null source).
struct CHeapSource {
  void* data = nullptr;
};

void* HeapAllocZero(int size, CHeapSource* source);
int HeapFreeBlock(void* block, CHeapSource* source);

class CMemoryBlock {
 public:
  CMemoryBlock() = default;
  CMemoryBlock(const CMemoryBlock&) = delete;
  CMemoryBlock& operator=(const CMemoryBlock&) = delete;
  virtual ~CMemoryBlock() = default;

  virtual int Alloc(int size) = 0;
  virtual int Free() = 0;

  BOOL IsAllocated() const { return m_pData != nullptr; }
  // Copies length bytes to the start of the buffer (ranges may overlap); 0 when empty or too long.
  int CopyFrom(const void* source, UINT length);

  BYTE* GetData() const { return m_pData; }
  int GetSize() const { return m_nSize; }

 protected:
  BYTE* m_pData = nullptr;
  int m_nSize = 0;
};

class CVirtualMemoryBlock : public CMemoryBlock {
 public:
  ~CVirtualMemoryBlock() override;
  // Releases any region held, then commits a new one; 1, or 0 with the block empty.
  int Alloc(int size) override;
  // Commits a new region without releasing the old one; 0 leaves the block unchanged.
  int AllocWithoutFree(int size);
  int Free() override;
};

class CHeapMemoryBlock : public CMemoryBlock {
 public:
  ~CHeapMemoryBlock() override;
  int Alloc(int size) override;
  virtual int Alloc(int size, CHeapSource* source);
  int Free() override;
  // Grows or shrinks the block, zeroing bytes beyond the old size; 0 leaves it as it was. A new
  // size of 0 frees the block (1), leaving it empty with no buffer.
  int ReAlloc(int size);

 private:
  CHeapSource* m_pSource = nullptr;
  bool m_bHasHeap = false;
};
