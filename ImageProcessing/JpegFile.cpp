// Reading JPEG files: the start-of-image probe, libjpeg for one and three components, the own
// decoder for four, and the images made from the decoded rows.
#include "ImageProcessing/ImageFailure.h"
#include "ImageProcessing/JpegFile.h"

#include <bit>
#include <csetjmp>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <utility>

#include <jpeglib.h>
#include <jerror.h>

#include "ImageProcessing/Image.h"
#include "ImageProcessing/ImageFilePlacement.h"
#include "ImageProcessing/ImageFileSteps.h"
#include "ImageProcessing/JpegStreamIO.h"
#include "foundation/Check.h"
#include "platform/Fs.h"

using imagefile::Fail;
using imagefile::Require;

using pixelconvert::PageBuffer;

struct CJpegFile::Decoded {
  enum Kind { kGrey, kRgb, kFourComponents, kBgrxBottomUp };
  Kind kind = kRgb;
  // kGrey: each sample as three equal bytes; kRgb: red, green, blue; kFourComponents: the own
  // decoder's four bytes a pixel; kBgrxBottomUp: blue, green, red, 0, bottom row first.
  PageBuffer rows;
  int width = 0;
  int height = 0;
};

namespace {

constexpr int kFourComponentPath = -1;
// Thrown when rows were asked for and only the own decoder, which makes the whole picture,
// reads the file.
constexpr int kWholePictureOnly = -2;

// libjpeg's fatal errors come back here by longjmp, never as an exception through its frames.
struct JumpingErrorManager {
  jpeg_error_mgr pub;
  std::jmp_buf jump;
  // Set before a jump, read after it.
  volatile bool headerRead = false;
  volatile bool endedEarly = false;
  // libjpeg could not get its own memory: a want of memory, not a damaged file.
  volatile bool outOfMemory = false;
  // The stream ran out and libjpeg put in an end marker of its own.
  bool streamEnded = false;
  // The entropy decoder needed bits that were not there and filled them with zeros.
  bool dataMissing = false;
};

void ExitThroughJump(j_common_ptr info) {
  auto* manager = reinterpret_cast<JumpingErrorManager*>(info->err);
  if (info->err->msg_code == JERR_OUT_OF_MEMORY) manager->outOfMemory = true;
  (*info->err->output_message)(info);
  // The object is destroyed here and only here on this road.
  jpeg_destroy(info);
  std::longjmp(manager->jump, 1);
}

void RefuseAsEndedEarly(j_common_ptr info) {
  reinterpret_cast<JumpingErrorManager*>(info->err)->endedEarly = true;
  ExitThroughJump(info);
}

// libjpeg warns of the end of the file both when only the end marker is missing after whole
// picture data and when the file stops inside them; in both cases it reads on as if the marker
// had come. Only the second is a damaged file: there the Huffman decoder then lacks bits for
// a block it still has to decode and warns of that too. Arithmetic-coded data are read on with
// zeros without that warning, so for them the end of the file stays a damaged file. Other
// warnings are only counted, as libjpeg does past the first.
void FailAtPrematureEnd(j_common_ptr info, int level) {
  if (level >= 0) return;
  ++info->err->num_warnings;
  auto* manager = reinterpret_cast<JumpingErrorManager*>(info->err);
  const int code = info->err->msg_code;
  if (code == JWRN_JPEG_EOF) manager->streamEnded = true;
  if (code == JWRN_HIT_MARKER) manager->dataMissing = true;
  if (!manager->streamEnded) return;
  // A header cut short stays a failed decode (the jump sees that it was not read).
  if (!manager->headerRead || manager->dataMissing) RefuseAsEndedEarly(info);
  if (reinterpret_cast<j_decompress_ptr>(info)->arith_code) RefuseAsEndedEarly(info);
}

// A picture of several scans is read whole by jpeg_start_decompress. When its file ended
// before the end marker, it may have stopped between two scans, which leaves no missing bits
// to warn of: it is whole only when every coefficient of every component got all its bits.
bool ScansAreWhole(j_decompress_ptr info) {
  if (!jpeg_has_multiple_scans(info)) return true;
  // Separate scans of a sequential picture say nothing of what was still to come.
  if (!info->progressive_mode || !info->coef_bits) return false;
  for (int c = 0; c < info->num_components; ++c) {
    for (int k = 0; k < DCTSIZE2; ++k) {
      if (info->coef_bits[c][k] != 0) return false;
    }
  }
  return true;
}

struct LibjpegOutcome {
  int code = IMG_FAILED;  // IMG_OK, kFourComponentPath, or a result code
  int width = 0;
  int height = 0;
  bool grey = false;
  bool fourBytes = false;
  // page-allocated: top row first, 3 bytes a pixel; or, when asked for four bytes, blue, green,
  // red and 0, bottom row first
  BYTE* rows = nullptr;
};

static_assert(std::endian::native == std::endian::little, "pixels are read as little-endian words");
constexpr std::uint32_t kFirstThreeBytes = 0x00FFFFFFu;

// Samples of one row as blue, green, red, 0: the decoded row written straight into its place
// in the final buffer, with no rows of 3 bytes and no converted copy of them.
void ClearFourthBytes(BYTE* row, int width) {
  for (int x = 0; x < width; ++x) {
    std::uint32_t pixel;
    std::memcpy(&pixel, row + x * 4, 4);
    pixel &= kFirstThreeBytes;
    std::memcpy(row + x * 4, &pixel, 4);
  }
}

void GreyToFourBytes(const JSAMPLE* src, BYTE* dst, int width) {
  for (int x = 0; x < width; ++x, dst += 4) {
    dst[0] = dst[1] = dst[2] = src[x];
    dst[3] = 0;
  }
}

// One decoded line of one or three samples a pixel into its place: four bytes (blue, green,
// red, 0) or three (grey repeated, or red, green, blue as decoded).
void CopyDecodedLine(const JSAMPLE* src, BYTE* dst, int width, bool grey, bool fourBytes) {
  if (grey && fourBytes) {
    GreyToFourBytes(src, dst, width);
  } else if (grey) {
    for (int x = 0; x < width; ++x, dst += 3) dst[0] = dst[1] = dst[2] = src[x];
  } else {
    for (int i = 0; i < width * 3; ++i) dst[i] = src[i];
  }
}

// Everything libjpeg does for one file. Only plain data lives in this frame, so the longjmp of
// the error handler skips no destructor; what must be freed after a jump is kept volatile.
// With a sink the rows go to it, top row first, as four bytes (bottomUpAsked is then
// ignored), and no buffer of the whole picture is made.
void DecodeWithLibjpeg(std::FILE* stream, const int* maxSize, int* outSize, double* outScale,
                       bool bottomUpAsked, ImageRowSink* sink, LibjpegOutcome* out) {
  // Set once before the setjmp, so the jump cannot leave it changed.
  const bool fourBytesBottomUp = bottomUpAsked || sink != nullptr;
  jpeg_decompress_struct info;
  JumpingErrorManager errors;
  BYTE* volatile rows = nullptr;
  info.err = jpeg_std_error(&errors.pub);
  errors.pub.error_exit = ExitThroughJump;
  errors.pub.emit_message = FailAtPrematureEnd;
  if (setjmp(errors.jump)) {
    if (rows) FreeVirtualMemory(rows);
    // Picture data that end before the picture does are a damaged file, as for the own
    // decoder; a header cut short stays a failed decode.
    if (errors.outOfMemory) out->code = IMG_NO_MEMORY;
    else out->code = errors.endedEarly && errors.headerRead ? IMG_READ_ERROR : IMG_FAILED;
    return;
  }
  jpeg_create_decompress(&info);
  jpeg_stdio_src(&info, stream);
  jpeg_read_header(&info, TRUE);
  errors.headerRead = true;
  const int width = static_cast<int>(info.image_width);
  const int height = static_cast<int>(info.image_height);
  out->width = width;
  out->height = height;
  if (imagefile::ExceedsLimit(maxSize, width, height)) {
    imagefile::ReportSize(outSize, outScale, width, height);
    jpeg_destroy_decompress(&info);
    out->code = IMG_CANCELLED;
    return;
  }
  if (!IsImageSizeAllowed(width, height)) {
    jpeg_destroy_decompress(&info);
    out->code = IMG_NO_MEMORY;
    return;
  }
  // The same color conversion, only with the samples in the final order and with a fourth byte.
  if (fourBytesBottomUp && info.out_color_space == JCS_RGB) info.out_color_space = JCS_EXT_BGRX;
  const bool bgrx = info.out_color_space == JCS_EXT_BGRX;
  jpeg_start_decompress(&info);
  if (errors.streamEnded && !ScansAreWhole(&info)) {
    jpeg_destroy_decompress(&info);
    out->code = IMG_READ_ERROR;
    return;
  }
  if (info.out_color_space == JCS_CMYK) {
    jpeg_destroy_decompress(&info);
    out->code = kFourComponentPath;
    return;
  }
  const int components = bgrx ? 4 : info.out_color_space == JCS_RGB ? 3 : 1;
  if ((info.out_color_space != JCS_GRAYSCALE && info.out_color_space != JCS_RGB && !bgrx) ||
      info.output_components != components || static_cast<int>(info.output_width) != width) {
    jpeg_destroy_decompress(&info);
    out->code = IMG_FAILED;
    return;
  }
  const bool grey = info.out_color_space == JCS_GRAYSCALE;
  const int pixelBytes = fourBytesBottomUp ? 4 : 3;
  // Rows of four bytes are decoded into their place; the others go through one line.
  JSAMPARRAY line = bgrx ? nullptr
                         : (*info.mem->alloc_sarray)(
                               reinterpret_cast<j_common_ptr>(&info), JPOOL_IMAGE,
                               info.output_width * static_cast<JDIMENSION>(components), 1);
  bool ready = false;
  if (sink) {
    ready = sink->Begin(width, height);
  } else {
    rows = pixelconvert::AllocBytes(std::int64_t{height} * width * pixelBytes);
    ready = rows != nullptr;
  }
  if ((!bgrx && !line) || !ready) {
    jpeg_destroy_decompress(&info);
    if (rows) FreeVirtualMemory(rows);
    out->code = IMG_NO_MEMORY;
    return;
  }
  for (int y = 0; y < height; ++y) {
    if (!QueryCanContinue()) {
      jpeg_destroy_decompress(&info);
      if (rows) FreeVirtualMemory(rows);
      out->code = IMG_CANCELLED;
      return;
    }
    const int place = fourBytesBottomUp ? height - 1 - y : y;
    BYTE* dst = sink ? sink->Row(y) : rows + std::int64_t{place} * width * pixelBytes;
    if (bgrx) {
      JSAMPROW target = dst;
      jpeg_read_scanlines(&info, &target, 1);
      ClearFourthBytes(dst, width);
    } else {
      jpeg_read_scanlines(&info, line, 1);
      CopyDecodedLine(line[0], dst, width, grey, fourBytesBottomUp);
    }
    if (sink && !sink->RowDone(y)) {
      jpeg_destroy_decompress(&info);
      out->code = IMG_CREATE_FAILED;
      return;
    }
  }
  jpeg_finish_decompress(&info);
  jpeg_destroy_decompress(&info);
  out->grey = grey;
  out->fourBytes = fourBytesBottomUp;
  out->rows = rows;
  out->code = IMG_OK;
}

struct StreamCloser {
  void operator()(std::FILE* f) const {
    if (f) std::fclose(f);
  }
};

}  // namespace

void CJpegFile::ReadPicture(const std::string& path, Decoded& picture, const int* maxSize,
                            int* outSize, double* outScale, bool fourBytesBottomUp,
                            ImageRowSink* sink) {
  if (!FileExists(path)) Fail(IMG_FILE_NOT_FOUND);
  // One descriptor, opened by the read policy, serves the probe, libjpeg and the own decoder.
  std::unique_ptr<std::FILE, StreamCloser> stream(fs::OpenStreamForReading(path));
  if (!stream) Fail(IMG_OPEN_FAILED);
  BYTE probe[2] = {0, 0};
  const std::size_t got = std::fread(probe, 1, 2, stream.get());
  if (got != 2 || probe[0] != 0xFF || probe[1] != 0xD8) Fail(IMG_UNSUPPORTED);
  if (std::fseek(stream.get(), 0, SEEK_SET) != 0) Fail(IMG_READ_ERROR);

  LibjpegOutcome outcome;
  DecodeWithLibjpeg(stream.get(), maxSize, outSize, outScale, fourBytesBottomUp, sink, &outcome);
  if (outcome.code == IMG_OK && sink) {
    picture.kind = Decoded::kBgrxBottomUp;
    picture.width = outcome.width;
    picture.height = outcome.height;
    return;
  }
  if (outcome.code == IMG_OK) {
    picture.kind = outcome.fourBytes ? Decoded::kBgrxBottomUp
                   : outcome.grey    ? Decoded::kGrey
                                     : Decoded::kRgb;
    picture.rows.reset(outcome.rows);
    picture.width = outcome.width;
    picture.height = outcome.height;
    return;
  }
  if (outcome.code != kFourComponentPath) Fail(outcome.code);
  if (sink) Fail(kWholePictureOnly);

  // libjpeg only read the header; the own decoder reads the stream from its start.
  if (std::fseek(stream.get(), 0, SEEK_SET) != 0) Fail(IMG_READ_ERROR);
  std::FILE* f = stream.get();
  jpegstream::DecodedPicture decoded = jpegstream::DecodeStream(
      [f](BYTE* buffer, int size) {
        return static_cast<int>(std::fread(buffer, 1, static_cast<std::size_t>(size), f));
      },
      4);
  picture.kind = Decoded::kFourComponents;
  picture.rows = std::move(decoded.pixels);
  picture.width = decoded.width;
  picture.height = decoded.height;
}

BYTE* CJpegFile::PaddedRows(Decoded& picture) {
  const int width = picture.width;
  const int height = picture.height;
  BYTE* packed = nullptr;
  if (picture.kind == Decoded::kFourComponents) {
    PageBuffer bgr(pixelconvert::AllocBytes(std::int64_t{width} * height * 3));
    if (!bgr) Fail(IMG_NO_MEMORY);
    if (!CMYKToBGR(picture.rows.get(), bgr.get(), width * height * 4)) Fail(0);
    picture.rows.reset();
    packed = bgr.release();
  } else {
    if (picture.kind == Decoded::kRgb) {
      if (!SwapRedBlueRows(picture.rows.get(), width * 3, height)) Fail(0);
    }
    packed = picture.rows.release();
  }
  BYTE* padded = AlignRows(packed, width * 3, height, TRUE);
  if (!padded) {
    FreeVirtualMemory(packed);
    Fail(IMG_NO_MEMORY);
  }
  return padded;
}

int CJpegFile::Load(const std::string& path, CImage* image) {
  const int result = imagefile::RunOperation(IMG_FAILED, IMG_READ_ERROR, [&] {
    Require(image != nullptr, 0);
    Decoded picture;
    ReadPicture(path, picture, nullptr, nullptr, nullptr);
    PageBuffer rows(PaddedRows(picture));
    imagefile::PutTopDownRows(image, rows.get(), 24, picture.width, picture.height);
  });
  Close();
  if (result != IMG_OK && image) image->Release();
  return result;
}

int CJpegFile::LoadFitted(const std::string& path, CImage* image, int targetWidth,
                          int targetHeight, int* outSize, double* outScale, COLORREF background,
                          BOOL fitSize, const int* maxSize) {
  const int result = imagefile::RunOperation(IMG_FAILED, IMG_READ_ERROR, [&] {
    Require(image != nullptr, 0);
    Decoded picture;
    ReadPicture(path, picture, maxSize, outSize, outScale);
    const int width = picture.width;
    const int height = picture.height;
    imagefile::ReportSize(outSize, outScale, width, height);
    PageBuffer rows(PaddedRows(picture));
    imagefile::PutTopDownRowsFitted(image, rows.get(), 24, width, height, targetWidth,
                                    targetHeight, outScale, background, fitSize);
  });
  Close();
  if (result != IMG_OK && image) image->Release();
  return result;
}

int CJpegFile::ReadRaw(const std::string& path, BYTE** pixels, BYTE** maskPlane, int* outSize,
                       const int* maxSize) {
  const int result = imagefile::RunOperation(IMG_FAILED, IMG_READ_ERROR, [&] {
    Require(pixels != nullptr, 0);
    Require(outSize != nullptr, 0);
    Decoded picture;
    ReadPicture(path, picture, maxSize, outSize, nullptr, true);
    const int width = picture.width;
    const int height = picture.height;
    BYTE* converted = nullptr;
    switch (picture.kind) {
      case Decoded::kBgrxBottomUp:
        break;
      case Decoded::kGrey:
        converted = BGRToBGRX(picture.rows.get(), width * 3, height, TRUE);
        break;
      case Decoded::kRgb:
        converted = RGBToBGRX(picture.rows.get(), width * 3, height, TRUE);
        break;
      case Decoded::kFourComponents:
        converted = CMYKToBGRX(picture.rows.get(), width * 4, height, TRUE);
        break;
    }
    PageBuffer out;
    if (picture.kind == Decoded::kBgrxBottomUp) {
      out = std::move(picture.rows);
    } else {
      if (!converted) Fail(IMG_NO_MEMORY);
      picture.rows.release();  // freed by the conversion
      out.reset(converted);
      if (!FlipRows(out.get(), width * 4, height)) Fail(0);
    }
    PageBuffer plane;
    if (maskPlane) {
      plane.reset(pixelconvert::AllocBytes(std::int64_t{width} * height));
      if (!plane) Fail(IMG_NO_MEMORY);
    }
    *pixels = out.release();
    if (maskPlane) *maskPlane = plane.release();
    outSize[0] = width;
    outSize[1] = height;
  });
  Close();
  return result;
}

int CJpegFile::ReadRawRows(const std::string& path, const int* maxSize, int* outSize,
                           ImageRowSink& sink, bool* wholeOnly) {
  if (wholeOnly) *wholeOnly = false;
  int result = imagefile::RunOperation(IMG_FAILED, IMG_READ_ERROR, [&] {
    Require(outSize != nullptr, 0);
    Decoded picture;
    ReadPicture(path, picture, maxSize, outSize, nullptr, true, &sink);
    outSize[0] = picture.width;
    outSize[1] = picture.height;
  });
  Close();
  if (result == kWholePictureOnly) {
    if (wholeOnly) *wholeOnly = true;
    result = IMG_UNSUPPORTED;
  }
  return result;
}
