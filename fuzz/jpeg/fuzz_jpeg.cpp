// JPEG files from outside: libjpeg for one and three components, the own decoder for four.
#include <cstddef>
#include <cstdint>

#include "ImageProcessing/Image.h"
#include "ImageProcessing/JpegFile.h"
#include "foundation/MemoryBlock.h"
#include "fuzz/FuzzInputFile.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string& path = fuzzinput::Write(data, size);
  const int limit[2] = {1024, 1024};
  BYTE* pixels = nullptr;
  BYTE* plane = nullptr;
  int dims[2] = {0, 0};
  if (CJpegFile().ReadRaw(path, &pixels, &plane, dims, limit) == IMG_OK) {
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
