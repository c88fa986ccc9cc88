// Bitmap files to and from images. Every reading road decodes the pixel data with the same
// converters, so Load, LoadFitted and ReadRaw give the same picture.
#include <algorithm>
#include <cstring>

#include "ImageProcessing/BMPFile.h"
#include "ImageProcessing/Image.h"
#include "ImageProcessing/ImageFailure.h"
#include "ImageProcessing/ImageFileSteps.h"
#include "ImageProcessing/PixelConvert.h"
#include "foundation/Check.h"

using imagefile::Fail;
using imagefile::Require;

using pixelconvert::PageBuffer;

namespace {

constexpr int kInfoHeaderBytes = 40;

// The image's bitmap as 8-bit index rows (padded to 4 bytes, bottom-up) with a 256-entry
// table, for bitmaps of 8 bits per pixel or fewer.
bool FetchIndexRows(CImage* image, int width, int height, BYTE* rows, RGBQUAD* table) {
  // CopyBitmap hands over a bitmap that this function must delete. The null check is the one early
  // return, so DeleteObject below is reached on every other path.
  HBITMAP copy = image->CopyBitmap();
  if (!copy) return false;
  const int bpp = copy->BitsPerPixel();
  const int stride = CImageFile::WidthBytes(width);
  const auto& palette = copy->Palette();
  // Entries beyond the palette are left as the caller set them, so the caller passes a zeroed
  // table.
  for (std::size_t i = 0; i < palette.size() && i < 256; ++i) table[i] = palette[i];
  const BYTE* bits = copy->Bits();
  // bpp must divide 8: 1 gives 8 pixels a byte and mask 1, 4 gives 2 and mask 15, 8 gives 1 and
  // mask 255. Above 8, perByte would be 0 and the division below would fail, so Save comes here
  // only for indexed bitmaps.
  const int perByte = 8 / bpp;
  const int mask = (1 << bpp) - 1;
  // Bitmap rows are bottom-up in memory, as the file wants them.
  for (int y = 0; y < height; ++y) {
    const BYTE* src = bits + static_cast<std::int64_t>(y) * copy->Stride();
    BYTE* dst = rows + static_cast<std::int64_t>(y) * stride;
    for (int x = 0; x < width; ++x) {
      // The leftmost pixel sits in the highest bits. At 4 bits, x = 0 shifts by 4 and x = 1 by 0;
      // at 1 bit, x = 10 reads byte 1 shifted by 8 - 3 = 5.
      const int shift = 8 - bpp * (x % perByte + 1);
      dst[x] = static_cast<BYTE>((src[x / perByte] >> shift) & mask);
    }
  }
  DeleteObject(copy);
  return true;
}

}  // namespace

int CBMPFile::Load(const std::string& path, CImage* image) {
  const int result = imagefile::RunOperation(IMG_FAILED, IMG_READ_ERROR, [&] {
    Picture picture;
    // The three nulls stand where LoadFitted passes its size limit and its size and scale outputs,
    // so this load sets no limit.
    ReadPicture(path, picture, nullptr, nullptr, nullptr);
    CanContinue(__FILE__, __LINE__);
    PageBuffer pixels(DecodePicture(picture));
    if (!pixels) Fail(IMG_NO_MEMORY);
    PutPixels(image, pixels.get(), picture.Header().biWidth, picture.Header().biHeight);
  });
  // Closing outside the operation covers failed reads as well as good ones.
  Close();
  return result;
}

int CBMPFile::LoadFitted(const std::string& path, CImage* image, int targetWidth,
                         int targetHeight, int* outSize, double* outScale, COLORREF background,
                         BOOL fitSize, const int* maxSize) {
  const int result = imagefile::RunOperation(IMG_FAILED, IMG_READ_ERROR, [&] {
    Picture picture;
    ReadPicture(path, picture, maxSize, outSize, outScale);
    const int width = picture.Header().biWidth;
    const int height = picture.Header().biHeight;
    // Reports the file's own size, not the fitted one, and does so before decoding, so the caller
    // has it even if a later step fails.
    imagefile::ReportSize(outSize, nullptr, width, height);
    CanContinue(__FILE__, __LINE__);
    PageBuffer pixels(DecodePicture(picture));
    if (!pixels) Fail(IMG_NO_MEMORY);
    PutPixelsFitted(image, pixels.get(), width, height, targetWidth, targetHeight, outScale,
                    background, fitSize);
  });
  Close();
  return result;
}

int CBMPFile::LoadWithAlpha(const std::string& path, CImage* image) {
  const int result = imagefile::RunOperation(IMG_FAILED, IMG_READ_ERROR, [&] {
    Require(image != nullptr, 0);
    BITMAPINFOHEADER header;
    PageBuffer rows(ReadWorkFile(path, &header));
    PutPixels(image, rows.get(), header.biWidth, header.biHeight);
    // Rows of 32-bit pixels need no padding, so the stride is exactly 4 * width: 100 pixels take
    // 400 bytes.
    PageBuffer plane(ExtractAlphaPlane(rows.get(), 4 * header.biWidth, header.biHeight));
    if (!plane) Fail(IMG_NO_MEMORY);
    CanContinue(__FILE__, __LINE__);
    if (!image->CreateMask()) Fail(IMG_CREATE_FAILED);
    CanContinue(__FILE__, __LINE__);
    if (!image->SetMaskPlane(plane.get())) Fail(IMG_CREATE_FAILED);
  });
  Close();
  return result;
}

int CBMPFile::SaveWithAlpha(const std::string& path, CImage* image) {
  const int result = imagefile::RunOperation(IMG_NOT_AVAILABLE, IMG_OPEN_FAILED, [&] {
    Require(image != nullptr, 0);
    Require(image->IsValid(), 0);
    const int width = image->GetWidth();
    const int height = image->GetHeight();
    // The header and pixels are both obtained before Open, so a failure in either creates no file.
    // PageBuffer owns the header block, hence the cast to bytes.
    PageBuffer info(reinterpret_cast<BYTE*>(BuildBitmapInfo(width, height, 32, nullptr, 0)));
    if (!info) Fail(IMG_READ_ERROR);
    PageBuffer pixels(image->GetBGRA());
    if (!pixels) Fail(IMG_READ_ERROR);
    if (!Open(path, modeCreateWrite)) Fail(IMG_FILE_NOT_FOUND);
    WriteFile(reinterpret_cast<BITMAPINFO*>(info.get())->bmiHeader, nullptr, 0, pixels.get(),
              std::int64_t{4} * width * height);
    if (!Commit()) Fail(IMG_OPEN_FAILED);
  });
  Close();
  return result;
}

int CBMPFile::Save(const std::string& path, CImage* image) {
  const int result = imagefile::RunOperation(IMG_NOT_AVAILABLE, IMG_OPEN_FAILED, [&] {
    Require(image != nullptr, 0);
    // The bitmap is described before the file is made, so an empty image leaves no file.
    BITMAP description;
    Require(image->GetBitmap(&description), 0);
    if (!Open(path, modeCreateWrite)) Fail(IMG_FILE_NOT_FOUND);
    const int width = description.bmWidth;
    const int height = description.bmHeight;
    // Bitmaps of 1 or 4 bits are widened to 8-bit indexes; anything deeper than 8 is written as
    // 24-bit colour, which has no room for a fourth byte.
    const bool indexed = description.bmBitsPixel <= 8;
    BITMAPINFOHEADER header;
    header.biSize = kInfoHeaderBytes;
    header.biWidth = width;
    // A positive height marks the rows as bottom-up, the order in which FetchIndexRows leaves
    // them.
    header.biHeight = height;
    header.biPlanes = 1;
    header.biBitCount = indexed ? 8 : 24;
    header.biCompression = BI_RGB;
    // Row padding counts towards the size: at width 5 and height 10, 24-bit rows take 15 bytes
    // padded to 16, so 160 in all, and indexed rows 8, so 80.
    const std::int64_t rowBytes =
        std::int64_t{WidthBytes(indexed ? width : 3 * width)} * height;
    header.biSizeImage = static_cast<DWORD>(rowBytes);
    if (indexed) {
      // The whole table is written, so the colour count says 256 and readers agree with it.
      header.biClrUsed = 256;
      // Zeroed because a palette may have fewer than 256 colours while all 1024 bytes are written.
      RGBQUAD table[256] = {};
      PageBuffer rows(pixelconvert::AllocBytes(rowBytes));
      if (!rows) Fail(IMG_READ_ERROR);
      if (!FetchIndexRows(image, width, height, rows.get(), table)) {
        Fail(IMG_READ_ERROR);
      }
      WriteFile(header, reinterpret_cast<const BYTE*>(table), sizeof table, rows.get(), rowBytes);
    } else {
      // These rows must have the padded 24-bit stride used for rowBytes, since WriteFile is told
      // to take that many bytes from them.
      PageBuffer rows(image->GetBits24());
      if (!rows) Fail(IMG_READ_ERROR);
      WriteFile(header, nullptr, 0, rows.get(), rowBytes);
    }
    // Commit comes after the last write, and its failure fails the whole save.
    if (!Commit()) Fail(IMG_OPEN_FAILED);
  });
  Close();
  return result;
}
