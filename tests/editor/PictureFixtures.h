#pragma once
// Picture files made at test time for the export and thumbnail tests, and djpeg's reading of
// what they write.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "ImageProcessing/JpegFile.h"
#include "foundation/TempFolders.h"
#include "platform/Codepage.h"
#include "platform/Fs.h"
#include "tests/common/TempFolder.h"
#include "tests/imaging/OutsideReader.h"

namespace picturefixture {

// The Windows form of a file name in the test's folder.
inline std::string TestPath(const std::string& name) {
  return fs::FromNativePath(zuftest::TempFolder() + "/" + name);
}

inline std::string Bytes(const std::string& path) {
  return zuftest::ReadNativeFile(fs::ToNativePath(path));
}

// A CP932 ".usd" file of the given header lines and draw lines; its Windows-form path.
inline std::string WriteUsd(const std::string& name, const std::vector<std::string>& draw,
                            const std::string& paper = "A4",
                            const std::string& margins = "42,42,42,42",
                            const std::string& direction = "Vertical") {
  std::string text = "[HEADER]\r\nHdRevision=02.10\r\nHdDirection=" + direction +
                     "\r\nHdPhysicalPaperSize=" + paper + "\r\nHdMargines=" + margins +
                     "\r\n[PAGE]\r\n";
  for (const std::string& line : draw) text += line + "\r\n";
  std::string bytes;
  EXPECT_TRUE(cp932::FromUtf8(text, &bytes));
  const std::string path = TestPath(name);
  zuftest::WriteNativeFile(fs::ToNativePath(path), bytes);
  return path;
}

// The smooth colour of (x, y), counted from the top, in a w x h gradient: red across, green
// down, blue fixed, so any part of the picture names where it came from.
inline double GradientRed(double x, int w) { return x * 255.0 / (w - 1); }
inline double GradientGreen(double y, int h) { return y * 255.0 / (h - 1); }
constexpr int kGradientBlue = 128;

// A w x h JPEG of that gradient.
inline std::string WriteGradientJpeg(const std::string& name, int w, int h) {
  std::vector<BYTE> p(static_cast<std::size_t>(w) * h * 4);
  for (int row = 0; row < h; ++row) {
    const int y = h - 1 - row;  // bottom-up rows
    const BYTE g = static_cast<BYTE>(std::lround(GradientGreen(y, h)));
    BYTE* q = &p[static_cast<std::size_t>(row) * w * 4];
    for (int x = 0; x < w; ++x, q += 4) {
      q[0] = kGradientBlue;
      q[1] = g;
      q[2] = static_cast<BYTE>(std::lround(GradientRed(x, w)));
    }
  }
  const std::string path = TestPath(name);
  CJpegFile file;
  EXPECT_EQ(file.SaveRaw(path, p.data(), nullptr, w, h), IMG_OK);
  return path;
}

// The user's picture for new photo frames, plain red and far from any sample: a 400 x 400 JPEG
// in the program's folder of it (its Windows form in *folder). False when it cannot be written.
inline bool WriteRedUserPicture(std::string* folder) {
  if (!GetTempInsertFrameImageFolder(folder, TRUE)) return false;
  const int side = 400;
  std::vector<BYTE> red(static_cast<std::size_t>(side) * side * 4);
  for (std::size_t i = 0; i < red.size(); i += 4) red[i + 2] = 255;
  CJpegFile jpeg;
  return jpeg.SaveRaw(*folder + "mine.jpg", red.data(), nullptr, side, side) == IMG_OK;
}

// The mean difference per colour component between a decoded picture and the gradient part
// (left, top, right, bottom in the gradient's pixels) stretched over it.
inline double MeanDifferenceFromGradient(const outsidereader::Rgb& picture, int w, int h,
                                         double left, double top, double right, double bottom) {
  double sum = 0;
  for (int y = 0; y < picture.height; ++y) {
    const double gy = top + (y + 0.5) * (bottom - top) / picture.height;
    for (int x = 0; x < picture.width; ++x) {
      const double gx = left + (x + 0.5) * (right - left) / picture.width;
      const std::uint8_t* px = picture.At(x, y);
      sum += std::fabs(px[0] - GradientRed(gx, w)) + std::fabs(px[1] - GradientGreen(gy, h)) +
             std::fabs(px[2] - kGradientBlue);
    }
  }
  return sum / (3.0 * picture.width * picture.height);
}

// djpeg's reading of a file in Windows form; fails the test when djpeg cannot read it.
inline outsidereader::Rgb Decode(const std::string& path) {
  outsidereader::Rgb rgb = outsidereader::Djpeg(fs::ToNativePath(path));
  EXPECT_TRUE(rgb.ok) << "djpeg could not read " << path;
  return rgb;
}

}  // namespace picturefixture
