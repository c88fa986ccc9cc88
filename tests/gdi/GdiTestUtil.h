/*
 * Surface gives a test its own bitmap and context, and lets it draw through dc with ordinary GDI
 * calls. At, Count and InkBounds then read the result straight from the bitmap, so they see pixels
 * whatever clip or mode the context has. Fill does go through the context, so a selected clip
 * region limits it.
 */
#pragma once
// A memory context with a selected 32-bit section of a given size, filled white.
#include <gtest/gtest.h>

#include "platform/gdi/DeviceContext.h"

namespace zuftest {

class Surface {
 public:
  Surface(int w, int h, COLORREF fill = RGB(255, 255, 255)) {
    dc = CreateCompatibleDC(nullptr);
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info.bmiHeader.biWidth = w;
    info.bmiHeader.biHeight = h;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    void* bits = nullptr;
    bitmap = CreateDIBSection(dc, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    previous = SelectObject(dc, bitmap);
    Fill(fill);
  }
  ~Surface() {
    // The bitmap has to leave the context first, as GDI does not delete a bitmap that is still
    // selected.
    SelectObject(dc, previous);
    DeleteObject(bitmap);
    DeleteDC(dc);
  }
  void Fill(COLORREF c) {
    HBRUSH b = CreateSolidBrush(c);
    RECT r{0, 0, bitmap->Width(), bitmap->Height()};
    FillRect(dc, &r, b);
    DeleteObject(b);
  }
  COLORREF At(int x, int y) const { return bitmap->GetPixel(x, y); }
  int Count(COLORREF c) const {
    int n = 0;
    for (int y = 0; y < bitmap->Height(); ++y)
      for (int x = 0; x < bitmap->Width(); ++x) n += At(x, y) == c;
    return n;
  }
  // Bounds of the pixels that differ from c (all zero when none).
  RECT InkBounds(COLORREF background) const {
    // The rectangle starts inside out, so the first ink pixel sets all four sides. Right and
    // bottom are exclusive: a lone pixel at (2, 3) gives {2, 3, 3, 4}.
    RECT r{bitmap->Width(), bitmap->Height(), -1, -1};
    for (int y = 0; y < bitmap->Height(); ++y)
      for (int x = 0; x < bitmap->Width(); ++x)
        if (At(x, y) != background) {
          r.left = std::min<LONG>(r.left, x);
          r.top = std::min<LONG>(r.top, y);
          r.right = std::max<LONG>(r.right, x + 1);
          r.bottom = std::max<LONG>(r.bottom, y + 1);
        }
    if (r.right < 0) return RECT{};
    return r;
  }

  HDC dc = nullptr;
  HBITMAP bitmap = nullptr;
  HGDIOBJ previous = nullptr;
};

}  // namespace zuftest
