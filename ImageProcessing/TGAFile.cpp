// Targa pictures. The whole file is read once; the header, the pixel count and the length
// of the data are checked against each other before a pixel is taken.
#include "ImageProcessing/ImageFailure.h"
#include "ImageProcessing/TGAFile.h"

#include <algorithm>
#include <cstring>

#include "ImageProcessing/Image.h"
#include "ImageProcessing/ImageFileSteps.h"
#include "ImageProcessing/PixelConvert.h"
#include "foundation/Check.h"

using imagefile::Fail;
using imagefile::Require;

namespace {

constexpr int kHeaderBytes = 18;
constexpr int kTypeTrueColour = 2;
constexpr int kTypeTrueColourRle = 10;
// Descriptor bits of the pixel order: rows from the top, pixels from the right.
constexpr int kTopToBottom = 0x20;
constexpr int kRightToLeft = 0x10;

// Run-length packets: a head byte, then one pixel repeated (high bit set) or that many
// literal pixels, count = (head & 0x7F) + 1. Packets may run across rows.
bool DecodeRunLength(const BYTE* data, std::int64_t size, int bytesPerPixel, BYTE* out,
                     std::int64_t pixels) {
  std::int64_t p = 0;
  std::int64_t done = 0;
  while (done < pixels) {
    if (p >= size) return false;
    const BYTE head = data[p++];
    const std::int64_t count = std::min<std::int64_t>((head & 0x7F) + 1, pixels - done);
    const bool run = (head & 0x80) != 0;
    const std::int64_t need = run ? bytesPerPixel : count * bytesPerPixel;
    if (size - p < need) return false;
    for (std::int64_t i = 0; i < count; ++i) {
      const BYTE* s = data + p + (run ? 0 : i * bytesPerPixel);
      BYTE* d = out + (done + i) * 4;
      d[0] = s[0];
      d[1] = s[1];
      d[2] = s[2];
      d[3] = bytesPerPixel == 4 ? s[3] : 0;
    }
    p += need;
    done += count;
    // A literal packet cut by the end of the picture still owns its remaining pixels.
    if (!run) p += ((head & 0x7F) + 1 - count) * bytesPerPixel;
  }
  return true;
}

// Puts 32-bit pixels stored in the file's order into bottom-up, left-to-right order.
void ToBottomUpLeftToRight(BYTE* pixels, int width, int height, int descriptor) {
  if (descriptor & kTopToBottom) {
    if (!CImageFile::FlipRows(pixels, width * 4, height)) {
      Fail(QueryCanContinue() ? IMG_NO_MEMORY : IMG_CANCELLED);
    }
  }
  if (descriptor & kRightToLeft) {
    auto* p = reinterpret_cast<DWORD*>(pixels);
    for (int y = 0; y < height; ++y) {
      CanContinue(__FILE__, __LINE__);
      std::reverse(p + std::int64_t{y} * width, p + std::int64_t{y + 1} * width);
    }
  }
}

}  // namespace

BYTE* CTargaFile::ReadWholeFile(const std::string& path, Header* header, std::int64_t* length) {
  if (!FileExists(path)) Fail(IMG_FILE_NOT_FOUND);
  if (!Open(path, modeRead)) Fail(IMG_OPEN_FAILED);
  const std::int64_t size = GetLength();
  if (size <= 0 || size > INT32_MAX) Fail(IMG_NO_MEMORY);
  pixelconvert::PageBuffer file(pixelconvert::AllocBytes(size));
  if (!file) Fail(IMG_NO_MEMORY);
  std::int64_t done = 0;
  while (done < size) {
    CanContinue(__FILE__, __LINE__);
    const UINT got = Read(file.get() + done,
                          static_cast<UINT>(std::min<std::int64_t>(size - done, 1 << 20)));
    if (got == 0) break;
    done += got;
  }
  if (done < kHeaderBytes) Fail(IMG_UNSUPPORTED);
  const BYTE* h = file.get();
  header->type = h[2];
  header->width = ReadShort(h + 12, FALSE);
  header->height = ReadShort(h + 14, FALSE);
  header->depth = h[16];
  header->descriptor = h[17];
  if (h[0] != 0 || h[1] != 0) Fail(IMG_UNSUPPORTED);
  if (header->type != kTypeTrueColour && header->type != kTypeTrueColourRle) {
    Fail(IMG_UNSUPPORTED);
  }
  if (header->depth != 24 && header->depth != 32) Fail(IMG_UNSUPPORTED);
  *length = done;
  return file.release();
}

BYTE* CTargaFile::DecodePixels(const BYTE* file, std::int64_t length, const Header& header) {
  if (!IsImageSizeAllowed(header.width, header.height)) Fail(IMG_NO_MEMORY);
  const int bytesPerPixel = header.depth / 8;
  const std::int64_t pixels = std::int64_t{header.width} * header.height;
  const BYTE* data = file + kHeaderBytes;
  const std::int64_t dataBytes = length - kHeaderBytes;
  if (header.type == kTypeTrueColourRle) {
    pixelconvert::PageBuffer out(pixelconvert::AllocBytes(pixels * 4));
    if (!out) Fail(IMG_NO_MEMORY);
    CanContinue(__FILE__, __LINE__);
    if (!DecodeRunLength(data, dataBytes, bytesPerPixel, out.get(), pixels)) {
      Fail(IMG_READ_ERROR);
    }
    ToBottomUpLeftToRight(out.get(), header.width, header.height, header.descriptor);
    return out.release();
  }
  // A file shorter than its header promises is damaged.
  if (dataBytes < pixels * bytesPerPixel) Fail(IMG_READ_ERROR);
  pixelconvert::PageBuffer out;
  if (bytesPerPixel == 3) {
    out.reset(BGRToBGRX(const_cast<BYTE*>(data), 3 * header.width, header.height, FALSE));
    if (!out) Fail(IMG_NO_MEMORY);
  } else {
    out.reset(pixelconvert::AllocBytes(pixels * 4));
    if (!out) Fail(IMG_NO_MEMORY);
    std::memcpy(out.get(), data, static_cast<std::size_t>(pixels * 4));
  }
  ToBottomUpLeftToRight(out.get(), header.width, header.height, header.descriptor);
  return out.release();
}

int CTargaFile::ReadRaw(const std::string& path, BYTE** pixels, BYTE** maskPlane, int* outSize,
                        const int* maxSize) {
  pixelconvert::PageBuffer file;
  pixelconvert::PageBuffer converted;
  const int result = imagefile::RunOperation(IMG_FAILED, IMG_READ_ERROR, [&] {
    Require(outSize != nullptr, 0);
    Require(pixels != nullptr, 0);
    Header header;
    std::int64_t length = 0;
    file.reset(ReadWholeFile(path, &header, &length));
    imagefile::CancelOverLimit(maxSize, header.width, header.height, outSize, nullptr);
    converted.reset(DecodePixels(file.get(), length, header));
    imagefile::HandOutPixels(converted, header.width, header.height, pixels, maskPlane, outSize);
  });
  Close();
  return result;
}

int CTargaFile::Load(const std::string& path, CImage* image) {
  const int result = imagefile::RunOperation(IMG_FAILED, IMG_READ_ERROR, [&] {
    Header header;
    std::int64_t length = 0;
    pixelconvert::PageBuffer file(ReadWholeFile(path, &header, &length));
    // A 32-bit picture of no size fails where the image is made, as the image would.
    if (header.depth == 32 && (header.width <= 0 || header.height <= 0)) {
      Fail(IMG_CREATE_FAILED);
    }
    pixelconvert::PageBuffer pixels(DecodePixels(file.get(), length, header));
    file.reset();
    PutPixels(image, pixels.get(), header.width, header.height);
  });
  Close();
  return result;
}
