// The preview a camera stores in the Exif segment of its JPEG files, and the in-memory decoding
// of such a preview.
#include <cstdint>
#include <cstring>

#include "ImageProcessing/Image.h"
#include "ImageProcessing/ImageFailure.h"
#include "ImageProcessing/ImageFileSteps.h"
#include "ImageProcessing/JpegFile.h"
#include "ImageProcessing/JpegStreamIO.h"
#include "ImageProcessing/TiffTagReader.h"
#include "foundation/Check.h"

using imagefile::Fail;
using imagefile::Require;

using pixelconvert::PageBuffer;

namespace {

constexpr WORD kTagImageWidth = 256;
constexpr WORD kTagCompression = 259;
constexpr WORD kTagStripOffsets = 273;
constexpr WORD kTagRowsPerStrip = 278;
constexpr WORD kTagStripByteCounts = 279;
constexpr WORD kTagJpegOffset = 513;
constexpr WORD kTagJpegLength = 514;
constexpr WORD kTypeShort = 3;
// The TIFF data of an Exif segment starts after its marker, its length, "Exif" and two zero bytes.
constexpr int kSegmentHead = 10;
// Cameras and phones put APP0 (JFIF) and sometimes more before the Exif segment; the walk over
// the leading application segments stops after this many.
constexpr int kMaxLeadingSegments = 32;
constexpr int kReadBlock = 5000;

// The first value of a tag that must be there (else the preset failure): a SHORT as 16 bits,
// any other type as 32 bits. A found value always has at least 4 readable bytes.
DWORD TagNumber(CTiffTagReader& reader, WORD tag) {
  WORD type = 0;
  int count = 0;
  const BYTE* value = nullptr;
  if (!reader.FindTag(&type, &count, &value, tag)) Fail(0);
  return type == kTypeShort ? reader.ReadShort(value) : reader.ReadLong(value);
}

// The 16-bit compression word, whatever the entry's type says.
WORD CompressionOf(CTiffTagReader& reader) {
  WORD type = 0;
  int count = 0;
  const BYTE* value = nullptr;
  if (!reader.FindTag(&type, &count, &value, kTagCompression)) Fail(0);
  return reader.ReadShort(value);
}

// Puts packed top-down blue, green, red rows into the image upright; throws result codes.
void PutPackedRowsUpright(CImage* image, const BYTE* rows, int width, int height,
                          int noMemoryCode) {
  PageBuffer padded(CImageFile::AlignRows(const_cast<BYTE*>(rows), width * 3, height, FALSE));
  if (!padded) Fail(noMemoryCode);
  if (image->SetBits(0, height, 24, padded.get()) <= 0) Fail(IMG_CREATE_FAILED);
  padded.reset();
  CanContinue(__FILE__, __LINE__);
  if (!image->FlipVertical()) Fail(IMG_CREATE_FAILED);
}

}  // namespace

int CJpegFile::LoadExifThumbnail(const std::string& path, CImage* image) {
  const int result = imagefile::RunOperation(IMG_FAILED, IMG_READ_ERROR, [&] {
    Require(image != nullptr, 0);
    if (!FileExists(path)) Fail(IMG_FILE_NOT_FOUND);
    if (!Open(path, modeRead)) Fail(IMG_OPEN_FAILED);
    // The first APP1 "Exif" segment among the application segments that follow SOI.
    std::int64_t segment = 2;
    int n = 0;
    for (int i = 0;; ++i) {
      BYTE head[kSegmentHead] = {};
      if (i == kMaxLeadingSegments || Seek(segment, begin) != segment) {
        Fail(IMG_UNSUPPORTED);
      }
      const UINT got = Read(head, kSegmentHead);
      if (got < 4 || head[0] != 0xFF || head[1] < 0xE0 || head[1] > 0xEF) {
        Fail(IMG_UNSUPPORTED);
      }
      const int length = (int{head[2]} << 8) | head[3];
      if (head[1] == 0xE1 && got == kSegmentHead && std::memcmp(head + 4, "Exif", 4) == 0) {
        n = length - 8;
        break;
      }
      if (length < 2) Fail(IMG_UNSUPPORTED);
      segment += 2 + length;
    }
    if (n <= 0) Fail(IMG_NO_MEMORY);
    PageBuffer buffer(pixelconvert::AllocBytes((n + kReadBlock - 1) / kReadBlock * kReadBlock));
    if (!buffer) Fail(IMG_NO_MEMORY);
    const std::int64_t tiffStart = segment + kSegmentHead;
    if (Seek(tiffStart, begin) != tiffStart) Fail(IMG_READ_ERROR);
    // Only the bytes really read are looked at: a segment cut short by the end of the file
    // offers no more.
    const int size = static_cast<int>(Read(buffer.get(), static_cast<UINT>(n)));
    Close();

    CTiffTagReader reader(buffer.get(), size);
    const WORD compression = CompressionOf(reader);
    if (compression == 6) {
      const std::int64_t offset = TagNumber(reader, kTagJpegOffset);
      const std::int64_t length = TagNumber(reader, kTagJpegLength);
      if (length <= 0 || offset + length > size) Fail(0);
      if (!DecodeMemory(buffer.get() + offset, static_cast<int>(length), image)) Fail(0);
    } else if (compression == 1) {
      const std::int64_t width = TagNumber(reader, kTagImageWidth);
      const std::int64_t height = TagNumber(reader, kTagRowsPerStrip);
      const std::int64_t bytes = TagNumber(reader, kTagStripByteCounts);
      // 64-bit products: a huge row count cannot wrap around to the byte count.
      if (!IsImageSizeAllowed(width, height) || bytes != width * height * 3) Fail(0);
      const std::int64_t offset = TagNumber(reader, kTagStripOffsets);
      if (offset + bytes > size) Fail(0);
      const int w = static_cast<int>(width);
      const int h = static_cast<int>(height);
      BYTE* rows = buffer.get() + offset;
      CanContinue(__FILE__, __LINE__);
      if (!image->Create(w, h)) Fail(IMG_CREATE_FAILED);
      if (!SwapRedBlueRows(rows, w * 3, h)) Fail(0);
      PutPackedRowsUpright(image, rows, w, h, IMG_NO_MEMORY);
    } else {
      Fail(0);
    }
  });
  Close();
  return result;
}

int CJpegFile::DecodeMemory(const BYTE* data, int length, CImage* image) {
  return imagefile::RunDecode(image, [&] {
    if (!data || length <= 0) Fail(0);
    // A preview of another component count is refused by the loop before its rows are kept.
    jpegstream::DecodedPicture picture =
        jpegstream::DecodeStream(jpegstream::MemorySource(data, length), 3);
    const int width = picture.width;
    const int height = picture.height;
    if (!SwapRedBlueRows(picture.pixels.get(), width * 3, height)) Fail(0);
    if (!image->Create(width, height)) Fail(0);
    CanContinue(__FILE__, __LINE__);
    PutPackedRowsUpright(image, picture.pixels.get(), width, height, 0);
  });
}
