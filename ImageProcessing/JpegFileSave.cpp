// Writing JPEG files through the program's own baseline encoder, in bands of 32 rows.
#include <algorithm>
#include <cstdint>

#include "ImageProcessing/Image.h"
#include "ImageProcessing/JpegFile.h"
#include "ImageProcessing/JpegStreamIO.h"
#include "foundation/Check.h"

using pixelconvert::PageBuffer;

namespace {

JpegEncodeParams MakeParams(int width, int height, int sampling, int quality) {
  JpegEncodeParams params;
  params.reserved = 0;
  params.width = width;
  params.height = height;
  params.bitsPerPixel = 24;
  params.tableMode = 1;
  params.sampling = sampling;
  params.quality = quality;
  return params;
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
  int result = IMG_NOT_AVAILABLE;
  try {
    ClearImageCancel();
    NullCheck(image, 0, __FILE__, __LINE__);
    BoolCheck(image->IsValid(), 0, __FILE__, __LINE__);
    CImage copy;
    BoolCheck(copy.CopyFrom(image), 0, __FILE__, __LINE__);
    // After the flip the first row in memory is the picture's top row.
    BoolCheck(copy.FlipVertical(), 0, __FILE__, __LINE__);
    const int width = copy.GetWidth();
    const int height = copy.GetHeight();
    PageBuffer rows(copy.GetBits24());
    if (!rows) throw static_cast<int>(IMG_READ_ERROR);
    const int stride = WidthBytes(3 * width);
    if (stride != 3 * width) {
      BYTE* packed = PackRows(rows.get(), 3 * width, stride, height, TRUE);
      if (!packed) throw static_cast<int>(IMG_READ_ERROR);
      rows.release();  // freed by PackRows
      rows.reset(packed);
    }
    if (!SwapRedBlueRows(rows.get(), 3 * width, height)) throw 0;
    jpegstream::WriteStream(*this, path, MakeParams(width, height, sampling, quality), rows.get(),
                            nullptr);
    result = IMG_OK;
  } catch (int code) {
    if (code != 0) result = code;
  } catch (...) {
    result = IMG_OPEN_FAILED;
  }
  Close();
  return result;
}

int CJpegFile::SaveRawQuality(const std::string& path, const BYTE* pixels,
                              const BYTE* /*maskPlane*/, int width, int height, int sampling,
                              int quality) {
  int result = IMG_NOT_AVAILABLE;
  try {
    ClearImageCancel();
    NullCheck(pixels, 0, __FILE__, __LINE__);
    // A size the encoder refuses, checked before the copy is sized from it.
    BoolCheck(IsImageSizeAllowed(width, height), 0, __FILE__, __LINE__);
    const std::int64_t bytes = std::int64_t{width} * height * 4;
    PageBuffer copy(pixelconvert::AllocBytes(bytes));
    if (!copy) throw static_cast<int>(IMG_READ_ERROR);
    std::copy(pixels, pixels + bytes, copy.get());
    if (!FlipRows(copy.get(), width * 4, height)) throw 0;
    PageBuffer rows(BGRXToRGB(copy.get(), width * 4, height, TRUE));
    if (!rows) throw static_cast<int>(IMG_READ_ERROR);
    copy.release();  // freed by the conversion
    jpegstream::WriteStream(*this, path, MakeParams(width, height, sampling, quality), rows.get(),
                            nullptr);
    result = IMG_OK;
  } catch (int code) {
    if (code != 0) result = code;
  } catch (...) {
    result = IMG_OPEN_FAILED;
  }
  Close();
  return result;
}
