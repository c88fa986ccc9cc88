// TIFF files from outside, through libtiff's RGBA road.
#include <cstddef>
#include <cstdint>

#include "ImageProcessing/TIFFFile.h"
#include "foundation/MemoryBlock.h"
#include "fuzz/FuzzInputFile.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string& path = fuzzinput::Write(data, size);
  const int limit[2] = {1024, 1024};
  BYTE* pixels = nullptr;
  BYTE* plane = nullptr;
  int dims[2] = {0, 0};
  if (CTiffFile().ReadRaw(path, &pixels, &plane, dims, limit) == IMG_OK) {
    FreeVirtualMemory(pixels);
    FreeVirtualMemory(plane);
  }
  return 0;
}
