// Targa files from outside: the raw read and the image load.
#include <cstddef>
#include <cstdint>

#include "ImageProcessing/Image.h"
#include "ImageProcessing/TGAFile.h"
#include "foundation/MemoryBlock.h"
#include "fuzz/FuzzInputFile.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string& path = fuzzinput::Write(data, size);
  const int limit[2] = {2048, 2048};
  BYTE* pixels = nullptr;
  BYTE* plane = nullptr;
  int dims[2] = {0, 0};
  if (CTargaFile().ReadRaw(path, &pixels, &plane, dims, limit) == IMG_OK) {
    FreeVirtualMemory(pixels);
    FreeVirtualMemory(plane);
    CImage image;
    CTargaFile().Load(path, &image);
  }
  return 0;
}
