/*
 * Moves JPEG and EFF streams between a file or memory and the codec in small blocks, so that the
 * coded stream need not be held whole. Decoding runs as one loop: a source fills the input block,
 * the decoder answers with what it needs or has made, and finished rows go to a callback that
 * DecodeStream uses to build one picture. Encoding asks a callback for each band of rows, codes it
 * into a block and writes that block before the next band. Failures travel as thrown result codes,
 * and both directions check that the stream came to its proper end.
 */
#include "ImageProcessing/JpegStreamIO.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>

#include "ImageProcessing/ImageFailure.h"
#include "ImageProcessing/JpegDecoder.h"

using imagefile::Fail;

namespace jpegstream {

namespace {

// Resets the thread's decoding context on every way out, so a stopped decode holds nothing.
struct DecoderReset {
  DecoderReset() { ResetJpegDecoder(); }
  ~DecoderReset() { ResetJpegDecoder(); }
  DecoderReset(const DecoderReset&) = delete;
  DecoderReset& operator=(const DecoderReset&) = delete;
};

}  // namespace

// The offset is shared, not captured by value, so copies of the returned function continue from
// one common position. The bytes are not copied: data must outlive every copy of the source.
ChunkSource MemorySource(const BYTE* data, int length) {
  auto offset = std::make_shared<int>(0);
  return [data, length, offset](BYTE* buffer, int size) {
    // 12000 bytes read in blocks of 5000 give 5000, 5000, 2000 and then 0 for every further call.
    // The outer max turns a negative length into an immediate end.
    const int n = std::max(0, std::min(size, length - *offset));
    if (n > 0) std::memcpy(buffer, data + *offset, static_cast<std::size_t>(n));
    *offset += n;
    return n;
  };
}

void DecodeStreamRows(const ChunkSource& source, int components, JpegPixelOrder order,
                      const SizeCheck& sizeCheck, const SizeTarget& begin,
                      const RowsTarget& rows) {
  pixelconvert::PageBuffer input(pixelconvert::AllocBytes(kInputBlockBytes));
  pixelconvert::PageBuffer output(pixelconvert::AllocBytes(kOutputBlockBytes));
  if (!input || !output) Fail(IMG_NO_MEMORY);

  // Declared after the two blocks, so it is destroyed before them: the decoder is reset while the
  // memory it was given still exists.
  DecoderReset reset;
  bool started = false;
  std::int64_t rowBytes = 0;
  int height = 0;
  int filled = 0;  // rows handed on
  // The real length of each chunk goes to the decoder; 0 once the stream has no more bytes,
  // so a cut-off stream fails instead of being fed its last bytes again.
  int length = source(input.get(), kInputBlockBytes);

  auto append = [&](int produced, int rowCount) {
    if (produced <= 0) return;
    // The decoder delivers whole rows; any other row length is a stream with another
    // component count than the one this picture file holds.
    if (!started || rowCount <= 0 || std::int64_t{rowCount} * rowBytes != produced ||
        rowCount > height - filled) {
      Fail(IMG_READ_ERROR);
    }
    rows(filled, rowCount, output.get());
    filled += rowCount;
  };

  for (;;) {
    // A pending cancel leaves by an exception from here, once per decoder call; unwinding then
    // frees the blocks and resets the decoder.
    CanContinue(__FILE__, __LINE__);
    int produced = 0, width = 0, h = 0, rowWidth = 0, rowCount = 0;
    const int answer = DecodeJpegStreamInOrder(order, input.get(), length, output.get(),
                                               kOutputBlockBytes, &produced, &width, &h,
                                               &rowWidth, &rowCount);
    // The size may become known only after several chunks, so this runs at the first answer that
    // carries one. The caller's own test comes before the general limit, so its result code wins
    // when both would refuse the picture.
    if (!started && width > 0 && h > 0) {
      if (sizeCheck) sizeCheck(width, h);
      if (!IsImageSizeAllowed(width, h)) Fail(IMG_NO_MEMORY);
      begin(width, h);
      started = true;
      // The row length comes from the component count the caller expects, not from the stream.
      // With width 100 and 3 components a row is 300 bytes, so 8 rows must arrive as 2400 bytes; a
      // four-component stream would bring 3200 and is refused in append.
      rowBytes = std::int64_t{width} * components;
      height = h;
    }
    switch (answer) {
      case kJpegDecodeNeedInput:
        length = source(input.get(), kInputBlockBytes);
        break;
      case kJpegDecodeOutputFull:
        // No new chunk is read here: the same input and length go in again, because the decoder
        // stopped for lack of output space and not for lack of input.
        append(produced, rowCount);
        break;
      case kJpegDecodeRows:
        append(produced, rowCount);
        length = source(input.get(), kInputBlockBytes);
        break;
      case kJpegDecodeFinished:
        append(produced, rowCount);
        // A stream that ends with rows missing is an error, even though the decoder itself was
        // content.
        if (!started || filled != height) Fail(IMG_READ_ERROR);
        return;
      default:  // kJpegDecodeFailed, and no other answer exists
        Fail(IMG_READ_ERROR);
    }
  }
}

DecodedPicture DecodeStream(const ChunkSource& source, int components,
                            const SizeCheck& sizeCheck, DecodedForm form) {
  DecodedPicture picture;
  std::size_t rowBytes = 0;
  DecodeStreamRows(
      source, components, form.order, sizeCheck,
      [&](int width, int height) {
        picture.pixels.reset(
            pixelconvert::AllocBytes(std::int64_t{width} * height * components));
        if (!picture.pixels) Fail(IMG_NO_MEMORY);
        picture.width = width;
        picture.height = height;
        rowBytes = static_cast<std::size_t>(width) * static_cast<std::size_t>(components);
      },
      [&](int firstRow, int rowCount, const BYTE* rows) {
        // Rows in the block and in the picture both lie without padding, so a top-down picture
        // takes the whole run in one copy.
        if (!form.bottomUp) {
          std::memcpy(picture.pixels.get() + rowBytes * static_cast<std::size_t>(firstRow), rows,
                      rowBytes * static_cast<std::size_t>(rowCount));
          return;
        }
        // Each row straight to its place counted from the bottom: the copy that is made anyway
        // does the flip.
        for (int i = 0; i < rowCount; ++i) {
          // With height 100 and firstRow 8, the first row of the run lands in buffer row 91.
          const std::size_t at = static_cast<std::size_t>(picture.height - 1 - (firstRow + i));
          std::memcpy(picture.pixels.get() + rowBytes * at,
                      rows + rowBytes * static_cast<std::size_t>(i), rowBytes);
        }
      });
  return picture;
}

void WriteStreamBands(CImageFile& file, const std::string& path, const JpegEncodeParams& params,
                      bool withMask, const BandSource& bands) {
  if (!file.Open(path, CImageFile::modeCreateWrite)) Fail(IMG_FILE_NOT_FOUND);
  // Failures are kept in code instead of leaving at once, so that the file is closed on every path
  // before the caller sees the exception.
  int code = IMG_OK;
  try {
    int blockBytes = kEncodeBlockBytes;
    pixelconvert::PageBuffer block(pixelconvert::AllocBytes(blockBytes));
    if (!block) Fail(IMG_READ_ERROR);
    int length = 0;
    const int head = withMask ? EncodeEffHeader(&params, block.get(), blockBytes, &length)
                              : EncodeJpegHeader(&params, block.get(), blockBytes, &length);
    if (head != kJpegEncodeOk) Fail(IMG_NOT_AVAILABLE);
    if (!file.Write(block.get(), static_cast<UINT>(length))) Fail(IMG_OPEN_FAILED);
    int answer = kJpegEncodeOk;
    for (int start = 0; start < params.height; start += kBandRows) {
      const BYTE* rgb = nullptr;
      const BYTE* mask = nullptr;
      bands(start, std::min(kBandRows, params.height - start), &rgb, &mask);
      // The band is fetched once and its pointers are used for every retry, which is why they must
      // stay valid until the next call of bands.
      for (;;) {
        answer = withMask ? EncodeEffRows(&params, rgb, mask, block.get(), blockBytes, &length,
                                          kBandRows)
                          : EncodeJpegRows(&params, rgb, block.get(), blockBytes, &length,
                                           kBandRows);
        if (answer != kJpegEncodeFull) break;
        // The encoder stepped back to the band's start, so the band is coded again whole.
        if (blockBytes > kMaxEncodeBlockBytes / 2) Fail(IMG_READ_ERROR);
        blockBytes *= 2;
        block.reset(pixelconvert::AllocBytes(blockBytes));
        if (!block) Fail(IMG_READ_ERROR);
      }
      if (answer == kJpegEncodeError) Fail(IMG_NOT_AVAILABLE);
      if (!file.Write(block.get(), static_cast<UINT>(length))) Fail(IMG_OPEN_FAILED);
      if (answer == kJpegEncodeFinished) break;
    }
    // Reached without the finished answer when the rows run out first, or when the height is 0 or
    // less and no band was coded; neither may be committed.
    if (answer != kJpegEncodeFinished) Fail(IMG_NOT_AVAILABLE);
    if (!file.Commit()) Fail(IMG_OPEN_FAILED);
  } catch (int thrown) {
    code = thrown;
  } catch (...) {
    code = IMG_OPEN_FAILED;
  }
  // Without the commit the new file is gone and the old one is as it was.
  file.Close();
  if (code != IMG_OK) Fail(code);
}

void WriteStream(CImageFile& file, const std::string& path, const JpegEncodeParams& params,
                 const BYTE* rows, const BYTE* maskPlane) {
  // Kept in 64 bits so that the offset of a late row does not overflow an int.
  const std::int64_t rowBytes = std::int64_t{params.width} * 3;
  WriteStreamBands(file, path, params, maskPlane != nullptr,
                   [&](int firstRow, int, const BYTE** rgb, const BYTE** mask) {
                     *rgb = rows + rowBytes * firstRow;
                     // Without a plane the pointer stays null, as WriteStreamBands set it, and the
                     // three-component encoder is used.
                     if (maskPlane) *mask = maskPlane + std::int64_t{params.width} * firstRow;
                   });
}

}  // namespace jpegstream
