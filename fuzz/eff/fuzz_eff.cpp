// EFF files from outside: the header, the main picture with its mask, and the thumbnails. The
// file is a JPEG stream; every picture read from it (the raw read, the image load, the fitted
// loads, each thumbnail) must be what libjpeg makes of its stream (LibjpegReference.h) within
// kTolerance, and the header and each thumbnail's head what the file's bytes say, every field
// of their field lists. Each thumbnail's stream also decodes from memory to the same picture.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <optional>
#include <string>

#include "ImageProcessing/EFFFile.h"
#include "ImageProcessing/Image.h"
#include "foundation/MemoryBlock.h"
#include "fuzz/EffHeadReading.h"
#include "fuzz/FieldList.h"
#include "fuzz/FuzzInputFile.h"
#include "fuzz/ImageCompare.h"
#include "fuzz/LibjpegReference.h"
#include "fuzz/OwnDecoderLimits.h"
#include "fuzz/PixelCompare.h"
#include "fuzz/Refusal.h"

ZUF_RECORD_FIELDS(EffThumbnailInfo, marker, length, tag, byte1, byte2, width, height);

namespace {

// The reader's own decoder and libjpeg differ in their inverse transforms, rounding and chroma
// upsampling; a sample may differ by this much (3 was the most seen over the seeds and their
// mutations). A swapped channel, a shifted row or a lost mask differs by far more in pictures
// with any detail.
constexpr int kTolerance = 8;

[[noreturn]] void Mismatch(const char* what) {
  std::fprintf(stderr, "fuzz_eff: %s differs from the file's bytes\n", what);
  __builtin_trap();
}

// libjpeg's inks and mask as the reader gives them: red, green, blue (255 minus the inks) and
// the mask.
fuzzpixels::Picture AsColoursAndMask(fuzzpixels::Picture inks) {
  for (std::size_t i = 0; i < inks.samples.size(); ++i) {
    if (i % 4 != 3) inks.samples[i] = static_cast<std::uint8_t>(255 - inks.samples[i]);
  }
  return inks;
}

// Thumbnail index's segment: its head's fields and where its stream lies, found by walking the
// segments after the header; nothing when a segment on the way is not a whole thumbnail head.
struct ThumbnailSegment {
  EffThumbnailInfo info;
  std::size_t stream = 0;
  std::size_t streamBytes = 0;
};

std::optional<ThumbnailSegment> ThumbnailOf(const std::uint8_t* data, std::size_t size, const EffHeader& header,
                                            int index) {
  std::size_t at = 4 + std::size_t{header.length};
  for (int k = 0;; ++k) {
    if (at + 18 > size || data[at] != 0xFF || data[at + 1] != 0xE5 || std::memcmp(data + at + 4, "EFFTHUM", 8) != 0) {
      return std::nullopt;
    }
    const std::size_t length = std::size_t{data[at + 2]} << 8 | data[at + 3];
    if (length < 16) return std::nullopt;
    if (k == index) {
      ThumbnailSegment s;
      s.info.marker = 0xFFE5;
      s.info.length = static_cast<WORD>(length);
      std::memcpy(s.info.tag, data + at + 4, 8);
      s.info.byte1 = data[at + 12];
      s.info.byte2 = data[at + 13];
      s.info.width = static_cast<WORD>(data[at + 14] << 8 | data[at + 15]);
      s.info.height = static_cast<WORD>(data[at + 16] << 8 | data[at + 17]);
      s.stream = at + 18;
      s.streamBytes = length - 16;
      if (s.stream + s.streamBytes > size) return std::nullopt;
      return s;
    }
    at += 2 + length;
  }
}

void CheckThumbnails(const std::string& path, const std::uint8_t* data, std::size_t size,
                     const std::optional<EffHeader>& header) {
  for (int index = 0; index < 3; ++index) {
    CImage thumbnail;
    EffThumbnailInfo info;
    const int read = CEFFFile().LoadThumbnail(path, index, &thumbnail, &info);
    if (read != IMG_OK) {
      // A thumbnail the header lists, whole in its segment with a size and a stream, whose stream
      // libjpeg reads within the own decoder's limits, is offered.
      if (!header || header->mainImage == 0 || header->extensionCount == 0 || index >= header->thumbnailCount) {
        continue;
      }
      const std::optional<ThumbnailSegment> segment = ThumbnailOf(data, size, *header, index);
      // A head that gives no size, or no stream, holds no thumbnail.
      if (!segment || segment->info.width == 0 || segment->info.height == 0 || segment->streamBytes == 0) continue;
      const std::optional<fuzzpixels::Picture> stream = fuzzlibjpeg::Decode(
          data + segment->stream, segment->streamBytes, fuzzlibjpeg::Colours::kStreamDecoder, 1024L * 1024);
      if (stream && stream->channels == 4 && fuzzowndecoder::Takes(data + segment->stream, segment->streamBytes)) {
        fuzzrefusal::RefusedPicture("fuzz_eff", "LoadThumbnail " + std::to_string(index), read);
      }
      continue;
    }
    if (!header || header->mainImage == 0 || header->extensionCount == 0 || index >= header->thumbnailCount) {
      Mismatch("a thumbnail the header does not list");
    }
    const std::optional<ThumbnailSegment> segment = ThumbnailOf(data, size, *header, index);
    if (!segment) Mismatch("a thumbnail read where the file holds no whole one");
    fieldlist::Compare("fuzz_eff", "a thumbnail's head", info, segment->info);
    const std::optional<fuzzpixels::Picture> reference =
        fuzzlibjpeg::Decode(data + segment->stream, segment->streamBytes, fuzzlibjpeg::Colours::kStreamDecoder,
                            1024L * 1024);
    if (reference && reference->channels == 4) {
      fuzzpixels::Compare("fuzz_eff", "LoadThumbnail", fuzzimage::FromImage(thumbnail, true),
                          AsColoursAndMask(*reference), kTolerance);
    }
    // The same stream decoded from memory.
    CImage decoded;
    const int fromMemory = CEFFFile().DecodeThumbnail(data + segment->stream, static_cast<int>(segment->streamBytes),
                                                      &decoded);
    if (fromMemory != 1) Mismatch("whether DecodeThumbnail reads the stream LoadThumbnail reads");
    if (reference && reference->channels == 4) {
      fuzzpixels::Compare("fuzz_eff", "DecodeThumbnail", fuzzimage::FromImage(decoded, true),
                          AsColoursAndMask(*reference), kTolerance);
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string& path = fuzzinput::Write(data, size);
  // The limit keeps each run small; the readers' own ceiling is tested by the unit tests.
  const int limit[2] = {1024, 1024};
  const std::optional<EffHeader> fileHeader = effhead::HeaderOf(data, size);
  EffHeader header;
  const int headerRead = CEFFFile().ReadHeader(path, &header);
  if (headerRead != (fileHeader ? 1 : 0)) Mismatch("whether the file has a header");
  if (fileHeader) fieldlist::Compare("fuzz_eff", "the header", header, *fileHeader);
  CheckThumbnails(path, data, size, fileHeader);

  BYTE* pixels = nullptr;
  BYTE* plane = nullptr;
  int dims[2] = {0, 0};
  const std::optional<fuzzpixels::Picture> decoded =
      fuzzlibjpeg::Decode(data, size, fuzzlibjpeg::Colours::kStreamDecoder, long{limit[0]} * limit[1]);
  const int raw = CEFFFile().ReadRaw(path, &pixels, &plane, dims, limit);
  if (raw != IMG_OK) {
    // A four-component stream libjpeg reads whole, within the own decoder's limits and the
    // limit asked, behind a whole header that names the main picture, is a picture to read.
    if (fileHeader && fileHeader->mainImage != 0 && decoded && decoded->channels == 4 &&
        decoded->width <= limit[0] && decoded->height <= limit[1] && fuzzowndecoder::Takes(data, size))
      fuzzrefusal::RefusedPicture("fuzz_eff", "ReadRaw", raw);
    return 0;
  }
  // Larger pictures come scaled down to the limit.
  const bool comparable =
      decoded && decoded->channels == 4 && decoded->width <= limit[0] && decoded->height <= limit[1];
  const fuzzpixels::Picture reference = comparable ? AsColoursAndMask(*decoded) : fuzzpixels::Picture();
  if (comparable) {
    fuzzpixels::Compare("fuzz_eff", "ReadRaw", fuzzpixels::FromBottomUpBgr(pixels, plane, dims[0], dims[1]),
                        reference, kTolerance);
  }
  FreeVirtualMemory(pixels);
  FreeVirtualMemory(plane);
  const int width = dims[0], height = dims[1];

  CImage image;
  const int loaded = CEFFFile().Load(path, &image);
  if (loaded != IMG_OK) fuzzrefusal::RefusedPicture("fuzz_eff", "Load, of a picture ReadRaw reads,", loaded);
  fuzzimage::CompareLoad("fuzz_eff", image, comparable ? &reference : nullptr, kTolerance);
  fuzzimage::CheckFittedLoads<CEFFFile>("fuzz_eff", path, width, height, comparable ? &reference : nullptr, limit,
                                        kTolerance, fuzzimage::Placement::Mirrored);
  return 0;
}
