/*
 * Takes memory blocks through allocation, resizing, copying and release, first by the two owning
 * classes and then by the free functions under them. Calls answer 1 for done and 0 for refused or
 * nothing to do, and an empty block has size 0. The last test runs region sizes from one byte to 5
 * MiB twice over, to see that reused memory comes back zeroed.
 */
#include "foundation/MemoryBlock.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>

TEST(MemoryBlock, VirtualBlocks) {
  CVirtualMemoryBlock block;
  // A size of 0 allocates nothing, and the block stays empty, so the Free below has nothing to
  // release and answers 0.
  EXPECT_EQ(block.Alloc(0), 0);
  EXPECT_FALSE(block.IsAllocated());
  EXPECT_EQ(block.GetSize(), 0);
  EXPECT_EQ(block.Free(), 0);

  ASSERT_EQ(block.Alloc(10000), 1);
  for (int i = 0; i < 10000; ++i) ASSERT_EQ(block.GetData()[i], 0);
  block.GetData()[9999] = 7;
  ASSERT_EQ(block.Alloc(5000), 1);  // the first region is released, the new one is fresh
  EXPECT_EQ(block.GetSize(), 5000);
  EXPECT_EQ(block.GetData()[4999], 0);
  EXPECT_EQ(block.Free(), 1);
  EXPECT_FALSE(block.IsAllocated());
}

TEST(MemoryBlock, HeapBlocksAndCopy) {
  CHeapMemoryBlock block;
  const char bytes[] = "0123456789";
  EXPECT_EQ(block.CopyFrom(bytes, 10), 0);  // empty block copies nothing
  ASSERT_EQ(block.Alloc(10), 1);
  ASSERT_EQ(block.CopyFrom(bytes, 10), 1);
  EXPECT_EQ(block.CopyFrom(bytes, 11), 0);  // longer than the block
  ASSERT_EQ(block.ReAlloc(20), 1);
  EXPECT_EQ(block.GetSize(), 20);
  EXPECT_EQ(std::memcmp(block.GetData(), bytes, 10), 0);
  for (int i = 10; i < 20; ++i) EXPECT_EQ(block.GetData()[i], 0);
  // Source bytes 2 to 9 and target bytes 0 to 7 share six bytes, so the copy has to allow overlap
  // as memmove does.
  ASSERT_EQ(block.CopyFrom(block.GetData() + 2, 8), 1);  // overlapping ranges
  EXPECT_EQ(std::memcmp(block.GetData(), "23456789", 8), 0);
  EXPECT_EQ(block.Free(), 1);
  EXPECT_EQ(block.Free(), 0);
  EXPECT_EQ(block.ReAlloc(5), 0);
}

TEST(MemoryBlock, HeapReAllocToZeroFreesTheBlock) {
  CHeapMemoryBlock block;
  ASSERT_EQ(block.Alloc(10), 1);
  // Resizing to zero counts as a success and releases the memory, which is why the later Free
  // answers 0.
  EXPECT_EQ(block.ReAlloc(0), 1);
  EXPECT_EQ(block.GetData(), nullptr);
  EXPECT_EQ(block.GetSize(), 0);
  EXPECT_EQ(block.ReAlloc(4), 0) << "an empty block holds nothing to resize";
  EXPECT_EQ(block.Free(), 0);
  ASSERT_EQ(block.Alloc(3), 1) << "and can be allocated again";
  EXPECT_EQ(block.GetSize(), 3);
}

TEST(MemoryBlock, FreeFunctions) {
  EXPECT_EQ(FreeVirtualMemory(nullptr), 0);
  EXPECT_EQ(AllocVirtualMemory(0), nullptr);
  void* region = AllocVirtualMemory(1 << 20);
  ASSERT_NE(region, nullptr);
  EXPECT_EQ(reinterpret_cast<std::uintptr_t>(region) % 16, 0u);
  // Writing the last byte shows that the region is usable to its full length.
  static_cast<BYTE*>(region)[(1 << 20) - 1] = 1;
  EXPECT_EQ(FreeVirtualMemory(region), 1);
  void* block = HeapAllocZero(16, nullptr);
  ASSERT_NE(block, nullptr);
  EXPECT_EQ(HeapFreeBlock(block, nullptr), 1);
  EXPECT_EQ(HeapFreeBlock(nullptr, nullptr), 0);
}

// Small regions come from the heap and large ones are mapped: both kinds must be zero-filled
// (a heap block is often memory just freed and dirtied), aligned for vector code and freeable.
TEST(MemoryBlock, RegionsOfEverySizeAreZeroedAlignedAndFreed) {
  const int sizes[] = {1, 100, 740 * 1024, (1 << 20) - 65, (1 << 20) - 64, 1 << 20, 5 << 20};
  for (int size : sizes) {
    SCOPED_TRACE(size);
    // The first round fills the region with 0xA5 and frees it, so the second may be handed the
    // same dirty memory.
    for (int round = 0; round < 2; ++round) {
      auto* region = static_cast<BYTE*>(AllocVirtualMemory(size));
      ASSERT_NE(region, nullptr);
      EXPECT_EQ(reinterpret_cast<std::uintptr_t>(region) % 64, 0u);
      int nonZero = 0;
      // Sampling each 997th byte keeps the large sizes quick; the last byte is tested separately
      // because the stride can step over it.
      for (int i = 0; i < size; i += 997) nonZero += region[i] != 0;
      nonZero += region[size - 1] != 0;
      EXPECT_EQ(nonZero, 0) << "round " << round;
      std::memset(region, 0xA5, static_cast<std::size_t>(size));  // dirty it for the next round
      EXPECT_EQ(FreeVirtualMemory(region), 1);
    }
  }
}
