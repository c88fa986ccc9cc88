#pragma once
// Zero-filled memory for pixel planes and other large buffers: one rule for every owner of them
// (the drawing layer's surfaces, the memory blocks of the image library).
//
// From kMappedFrom bytes on, a block is a mapping of its own, aligned to and advised for huge
// pages (a blend over it is bound by memory, and small pages add a miss of the address cache
// every 4 KB of each plane). Nothing is written to it here: the system hands each page out
// zeroed when it is first touched, so a surface costs the pages that are drawn on, when they are
// drawn on, and not all at once when it is made. Smaller blocks (tiles, bands, back images that
// come and go on every redraw) come from the heap, whose memory already touched serves the next
// ones, and are cleared where the heap does not know them to be zero. Every block is aligned to
// 64 bytes.
#include <cstddef>

namespace pixelmemory {

constexpr std::size_t kHugePage = std::size_t{2} << 20;
constexpr std::size_t kMappedFrom = 4 * kHugePage;

// A zero-filled block of bytes (at least 1), or null. Without cleared, a block from the heap is
// left as the heap gives it, for an owner that writes every byte before reading one (a mapped
// block is zero anyway and costs nothing more).
void* Allocate(std::size_t bytes, bool cleared = true);
// Releases a block from Allocate of the same size; nothing for null.
void Free(void* block, std::size_t bytes);

}  // namespace pixelmemory
