// Reading EFF files: the header segment, the main picture with its mask, and the thumbnails.
#include "ImageProcessing/EFFFile.h"

#include <cstdint>
#include <cstring>

#include "ImageProcessing/Image.h"
#include "ImageProcessing/ImageFailure.h"
#include "ImageProcessing/ImageFilePlacement.h"
#include "ImageProcessing/ImageFileSteps.h"
#include "ImageProcessing/JpegStreamIO.h"
#include "foundation/Check.h"

using imagefile::Fail;
using imagefile::Require;

using pixelconvert::PageBuffer;

namespace {

constexpr BYTE kHeadTag[8] = {'E', 'F', 'F', 'H', 'E', 'A', 'D', 0};
constexpr BYTE kExtensionTag[8] = {'E', 'F', 'F', 'E', 'X', 'H', 'E', 0};
constexpr BYTE kThumbnailTag[8] = {'E', 'F', 'F', 'T', 'H', 'U', 'M', 0};
// Marker, length, tag, two bytes, width and height.
constexpr int kThumbnailHeadBytes = 18;
// The part of a thumbnail segment's length that is not the stream.
constexpr int kThumbnailLengthOverhead = 16;

WORD BigEndian16(const BYTE* p) { return static_cast<WORD>((p[0] << 8) | p[1]); }

// The mask plane of a B, G, R, mask buffer; throws IMG_CANCELLED or IMG_NO_MEMORY.
PageBuffer MaskPlane(const BYTE* pixels, int width, int height) {
  BYTE* plane = CImageFile::ExtractAlphaPlane(pixels, width * 4, height);
  if (!plane) Fail(QueryCanContinue() ? IMG_NO_MEMORY : IMG_CANCELLED);
  return PageBuffer(plane);
}

// The picture of a four-component stream and its mask at their own size, decoded straight into
// the image's and the mask's rows: each decoded row goes to its place counted from the bottom,
// with the mask value kept as the pixel's fourth byte and put into the mask's third. Throws
// result codes.
class ImageRows {
 public:
  ImageRows(CImage* image, int (*create)(CImage*, int, int)) : m_image(image), m_create(create) {}

  void Begin(int width, int height) {
    CanContinue(__FILE__, __LINE__);
    // Every pixel of both is written below, so neither is filled first.
    if (!m_create(m_image, width, height)) Fail(IMG_CREATE_FAILED);
    if (!m_image->CreateMask()) Fail(IMG_CREATE_FAILED);
    m_pixels = m_image->GetBits();
    m_mask = m_image->GetMask()->GetBits();
    if (!m_pixels || !m_mask || m_image->GetWidthBytes() != width * 4 ||
        m_image->GetMask()->GetWidthBytes() != width * 4) {
      Fail(IMG_CREATE_FAILED);
    }
    m_width = width;
    m_height = height;
  }

  void Put(int firstRow, int rowCount, const BYTE* rows) {
    const std::size_t rowBytes = static_cast<std::size_t>(m_width) * 4;
    for (int i = 0; i < rowCount; ++i) {
      const std::size_t at = rowBytes * static_cast<std::size_t>(m_height - 1 - (firstRow + i));
      const BYTE* source = rows + rowBytes * static_cast<std::size_t>(i);
      std::memcpy(m_pixels + at, source, rowBytes);
      // The mask surface starts zeroed, opaque: only the other pixels are written, so the pages
      // of an opaque part are never touched.
      BYTE* mask = m_mask + at;
      for (int x = 0; x < m_width; ++x) {
        const BYTE value = source[4 * x + 3];
        if (value != 0) mask[4 * x + 2] = value;
      }
    }
  }

 private:
  CImage* m_image;
  int (*m_create)(CImage*, int, int);
  BYTE* m_pixels = nullptr;
  BYTE* m_mask = nullptr;
  int m_width = 0;
  int m_height = 0;
};

}  // namespace

int CEFFFile::ReadHeader(const std::string& path, EffHeader* header) {
  if (!header) return 0;
  *header = EffHeader{};
  EffHeader h;
  int ok = 0;
  try {
    if (!Open(path, modeRead)) Fail(0);
    auto bytes = [this](void* to, UINT count) {
      if (Read(to, count) != count) Fail(0);
    };
    auto word = [&bytes]() {
      BYTE b[2];
      bytes(b, 2);
      return BigEndian16(b);
    };
    auto byte = [&bytes]() {
      BYTE b;
      bytes(&b, 1);
      return b;
    };
    BYTE start[4];
    bytes(start, 4);
    if (start[0] != 0xFF || start[1] != 0xD8 || start[2] != 0xFF || start[3] != 0xE5) Fail(0);
    h.marker = 0xFFE5;
    h.length = word();
    bytes(h.tag, 8);
    if (std::memcmp(h.tag, kHeadTag, 8) != 0) Fail(0);
    bytes(h.banner, 52);
    h.formatByte1 = byte();
    h.formatByte2 = byte();
    h.formatWord1 = word();
    h.formatWord2 = word();
    h.mainImage = word();
    bytes(h.date, 8);
    bytes(h.time, 8);
    // Each text runs to its NUL; what does not fit its field is read over and cut off.
    for (char* text : {h.texts[0], h.texts[1], h.texts[2], h.texts[3], h.texts[4]}) {
      std::size_t used = 0;
      for (;;) {
        const BYTE c = byte();
        if (c == 0) break;
        if (used + 1 < sizeof h.texts[0]) text[used++] = static_cast<char>(c);
      }
      text[used] = 0;
    }
    h.extensionCount = word();
    if (h.extensionCount != 0) {
      bytes(h.extensionTag, 8);
      if (std::memcmp(h.extensionTag, kExtensionTag, 8) != 0) Fail(0);
      h.extensionByte1 = byte();
      h.extensionByte2 = byte();
      h.extensionWord = word();
      h.extensionByte3 = byte();
      h.extensionByte4 = byte();
      h.thumbnailCount = word();
    }
    *header = h;
    ok = 1;
  } catch (...) {
    ok = 0;
  }
  Close();
  return ok;
}

void CEFFFile::OpenStream(const std::string& path) {
  if (!FileExists(path)) Fail(IMG_FILE_NOT_FOUND);
  // A file that cannot be opened (no permission) is told apart from one whose header is bad.
  if (!Open(path, modeRead)) Fail(IMG_OPEN_FAILED);
  Close();
  EffHeader header;
  if (!ReadHeader(path, &header)) Fail(0);
  if (header.mainImage == 0) Fail(IMG_NOT_AVAILABLE);
  if (!Open(path, modeRead)) Fail(IMG_OPEN_FAILED);
}

void CEFFFile::DecodeFile(const std::string& path, jpegstream::DecodedPicture& picture,
                          const int* maxSize, int* outSize, double* outScale,
                          const jpegstream::DecodedForm& form) {
  OpenStream(path);
  picture = jpegstream::DecodeStream(
      [this](BYTE* buffer, int size) { return static_cast<int>(Read(buffer, static_cast<UINT>(size))); },
      4,
      [&](int width, int height) {
        imagefile::CancelOverLimit(maxSize, width, height, outSize, outScale);
      },
      form);
  Close();
}

int CEFFFile::Load(const std::string& path, CImage* image) {
  const int result = imagefile::RunOperation(IMG_FAILED, IMG_READ_ERROR, [&] {
    Require(image != nullptr, 0);
    OpenStream(path);
    ImageRows target(image, &CreateForEveryPixel);
    jpegstream::DecodeStreamRows(
        [this](BYTE* buffer, int size) { return static_cast<int>(Read(buffer, static_cast<UINT>(size))); },
        4, JpegPixelOrder::kBgr, nullptr,
        [&](int width, int height) { target.Begin(width, height); },
        [&](int firstRow, int rowCount, const BYTE* rows) { target.Put(firstRow, rowCount, rows); });
    Close();
  });
  Close();
  if (result != IMG_OK && image) image->Release();
  return result;
}

int CEFFFile::LoadFitted(const std::string& path, CImage* image, int targetWidth,
                         int targetHeight, int* outSize, double* outScale, COLORREF background,
                         BOOL fitSize, const int* maxSize) {
  const int result = imagefile::RunOperation(IMG_FAILED, IMG_READ_ERROR, [&] {
    Require(image != nullptr, 0);
    jpegstream::DecodedPicture picture;
    DecodeFile(path, picture, maxSize, outSize, outScale,
               jpegstream::DecodedForm{JpegPixelOrder::kBgr, false});
    const int width = picture.width;
    const int height = picture.height;
    imagefile::ReportSize(outSize, outScale, width, height);
    PageBuffer plane = MaskPlane(picture.pixels.get(), width, height);
    // The rectangle of the image the picture and its mask go to.
    const RECT r = imagefile::PutTopDownRowsFitted(image, picture.pixels.get(), 32, width,
                                                   height, targetWidth, targetHeight, outScale,
                                                   background, fitSize);
    picture.pixels.reset();

    CanContinue(__FILE__, __LINE__);
    if (!image->CreateMask()) Fail(IMG_CREATE_FAILED);
    PageBuffer padded(AlignRows(plane.get(), width, height, FALSE));
    if (!padded) Fail(IMG_NO_MEMORY);
    CanContinue(__FILE__, __LINE__);
    // Grey entry i gives the mask value i; outside the rectangle the mask stays opaque.
    if (image->GetMask()->StretchGrayBits(r.left, r.top, r.right - r.left, r.bottom - r.top, 0,
                                          0, width, height, width, height, padded.get(),
                                          SRCCOPY) <= 0) {
      Fail(IMG_CREATE_FAILED);
    }
    if (!image->GetMask()->FlipVertical()) Fail(IMG_CREATE_FAILED);
  });
  Close();
  if (result != IMG_OK && image) image->Release();
  return result;
}

int CEFFFile::ReadRaw(const std::string& path, BYTE** pixels, BYTE** maskPlane, int* outSize,
                      const int* maxSize) {
  const int result = imagefile::RunOperation(IMG_FAILED, IMG_READ_ERROR, [&] {
    Require(pixels != nullptr, 0);
    Require(outSize != nullptr, 0);
    jpegstream::DecodedPicture picture;
    // Decoded as the caller takes them, blue, green, red from the bottom row: no pass of its own
    // turns them.
    DecodeFile(path, picture, maxSize, outSize, nullptr,
               jpegstream::DecodedForm{JpegPixelOrder::kBgr, true});
    imagefile::HandOutPixels(picture.pixels, picture.width, picture.height, pixels, maskPlane,
                             outSize);
  });
  Close();
  return result;
}

int CEFFFile::ReadRawRows(const std::string& path, const int* maxSize, int* outSize,
                          ImageRowSink& sink) {
  const int result = imagefile::RunOperation(IMG_FAILED, IMG_READ_ERROR, [&] {
    Require(outSize != nullptr, 0);
    OpenStream(path);
    int width = 0, height = 0;
    jpegstream::DecodeStreamRows(
        [this](BYTE* buffer, int size) { return static_cast<int>(Read(buffer, static_cast<UINT>(size))); },
        4, JpegPixelOrder::kBgr,
        [&](int w, int h) { imagefile::CancelOverLimit(maxSize, w, h, outSize, nullptr); },
        [&](int w, int h) {
          if (!sink.Begin(w, h)) Fail(IMG_NO_MEMORY);
          width = w;
          height = h;
        },
        [&](int firstRow, int rowCount, const BYTE* rows) {
          const std::size_t rowBytes = static_cast<std::size_t>(width) * 4;
          for (int i = 0; i < rowCount; ++i) {
            std::memcpy(sink.Row(firstRow + i), rows + rowBytes * static_cast<std::size_t>(i),
                        rowBytes);
            if (!sink.RowDone(firstRow + i)) Fail(IMG_CREATE_FAILED);
          }
        });
    Close();
    outSize[0] = width;
    outSize[1] = height;
  });
  Close();
  return result;
}

int CEFFFile::LoadThumbnail(const std::string& path, int index, CImage* image,
                            EffThumbnailInfo* info) {
  const int result = imagefile::RunOperation(IMG_FAILED, IMG_READ_ERROR, [&] {
    Require(image != nullptr, 0);
    if (!FileExists(path)) Fail(0);
    EffHeader header;
    if (!ReadHeader(path, &header)) Fail(0);
    if (header.mainImage == 0) Fail(IMG_NOT_AVAILABLE);
    const int count = header.extensionCount != 0 ? header.thumbnailCount : 0;
    if (index < 0 || index >= count) Fail(IMG_UNSUPPORTED);
    if (!Open(path, modeRead)) Fail(IMG_OPEN_FAILED);

    std::int64_t start = 4 + std::int64_t{header.length};
    BYTE head[kThumbnailHeadBytes];
    // A segment's head: marker, length and tag must be those of a thumbnail segment that is at
    // least as long as its own head.
    auto readHead = [&](UINT bytes) {
      if (Seek(start, begin) != start || Read(head, bytes) != bytes) {
        Fail(IMG_UNSUPPORTED);
      }
      if (head[0] != 0xFF || head[1] != 0xE5 || std::memcmp(head + 4, kThumbnailTag, 8) != 0 ||
          BigEndian16(head + 2) < kThumbnailLengthOverhead) {
        Fail(IMG_UNSUPPORTED);
      }
      return static_cast<int>(BigEndian16(head + 2));
    };
    for (int k = 0; k < index; ++k) start += 2 + readHead(12);
    const int length = readHead(kThumbnailHeadBytes);
    const WORD width = BigEndian16(head + 14);
    const WORD height = BigEndian16(head + 16);
    if (width == 0 || height == 0) Fail(0);
    const int streamBytes = length - kThumbnailLengthOverhead;
    if (streamBytes <= 0) Fail(0);
    PageBuffer stream(pixelconvert::AllocBytes(streamBytes));
    if (!stream) Fail(IMG_NO_MEMORY);
    // A stream cut off by the end of the file does not decode.
    if (Read(stream.get(), static_cast<UINT>(streamBytes)) != static_cast<UINT>(streamBytes)) {
      Fail(0);
    }
    Close();
    if (!DecodeThumbnail(stream.get(), streamBytes, image)) Fail(0);
    if (info) {
      info->marker = 0xFFE5;
      info->length = static_cast<WORD>(length);
      std::memcpy(info->tag, head + 4, 8);
      info->byte1 = head[12];
      info->byte2 = head[13];
      info->width = width;
      info->height = height;
    }
  });
  Close();
  if (result != IMG_OK && image) image->Release();
  return result;
}

int CEFFFile::DecodeThumbnail(const BYTE* data, int length, CImage* image) {
  return imagefile::RunDecode(image, [&] {
    if (!data || length <= 0) Fail(0);
    ImageRows target(image, &CreateForEveryPixel);
    jpegstream::DecodeStreamRows(
        jpegstream::MemorySource(data, length), 4, JpegPixelOrder::kBgr, nullptr,
        [&](int width, int height) { target.Begin(width, height); },
        [&](int firstRow, int rowCount, const BYTE* rows) { target.Put(firstRow, rowCount, rows); });
  });
}
