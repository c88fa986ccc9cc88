#pragma once
// Row kernels of the mask blends over 32-bit pixels (blue, green, red, unused). The mask's red byte
// is the transparency m (0 opaque .. 255 transparent). Both forms of each kernel give the same
// bytes; the table of the instruction set in use is chosen once per process.
#include "filters/UCCpuLevel.h"
#include "platform/Types.h"

namespace imageblend {

// d[k] := (s[k] * (255 - m) + d[k] * m) / 255 for the three colour bytes, truncating; the fourth
// byte of d is left as it was.
void BlendPlain(const BYTE* src, const BYTE* mask, BYTE* dst, int count);
void BlendVector(const BYTE* src, const BYTE* mask, BYTE* dst, int count);

// Layers src with transparency h over dst with transparency g and writes the combined
// transparency into dstMask's red byte.
void CompositePlain(const BYTE* src, const BYTE* srcMask, BYTE* dst, BYTE* dstMask, int count);
void CompositeVector(const BYTE* src, const BYTE* srcMask, BYTE* dst, BYTE* dstMask, int count);

// out[k] := the 32-bit pixel at row + 4 * columns[k] for k < count: a row of a nearest-pixel
// stretch. Every column lies within the row.
void GatherPlain(const BYTE* row, const int* columns, DWORD* out, int count);

// The kernels of one instruction set (Plain, SSE2 = the Vector forms, AVX2). Runs of fully clear
// or fully opaque mask are skips and copies on the vector paths.
struct BlendKernels {
  void (*blend)(const BYTE* src, const BYTE* mask, BYTE* dst, int count);
  void (*composite)(const BYTE* src, const BYTE* srcMask, BYTE* dst, BYTE* dstMask, int count);
  void (*gather)(const BYTE* row, const int* columns, DWORD* out, int count);
};
const BlendKernels& BlendKernelsFor(UCCpuLevel level);
inline const BlendKernels& BlendKernelsInUse() { return BlendKernelsFor(UCCpuLevelInUse()); }

}  // namespace imageblend
