#pragma once
// Row kernels of the mask blends over 32-bit pixels (blue, green, red, unused). The mask's red byte
// is the transparency m (0 opaque .. 255 transparent). Both forms of each kernel give the same
// bytes; the vector form is chosen for speed.
#include "platform/types.h"

namespace imageblend {

// d[k] := (s[k] * (255 - m) + d[k] * m) / 255 for the three colour bytes, truncating; the fourth
// byte of d is left as it was.
void BlendPlain(const BYTE* src, const BYTE* mask, BYTE* dst, int count);
void BlendVector(const BYTE* src, const BYTE* mask, BYTE* dst, int count);

// Layers src with transparency h over dst with transparency g and writes the combined
// transparency into dstMask's red byte.
void CompositePlain(const BYTE* src, const BYTE* srcMask, BYTE* dst, BYTE* dstMask, int count);
void CompositeVector(const BYTE* src, const BYTE* srcMask, BYTE* dst, BYTE* dstMask, int count);

}  // namespace imageblend
