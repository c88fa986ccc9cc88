#pragma once
// The record that describes a pixel buffer to the filter engine, the pixel format codes and the
// layouts the filters derive from a descriptor for their loops.
#include <cstdint>

// Pixel format codes are single bits so that a filter can state the formats it accepts as a mask.
constexpr int UCPF_GRAY8 = 1;
constexpr int UCPF_RGB24 = 2;
constexpr int UCPF_BGR24 = 4;
constexpr int UCPF_BGRX32 = 8;
constexpr int UCPF_XRGB32 = 16;
constexpr int UCPF_GRAY16 = 32;
constexpr int UCPF_RGB48 = 64;

constexpr int UCPF_MASK_COLOR8 = 30;    // the four 8-bit colour formats
constexpr int UCPF_MASK_8BIT = 31;      // every 8-bit format
constexpr int UCPF_MASK_COLOR = 94;     // 8-bit colour and 48-bit
constexpr int UCPF_MASK_ALL = 127;
constexpr int UCPF_MASK_16BIT = 96;

// 22 words; word 8 is the pixel pointer (so the record is larger than 88 bytes on 64-bit).
struct UCImageDesc {
  std::int32_t kind = 1;              // 0: record kind
  std::int32_t originX = 0;           // 1
  std::int32_t originY = 0;           // 2
  std::int32_t fullWidth = 0;         // 3
  std::int32_t fullHeight = 0;        // 4
  std::int32_t width = 0;             // 5
  std::int32_t height = 0;            // 6: lines of this buffer or strip
  std::int32_t stride = 0;            // 7: bytes from one row to the next
  std::uint8_t* pixels = nullptr;     // 8: first sample of the first row
  std::int32_t word9 = 1;             // 9
  std::int32_t format = UCPF_BGRX32;  // 10
  std::int32_t byteSwap = 0;          // 11: 16-bit samples are big-endian
  std::int32_t word12 = 1;            // 12
  std::int32_t subLeft = 0;           // 13..16: sub-rectangle
  std::int32_t subTop = 0;
  std::int32_t subRight = 0;
  std::int32_t subBottom = 0;
  std::int32_t totalLines = 0;        // 17: lines of the whole image this buffer is a strip of
  std::int32_t stripFlag = 0;         // 18
  std::int32_t stripFirstLine = 0;    // 19
  std::int32_t stripX = 0;            // 20
  std::int32_t stripLineCounter = 0;  // 21
};

struct UCFilterInfo {
  char name[64] = {};
  int classValue = 0;
  int sampleSizes = 0;     // 1: 8-bit only, 3: 8- and 16-bit
  int formatMask = 0;
  int overlapLines = 0;    // lines read beyond each band; -1: the filter cannot band
  int reserved1[2] = {};
  int reserved2 = 0;
  int memoryEstimate = 0;
  int reserved3 = 0;
  int memoryEstimate2 = 0;
};

struct UCPixelLayout {
  int format = 0;
  int samplesPerPixel = 0;
  int bytesPerSample = 0;
  int bytesPerPixel = 0;
  int byteSwap = 0;
  std::uint8_t* pixels = nullptr;
  int stride = 0;
  int width = 0;
  int lines = 0;
  int red = 0;
  int green = 0;
  int blue = 0;
  int unused = -1;
  std::uint8_t* sample[4] = {};  // samples 0..3 of the first pixel in memory order
};

struct UCStripLayout {
  int sameFormat = 1;
  int sameSize = 1;
  int sameWord9 = 1;
  int sameByteSwap = 1;
  int hasDestination = 0;
  int stripX = 0;
  int stripY = 0;
  UCPixelLayout src;
  UCPixelLayout dst;
};

// Samples per pixel and bytes per sample of a format; 2102 (both 0) for an unknown code.
int DecodePixelFormat(int format, int* samplesPerPixel, int* bytesPerSample);
// 2112 for a null descriptor, 2102 for an unknown format.
int BuildPixelLayout(const UCImageDesc* desc, UCPixelLayout* layout);
// The sample index of red, green, blue and the unused sample (-1: none) of a format; false when
// the format is unknown.
bool PixelSampleIndexes(int format, int* red, int* green, int* blue, int* unused);
// A descriptor with pixels whose size and stride make a usable buffer: width and height at least
// 1, a known format and rows at least one pixel row apart.
bool IsUsableImageDesc(const UCImageDesc& desc);
