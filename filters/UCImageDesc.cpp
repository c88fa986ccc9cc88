/*
 * Turns pixel format codes into sample counts, byte sizes and colour positions, and uses them to
 * unpack or check image descriptors. BuildPixelLayout and IsUsableImageDesc both start from
 * DecodePixelFormat, which decides the known codes. A new code needs a case in both switches,
 * since BuildPixelLayout ignores the result of PixelSampleIndexes.
 */
#include "filters/UCImageDesc.h"

#include "filters/UCResult.h"

#include <cstdlib>

int DecodePixelFormat(int format, int* samplesPerPixel, int* bytesPerSample) {
  int spp = 0;
  int bps = 0;
  switch (format) {
    case UCPF_GRAY8: spp = 1; bps = 1; break;
    case UCPF_RGB24:
    case UCPF_BGR24: spp = 3; bps = 1; break;
    case UCPF_BGRX32:
    case UCPF_XRGB32: spp = 4; bps = 1; break;
    case UCPF_GRAY16: spp = 1; bps = 2; break;
    case UCPF_RGB48: spp = 3; bps = 2; break;
    default: break;
  }
  if (samplesPerPixel) *samplesPerPixel = spp;
  if (bytesPerSample) *bytesPerSample = bps;
  return spp ? UCR_SUCCESS : UCR_UNSUPPORTED;
}

// The outputs must not be null and stay untouched on false. Gray gives 0 for all three colours, so
// each reads the single sample.
bool PixelSampleIndexes(int format, int* red, int* green, int* blue, int* unused) {
  int r = 0, g = 0, b = 0, u = -1;
  switch (format) {
    case UCPF_GRAY8:
    case UCPF_GRAY16: break;
    case UCPF_RGB24:
    case UCPF_RGB48: r = 0; g = 1; b = 2; break;
    case UCPF_BGR24: r = 2; g = 1; b = 0; break;
    case UCPF_BGRX32: r = 2; g = 1; b = 0; u = 3; break;
    case UCPF_XRGB32: r = 1; g = 2; b = 3; u = 0; break;
    default: return false;
  }
  *red = r;
  *green = g;
  *blue = b;
  *unused = u;
  return true;
}

int BuildPixelLayout(const UCImageDesc* desc, UCPixelLayout* layout) {
  if (!desc || !layout) return UCR_NULL_DESCRIPTOR;
  UCPixelLayout l;
  if (DecodePixelFormat(desc->format, &l.samplesPerPixel, &l.bytesPerSample) != UCR_SUCCESS)
    return UCR_UNSUPPORTED;
  PixelSampleIndexes(desc->format, &l.red, &l.green, &l.blue, &l.unused);
  l.format = desc->format;
  l.bytesPerPixel = l.samplesPerPixel * l.bytesPerSample;
  l.byteSwap = desc->byteSwap;
  l.pixels = desc->pixels;
  l.stride = desc->stride;
  l.width = desc->width;
  l.lines = desc->height;
  if (l.pixels) {
    // For UCPF_RGB48 the samples start at bytes 0, 2 and 4, and sample[3] stays null.
    for (int i = 0; i < l.samplesPerPixel; ++i) l.sample[i] = l.pixels + i * l.bytesPerSample;
  }
  *layout = l;
  return UCR_SUCCESS;
}

bool IsUsableImageDesc(const UCImageDesc& desc) {
  int spp = 0, bps = 0;
  if (DecodePixelFormat(desc.format, &spp, &bps) != UCR_SUCCESS) return false;
  if (!desc.pixels || desc.width < 1 || desc.height < 1) return false;
  // Widened first: 600,000,000 pixels of 4 bytes exceed 32 bits.
  const long long row = static_cast<long long>(desc.width) * spp * bps;
  // The absolute value admits negative strides: 5 pixels of UCPF_RGB24 need 15 bytes, so -16
  // passes and 14 fails. A single row never steps by the stride, so any value will do.
  return std::llabs(static_cast<long long>(desc.stride)) >= row || desc.height == 1;
}
