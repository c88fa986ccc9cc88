// JPEG files from outside: libjpeg for one and three components, the own decoder for four. The
// pixels of a one- or three-component picture read whole must be the ones a decoding of the
// file's own with libjpeg gives (LibjpegReference.h), within kTolerance; the four-component
// road's pixels are compared in fuzz_jpeg_decoder.
#include <cstddef>
#include <cstdint>
#include <optional>

#include "ImageProcessing/Image.h"
#include "ImageProcessing/JpegFile.h"
#include "foundation/MemoryBlock.h"
#include "fuzz/FuzzInputFile.h"
#include "fuzz/LibjpegReference.h"
#include "fuzz/PixelCompare.h"

namespace {

// The same library reads both: only the rows' way into the reader's buffer differs, so any
// sample differs by nothing.
constexpr int kTolerance = 0;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string& path = fuzzinput::Write(data, size);
  const int limit[2] = {1024, 1024};
  BYTE* pixels = nullptr;
  BYTE* plane = nullptr;
  int dims[2] = {0, 0};
  if (CJpegFile().ReadRaw(path, &pixels, &plane, dims, limit) == IMG_OK) {
    const std::optional<fuzzpixels::Picture> reference =
        fuzzlibjpeg::Decode(data, size, fuzzlibjpeg::Colours::kLibrary, long{limit[0]} * limit[1]);
    // Larger pictures come scaled down to the limit.
    if (reference && reference->width <= limit[0] && reference->height <= limit[1]) {
      fuzzpixels::Compare("fuzz_jpeg", "ReadRaw", fuzzpixels::FromBottomUpBgr(pixels, nullptr, dims[0], dims[1]),
                          *reference, kTolerance);
    }
    FreeVirtualMemory(pixels);
    FreeVirtualMemory(plane);
    CImage image;
    CJpegFile().Load(path, &image);
    CImage fitted;
    double scale = 0;
    CJpegFile().LoadFitted(path, &fitted, 40, 30, dims, &scale, 0, FALSE, limit);
  }
  return 0;
}
