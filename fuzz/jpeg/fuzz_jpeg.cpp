// JPEG files from outside, on every read road: the raw read, the raw read by rows, the image
// load, the fitted loads and the decode from memory. libjpeg reads one- and three-component
// pictures, the own streaming decoder four-component ones and the memory decode. Each picture
// must be what a decoding of the file's own with libjpeg gives (LibjpegReference.h): exactly
// where the reader uses libjpeg too; within kDecoderTolerance where the own decoder reads,
// four components then turned into colours by the four-channel rule (Inks below). The fitted
// loads must also give the picture's size and scale, and a picture past the limit is not read.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include "ImageProcessing/Image.h"
#include "ImageProcessing/JpegFile.h"
#include "foundation/MemoryBlock.h"
#include "fuzz/FuzzInputFile.h"
#include "fuzz/ImageCompare.h"
#include "fuzz/LibjpegReference.h"
#include "fuzz/OwnDecoderLimits.h"
#include "fuzz/PixelCompare.h"
#include "fuzz/Refusal.h"

namespace {

// The same library reads both: only the rows' way into the reader's buffer differs.
constexpr int kLibraryTolerance = 0;
// The own decoder's inverse transform and rounding against libjpeg's (3 was the most seen over
// the picture targets' seeds and their mutations), and one more for the four-channel rule's
// truncation.
constexpr int kDecoderTolerance = 9;

// libjpeg's inks of a four-component stream as colours: each colour sample p = 255 - ink and
// the fourth sample k give (p / 255 x k / 255 + 1 - k / 255) taken from 1, times 255.
fuzzpixels::Picture Inks(const fuzzpixels::Picture& inks) {
  fuzzpixels::Picture out(inks.width, inks.height, 3);
  for (int y = 0; y < inks.height; ++y) {
    for (int x = 0; x < inks.width; ++x) {
      const double k = inks.At(x, y, 3) / 255.0;
      for (int c = 0; c < 3; ++c) {
        const double p = (255 - inks.At(x, y, c)) / 255.0;
        const double v = std::min(1.0, p * k + (1.0 - k));
        out.At(x, y, c) = static_cast<std::uint8_t>(static_cast<int>((1.0 - v) * 255.0));
      }
    }
  }
  return out;
}

// Takes the rows a by-rows read hands over, top row first.
class Rows : public ImageRowSink {
 public:
  bool Begin(int width, int height) noexcept override {
    if (width <= 0 || height <= 0 || static_cast<long long>(width) * height > 1 << 22) return false;
    width_ = width;
    height_ = height;
    pixels_.assign(static_cast<std::size_t>(width) * height * 4, 0);
    done_.assign(static_cast<std::size_t>(height), false);
    return true;
  }
  BYTE* Row(int y) noexcept override { return pixels_.data() + static_cast<std::size_t>(y) * width_ * 4; }
  bool RowDone(int y) noexcept override {
    if (y < 0 || y >= height_ || done_[static_cast<std::size_t>(y)]) bad_ = true;
    else done_[static_cast<std::size_t>(y)] = true;
    return true;
  }
  // Red, green, blue, top row first; nothing when a row came twice, out of range or never.
  std::optional<fuzzpixels::Picture> Picture() const {
    if (bad_ || width_ == 0) return std::nullopt;
    for (const bool d : done_) {
      if (!d) return std::nullopt;
    }
    fuzzpixels::Picture p(width_, height_, 3);
    for (int y = 0; y < height_; ++y) {
      for (int x = 0; x < width_; ++x) {
        const BYTE* px = &pixels_[(static_cast<std::size_t>(y) * width_ + x) * 4];
        p.At(x, y, 0) = px[2];
        p.At(x, y, 1) = px[1];
        p.At(x, y, 2) = px[0];
      }
    }
    return p;
  }

 private:
  int width_ = 0, height_ = 0;
  std::vector<BYTE> pixels_;
  std::vector<bool> done_;
  bool bad_ = false;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string& path = fuzzinput::Write(data, size);
  const int limit[2] = {1024, 1024};
  BYTE* pixels = nullptr;
  BYTE* plane = nullptr;
  int dims[2] = {0, 0};
  // One and three components by libjpeg's own colours, four by the stream decoder's.
  std::optional<fuzzpixels::Picture> reference = fuzzlibjpeg::Decode(data, size, fuzzlibjpeg::Colours::kLibrary);
  int tolerance = kLibraryTolerance;
  if (!reference) {
    const std::optional<fuzzpixels::Picture> inks = fuzzlibjpeg::Decode(data, size, fuzzlibjpeg::Colours::kStreamDecoder);
    if (inks && inks->channels == 4) reference = Inks(*inks);
    tolerance = kDecoderTolerance;
  }
  const int rawRead = CJpegFile().ReadRaw(path, &pixels, &plane, dims, limit);
  if (rawRead != IMG_OK) {
    // A stream libjpeg reads without a warning, within the limit, is a picture to read; one of
    // four components when it is within the own decoder's limits too.
    if (reference && reference->width <= limit[0] && reference->height <= limit[1] &&
        (tolerance == kLibraryTolerance || fuzzowndecoder::Takes(data, size))) {
      fuzzrefusal::RefusedPicture("fuzz_jpeg", "ReadRaw", rawRead);
    }
    return 0;
  }
  const int width = dims[0], height = dims[1];
  const fuzzpixels::Picture* ref = reference ? &*reference : nullptr;
  const fuzzpixels::Picture raw = fuzzpixels::FromBottomUpBgr(pixels, nullptr, width, height);
  if (ref) fuzzpixels::Compare("fuzz_jpeg", "ReadRaw", raw, *ref, tolerance);
  // A photo's plane is opaque throughout.
  for (std::size_t i = 0; i < static_cast<std::size_t>(width) * height; ++i) {
    if (plane[i] != 0) fuzzimage::Fault("fuzz_jpeg", "ReadRaw's plane is not opaque");
  }
  FreeVirtualMemory(pixels);
  FreeVirtualMemory(plane);

  // By rows: ReadRaw's picture and size, or, for four components, only whole.
  Rows sink;
  bool wholeOnly = false;
  int rowsSize[2] = {0, 0};
  const int byRows = CJpegFile().ReadRawRows(path, limit, rowsSize, sink, &wholeOnly);
  if (byRows == IMG_OK) {
    const std::optional<fuzzpixels::Picture> rows = sink.Picture();
    if (!rows || rowsSize[0] != width || rowsSize[1] != height) {
      fuzzimage::Fault("fuzz_jpeg", "ReadRawRows did not hand over every row once, at ReadRaw's size");
    }
    fuzzpixels::Compare("fuzz_jpeg", "ReadRawRows", *rows, raw, 0);
  } else if (!(byRows == IMG_UNSUPPORTED && wholeOnly)) {
    fuzzimage::Fault("fuzz_jpeg", "ReadRawRows refuses a picture ReadRaw reads");
  }

  CImage image;
  const int loaded = CJpegFile().Load(path, &image);
  if (loaded != IMG_OK) fuzzrefusal::RefusedPicture("fuzz_jpeg", "Load, of a picture ReadRaw reads,", loaded);
  fuzzimage::CompareLoad("fuzz_jpeg", image, ref, tolerance);
  fuzzimage::CheckFittedLoads<CJpegFile>("fuzz_jpeg", path, width, height, ref, limit, tolerance,
                                         fuzzimage::Placement::Mirrored);
  const int smaller[2] = {width, height - 1};
  fuzzimage::CheckFittedLoads<CJpegFile>("fuzz_jpeg", path, width, height, ref, smaller, tolerance,
                                         fuzzimage::Placement::Mirrored);

  // The memory decode takes three-component baseline streams, by the own decoder.
  CImage decoded;
  if (size <= 1 << 20 && CJpegFile().DecodeMemory(data, static_cast<int>(size), &decoded) == 1) {
    const std::optional<fuzzpixels::Picture> colours =
        fuzzlibjpeg::Decode(data, size, fuzzlibjpeg::Colours::kStreamDecoder);
    if (colours && colours->channels == 3) {
      fuzzpixels::Compare("fuzz_jpeg", "DecodeMemory", fuzzimage::FromImage(decoded, false), *colours,
                          kDecoderTolerance);
    }
  }
  return 0;
}
