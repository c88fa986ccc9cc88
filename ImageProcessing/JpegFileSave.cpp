// Writing JPEG files through the program's own baseline encoder, in bands of 32 rows.
#include <algorithm>
#include <cstdint>

#include "ImageProcessing/Image.h"
#include "ImageProcessing/ImageFailure.h"
#include "ImageProcessing/ImageFileSteps.h"
#include "ImageProcessing/JpegFile.h"
#include "ImageProcessing/JpegStreamIO.h"
#include "foundation/Check.h"

using imagefile::Fail;
using imagefile::Require;

using pixelconvert::PageBuffer;

namespace {

// Packed R, G, B rows from the top row as a three-component stream.
void WriteRgbStream(CImageFile& file, const std::string& path, const BYTE* rows, int width,
                    int height, int sampling, int quality) {
  jpegstream::WriteStream(
      file, path, {.width = width, .height = height, .sampling = sampling, .quality = quality},
      rows, nullptr);
}

}  // namespace

int CJpegFile::Save(const std::string& path, CImage* image) {
  return SaveQuality(path, image, 0, 100);
}

int CJpegFile::SaveRaw(const std::string& path, const BYTE* pixels, const BYTE* maskPlane,
                       int width, int height) {
  return SaveRawQuality(path, pixels, maskPlane, width, height, 0, 100);
}

int CJpegFile::SaveQuality(const std::string& path, CImage* image, int sampling, int quality) {
  const int result = imagefile::RunOperation(IMG_NOT_AVAILABLE, IMG_OPEN_FAILED, [&] {
    Require(image != nullptr, 0);
    Require(image->IsValid(), 0);
    CImage copy;
    Require(copy.CopyFrom(image), 0);
    // After the flip the first row in memory is the picture's top row.
    Require(copy.FlipVertical(), 0);
    const int width = copy.GetWidth();
    const int height = copy.GetHeight();
    PageBuffer rows = imagefile::PackedRows24(copy);
    if (!SwapRedBlueRows(rows.get(), 3 * width, height)) Fail(0);
    WriteRgbStream(*this, path, rows.get(), width, height, sampling, quality);
  });
  Close();
  return result;
}

int CJpegFile::SaveRawQuality(const std::string& path, const BYTE* pixels,
                              const BYTE* /*maskPlane*/, int width, int height, int sampling,
                              int quality) {
  const int result = imagefile::RunOperation(IMG_NOT_AVAILABLE, IMG_OPEN_FAILED, [&] {
    Require(pixels != nullptr, 0);
    // A size the encoder refuses, checked before the copy is sized from it.
    Require(IsImageSizeAllowed(width, height), 0);
    const std::int64_t bytes = std::int64_t{width} * height * 4;
    PageBuffer copy(pixelconvert::AllocBytes(bytes));
    if (!copy) Fail(IMG_READ_ERROR);
    std::copy(pixels, pixels + bytes, copy.get());
    if (!FlipRows(copy.get(), width * 4, height)) Fail(0);
    PageBuffer rows(BGRXToRGB(copy.get(), width * 4, height, TRUE));
    if (!rows) Fail(IMG_READ_ERROR);
    copy.release();  // freed by the conversion
    WriteRgbStream(*this, path, rows.get(), width, height, sampling, quality);
  });
  Close();
  return result;
}
