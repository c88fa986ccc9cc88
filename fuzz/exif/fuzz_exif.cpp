// Camera files from outside: the Exif preview reader and its TIFF directory walk.
#include <cstddef>
#include <cstdint>

#include "ImageProcessing/Image.h"
#include "ImageProcessing/JpegFile.h"
#include "ImageProcessing/TiffTagReader.h"
#include "fuzz/FuzzInputFile.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string& path = fuzzinput::Write(data, size);
  CImage image;
  CJpegFile().LoadExifThumbnail(path, &image);
  // The tag reader straight over the input, as TIFF data of exactly its length.
  if (size <= 70000) {
    CTiffTagReader reader(data, static_cast<int>(size));
    WORD type = 0;
    int count = 0;
    const BYTE* value = nullptr;
    for (WORD tag : {WORD{259}, WORD{513}, WORD{0x9000}}) {
      if (reader.FindTag(&type, &count, &value, tag)) {
        volatile BYTE first = value[0];
        (void)first;
      }
    }
  }
  return 0;
}
