// Writing EFF files: the picture's rows and its mask plane through the program's own encoder.
#include <algorithm>
#include <cstdint>

#include "ImageProcessing/EFFFile.h"
#include "ImageProcessing/Image.h"
#include "ImageProcessing/JpegStreamIO.h"
#include "foundation/Check.h"

using pixelconvert::PageBuffer;

int CEFFFile::Save(const std::string& path, CImage* image) {
  return SaveQuality(path, image, 0, 90);
}

int CEFFFile::SaveRaw(const std::string& path, const BYTE* pixels, const BYTE* maskPlane,
                      int width, int height) {
  return SaveRawQuality(path, pixels, maskPlane, width, height, 0, 90);
}

void CEFFFile::WriteFile(const std::string& path, const BYTE* rows, const BYTE* plane, int width,
                         int height, int sampling, int quality) {
  JpegEncodeParams params;
  params.reserved = 0;
  params.width = width;
  params.height = height;
  params.bitsPerPixel = 24;
  params.tableMode = 1;
  params.sampling = sampling;
  params.quality = quality;
  jpegstream::WriteStream(*this, path, params, rows, plane);
}

int CEFFFile::SaveQuality(const std::string& path, CImage* image, int sampling, int quality) {
  int result = IMG_NOT_AVAILABLE;
  try {
    ClearImageCancel();
    NullCheck(image, 0, __FILE__, __LINE__);
    BoolCheck(image->IsValid(), 0, __FILE__, __LINE__);
    CImage copy;
    BoolCheck(copy.CopyFrom(image), 0, __FILE__, __LINE__);
    // After the flips the first row in memory is the picture's top row, in pixels and mask.
    BoolCheck(copy.FlipVertical(), 0, __FILE__, __LINE__);
    if (copy.HasMask()) {
      BoolCheck(copy.GetMask()->FlipVertical(), 0, __FILE__, __LINE__);
    } else {
      BoolCheck(copy.CreateMask(), 0, __FILE__, __LINE__);
    }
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
    PageBuffer plane(copy.GetMaskPlane());
    if (!plane) throw static_cast<int>(IMG_READ_ERROR);
    if (!SwapRedBlueRows(rows.get(), 3 * width, height)) throw 0;
    WriteFile(path, rows.get(), plane.get(), width, height, sampling, quality);
    result = IMG_OK;
  } catch (int code) {
    if (code != 0) result = code;
  } catch (...) {
    result = IMG_OPEN_FAILED;
  }
  Close();
  return result;
}

int CEFFFile::SaveRawQuality(const std::string& path, const BYTE* pixels, const BYTE* maskPlane,
                             int width, int height, int sampling, int quality) {
  int result = IMG_NOT_AVAILABLE;
  try {
    ClearImageCancel();
    NullCheck(pixels, 0, __FILE__, __LINE__);
    // A size the encoder refuses, checked before the copies are sized from it.
    BoolCheck(IsImageSizeAllowed(width, height), 0, __FILE__, __LINE__);
    const std::int64_t count = std::int64_t{width} * height;
    PageBuffer copy(pixelconvert::AllocBytes(count * 4));
    if (!copy) throw static_cast<int>(IMG_READ_ERROR);
    std::copy(pixels, pixels + count * 4, copy.get());
    if (!FlipRows(copy.get(), width * 4, height)) throw 0;
    PageBuffer rows(BGRXToRGB(copy.get(), width * 4, height, TRUE));
    if (!rows) throw static_cast<int>(IMG_READ_ERROR);
    copy.release();  // freed by the conversion
    PageBuffer plane(pixelconvert::AllocBytes(count));
    if (!plane) throw static_cast<int>(IMG_READ_ERROR);
    if (maskPlane) {
      std::copy(maskPlane, maskPlane + count, plane.get());
      if (!FlipRows(plane.get(), width, height)) throw 0;
    }
    WriteFile(path, rows.get(), plane.get(), width, height, sampling, quality);
    result = IMG_OK;
  } catch (int code) {
    if (code != 0) result = code;
  } catch (...) {
    result = IMG_OPEN_FAILED;
  }
  Close();
  return result;
}
