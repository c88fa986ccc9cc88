#pragma once
// Small helpers of the layout tests: a target picture filled with one colour, pixel reads, and
// an expected picture painted with the platform's rectangle rules (right and bottom outside;
// a framed rectangle has a one-pixel border on its inner edge) to compare with.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "ImageProcessing/Image.h"

namespace layouttest {

inline void MakeTarget(CImage* image, int w, int h, COLORREF fill) {
  ASSERT_TRUE(image->Create(w, h));
  image->FillRect(0, 0, w, h, fill);
}

inline COLORREF At(CImage& image, int x, int y) {
  return ::GetPixel(image.GetDC()->GetSafeHdc(), x, y);
}

// Bounds of the pixels that differ from background (all zero when none).
inline RECT InkBounds(CImage& image, COLORREF background) {
  RECT r{image.GetWidth(), image.GetHeight(), -1, -1};
  for (int y = 0; y < image.GetHeight(); ++y)
    for (int x = 0; x < image.GetWidth(); ++x)
      if (At(image, x, y) != background) {
        r.left = std::min<LONG>(r.left, x);
        r.top = std::min<LONG>(r.top, y);
        r.right = std::max<LONG>(r.right, x + 1);
        r.bottom = std::max<LONG>(r.bottom, y + 1);
      }
  return r.right < 0 ? RECT{} : r;
}

class Expected {
 public:
  Expected(int w, int h, COLORREF fill) : w_(w), h_(h), px_(static_cast<size_t>(w) * h, fill) {}

  void Set(int x, int y, COLORREF c) {
    if (x >= 0 && y >= 0 && x < w_ && y < h_) px_[static_cast<size_t>(y) * w_ + x] = c;
  }
  void Fill(RECT r, COLORREF c) {
    for (int y = r.top; y < r.bottom; ++y)
      for (int x = r.left; x < r.right; ++x) Set(x, y, c);
  }
  // A rectangle with a one-pixel border of pen and an inside of brush.
  void Rectangle(RECT r, COLORREF pen, COLORREF brush) {
    Fill(r, pen);
    Fill(RECT{r.left + 1, r.top + 1, r.right - 1, r.bottom - 1}, brush);
  }

  // Every pixel of image equals the expected one; reports the first few that do not.
  ::testing::AssertionResult Matches(CImage& image) const {
    if (image.GetWidth() != w_ || image.GetHeight() != h_)
      return ::testing::AssertionFailure() << "size differs";
    int wrong = 0;
    std::string report;
    for (int y = 0; y < h_; ++y)
      for (int x = 0; x < w_; ++x) {
        const COLORREF want = px_[static_cast<size_t>(y) * w_ + x];
        const COLORREF got = At(image, x, y);
        if (got == want) continue;
        if (++wrong <= 5)
          report += " (" + std::to_string(x) + "," + std::to_string(y) + ") got " +
                    std::to_string(got) + " want " + std::to_string(want) + ";";
      }
    if (!wrong) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << wrong << " pixels differ:" << report;
  }

 private:
  int w_, h_;
  std::vector<COLORREF> px_;
};

}  // namespace layouttest
