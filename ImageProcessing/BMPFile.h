#pragma once
// Bitmap files: the user's pictures (1, 4, 8 and 24 bits, uncompressed or run-length encoded,
// info or core header) and the program's own 32-bit work files, whose fourth byte per pixel
// holds the transparency mask (0 opaque, 255 transparent).
#include <cstdint>
#include <string>

#include "ImageProcessing/ImageFile.h"
#include "foundation/MemoryBlock.h"

class CBMPFile : public CImageFile {
 public:
  int LoadFitted(const std::string& path, CImage* image, int targetWidth, int targetHeight,
                 int* outSize, double* outScale, COLORREF background, BOOL fitSize,
                 const int* maxSize) override;
  int Load(const std::string& path, CImage* image) override;
  // A 24-bit file from 32-bit bottom-up rows; the mask plane is ignored.
  int SaveRaw(const std::string& path, const BYTE* pixels, const BYTE* maskPlane, int width,
              int height) override;
  int Save(const std::string& path, CImage* image) override;
  int ReadRaw(const std::string& path, BYTE** pixels, BYTE** maskPlane, int* outSize,
              const int* maxSize) override;

  // The 32-bit work files.
  virtual int ReadRaw32(const std::string& path, BYTE** pixels, int* outSize);
  virtual int LoadWithAlpha(const std::string& path, CImage* image);
  virtual int WriteRaw32(const std::string& path, const BYTE* pixels, int width, int height);
  // WriteRaw32 in parts, for rows that come in another order (CBMPRaw32Rows): the headers, the
  // pixel data's offset into dataOffset; IMG_OK or WriteRaw32's failure, the file then closed.
  // The rows go in with WriteAt, then Commit.
  int BeginRaw32(const std::string& path, int width, int height, std::int64_t* dataOffset);
  virtual int SaveWithAlpha(const std::string& path, CImage* image);

 private:
  // A user picture as read from the file: the header in its 40-byte form with room for a
  // 256-entry colour table, and the pixel data as stored.
  struct Picture {
    Picture() = default;
    Picture(const Picture&) = delete;
    Picture& operator=(const Picture&) = delete;
    ~Picture();
    BITMAPINFO* Info() const { return reinterpret_cast<BITMAPINFO*>(header); }
    BITMAPINFOHEADER& Header() const { return Info()->bmiHeader; }
    const DWORD* Palette() const {
      return reinterpret_cast<const DWORD*>(header + sizeof(BITMAPINFOHEADER));
    }
    BYTE* header = nullptr;
    CVirtualMemoryBlock pixels;
    int bytesRead = 0;
  };

  // Headers, colour table and pixel data of a user picture; throws result codes. The size
  // limit, when given, is applied with outSize (and outScale) written.
  void ReadPicture(const std::string& path, Picture& picture, const int* maxSize, int* outSize,
                   double* outScale);
  // The picture as width x height 32-bit bottom-up pixels; null when the conversion failed.
  static BYTE* DecodePicture(Picture& picture);
  // The rows of a 32-bit work file in a new page-allocated buffer; throws result codes.
  BYTE* ReadWorkFile(const std::string& path, BITMAPINFOHEADER* header);
  // Fills block from the current position in chunks; the number of bytes read.
  int ReadChunks(BYTE* block, int size);
  // Moves to the pixel data named by the file header, unless it names none.
  void SeekToPixels(DWORD dataOffset, std::int64_t headersEnd);
  // File header, info header and rows in pieces; throws IMG_OPEN_FAILED on a failed write.
  void WriteFile(const BITMAPINFOHEADER& header, const BYTE* palette, int paletteBytes,
                 const BYTE* rows, std::int64_t rowBytes);
  // WriteRaw32's file opened and written up to its rows, and the rows when pixels is given;
  // fails as the operation's steps do.
  void WriteRaw32File(const std::string& path, const BYTE* pixels, int width, int height);
};

// WriteRaw32's work file made from a picture's rows as a reader hands them out, top row first,
// in runs that lie in memory as they lie in the file (bottom-up): each run is written at its
// place counted from the bottom as it comes, so nothing is held and the file has the bytes
// WriteRaw32 writes of the whole picture.
class CBMPRaw32Rows {
 public:
  // A scratch target, as every working copy is.
  explicit CBMPRaw32Rows(const std::string& path);
  CBMPRaw32Rows(const CBMPRaw32Rows&) = delete;
  CBMPRaw32Rows& operator=(const CBMPRaw32Rows&) = delete;

  // IMG_OK, or WriteRaw32's failure for this size and file.
  int Begin(int width, int height);
  // Rows top..top + count - 1 (0 the top row; each run goes on where the last ended), width * 4
  // bytes each, bottom-up one after another (row top + count - 1 first): IMG_OK, or
  // IMG_OPEN_FAILED when the run is not the next one or a write failed.
  int Put(int top, int count, const BYTE* rows);
  // After the last row: IMG_OK when the whole file has taken the target's place.
  int Finish();

 private:
  std::string m_path;
  CBMPFile m_file;
  std::int64_t m_dataOffset = 0;
  std::size_t m_rowBytes = 0;
  int m_height = 0;
  int m_next = 0;  // the row Put expects
  bool m_failed = true;
};
