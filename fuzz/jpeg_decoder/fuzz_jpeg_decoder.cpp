// Feeds DecodeJpegStream hostile streams in chunks of varying sizes, with output buffers of
// varying sizes, the way the picture files drive it. The first two input bytes choose the
// chunking and the output size; the rest is the stream.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "ImageProcessing/JpegDecoder.h"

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
  std::size_t offset = 0;
  std::size_t len = std::min(nextChunk(), size);
  std::size_t total = 0;
  for (int calls = 0; calls < 1000000; ++calls) {
    int produced = 0, w = 0, h = 0, rw = 0, rc = 0;
    const int answer = DecodeJpegStream(data + offset, static_cast<int>(len), out.data(), outSize,
                                        &produced, &w, &h, &rw, &rc, 0);
    if (produced < 0 || produced > outSize) __builtin_trap();
    total += static_cast<std::size_t>(produced);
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
  return 0;
}
