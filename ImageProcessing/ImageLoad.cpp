// Loading pictures into an image, the reader chosen by the file's extension, or by its first
// bytes for files whose name says nothing of their kind.
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>

#include "ImageProcessing/BMPFile.h"
#include "ImageProcessing/EFFFile.h"
#include "ImageProcessing/Image.h"
#include "ImageProcessing/JpegFile.h"
#include "ImageProcessing/TGAFile.h"
#include "ImageProcessing/TIFFFile.h"
#include "foundation/MemoryBlock.h"
#include "foundation/Paths.h"
#include "platform/AsciiCase.h"
#include "platform/Fs.h"

namespace {

using ascii::EqualsNoCase;
using ascii::StartsWithNoCase;

// kWorkBmp: the program's own 32-bit bitmaps, whose fourth byte is the transparency.
// kUnopened: the file could not be opened to look at its first bytes.
enum class Reader { kJpeg, kBmp, kWorkBmp, kTiff, kEff, kTarga, kNotAvailable, kUnsupported, kUnopened };

// The load table: the first letters of the extension, in this order, so that a longer
// extension beginning with one of them counts as it.
Reader ReaderForLoad(const std::string& path, bool withTarga) {
  const std::string ext = GetFileExtension(path);
  if (ext.size() < 4) return Reader::kUnsupported;
  if (StartsWithNoCase(ext, ".jpg") || StartsWithNoCase(ext, ".jpeg")) return Reader::kJpeg;
  if (StartsWithNoCase(ext, ".bmp")) return Reader::kBmp;
  if (StartsWithNoCase(ext, ".tif") || StartsWithNoCase(ext, ".tiff")) return Reader::kTiff;
  if (StartsWithNoCase(ext, ".eff")) return Reader::kEff;
  if (withTarga && StartsWithNoCase(ext, ".tga")) return Reader::kTarga;
  if (StartsWithNoCase(ext, ".ef2")) return Reader::kNotAvailable;
  return Reader::kUnsupported;
}

// The raw-read table compares the whole extension.
Reader ReaderForRaw(const std::string& path) {
  const std::string ext = GetFileExtension(path);
  if (EqualsNoCase(ext, ".jpg") || EqualsNoCase(ext, ".jpeg")) return Reader::kJpeg;
  if (EqualsNoCase(ext, ".bmp")) return Reader::kBmp;
  if (EqualsNoCase(ext, ".tif") || EqualsNoCase(ext, ".tiff")) return Reader::kTiff;
  if (EqualsNoCase(ext, ".eff")) return Reader::kEff;
  if (EqualsNoCase(ext, ".ef2")) return Reader::kNotAvailable;
  return Reader::kUnsupported;
}

// The content table: the first bytes of the file. An EFF file is a JPEG stream whose first
// segment is its own APP5 header.
// kept: where the first bytes are kept (zeros past the file's end).
Reader ReaderForContent(const std::string& path, int* openError, unsigned char (*kept)[32] = nullptr) {
  const int fd = fs::OpenForReading(path);
  if (fd < 0) {
    *openError = errno;
    return Reader::kUnopened;
  }
  unsigned char head[32] = {};
  std::size_t got = 0;
  while (got < sizeof head) {
    const ssize_t n = ::read(fd, head + got, sizeof head - got);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    got += static_cast<std::size_t>(n);
  }
  ::close(fd);
  if (kept) std::memcpy(*kept, head, sizeof head);
  if (got >= 3 && head[0] == 0xFF && head[1] == 0xD8 && head[2] == 0xFF) {
    if (got >= 14 && head[3] == 0xE5 && std::memcmp(head + 6, "EFFHEAD", 8) == 0) return Reader::kEff;
    return Reader::kJpeg;
  }
  if (got >= 2 && head[0] == 'B' && head[1] == 'M') {
    // The bit count of an info header (40 bytes from offset 14).
    const bool info = got >= 30 && head[14] == 40 && head[15] == 0 && head[16] == 0 && head[17] == 0;
    return info && head[28] == 32 && head[29] == 0 ? Reader::kWorkBmp : Reader::kBmp;
  }
  if (got >= 4 && (std::memcmp(head, "II*", 4) == 0 || std::memcmp(head, "MM\0*", 4) == 0))
    return Reader::kTiff;
  return Reader::kUnsupported;
}

// A file object of the reader's class for the one operation; null for the refusals.
std::unique_ptr<CImageFile> MakeFile(Reader reader) {
  switch (reader) {
    case Reader::kJpeg:
      return std::make_unique<CJpegFile>();
    case Reader::kBmp:
    case Reader::kWorkBmp:
      return std::make_unique<CBMPFile>();
    case Reader::kTiff:
      return std::make_unique<CTiffFile>();
    case Reader::kEff:
      return std::make_unique<CEFFFile>();
    case Reader::kTarga:
      return std::make_unique<CTargaFile>();
    default:
      return nullptr;
  }
}

int RefusalOf(Reader reader) {
  return reader == Reader::kNotAvailable ? IMG_NOT_AVAILABLE : IMG_UNSUPPORTED;
}

// What a reader answers for a file it cannot open.
int OpenFailureOf(int error) { return error == ENOENT ? IMG_FILE_NOT_FOUND : IMG_OPEN_FAILED; }

}  // namespace

int CImage::LoadFile(const std::string& path) {
  Release();
  const Reader reader = ReaderForLoad(path, true);
  std::unique_ptr<CImageFile> file = MakeFile(reader);
  if (!file) return RefusalOf(reader);
  return file->Load(path, this);
}

int CImage::LoadFileFitted(const std::string& path, int targetWidth, int targetHeight,
                           int* outSize, double* outScale, COLORREF background, BOOL fitSize,
                           const int* maxSize) {
  Release();
  const Reader reader = ReaderForLoad(path, false);
  std::unique_ptr<CImageFile> file = MakeFile(reader);
  if (!file) return RefusalOf(reader);
  return file->LoadFitted(path, this, targetWidth, targetHeight, outSize, outScale, background,
                          fitSize, maxSize);
}

int CImage::ReadRawFile(const std::string& path, BYTE** pixels, BYTE** maskPlane, int* outSize,
                        const int* maxSize) {
  const Reader reader = ReaderForRaw(path);
  std::unique_ptr<CImageFile> file = MakeFile(reader);
  if (!file) return RefusalOf(reader);
  return file->ReadRaw(path, pixels, maskPlane, outSize, maxSize);
}

int CImage::ReadRawFileByContent(const std::string& path, BYTE** pixels, int* outSize,
                                 const int* maxSize) {
  int openError = 0;
  const Reader reader = ReaderForContent(path, &openError);
  if (reader == Reader::kUnopened) return OpenFailureOf(openError);
  if (reader == Reader::kWorkBmp) {
    CBMPFile file;
    return file.ReadRaw32(path, pixels, outSize);
  }
  std::unique_ptr<CImageFile> file = MakeFile(reader);
  if (!file) return RefusalOf(reader);
  return file->ReadRaw(path, pixels, nullptr, outSize, maxSize);
}

int CImage::ReadSizeByContent(const std::string& path, int* outSize) {
  outSize[0] = outSize[1] = 0;
  int openError = 0;
  unsigned char head[32];
  const Reader reader = ReaderForContent(path, &openError, &head);
  if (reader == Reader::kUnopened) return OpenFailureOf(openError);
  if (reader == Reader::kWorkBmp) {
    // The file's head and its size: rows of 4 bytes a pixel from the data's offset, all there.
    const auto word = [&](int at) {
      std::uint32_t v = 0;
      for (int i = 3; i >= 0; --i) v = (v << 8) | head[at + i];
      return v;
    };
    const std::int64_t width = static_cast<std::int32_t>(word(18));
    std::int64_t height = static_cast<std::int32_t>(word(22));
    if (height < 0) height = -height;
    fs::FileInfo info;
    if (width <= 0 || height <= 0 || !fs::GetFileInfo(path, &info)) return IMG_READ_ERROR;
    if (static_cast<std::int64_t>(info.size) < std::int64_t{word(10)} + width * height * 4)
      return IMG_READ_ERROR;
    outSize[0] = static_cast<int>(width);
    outSize[1] = static_cast<int>(height);
    return IMG_OK;
  }
  std::unique_ptr<CImageFile> file = MakeFile(reader);
  if (!file) return RefusalOf(reader);
  // A limit of nothing stops the reader right after the head, with the size it gives.
  const int nothing[2] = {0, 0};
  BYTE* pixels = nullptr;
  const int read = file->ReadRaw(path, &pixels, nullptr, outSize, nothing);
  if (pixels) FreeVirtualMemory(pixels);
  if (read == IMG_CANCELLED && outSize[0] > 0 && outSize[1] > 0) return IMG_OK;
  outSize[0] = outSize[1] = 0;
  return read == IMG_CANCELLED || read == IMG_OK ? IMG_READ_ERROR : read;
}

int CImage::LoadBMP(const std::string& path) {
  Release();
  CBMPFile file;
  return file.LoadWithAlpha(path, this);
}

int CImage::LoadJPEG(const std::string& path) {
  Release();
  CJpegFile file;
  return file.Load(path, this);
}

int CImage::LoadEFFThumbnail(const std::string& path) {
  CEFFFile file;
  return file.LoadThumbnail(path, 0, this, nullptr);
}

int CImage::LoadJPEGThumbnail(const std::string& path) {
  CJpegFile file;
  return file.LoadExifThumbnail(path, this);
}

int CImage::ReadRawFileRows(const std::string& path, const int* maxSize, int* outSize,
                            ImageRowSink& sink, bool* wholeOnly, bool byContent) {
  int openError = 0;
  const Reader reader = byContent ? ReaderForContent(path, &openError) : ReaderForRaw(path);
  if (reader == Reader::kUnopened) return OpenFailureOf(openError);
  if (reader == Reader::kEff) {
    if (wholeOnly) *wholeOnly = false;
    CEFFFile file;
    return file.ReadRawRows(path, maxSize, outSize, sink);
  }
  if (reader != Reader::kJpeg) {
    if (wholeOnly) *wholeOnly = true;
    return IMG_UNSUPPORTED;
  }
  CJpegFile file;
  return file.ReadRawRows(path, maxSize, outSize, sink, wholeOnly);
}
