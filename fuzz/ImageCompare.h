#pragma once
// Images a picture reader made (Load, LoadFitted, the thumbnail reads) against another
// decoder's picture of the same input. An image at the picture's own size is compared sample by
// sample; a fitted one must have the fitted size, the background outside the fitted rectangle,
// and inside it every sample within the samples of the source pixels it was drawn from (one
// pixel of margin): any resampler that mixes its sources stays within them, while a lost row, a
// swapped channel or a shifted picture leaves them.
#include <algorithm>
#include <cmath>
#include <cstdio>

#include "ImageProcessing/Image.h"
#include "fuzz/PixelCompare.h"

namespace fuzzimage {

// The image's 32-bit bottom-up pixels as red, green, blue rows, top row first, with its mask
// (byte 2 of the mask image's pixels, same order) as a fourth sample when withMask is set; an
// empty picture for an image that has no 32-bit pixels, or no such mask when one is asked for.
inline fuzzpixels::Picture FromImage(const CImage& image, bool withMask) {
  const BYTE* bits = image.GetBits();
  if (!bits || image.GetBitsPerPixel() != 32) return {};
  const int width = image.GetWidth(), height = image.GetHeight();
  const CImage* mask = withMask ? image.GetMask() : nullptr;
  if (withMask && (!image.HasMask() || !mask->GetBits() || mask->GetBitsPerPixel() != 32 ||
                   mask->GetWidth() != width || mask->GetHeight() != height)) {
    return {};
  }
  fuzzpixels::Picture p(width, height, withMask ? 4 : 3);
  for (int y = 0; y < height; ++y) {
    const BYTE* row = bits + static_cast<std::size_t>(height - 1 - y) * image.GetWidthBytes();
    const BYTE* maskRow =
        withMask ? mask->GetBits() + static_cast<std::size_t>(height - 1 - y) * mask->GetWidthBytes() : nullptr;
    for (int x = 0; x < width; ++x) {
      p.At(x, y, 0) = row[4 * x + 2];
      p.At(x, y, 1) = row[4 * x + 1];
      p.At(x, y, 2) = row[4 * x];
      if (withMask) p.At(x, y, 3) = maskRow[4 * x + 2];
    }
  }
  return p;
}

// How a reader puts the fitted picture into its image: stretched into the fitted rectangle as
// it is, or (the JPEG and EFF readers) its top row first into that rectangle and then the whole
// image flipped, which leaves the picture upright but at the rectangle mirrored top to bottom:
// when the centring leaves an odd number of rows, one more row of background above it and one
// fewer below it than the rectangle has.
enum class Placement { AsDrawn, Mirrored };

// Where a width x height picture goes when fitted to target: the image's size, the rectangle
// the picture ends up in and the scale. fitSize: an image of the fitted size, and a picture
// that fits whole at its own size; else an image of the target's size with the picture centred.
struct Fit {
  int imageWidth = 0, imageHeight = 0;
  int left = 0, top = 0, right = 0, bottom = 0;
  double scale = 1.0;
};

inline Fit FitOf(int width, int height, int targetWidth, int targetHeight, bool fitSize,
                 Placement placement = Placement::AsDrawn) {
  Fit f;
  if (fitSize && targetWidth >= width && targetHeight >= height) {
    f.imageWidth = f.right = width;
    f.imageHeight = f.bottom = height;
    return f;
  }
  // Whichever side fills the target first fixes the scale; the other is rounded up and kept
  // within the target.
  const bool byWidth = static_cast<double>(width) * targetHeight >= static_cast<double>(height) * targetWidth;
  int cx = targetWidth, cy = targetHeight;
  if (byWidth) {
    f.scale = static_cast<double>(targetWidth) / width;
    cy = std::min(targetHeight, static_cast<int>(std::ceil(height / (static_cast<double>(width) / targetWidth))));
  } else {
    f.scale = static_cast<double>(targetHeight) / height;
    cx = std::min(targetWidth, static_cast<int>(std::ceil(width / (static_cast<double>(height) / targetHeight))));
  }
  if (fitSize) {
    f.imageWidth = f.right = cx;
    f.imageHeight = f.bottom = cy;
  } else {
    f.imageWidth = targetWidth;
    f.imageHeight = targetHeight;
    f.left = (targetWidth - cx) / 2;
    f.top = (targetHeight - cy) / 2;
    f.right = f.left + cx;
    f.bottom = f.top + cy;
    if (placement == Placement::Mirrored) {
      f.top = targetHeight - f.bottom;
      f.bottom = f.top + cy;
    }
  }
  return f;
}

// Stops the run unless fitted is reference fitted as fit says: background (red, green, blue;
// the fourth sample, when there is one, opaque 0) outside the rectangle, and inside it each
// sample within the source window's samples by tolerance.
inline void CompareFitted(const char* target, const char* what, const fuzzpixels::Picture& fitted,
                          const fuzzpixels::Picture& reference, const Fit& fit, const int background[3],
                          int tolerance) {
  if (fitted.width != fit.imageWidth || fitted.height != fit.imageHeight || fitted.channels != reference.channels) {
    std::fprintf(stderr, "%s: %s: %dx%dx%d made, %dx%dx%d expected\n", target, what, fitted.width, fitted.height,
                 fitted.channels, fit.imageWidth, fit.imageHeight, reference.channels);
    __builtin_trap();
  }
  const int cx = fit.right - fit.left, cy = fit.bottom - fit.top;
  // A picture fitted at its own size is its rows as they are: compared sample by sample, which
  // costs one comparison a sample where the windows below cost nine (tens of seconds for the
  // millions of pixels a few hundred run-length bytes may give).
  if (fit.left == 0 && fit.top == 0 && cx == reference.width && cy == reference.height &&
      fitted.width == reference.width && fitted.height == reference.height) {
    fuzzpixels::Compare(target, what, fitted, reference, tolerance);
    return;
  }
  const int channels = fitted.channels;
  // One source pixel of margin; a side of more than 200 source pixels is stretched in tiles of
  // 200 whose destination edges are rounded each on its own (CImage::StretchBitsTiled), which
  // moves a destination pixel by up to two, so the margin grows by two destination pixels' worth.
  const auto margin = [](int source, int destination) {
    return source > 200 && destination > 0 ? 1 + 2 * ((source + destination - 1) / destination) : 1;
  };
  const int marginX = margin(reference.width, cx), marginY = margin(reference.height, cy);
  for (int y = 0; y < fitted.height; ++y) {
    for (int x = 0; x < fitted.width; ++x) {
      const bool inside = x >= fit.left && x < fit.right && y >= fit.top && y < fit.bottom;
      int low[4] = {0, 0, 0, 0}, high[4] = {0, 0, 0, 0};
      if (!inside) {
        for (int c = 0; c < channels && c < 3; ++c) low[c] = high[c] = background[c];
      } else {
        // The source window, scanned once for all channels.
        const int fx = x - fit.left, fy = y - fit.top;
        const int x0 = std::max(0, static_cast<int>(static_cast<long long>(fx) * reference.width / cx) - marginX);
        const int x1 = std::min(reference.width - 1,
                                static_cast<int>((static_cast<long long>(fx) + 1) * reference.width / cx) + marginX);
        const int y0 = std::max(0, static_cast<int>(static_cast<long long>(fy) * reference.height / cy) - marginY);
        const int y1 = std::min(reference.height - 1,
                                static_cast<int>((static_cast<long long>(fy) + 1) * reference.height / cy) + marginY);
        for (int c = 0; c < channels; ++c) {
          low[c] = 255;
          high[c] = 0;
        }
        for (int sy = y0; sy <= y1; ++sy) {
          const std::uint8_t* row = &reference.samples[(static_cast<std::size_t>(sy) * reference.width + x0) * channels];
          for (int i = 0; i < (x1 - x0 + 1) * channels; ++i) {
            const int c = i % channels;
            low[c] = std::min<int>(low[c], row[i]);
            high[c] = std::max<int>(high[c], row[i]);
          }
        }
      }
      for (int c = 0; c < channels; ++c) {
        const int got = fitted.At(x, y, c);
        if (got < low[c] - tolerance || got > high[c] + tolerance) {
          std::fprintf(stderr, "%s: %s: sample %d of pixel (%d, %d) of %dx%d is %d, the source gives %d to %d\n",
                       target, what, c, x, y, fitted.width, fitted.height, got, low[c], high[c]);
          __builtin_trap();
        }
      }
    }
  }
}

// Stops the run unless the reader's scale is the fit's.
inline void CompareScale(const char* target, const char* what, double scale, const Fit& fit) {
  if (std::fabs(scale - fit.scale) > 1e-9 * std::max(1.0, fit.scale)) {
    std::fprintf(stderr, "%s: %s: scale %.12g, %.12g expected\n", target, what, scale, fit.scale);
    __builtin_trap();
  }
}

[[noreturn]] inline void Fault(const char* target, const char* what) {
  std::fprintf(stderr, "%s: %s\n", target, what);
  __builtin_trap();
}

// The image load of a picture whose reference is reference (null when none could be made): the
// reference's pixels, and its fourth sample as the mask when it has one; an image without a
// mask when it has none.
inline void CompareLoad(const char* target, const CImage& image, const fuzzpixels::Picture* reference,
                        int tolerance) {
  if (!reference) return;
  const bool withMask = reference->channels == 4;
  if (!withMask && image.HasMask()) Fault(target, "Load gives a mask to a picture that has none");
  fuzzpixels::Compare(target, "Load", FromImage(image, withMask), *reference, tolerance);
}

// The fitted loads of a width x height picture through the reader: into a target the picture
// fits in whole, one it is shrunk to and one it is centred in. Each must give the picture's
// size, the fit's scale and, where there is a reference (null: none could be made), its pixels
// fitted, the fourth sample as the mask when it has one. A picture larger than the limit is not
// loaded, but its size is given. placement: how the reader puts the picture into the image.
template <typename File>
void CheckFittedLoads(const char* target, const std::string& path, int width, int height,
                      const fuzzpixels::Picture* reference, const int limit[2], int tolerance,
                      Placement placement) {
  const int background[3] = {1, 2, 3};
  struct Target {
    int width, height;
    BOOL fitSize;
  };
  for (const Target t : {Target{limit[0], limit[1], TRUE}, Target{64, 48, TRUE}, Target{48, 64, FALSE}}) {
    CImage fitted;
    double scale = 0;
    int size[2] = {0, 0};
    const int loaded =
        File().LoadFitted(path, &fitted, t.width, t.height, size, &scale, RGB(1, 2, 3), t.fitSize, limit);
    if (size[0] != width || size[1] != height) Fault(target, "LoadFitted's picture size is not the file's");
    if (width > limit[0] || height > limit[1]) {
      if (loaded != IMG_CANCELLED) Fault(target, "LoadFitted reads a picture past its limit");
      continue;
    }
    if (loaded != IMG_OK) Fault(target, "LoadFitted refuses a picture the raw read reads");
    const Fit fit = FitOf(width, height, t.width, t.height, t.fitSize != FALSE, placement);
    CompareScale(target, "LoadFitted", scale, fit);
    if (reference) {
      CompareFitted(target, "LoadFitted", FromImage(fitted, reference->channels == 4), *reference, fit, background,
                    tolerance);
    }
  }
}

}  // namespace fuzzimage
