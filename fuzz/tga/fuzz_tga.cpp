// Targa files from outside: the raw read and the image load. This machine has no other Targa
// decoder, so the pixels and the fourth bytes of a picture read (raw), and the pixels of the
// image loaded (which has no mask), are compared with a decoding of the target's own
// (OwnReading below), exactly.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include "ImageProcessing/Image.h"
#include "ImageProcessing/TGAFile.h"
#include "foundation/MemoryBlock.h"
#include "fuzz/FuzzInputFile.h"
#include "fuzz/ImageCompare.h"
#include "fuzz/PixelCompare.h"
#include "fuzz/Refusal.h"

namespace {

// The picture by the format alone: an 18-byte header (id length, colour map type, image type 2
// uncompressed or 10 run-length coded true colour, the colour map's length and entry size,
// width, height, 24 or 32 bits a pixel, the descriptor whose bit 4 stores pixels from the
// right and bit 5 rows from the top), the id and any colour map, then blue, green, red (and a
// fourth byte) per pixel, coded in packets that may run on over rows. Red, green, blue and the
// fourth byte (0 for 24 bits), top row first; nothing when the file is not of that form or
// stops short.
std::optional<fuzzpixels::Picture> OwnReading(const std::uint8_t* d, std::size_t size) {
  if (size < 18) return std::nullopt;
  const int type = d[2], depth = d[16], descriptor = d[17];
  const int width = d[12] | d[13] << 8, height = d[14] | d[15] << 8;
  if ((type != 2 && type != 10) || (depth != 24 && depth != 32) || width == 0 || height == 0) return std::nullopt;
  std::size_t at = 18 + d[0];
  if (d[1] == 1) at += static_cast<std::size_t>(d[5] | d[6] << 8) * ((d[7] + 7) / 8);
  const int bytes = depth / 8;
  std::vector<std::uint8_t> stored;  // pixels in file order, four bytes each
  const std::size_t count = static_cast<std::size_t>(width) * height;
  const auto pixel = [&](std::size_t from) {
    for (int c = 0; c < 4; ++c) stored.push_back(c < bytes ? d[from + c] : 0);
  };
  while (stored.size() < count * 4) {
    if (type == 2) {
      if (at + bytes > size) return std::nullopt;
      pixel(at);
      at += bytes;
      continue;
    }
    if (at >= size) return std::nullopt;
    const int head = d[at++], n = (head & 0x7F) + 1;
    for (int i = 0; i < n && stored.size() < count * 4; ++i) {
      const std::size_t from = head & 0x80 ? at : at + static_cast<std::size_t>(i) * bytes;
      if (from + bytes > size) return std::nullopt;
      pixel(from);
    }
    at += head & 0x80 ? bytes : static_cast<std::size_t>(n) * bytes;
  }
  fuzzpixels::Picture p(width, height, 4);
  for (int row = 0; row < height; ++row) {
    for (int col = 0; col < width; ++col) {
      const std::uint8_t* s = &stored[(static_cast<std::size_t>(row) * width + col) * 4];
      const int x = descriptor & 0x10 ? width - 1 - col : col;
      const int y = descriptor & 0x20 ? row : height - 1 - row;
      p.At(x, y, 0) = s[2];
      p.At(x, y, 1) = s[1];
      p.At(x, y, 2) = s[0];
      p.At(x, y, 3) = s[3];
    }
  }
  return p;
}

// Whether the reader is to take the file: a picture OwnReading reads whole, without an id or a
// colour map (this reader takes neither), within the limit asked.
bool ReaderTakes(const std::uint8_t* d, std::size_t size, const std::optional<fuzzpixels::Picture>& own,
                 const int* limit) {
  return own && size >= 18 && d[0] == 0 && d[1] == 0 && own->width <= limit[0] && own->height <= limit[1];
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string& path = fuzzinput::Write(data, size);
  const int limit[2] = {2048, 2048};
  BYTE* pixels = nullptr;
  BYTE* plane = nullptr;
  int dims[2] = {0, 0};
  const std::optional<fuzzpixels::Picture> own = OwnReading(data, size);
  const int raw = CTargaFile().ReadRaw(path, &pixels, &plane, dims, limit);
  if (raw != IMG_OK) {
    if (ReaderTakes(data, size, own, limit)) fuzzrefusal::RefusedPicture("fuzz_tga", "ReadRaw", raw);
    return 0;
  }
  if (!own) fuzzimage::Fault("fuzz_tga", "ReadRaw reads a picture the file does not hold whole");
  fuzzpixels::Compare("fuzz_tga", "ReadRaw", fuzzpixels::FromBottomUpBgr(pixels, plane, dims[0], dims[1]), *own, 0);
  FreeVirtualMemory(pixels);
  FreeVirtualMemory(plane);
  CImage image;
  const int loaded = CTargaFile().Load(path, &image);
  if (loaded != IMG_OK) fuzzrefusal::RefusedPicture("fuzz_tga", "Load, of a picture ReadRaw reads,", loaded);
  const fuzzpixels::Picture colours = fuzzpixels::WithoutFourth(*own);
  fuzzimage::CompareLoad("fuzz_tga", image, &colours, 0);
  return 0;
}
