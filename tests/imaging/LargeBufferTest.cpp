// Large pixel buffers follow one rule whoever owns them: a new one reads zero and is written by
// nobody until drawn on, so none of its pages is in memory yet (a surface made on the
// user-interface thread costs nothing until used); small ones read zero too.
#include <gtest/gtest.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "ImageProcessing/Image.h"
#include "foundation/MemoryBlock.h"
#include "platform/PixelMemory.h"
#include "platform/gdi/Bitmap.h"

namespace {

// Bytes of [p, p + bytes) whose pages are in memory.
std::size_t ResidentBytes(const BYTE* p, std::size_t bytes) {
  const auto page = static_cast<std::uintptr_t>(sysconf(_SC_PAGESIZE));
  const auto from = reinterpret_cast<std::uintptr_t>(p) / page * page;
  const auto to = (reinterpret_cast<std::uintptr_t>(p) + bytes + page - 1) / page * page;
  std::vector<unsigned char> in((to - from) / page);
  if (mincore(reinterpret_cast<void*>(from), to - from, in.data()) != 0) return bytes;
  return static_cast<std::size_t>(std::count_if(in.begin(), in.end(), [](unsigned char c) { return c & 1; })) *
         page;
}

bool AllZero(const BYTE* p, std::size_t bytes) {
  return std::all_of(p, p + bytes, [](BYTE b) { return b == 0; });
}

// A buffer under test: its bits, its length, and what keeps it.
struct Made {
  BYTE* bits = nullptr;
  std::size_t bytes = 0;
  std::shared_ptr<void> keep;
};

struct Owner {
  const char* name;
  std::function<Made(int side)> make;
};

const Owner kOwners[] = {
    {"memory block",
     [](int side) {
       const int bytes = side * side * 4;
       auto* p = static_cast<BYTE*>(AllocVirtualMemory(bytes));
       return Made{p, static_cast<std::size_t>(bytes), std::shared_ptr<void>(p, [](void* q) { FreeVirtualMemory(q); })};
     }},
    {"drawing surface",
     [](int side) {
       std::shared_ptr<Bitmap> b(Bitmap::Create(side, side, 32, nullptr, 0, true));
       return Made{b ? b->Bits() : nullptr, static_cast<std::size_t>(b ? b->Stride() : 0) * side, b};
     }},
    {"image mask",
     [](int side) {
       auto image = std::make_shared<CImage>();
       if (!image->Create(side, side) || !image->CreateMask()) return Made{};
       CImage* mask = image->GetMask();
       return Made{mask->GetBits(), static_cast<std::size_t>(mask->GetWidthBytes()) * side, image};
     }},
};

TEST(LargeBuffer, ANewLargeBufferIsInMemoryOnlyWhereTouchedAndReadsZero) {
  const int side = 4096;  // 64 MB
  for (const Owner& owner : kOwners) {
    SCOPED_TRACE(owner.name);
    const Made made = owner.make(side);
    ASSERT_NE(made.bits, nullptr);
    // At most the huge page its bookkeeping may share with the first pixels.
    EXPECT_LE(ResidentBytes(made.bits, made.bytes), 2 * pixelmemory::kHugePage);
    EXPECT_TRUE(AllZero(made.bits, made.bytes));
  }
}

TEST(LargeBuffer, SmallBuffersReadZeroAlsoInTheMemoryOfReleasedOnes) {
  for (const Owner& owner : kOwners) {
    SCOPED_TRACE(owner.name);
    for (int round = 0; round < 2; ++round) {
      const Made made = owner.make(300);
      ASSERT_NE(made.bits, nullptr);
      EXPECT_TRUE(AllZero(made.bits, made.bytes));
      std::fill(made.bits, made.bits + made.bytes, BYTE{0xA5});
    }
  }
}

TEST(LargeBuffer, BlocksAreAlignedForVectorCodeAndLargeOnesForHugePages) {
  for (const std::size_t bytes : {std::size_t{1}, std::size_t{100}, pixelmemory::kMappedFrom - 1,
                                  pixelmemory::kMappedFrom, pixelmemory::kMappedFrom * 3 + 5}) {
    SCOPED_TRACE(bytes);
    void* block = pixelmemory::Allocate(bytes);
    ASSERT_NE(block, nullptr);
    const auto at = reinterpret_cast<std::uintptr_t>(block);
    EXPECT_EQ(at % 64, 0u);
    if (bytes >= pixelmemory::kMappedFrom) {
      EXPECT_EQ(at % pixelmemory::kHugePage, 0u);
    }
    pixelmemory::Free(block, bytes);
  }
}

}  // namespace
