// Loading pictures into an image, the reader chosen by the file's extension.
#include <memory>
#include <string>

#include "ImageProcessing/BMPFile.h"
#include "ImageProcessing/EFFFile.h"
#include "ImageProcessing/Image.h"
#include "ImageProcessing/JpegFile.h"
#include "ImageProcessing/TGAFile.h"
#include "ImageProcessing/TIFFFile.h"
#include "foundation/Paths.h"
#include "platform/AsciiCase.h"

namespace {

using ascii::EqualsNoCase;
using ascii::StartsWithNoCase;

enum class Reader { kJpeg, kBmp, kTiff, kEff, kTarga, kNotAvailable, kUnsupported };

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

// A file object of the reader's class for the one operation; null for the refusals.
std::unique_ptr<CImageFile> MakeFile(Reader reader) {
  switch (reader) {
    case Reader::kJpeg:
      return std::make_unique<CJpegFile>();
    case Reader::kBmp:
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
                            ImageRowSink& sink, bool* wholeOnly) {
  const Reader reader = ReaderForRaw(path);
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
