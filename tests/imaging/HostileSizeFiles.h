#pragma once
// Tiny files that claim huge pictures, shared by the picture tests and the load benchmark:
// a reader must refuse them from their length, never allocate and fill what they claim.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include <jpeglib.h>
#include <tiffio.h>

namespace hostilesize {

using Bytes = std::vector<std::uint8_t>;

inline void Put16(Bytes& b, std::size_t at, std::uint32_t v) {
  b[at] = static_cast<std::uint8_t>(v);
  b[at + 1] = static_cast<std::uint8_t>(v >> 8);
}
inline void Put32(Bytes& b, std::size_t at, std::uint32_t v) {
  Put16(b, at, v);
  Put16(b, at + 2, v >> 16);
}

// 118 bytes: the two headers and 64 bytes of 24-bit rows for a 16384 x 16384 picture.
inline Bytes TinyBmp() {
  Bytes b(118, 0);
  b[0] = 'B';
  b[1] = 'M';
  Put32(b, 2, 118);
  Put32(b, 10, 54);
  Put32(b, 14, 40);
  Put32(b, 18, 16384);
  Put32(b, 22, 16384);
  Put16(b, 26, 1);
  Put16(b, 28, 24);
  for (std::size_t i = 54; i < b.size(); ++i) b[i] = static_cast<std::uint8_t>(i);
  return b;
}

// A small baseline JPEG whose coded data end a few bytes into the scan, its frame header changed
// to 16384 x 16384 unless ownSize: a couple of hundred bytes.
inline Bytes TinyJpeg(bool ownSize = false) {
  jpeg_compress_struct info;
  jpeg_error_mgr err;
  info.err = jpeg_std_error(&err);
  jpeg_create_compress(&info);
  unsigned char* mem = nullptr;
  unsigned long size = 0;
  jpeg_mem_dest(&info, &mem, &size);
  info.image_width = 16;
  info.image_height = 16;
  info.input_components = 1;
  info.in_color_space = JCS_GRAYSCALE;
  jpeg_set_defaults(&info);
  jpeg_start_compress(&info, TRUE);
  std::uint8_t row[16];
  for (int x = 0; x < 16; ++x) row[x] = static_cast<std::uint8_t>(x * 16);
  while (info.next_scanline < info.image_height) {
    JSAMPROW r = row;
    jpeg_write_scanlines(&info, &r, 1);
  }
  jpeg_finish_compress(&info);
  Bytes out(mem, mem + size);
  jpeg_destroy_compress(&info);
  std::free(mem);
  // Cut the scan after its first bytes, and the end marker with it.
  std::size_t i = 2;
  while (i + 4 <= out.size()) {
    const int marker = out[i + 1];
    const std::size_t len = (static_cast<std::size_t>(out[i + 2]) << 8) | out[i + 3];
    if (marker == 0xC0 && !ownSize) {
      out[i + 5] = out[i + 7] = 0x40;  // height and width 0x4000
      out[i + 6] = out[i + 8] = 0x00;
    }
    if (marker == 0xDA) {
      out.resize(i + 2 + len + 8);
      break;
    }
    i += 2 + len;
  }
  return out;
}

// 8 MB of uncompressed grey rows under a header claiming 256 x 1,000,000 pixels in one strip.
inline bool WriteTinyTiff(const std::string& native) {
  TIFF* tif = TIFFOpen(native.c_str(), "w");
  if (!tif) return false;
  constexpr std::uint32_t kWidth = 256, kHeight = 1000000;
  TIFFSetField(tif, TIFFTAG_IMAGEWIDTH, kWidth);
  TIFFSetField(tif, TIFFTAG_IMAGELENGTH, kHeight);
  TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, 8);
  TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, 1);
  TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_MINISBLACK);
  TIFFSetField(tif, TIFFTAG_COMPRESSION, COMPRESSION_NONE);
  TIFFSetField(tif, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
  TIFFSetField(tif, TIFFTAG_ROWSPERSTRIP, kHeight);
  std::vector<std::uint8_t> data(8u << 20, 0x80);
  const bool ok = TIFFWriteRawStrip(tif, 0, data.data(), static_cast<tmsize_t>(data.size())) > 0;
  TIFFClose(tif);
  return ok;
}

}  // namespace hostilesize
