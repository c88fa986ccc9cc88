// Row converters and palette expanders of CImageFile.
#include "ImageProcessing/PixelConvert.h"

#include <cstring>

#include "ImageProcessing/ImageFile.h"

using pixelconvert::AllocBytes;
using pixelconvert::Convert;

namespace {

// Widens before multiplying, so a size or row offset past the int range stays exact until
// AllocBytes turns an oversized one away.
std::int64_t Mul(std::int64_t a, std::int64_t b) { return a * b; }

// Tested before anything is allocated or freed, so a refused call leaves the source with its
// caller even when freeSource is set.
bool BadShape(const void* src, int a, int b) { return !src || a <= 0 || b <= 0; }

// One colour byte of the four-channel rule, in double precision and in this order, so that
// the truncation matches the stored pictures.
BYTE FourChannel(BYTE p, BYTE p3) {
  const double c = 0.00392156862745098;
  // The fourth byte scales the result: 0 makes k 0 and v 1, giving 0 whatever p is. With p 100 and
  // p3 200, v is about 0.5233 and 121.57 truncates to 121.
  const double k = p3 * c;
  double v = (p * c) * k + (1.0 - k);
  // The exact sum is at most 1; rounding could carry it just above and make the difference below
  // negative.
  if (v > 1.0) v = 1.0;
  return static_cast<BYTE>(static_cast<int>((1.0 - v) * 255.0));
}

// Rows of 4-byte pixels into packed 3-byte ones (the fourth byte dropped); reversed exchanges
// the first and third bytes.
void FourToThree(const BYTE* src, int rowBytes, int pixelsPerRow, int rowCount, bool reversed,
                 BYTE* out) {
  // One loop serves both orders: first 2 reads source bytes 2, 1, 0 and first 0 reads them 0, 1,
  // 2.
  const int first = reversed ? 2 : 0;
  BYTE* d = out;
  for (int y = 0; y < rowCount; ++y) {
    // Starting each row from its own offset skips any bytes after the last whole pixel, while d
    // runs on without gaps.
    const BYTE* s = src + Mul(rowBytes, y);
    // Once a row: a call per pixel would cost more than the copy.
    if (pixelsPerRow > 0) CanContinue(__FILE__, __LINE__);
    for (int x = 0; x < pixelsPerRow; ++x, s += 4, d += 3) {
      d[0] = s[first];
      d[1] = s[1];
      d[2] = s[2 - first];
    }
  }
}

// Rows of 3-byte pixels, sourceStride bytes apart, into packed 4-byte ones with the fourth
// byte 0; reversed exchanges the first and third bytes.
void ThreeToFour(const BYTE* src, int sourceStride, int pixelsPerRow, int rowCount,
                 bool reversed, BYTE* out) {
  const int first = reversed ? 2 : 0;
  BYTE* d = out;
  for (int y = 0; y < rowCount; ++y) {
    // The stride may be longer than three bytes a pixel; row padding is stepped over here.
    const BYTE* s = src + Mul(sourceStride, y);
    if (pixelsPerRow > 0) CanContinue(__FILE__, __LINE__);
    for (int x = 0; x < pixelsPerRow; ++x, s += 3, d += 4) {
      d[0] = s[first];
      d[1] = s[1];
      d[2] = s[2 - first];
      d[3] = 0;
    }
  }
}

}  // namespace

// Padding after each row stays zero, as the new buffer comes zero-filled. With freeSource set the
// result can be src itself, so a caller must not free both pointers.
BYTE* CImageFile::AlignRows(BYTE* src, int rowBytes, int rowCount, BOOL freeSource) {
  if (BadShape(src, rowBytes, rowCount)) return nullptr;
  const int stride = WidthBytes(rowBytes);
  // Rows already aligned, and the source given up: it is the result (no copy, no new pages).
  if (stride == rowBytes && freeSource) return src;
  // On a failed allocation or a cancel the result is null and src is still allocated; it is freed
  // only after the last row is copied.
  return Convert(AllocBytes(Mul(stride, rowCount)), src, freeSource, [&](BYTE* out) {
    // Reached only when the source is kept, since the early return took the other case; without
    // padding one copy covers all rows.
    if (stride == rowBytes) {
      std::memcpy(out, src, static_cast<std::size_t>(Mul(rowBytes, rowCount)));
      return;
    }
    for (int y = 0; y < rowCount; ++y) {
      CanContinue(__FILE__, __LINE__);
      std::memcpy(out + Mul(stride, y), src + Mul(rowBytes, y), static_cast<std::size_t>(rowBytes));
    }
  });
}

BYTE* CImageFile::UnalignRows(BYTE* src, int rowBytes, int rowCount, BOOL freeSource) {
  if (BadShape(src, rowBytes, rowCount)) return nullptr;
  const int stride = WidthBytes(rowBytes);
  // Unlike AlignRows, this makes a new buffer even when the two strides agree.
  return Convert(AllocBytes(Mul(rowBytes, rowCount)), src, freeSource, [&](BYTE* out) {
    for (int y = 0; y < rowCount; ++y) {
      std::memcpy(out + Mul(rowBytes, y), src + Mul(stride, y), static_cast<std::size_t>(rowBytes));
    }
  });
}

// Takes any row spacing the caller names, so src must hold rowBytes bytes from offset sourceStride
// * (rowCount - 1).
BYTE* CImageFile::PackRows(BYTE* src, int rowBytes, int sourceStride, int rowCount,
                           BOOL freeSource) {
  if (BadShape(src, rowBytes, rowCount) || sourceStride < 0) return nullptr;
  return Convert(AllocBytes(Mul(rowBytes, rowCount)), src, freeSource, [&](BYTE* out) {
    for (int y = 0; y < rowCount; ++y) {
      CanContinue(__FILE__, __LINE__);
      std::memcpy(out + Mul(rowBytes, y), src + Mul(sourceStride, y),
                  static_cast<std::size_t>(rowBytes));
    }
  });
}

BYTE* CImageFile::BGRXToRGB(BYTE* src, int rowBytes, int rowCount, BOOL freeSource) {
  if (BadShape(src, rowBytes, rowCount)) return nullptr;
  // Counts whole pixels: 10 bytes a row give 2 pixels and 6 output bytes. Under 4 bytes n is 0,
  // the allocation size is 0 and the result is null.
  const int n = rowBytes / 4;
  return Convert(AllocBytes(Mul(n * 3, rowCount)), src, freeSource, [&](BYTE* out) {
    FourToThree(src, rowBytes, n, rowCount, true, out);
  });
}

// rowBytes still counts bytes here, not DWORDs.
BYTE* CImageFile::BGRXToRGBDwords(DWORD* src, int rowBytes, int rowCount, BOOL freeSource) {
  return BGRXToRGB(reinterpret_cast<BYTE*>(src), rowBytes, rowCount, freeSource);
}

BYTE* CImageFile::BGRXToBGR(BYTE* src, int rowBytes, int rowCount, BOOL freeSource) {
  if (BadShape(src, rowBytes, rowCount)) return nullptr;
  const int n = rowBytes / 4;
  return Convert(AllocBytes(Mul(n * 3, rowCount)), src, freeSource, [&](BYTE* out) {
    FourToThree(src, rowBytes, n, rowCount, false, out);
  });
}

BYTE* CImageFile::RGBToBGRX(BYTE* src, int rowBytes, int rowCount, BOOL freeSource) {
  if (BadShape(src, rowBytes, rowCount)) return nullptr;
  const int n = rowBytes / 3;
  // n * 4 can pass the int range although rowBytes fits: 2147483647 bytes give n 715827882, and
  // four times that is 2863311528.
  return Convert(AllocBytes(Mul(Mul(n, 4), rowCount)), src, freeSource, [&](BYTE* out) {
    ThreeToFour(src, rowBytes, n, rowCount, true, out);
  });
}

BYTE* CImageFile::BGRToBGRX(BYTE* src, int rowBytes, int rowCount, BOOL freeSource) {
  if (BadShape(src, rowBytes, rowCount)) return nullptr;
  const int n = rowBytes / 3;
  return Convert(AllocBytes(Mul(Mul(n, 4), rowCount)), src, freeSource, [&](BYTE* out) {
    ThreeToFour(src, rowBytes, n, rowCount, false, out);
  });
}

BYTE* CImageFile::BGRPaddedToBGRX(BYTE* src, int width, int rowCount, BOOL freeSource) {
  // The width limit, 536870911, also keeps 3 * width within an int for the stride.
  if (BadShape(src, width, rowCount) || width > INT32_MAX / 4) return nullptr;
  const int stride = WidthBytes(3 * width);
  return Convert(AllocBytes(Mul(Mul(width, rowCount), 4)), src, freeSource, [&](BYTE* out) {
    ThreeToFour(src, stride, width, rowCount, false, out);
  });
}

BYTE* CImageFile::CMYKToBGRX(BYTE* src, int rowBytes, int rowCount, BOOL freeSource) {
  if (BadShape(src, rowBytes, rowCount)) return nullptr;
  const int n = rowBytes / 4;
  // The output keeps the source's row length. With 10 bytes a row, 2 pixels are converted and the
  // last 2 bytes stay zero.
  return Convert(AllocBytes(Mul(rowBytes, rowCount)), src, freeSource, [&](BYTE* out) {
    for (int y = 0; y < rowCount; ++y) {
      const BYTE* s = src + Mul(rowBytes, y);
      BYTE* d = out + Mul(rowBytes, y);
      if (n > 0) CanContinue(__FILE__, __LINE__);
      for (int x = 0; x < n; ++x, s += 4, d += 4) {
        // Source bytes 0 to 2 come out in reverse order, each scaled by the pixel's fourth byte.
        d[0] = FourChannel(s[2], s[3]);
        d[1] = FourChannel(s[1], s[3]);
        d[2] = FourChannel(s[0], s[3]);
        d[3] = 0;
      }
    }
  });
}

int CImageFile::CMYKToBGR(const BYTE* src, BYTE* dst, int sourceBytes) {
  // Less than one pixel counts as success, and this test comes first, so the pointers may then be
  // null.
  if (sourceBytes < 4) return 1;
  if (!src || !dst) return 0;
  const int n = sourceBytes / 4;
  // The buffer has no rows: a cancel query every this many pixels, about a row of a photo.
  constexpr int kPixelsPerQuery = 4096;
  for (int start = 0; start < n; start += kPixelsPerQuery) {
    // No Convert surrounds this loop to catch a thrown cancel, so the query's answer is tested. On
    // 0, dst keeps the pixels already written.
    if (!QueryCanContinue()) return 0;
    // For 10000 pixels the runs end at 4096, 8192 and 10000.
    const int end = n - start > kPixelsPerQuery ? start + kPixelsPerQuery : n;
    for (int i = start; i < end; ++i, src += 4, dst += 3) {
      // dst must not be the same buffer as src: this write would replace src[0] before the third
      // line reads it.
      dst[0] = FourChannel(src[2], src[3]);
      dst[1] = FourChannel(src[1], src[3]);
      dst[2] = FourChannel(src[0], src[3]);
    }
  }
  return 1;
}

BYTE* CImageFile::ExpandPalette8(BYTE* src, const DWORD* palette, int width, int rowCount,
                                 BOOL freeSource) {
  // The width limit keeps width * rowCount * 4 inside 64 bits, so AllocBytes sees the true size.
  // palette needs an entry for every index found in the rows.
  if (BadShape(src, width, rowCount) || !palette || width > INT32_MAX / 4) return nullptr;
  const int stride = WidthBytes(width);
  return Convert(AllocBytes(Mul(Mul(width, rowCount), 4)), src, freeSource, [&](BYTE* out) {
    auto* d = reinterpret_cast<DWORD*>(out);
    for (int y = 0; y < rowCount; ++y) {
      // Source rows are padded to stride, but the output has no padding, so d simply runs on.
      const BYTE* s = src + Mul(stride, y);
      CanContinue(__FILE__, __LINE__);
      for (int x = 0; x < width; ++x) {
        *d++ = palette[s[x]];
      }
    }
  });
}

BYTE* CImageFile::ExpandPalette4(BYTE* src, const DWORD* palette, int width, int rowCount,
                                 BOOL freeSource) {
  if (BadShape(src, width, rowCount) || !palette || width > INT32_MAX / 4) return nullptr;
  // Two pixels share a byte, rounded up: width 5 takes 3 bytes before alignment.
  const int stride = WidthBytes(static_cast<int>((Mul(width, 1) + 1) / 2));
  return Convert(AllocBytes(Mul(Mul(width, rowCount), 4)), src, freeSource, [&](BYTE* out) {
    auto* d = reinterpret_cast<DWORD*>(out);
    for (int y = 0; y < rowCount; ++y) {
      const BYTE* s = src + Mul(stride, y);
      CanContinue(__FILE__, __LINE__);
      for (int x = 0; x < width; ++x) {
        // The even pixel is the high half: x 3 reads the low four bits of byte 1.
        const BYTE b = s[x / 2];
        *d++ = palette[(x & 1) ? (b & 0x0F) : (b >> 4)];
      }
    }
  });
}

BYTE* CImageFile::ExpandPalette1(BYTE* src, const DWORD* palette, int width, int rowCount,
                                 BOOL freeSource) {
  if (BadShape(src, width, rowCount) || !palette || width > INT32_MAX / 4) return nullptr;
  // Eight pixels share a byte, rounded up, with the leftmost in the top bit: width 10 takes 2
  // bytes, and pixel 9 is byte 1 shifted right by 6.
  const int stride = WidthBytes(static_cast<int>((Mul(width, 1) + 7) / 8));
  return Convert(AllocBytes(Mul(Mul(width, rowCount), 4)), src, freeSource, [&](BYTE* out) {
    auto* d = reinterpret_cast<DWORD*>(out);
    for (int y = 0; y < rowCount; ++y) {
      const BYTE* s = src + Mul(stride, y);
      for (int x = 0; x < width; ++x) {
        *d++ = palette[(s[x / 8] >> (7 - (x & 7))) & 1];
      }
    }
  });
}
