#pragma once
// The square blur kernels of the unsharp mask: weights per class of symmetric offsets, one row
// per radius 0..30, in a dense and a sparse set.
#include <cstdint>

constexpr int UC_USM_CLASS_COUNT = 15;
constexpr int UC_USM_MAX_RADIUS = 30;

// A kernel row: one weight per offset class and the shift that normalises the weighted sum. The
// weights times the class sizes add up to exactly 1 << shift.
struct UCUsmKernelRow {
  std::int16_t weight[UC_USM_CLASS_COUNT];
  std::int16_t shift;
};

// An offset class: every (dx, dy) with {|dx|, |dy|} = {a, b}, a <= b.
struct UCUsmOffsetClass {
  int a;
  int b;
  int count;  // offsets in the class: 1, 4 or 8
};

extern const UCUsmOffsetClass kUsmOffsetClasses[UC_USM_CLASS_COUNT];

// The row of a radius in 0..30 (kernel set 0 dense, any other value sparse); null outside.
const UCUsmKernelRow* UsmKernelRow(int kernelSet, int radius);

// Lines the kernel reaches beyond its centre: 1 below radius 9, 2 below 15, 3 up to 21, 4 up
// to 30, -1 above 30.
int UsmHalfWidth(int radius);

// Classes whose offsets stay within a half-width of 1..4: 3, 6, 10 or 15.
int UsmClassesWithin(int halfWidth);

// Fills out with the offsets of class k as (dx, dy) pairs; returns their count.
int UsmClassOffsets(int k, int (*out)[2]);
