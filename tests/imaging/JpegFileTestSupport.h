#pragma once
// Helpers of the JPEG, Exif and EFF picture-file tests: pictures made with libjpeg and with our
// encoder, files in the test's folder, and pixel access to loaded images.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include <jpeglib.h>

#include "ImageProcessing/Image.h"
#include "tests/imaging/ImageFileTestSupport.h"
#include "tests/imaging/JpegTestUtil.h"

namespace jpegfiletest {

using Bytes = std::vector<std::uint8_t>;

// A picture of one colour, R, G, B rows.
inline Bytes Solid(int w, int h, int r, int g, int b) {
  Bytes rgb(static_cast<std::size_t>(w) * h * 3);
  for (std::size_t i = 0; i < rgb.size(); i += 3) {
    rgb[i] = static_cast<std::uint8_t>(r);
    rgb[i + 1] = static_cast<std::uint8_t>(g);
    rgb[i + 2] = static_cast<std::uint8_t>(b);
  }
  return rgb;
}

// libjpeg's encode of samples with the given colour space (greyscale, CMYK) and components.
inline Bytes LibEncodeSpace(const Bytes& samples, int w, int h, J_COLOR_SPACE space,
                            int components, bool progressive = false) {
  return jpegtest::LibEncodeSamples(samples, w, h, space, components, [&](jpeg_compress_struct& info) {
    jpeg_set_quality(&info, 95, TRUE);
    if (progressive) jpeg_simple_progression(&info);
  });
}

// The bytes of a file in the test folder (native name).
inline Bytes FileBytes(const std::string& name) {
  return imagetest::ReadBytes(imagetest::NativeFile(name));
}

inline bool FileExistsNative(const std::string& name) {
  fs::FileInfo info;
  return fs::GetFileInfo(fs::FromNativePath(imagetest::NativeFile(name)), &info);
}

// The path, in the program's form, of a not yet existing file in the test folder.
inline std::string PathOf(const std::string& name) {
  return fs::FromNativePath(imagetest::NativeFile(name));
}

// An image's pixels as top-down B, G, R, mask quadruples.
struct Pixels {
  int width = 0;
  int height = 0;
  Bytes bgra;  // bottom-up, as the image holds them
  const std::uint8_t* At(int x, int y) const {
    return &bgra[(static_cast<std::size_t>(height - 1 - y) * width + x) * 4];
  }
};

inline Pixels PixelsOf(const CImage& image) {
  Pixels p;
  p.width = image.GetWidth();
  p.height = image.GetHeight();
  p.bgra = imagetest::Take(image.GetBGRA(), static_cast<std::size_t>(p.width) * p.height * 4);
  return p;
}

inline bool Near(int a, int b, int tolerance) { return std::abs(a - b) <= tolerance; }

// The pixels of a picture saved by our encoder in a JPEG or EFF stream, decoded by libjpeg.
inline jpegtest::Decoded OutsideDecode(const Bytes& stream) { return jpegtest::LibDecode(stream); }

}  // namespace jpegfiletest
