// Feeds DecodeJpegStream hostile streams in chunks of varying sizes, with output buffers of
// varying sizes, the way the picture files drive it. The first two input bytes choose the
// chunking and the output size; the rest is the stream. A stream decoded to its end must give
// the pixels libjpeg gives (LibjpegReference.h) within kTolerance.
#include <algorithm>
#include <cstdio>
#include <optional>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "ImageProcessing/JpegDecoder.h"
#include "fuzz/LibjpegReference.h"
#include "fuzz/OwnDecoderLimits.h"
#include "fuzz/PixelCompare.h"
#include "fuzz/Refusal.h"

namespace {

// The two decoders' inverse transforms and rounding are not the same; a sample may differ by
// this much (3 was the most seen over the seeds and their mutations). A swapped channel, a
// shifted row or a lost fourth sample differs by far more in pictures with any detail.
constexpr int kTolerance = 8;

// The rows the decoder produced (top row first, components samples a pixel) against libjpeg's
// reading of the same stream. Four components come from libjpeg as inks, from the decoder as
// 255 minus the inks (the YCCK form); the fourth sample is the same in both.
void CompareWithLibjpeg(const std::uint8_t* data, std::size_t size, const std::vector<std::uint8_t>& rows,
                        int width, int height) {
  const std::optional<fuzzpixels::Picture> reference =
      fuzzlibjpeg::Decode(data, size, fuzzlibjpeg::Colours::kStreamDecoder);
  if (!reference) return;
  fuzzpixels::Picture theirs = *reference;
  if (theirs.channels == 4) {
    for (std::size_t i = 0; i < theirs.samples.size(); ++i) {
      if (i % 4 != 3) theirs.samples[i] = static_cast<std::uint8_t>(255 - theirs.samples[i]);
    }
  }
  fuzzpixels::Picture ours(width, height, theirs.channels);
  if (rows.size() != ours.samples.size()) {
    std::fprintf(stderr, "fuzz_jpeg_decoder: %zu bytes of rows for %dx%d pictures of %d samples\n", rows.size(),
                 width, height, theirs.channels);
    __builtin_trap();
  }
  ours.samples = rows;
  fuzzpixels::Compare("fuzz_jpeg_decoder", "the decoded stream", ours, theirs, kTolerance);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 3) return 0;
  const unsigned chunkSeed = data[0];
  const unsigned outChoice = data[1];
  data += 2;
  size -= 2;
  // Output sizes around typical MCU rows and the picture files' 307200 bytes.
  static const int kOutSizes[8] = {64, 512, 2048, 4096, 16384, 65536, 307200, 1};
  const int outSize = kOutSizes[outChoice & 7];
  std::vector<std::uint8_t> out(static_cast<std::size_t>(outSize));
  std::uint32_t state = chunkSeed * 2654435761u + 1;
  auto nextChunk = [&]() -> std::size_t {
    if (chunkSeed < 64) return 5000;
    state = state * 1664525u + 1013904223u;
    return 1 + (state >> 16) % (chunkSeed < 160 ? 17 : 700);
  };

  ResetJpegDecoder();
  int answer = kJpegDecodeFailed;
  std::size_t offset = 0;
  std::size_t len = std::min(nextChunk(), size);
  std::size_t total = 0;
  std::vector<std::uint8_t> rows;
  bool finished = false;
  int width = 0, height = 0;
  for (int calls = 0; calls < 1000000; ++calls) {
    int produced = 0, w = 0, h = 0, rw = 0, rc = 0;
    answer = DecodeJpegStream(data + offset, static_cast<int>(len), out.data(), outSize,
                                        &produced, &w, &h, &rw, &rc, 0);
    if (produced < 0 || produced > outSize) __builtin_trap();
    total += static_cast<std::size_t>(produced);
    if (w > 0 && h > 0) {
      width = w;
      height = h;
    }
    // A picture the size the targets allow is kept to compare.
    if (rows.size() + static_cast<std::size_t>(produced) <= (std::size_t{1} << 24)) {
      rows.insert(rows.end(), out.data(), out.data() + produced);
    }
    finished = answer == kJpegDecodeFinished;
    if (answer == kJpegDecodeFailed || answer == kJpegDecodeFinished) break;
    if (answer == kJpegDecodeRows || answer == kJpegDecodeNeedInput) {
      if (len == 0) __builtin_trap();  // an ended stream must not ask for more
      offset += len;
      len = std::min(nextChunk(), size - offset);
    } else if (answer != kJpegDecodeOutputFull) {
      __builtin_trap();
    }
  }
  (void)total;
  ResetJpegDecoder();
  if (finished && rows.size() == total) CompareWithLibjpeg(data, size, rows, width, height);
  if (answer == kJpegDecodeFailed) {
    // A stream within the decoder's limits (OwnDecoderLimits.h) that libjpeg reads whole is one
    // the decoder takes, given room for one MCU row of pixels.
    if (fuzzowndecoder::Takes(data, size)) {
      const std::optional<fuzzpixels::Picture> reference =
          fuzzlibjpeg::Decode(data, size, fuzzlibjpeg::Colours::kStreamDecoder);
      if (reference && static_cast<long long>(outSize) >= 32LL * reference->width * reference->channels) {
        fuzzrefusal::Refused("fuzz_jpeg_decoder", "DecodeJpegStream", "kJpegDecodeFailed");
      }
    }
  }
  return 0;
}
