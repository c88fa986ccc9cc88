#pragma once
// Pixels of a picture reader against another decoder's of the same input: both turned into
// rows of 8-bit samples, top row first, and compared sample by sample within a tolerance the
// target states. A difference is reported with where it lies and the target stops.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "platform/Types.h"

namespace fuzzpixels {

struct Picture {
  int width = 0;
  int height = 0;
  int channels = 0;  // samples per pixel
  std::vector<std::uint8_t> samples;

  Picture() = default;
  Picture(int w, int h, int c)
      : width(w), height(h), channels(c), samples(static_cast<std::size_t>(w) * h * c) {}
  std::uint8_t& At(int x, int y, int c) {
    return samples[(static_cast<std::size_t>(y) * width + x) * channels + c];
  }
  std::uint8_t At(int x, int y, int c) const {
    return samples[(static_cast<std::size_t>(y) * width + x) * channels + c];
  }
};

// A reader's width x height 32-bit bottom-up pixels (blue, green, red, fourth byte) as red,
// green, blue rows, top row first; with the plane, its byte per pixel (same order) is a fourth
// sample.
inline Picture FromBottomUpBgr(const BYTE* pixels, const BYTE* plane, int width, int height) {
  Picture p(width, height, plane ? 4 : 3);
  for (int y = 0; y < height; ++y) {
    const std::size_t row = static_cast<std::size_t>(height - 1 - y) * width;
    for (int x = 0; x < width; ++x) {
      const BYTE* px = pixels + (row + x) * 4;
      p.At(x, y, 0) = px[2];
      p.At(x, y, 1) = px[1];
      p.At(x, y, 2) = px[0];
      if (plane) p.At(x, y, 3) = plane[row + x];
    }
  }
  return p;
}

// The picture's first three samples of each pixel.
inline Picture WithoutFourth(const Picture& p) {
  Picture out(p.width, p.height, 3);
  for (std::size_t i = 0, o = 0; i < p.samples.size(); i += p.channels, o += 3) {
    for (int c = 0; c < 3; ++c) out.samples[o + c] = p.samples[i + c];
  }
  return out;
}

// Stops the run when the pictures differ in size or a sample differs by more than tolerance.
inline void Compare(const char* target, const char* what, const Picture& ours, const Picture& theirs,
                    int tolerance) {
  if (ours.width != theirs.width || ours.height != theirs.height || ours.channels != theirs.channels) {
    std::fprintf(stderr, "%s: %s: %dx%dx%d read, the other decoder gives %dx%dx%d\n", target, what, ours.width,
                 ours.height, ours.channels, theirs.width, theirs.height, theirs.channels);
    __builtin_trap();
  }
  // Alike throughout: one pass of the library's, not three comparisons a sample.
  if (ours.samples == theirs.samples) return;
  for (int y = 0; y < ours.height; ++y) {
    for (int x = 0; x < ours.width; ++x) {
      for (int c = 0; c < ours.channels; ++c) {
        const int a = ours.At(x, y, c), b = theirs.At(x, y, c);
        if (std::abs(a - b) > tolerance) {
          std::fprintf(stderr, "%s: %s: sample %d of pixel (%d, %d) of %dx%d is %d, the other decoder gives %d\n",
                       target, what, c, x, y, ours.width, ours.height, a, b);
          __builtin_trap();
        }
      }
    }
  }
}

}  // namespace fuzzpixels
