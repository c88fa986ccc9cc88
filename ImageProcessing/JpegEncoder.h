#pragma once
// The program's own baseline JPEG and EFF encoder. It codes a picture band by band into the
// caller's buffer: one header call, then band calls from the top of the picture until a band call
// answers kJpegEncodeFinished. The coding state is per thread, so encodings on different threads
// do not meet; one thread codes one picture at a time.
#include <cstdint>

#include "platform/Types.h"

// The widest and tallest picture a frame header can state.
constexpr int kJpegMaxSide = 65535;
// The most bytes one block can code to: a DC code and 63 AC codes, each at most 16 code bits and
// 11 value bits, every byte stuffed.
constexpr int kJpegMaxBlockBytes = 64 * 27 * 2 / 8;

struct JpegEncodeParams {
  std::int32_t reserved = 0;      // must be 0
  std::int32_t width = 0;         // 1..kJpegMaxSide
  std::int32_t height = 0;        // 1..kJpegMaxSide
  std::int32_t bitsPerPixel = 24;  // must be 24
  std::int32_t tableMode = 1;     // 1: Cb and Cr with the chrominance tables
  std::int32_t sampling = 0;      // 0: 1x1, 1: Y 2x1, 2: Y 2x2 (Cb and Cr always 1x1)
  std::int32_t quality = 90;      // 1..100
};

// Answers of the encoder calls.
constexpr int kJpegEncodeOk = 0;        // header written, or band coded
constexpr int kJpegEncodeError = 1;     // bad arguments
constexpr int kJpegEncodeFinished = 2;  // last row coded, EOI written
constexpr int kJpegEncodeFull = 3;      // destination too small; the band must be coded again

// Writes SOI up to and including SOS into dst; dstSize must be at least 1024.
int EncodeJpegHeader(const JpegEncodeParams* params, BYTE* dst, unsigned dstSize, int* outLen);
// The same for four components (Y, Cb, Cr, mask) with the EFF header segment after SOI.
int EncodeEffHeader(const JpegEncodeParams* params, BYTE* dst, unsigned dstSize, int* outLen);

// Codes the next band: rows are packed R, G, B rows from the band's first row; rowCount (a
// multiple of 16) is the band's capacity in rows, rows below the picture's height are never read.
int EncodeJpegRows(const JpegEncodeParams* params, const BYTE* rows, BYTE* dst, int dstSize,
                   int* outLen, unsigned rowCount);
// The same with the 8-bit mask plane rows (0 opaque, 255 transparent) as the fourth component.
int EncodeEffRows(const JpegEncodeParams* params, const BYTE* rows, const BYTE* maskRows, BYTE* dst,
                  int dstSize, int* outLen, unsigned rowCount);
