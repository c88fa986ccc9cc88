#pragma once
// Drives the decoder over a whole stream in chunks, as the picture files feed it, in the pixel
// order asked for, and keeps every answer and every produced byte: the reference the decoding
// roads of the picture files are compared with.
#include <cstdint>
#include <vector>

#include "ImageProcessing/JpegDecoder.h"

namespace jpegorder {

using Bytes = std::vector<std::uint8_t>;

struct Run {
  std::vector<int> answers;  // answer, produced, width, height, row width, row count per call
  Bytes bytes;               // every byte produced, top row first
  int components = 0;
  int width = 0;
  int height = 0;
  bool finished = false;
};

inline Run Decode(const Bytes& stream, JpegPixelOrder order, std::size_t chunkSize,
                  int outSize = 307200) {
  Run run;
  ResetJpegDecoder();
  Bytes out(static_cast<std::size_t>(outSize));
  std::size_t offset = 0;
  std::size_t len = chunkSize < stream.size() ? chunkSize : stream.size();
  for (int calls = 0; calls < 1000000; ++calls) {
    int produced = 0, w = 0, h = 0, rw = 0, rc = 0;
    const int answer = DecodeJpegStreamInOrder(order, len ? stream.data() + offset : nullptr,
                                               static_cast<int>(len), out.data(), outSize,
                                               &produced, &w, &h, &rw, &rc);
    run.answers.insert(run.answers.end(), {answer, produced, w, h, rw, rc});
    if (w > 0) run.width = w;
    if (h > 0) run.height = h;
    if (rc > 0 && w > 0) run.components = produced / (rc * w);
    if (answer == kJpegDecodeRows || answer == kJpegDecodeOutputFull ||
        answer == kJpegDecodeFinished) {
      run.bytes.insert(run.bytes.end(), out.begin(), out.begin() + produced);
    }
    run.finished = answer == kJpegDecodeFinished;
    if (answer == kJpegDecodeFinished || answer == kJpegDecodeFailed) break;
    if (answer == kJpegDecodeRows || answer == kJpegDecodeNeedInput) {
      offset += len;
      const std::size_t left = stream.size() - offset;
      len = chunkSize < left ? chunkSize : left;
    }
  }
  ResetJpegDecoder();
  return run;
}

}  // namespace jpegorder
