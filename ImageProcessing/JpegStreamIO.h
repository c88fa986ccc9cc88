#pragma once
// The two loops the JPEG and EFF picture files share around the program's own codec: feeding
// the streaming decoder chunk by chunk into one picture buffer, and writing an encoded stream
// band by band into a file. Both throw enumImageResult codes as plain ints.
#include <cstdint>
#include <functional>
#include <string>

#include "ImageProcessing/ImageFile.h"
#include "ImageProcessing/JpegDecoder.h"
#include "ImageProcessing/JpegEncoder.h"
#include "ImageProcessing/PixelConvert.h"

namespace jpegstream {

// Chunk sizes handed to the decoder and the encoder.
constexpr int kInputBlockBytes = 5000;
constexpr int kOutputBlockBytes = 307200;
constexpr int kEncodeBlockBytes = 400000;
constexpr int kBandRows = 32;

// The most bytes one band can code to: kBandRows rows of the widest picture with four components
// at full resolution (no sampling gives more blocks there), so kBandRows / 8 rows of MCUs of
// four blocks, every block at its worst and a marker closing each row; about 56.6 MB.
constexpr std::int64_t kMaxBandBytes =
    kBandRows / 8 * ((kJpegMaxSide + 7) / 8 * 4 * std::int64_t{kJpegMaxBlockBytes} + 4);

// kEncodeBlockBytes doubled until it holds that many bytes.
constexpr std::int64_t FirstEncodeBlockHolding(std::int64_t bytes) {
  std::int64_t block = kEncodeBlockBytes;
  while (block <= bytes) block *= 2;
  return block;
}

// A band whose coded bytes do not fit the block (fine grain at high quality) is coded again into
// a block twice as large, up to this one, the first doubling that holds the worst band; so no
// band of a picture the encoder takes fails. For bands of 32 rows it is 400000 bytes doubled
// eight times, 102.4 MB.
constexpr int kMaxEncodeBlockBytes = static_cast<int>(FirstEncodeBlockHolding(kMaxBandBytes));
static_assert(FirstEncodeBlockHolding(kMaxBandBytes) <= INT32_MAX,
              "the block is page-allocated with an int size");

// Fills buffer with the stream's next bytes (at most size); the count, 0 at the end.
using ChunkSource = std::function<int(BYTE* buffer, int size)>;
// Called once, as soon as the picture's size is known and before its buffer is allocated; may
// throw a result code (the maximum-size test).
using SizeCheck = std::function<void(int width, int height)>;

struct DecodedPicture {
  pixelconvert::PageBuffer pixels;  // width x height x components bytes, in the form asked for
  int width = 0;
  int height = 0;
};

// How the decoded rows are laid out: the stream's own order (R, G, B, top row first), or the
// program's bitmaps' (B, G, R, bottom row first), so that no pass over the picture turns them.
struct DecodedForm {
  JpegPixelOrder order = JpegPixelOrder::kRgb;
  bool bottomUp = false;
};

// Takes rows as they are decoded: rowCount whole rows from firstRow (0 the top), each
// width x components bytes, in the decoder's output block. May throw a result code.
using RowsTarget = std::function<void(int firstRow, int rowCount, const BYTE* rows)>;
// Called once with the picture's size, after the size check and before any rows. May throw a
// result code.
using SizeTarget = std::function<void(int width, int height)>;

// Decodes one whole stream with the given component count (3 or 4) into the targets. Throws
// IMG_READ_ERROR for a stream that does not decode, ends early or has another component count,
// IMG_NO_MEMORY when a block cannot be had or the size is beyond kMaxImageBytes, and
// IMG_CANCELLED at a pending cancel. The decoder is reset before and after.
void DecodeStreamRows(const ChunkSource& source, int components, JpegPixelOrder order,
                      const SizeCheck& sizeCheck, const SizeTarget& begin,
                      const RowsTarget& rows);

// The same into one picture buffer, laid out in form; IMG_NO_MEMORY also when the buffer cannot
// be had.
DecodedPicture DecodeStream(const ChunkSource& source, int components,
                            const SizeCheck& sizeCheck = nullptr, DecodedForm form = {});

// A chunk source over bytes in memory.
ChunkSource MemorySource(const BYTE* data, int length);

// Creates the file and writes header and bands (packed R, G, B rows from the top row, and for
// EFF the mask plane rows; maskPlane null writes a three-component JPEG). Throws
// IMG_FILE_NOT_FOUND when the file cannot be created, IMG_READ_ERROR when the block cannot be
// had or a band does not fit it, IMG_NOT_AVAILABLE for an encoder refusal, IMG_OPEN_FAILED for
// a failed write or commit. A stream that was not finished never takes the target's place: no
// cut-off file is left behind looking like a picture, and an old file there stays as it was.
// Hands the encoder the band of rowCount rows from firstRow (top row 0): packed R, G, B rows
// and, for EFF, mask rows. Either points into the caller's data or at buffers it filled; both
// stay valid until the next call. May throw a result code.
using BandSource = std::function<void(int firstRow, int rowCount, const BYTE** rgbRows,
                                      const BYTE** maskRows)>;

// The same as WriteStream below, with the rows coming band by band, so that no copy of the whole
// picture is needed.
void WriteStreamBands(CImageFile& file, const std::string& path, const JpegEncodeParams& params,
                      bool withMask, const BandSource& bands);

void WriteStream(CImageFile& file, const std::string& path, const JpegEncodeParams& params,
                 const BYTE* rows, const BYTE* maskPlane);

}  // namespace jpegstream
