// Bitmap files from outside: the raw reads, the work-file read and the image loads.
#include <cstddef>
#include <cstdint>

#include "ImageProcessing/BMPFile.h"
#include "ImageProcessing/Image.h"
#include "foundation/MemoryBlock.h"
#include "fuzz/FuzzInputFile.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string& path = fuzzinput::Write(data, size);
  // The limit keeps each run small; the readers' own ceiling is tested by the unit tests.
  const int limit[2] = {2048, 2048};
  BYTE* pixels = nullptr;
  BYTE* plane = nullptr;
  int dims[2] = {0, 0};
  const int raw = CBMPFile().ReadRaw(path, &pixels, &plane, dims, limit);
  if (raw == IMG_OK) {
    FreeVirtualMemory(pixels);
    FreeVirtualMemory(plane);
    CImage image;
    CBMPFile().Load(path, &image);
    CImage fitted;
    double scale = 0;
    CBMPFile().LoadFitted(path, &fitted, 64, 48, dims, &scale, 0, FALSE, limit);
  }
  BYTE* rows = nullptr;
  if (CBMPFile().ReadRaw32(path, &rows, dims) == IMG_OK) {
    FreeVirtualMemory(rows);
    if (static_cast<std::int64_t>(dims[0]) * dims[1] <= 2048 * 2048) {
      CImage image;
      CBMPFile().LoadWithAlpha(path, &image);
    }
  }
  return 0;
}
