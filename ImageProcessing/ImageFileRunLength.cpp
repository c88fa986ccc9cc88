// Run-length decoders of bitmap-file pixel data (8-bit and 4-bit encodings).
//
// The data come from files, so the decoders are bounded on both sides: they never read past
// sourceBytes and drop every pixel that would land right of the row or above the last row.
#include <algorithm>
#include <cstdint>

#include "ImageProcessing/ImageFile.h"
#include "ImageProcessing/PixelConvert.h"

using pixelconvert::AllocBytes;
using pixelconvert::Convert;

namespace {

// Walks the encoded stream and calls put(x, y, index) for every pixel inside the picture.
template <bool kFourBit, typename Put>
void WalkRunLength(const BYTE* src, std::int64_t size, std::int64_t width, std::int64_t height,
                   Put put) {
  std::int64_t p = 0;
  std::int64_t x = 0;
  std::int64_t y = 0;
  auto emit = [&](BYTE index) {
    if (x < width && y < height) put(x, y, index);
    if (x < width) ++x;
  };
  while (y < height && p + 2 <= size) {
    const BYTE count = src[p];
    const BYTE value = src[p + 1];
    p += 2;
    if (count > 0) {
      for (int i = 0; i < count && x < width; ++i) {
        if constexpr (kFourBit) {
          emit((i & 1) ? (value & 0x0F) : (value >> 4));
        } else {
          emit(value);
        }
      }
      continue;
    }
    if (value == 0) {  // end of line
      x = 0;
      ++y;
    } else if (value == 1) {  // end of bitmap
      return;
    } else if (value == 2) {  // delta: right and up
      if (p + 2 > size) return;
      x = std::min(width, x + src[p]);
      y += src[p + 1];
      p += 2;
    } else {  // absolute run of value pixels, padded to 16 bits
      const std::int64_t bytes = kFourBit ? (value + 1) / 2 : value;
      const std::int64_t available = std::min(bytes, size - p);
      for (std::int64_t i = 0; i < value; ++i) {
        const std::int64_t byte = kFourBit ? i / 2 : i;
        if (byte >= available) break;
        const BYTE b = src[p + byte];
        if constexpr (kFourBit) {
          emit((i & 1) ? (b & 0x0F) : (b >> 4));
        } else {
          emit(b);
        }
      }
      p += bytes + (bytes & 1);
    }
  }
}

bool BadArguments(const BYTE* src, int sourceBytes, int width, int height) {
  return !src || sourceBytes < 0 || width <= 0 || height <= 0;
}

template <bool kFourBit>
BYTE* DecodeToPixels(BYTE* src, int sourceBytes, const DWORD* palette, int width, int height,
                     BOOL freeSource) {
  if (BadArguments(src, sourceBytes, width, height) || !palette) return nullptr;
  const std::int64_t pixels = static_cast<std::int64_t>(width) * height;
  return Convert(AllocBytes(pixels * 4), src, freeSource, [&](BYTE* out) {
    auto* d = reinterpret_cast<DWORD*>(out);
    // Once a row: a query per pixel would cost more than the fill.
    for (std::int64_t y = 0; y < height; ++y) {
      CanContinue(__FILE__, __LINE__);
      std::fill_n(d + y * width, width, palette[0]);
    }
    WalkRunLength<kFourBit>(src, sourceBytes, width, height,
                            [&](std::int64_t x, std::int64_t y, BYTE index) {
                              d[y * width + x] = palette[index];
                            });
  });
}

}  // namespace

BYTE* CImageFile::DecodeRLE8(BYTE* src, int sourceBytes, const DWORD* palette, int width,
                             int height, BOOL freeSource) {
  return DecodeToPixels<false>(src, sourceBytes, palette, width, height, freeSource);
}

BYTE* CImageFile::DecodeRLE4(BYTE* src, int sourceBytes, const DWORD* palette, int width,
                             int height, BOOL freeSource) {
  return DecodeToPixels<true>(src, sourceBytes, palette, width, height, freeSource);
}

BYTE* CImageFile::DecodeRLE8Indices(BYTE* src, int sourceBytes, const DWORD* /*palette*/,
                                    int width, int height, BOOL freeSource) {
  if (BadArguments(src, sourceBytes, width, height)) return nullptr;
  const std::int64_t stride = WidthBytes(width);
  return Convert(AllocBytes(stride * height), src, freeSource, [&](BYTE* out) {
    WalkRunLength<false>(src, sourceBytes, width, height,
                         [&](std::int64_t x, std::int64_t y, BYTE index) {
                           out[y * stride + x] = index;
                         });
  });
}

BYTE* CImageFile::DecodeRLE4Indices(BYTE* src, int sourceBytes, const DWORD* /*palette*/,
                                    int width, int height, BOOL freeSource) {
  if (BadArguments(src, sourceBytes, width, height)) return nullptr;
  const std::int64_t stride = WidthBytes(static_cast<int>((static_cast<std::int64_t>(width) + 1) / 2));
  return Convert(AllocBytes(stride * height), src, freeSource, [&](BYTE* out) {
    WalkRunLength<true>(src, sourceBytes, width, height,
                        [&](std::int64_t x, std::int64_t y, BYTE index) {
                          BYTE& b = out[y * stride + x / 2];
                          b = (x & 1) ? static_cast<BYTE>((b & 0xF0) | index)
                                      : static_cast<BYTE>((b & 0x0F) | (index << 4));
                        });
  });
}
