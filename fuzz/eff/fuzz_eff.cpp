// EFF files from outside: the header, the main picture with its mask, and the thumbnails.
#include <cstddef>
#include <cstdint>

#include "ImageProcessing/EFFFile.h"
#include "ImageProcessing/Image.h"
#include "foundation/MemoryBlock.h"
#include "fuzz/FuzzInputFile.h"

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
