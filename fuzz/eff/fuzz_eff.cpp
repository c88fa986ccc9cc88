// EFF files from outside: the header, the main picture with its mask, and the thumbnails. The
// file is a JPEG stream; the main picture read whole, colours and mask, must be what libjpeg
// makes of that stream (LibjpegReference.h) within kTolerance.
#include <cstddef>
#include <cstdint>
#include <optional>

#include "ImageProcessing/EFFFile.h"
#include "ImageProcessing/Image.h"
#include "foundation/MemoryBlock.h"
#include "fuzz/FuzzInputFile.h"
#include "fuzz/LibjpegReference.h"
#include "fuzz/PixelCompare.h"

namespace {

// The reader's own decoder and libjpeg differ in their inverse transforms, rounding and chroma
// upsampling; a sample may differ by this much (3 was the most seen over the seeds and their
// mutations). A swapped channel, a shifted row or a lost mask differs by far more in pictures
// with any detail.
constexpr int kTolerance = 8;

// libjpeg's inks and mask as the reader gives them: red, green, blue (255 minus the inks) and
// the mask.
fuzzpixels::Picture AsColoursAndMask(fuzzpixels::Picture inks) {
  for (std::size_t i = 0; i < inks.samples.size(); ++i) {
    if (i % 4 != 3) inks.samples[i] = static_cast<std::uint8_t>(255 - inks.samples[i]);
  }
  return inks;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string& path = fuzzinput::Write(data, size);
  // The limit keeps each run small; the readers' own ceiling is tested by the unit tests.
  const int limit[2] = {1024, 1024};
  EffHeader header;
  CEFFFile().ReadHeader(path, &header);
  BYTE* pixels = nullptr;
  BYTE* plane = nullptr;
  int dims[2] = {0, 0};
  if (CEFFFile().ReadRaw(path, &pixels, &plane, dims, limit) == IMG_OK) {
    const std::optional<fuzzpixels::Picture> reference =
        fuzzlibjpeg::Decode(data, size, fuzzlibjpeg::Colours::kStreamDecoder, long{limit[0]} * limit[1]);
    // Larger pictures come scaled down to the limit.
    if (reference && reference->channels == 4 && reference->width <= limit[0] && reference->height <= limit[1]) {
      fuzzpixels::Compare("fuzz_eff", "ReadRaw", fuzzpixels::FromBottomUpBgr(pixels, plane, dims[0], dims[1]),
                          AsColoursAndMask(*reference), kTolerance);
    }
    FreeVirtualMemory(pixels);
    FreeVirtualMemory(plane);
    CImage image;
    CEFFFile().Load(path, &image);
    CImage fitted;
    double scale = 0;
    CEFFFile().LoadFitted(path, &fitted, 48, 32, dims, &scale, 0, FALSE, limit);
  }
  for (int index = 0; index < 3; ++index) {
    CImage thumbnail;
    EffThumbnailInfo info;
    CEFFFile().LoadThumbnail(path, index, &thumbnail, &info);
  }
  return 0;
}
