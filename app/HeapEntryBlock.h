#pragma once
// A script's entry array taken from the process heap, zeroed, freed unless handed to the script
// (Release), which then owns it. An allocation failure throws through NullCheck.
#include <utility>

#include "foundation/Check.h"
#include "foundation/MemoryBlock.h"

template <typename Entry>
class HeapEntryBlock {
 public:
  explicit HeapEntryBlock(int count) {
    if (count > 0) {
      m_entries = static_cast<Entry*>(HeapAllocZero(count * static_cast<int>(sizeof(Entry)), nullptr));
      NullCheck(m_entries, 0, __FILE__, __LINE__);
    }
  }
  ~HeapEntryBlock() {
    if (m_entries) HeapFreeBlock(m_entries, nullptr);
  }
  HeapEntryBlock(const HeapEntryBlock&) = delete;
  HeapEntryBlock& operator=(const HeapEntryBlock&) = delete;
  Entry& operator[](int index) { return m_entries[index]; }
  Entry* Release() { return std::exchange(m_entries, nullptr); }

 private:
  Entry* m_entries = nullptr;
};
