#pragma once
// The base of every picture-file reader and writer, the image library's result codes, the
// cancel of an operation, and the pixel-row converters the file classes share.
//
// Pixel buffers made here come from the page allocator (zero-filled) and belong to the caller,
// who frees them with FreeVirtualMemory. A converter given a free-source flag frees its input
// only after it succeeded.
#include <atomic>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>

#include "platform/gdi/GdiTypes.h"
#include "platform/Types.h"

class CImage;
namespace fs {
class AtomicReplace;
}

// Result of every load, save and raw read; the same values are thrown as plain ints inside an
// operation and caught at its end.
enum enumImageResult : int {
  IMG_OK = 0,
  IMG_FILE_NOT_FOUND = 1,
  IMG_OPEN_FAILED = 2,
  IMG_READ_ERROR = 3,
  IMG_NO_MEMORY = 4,
  IMG_CREATE_FAILED = 5,
  IMG_NOT_AVAILABLE = 6,
  IMG_UNSUPPORTED = 7,
  IMG_CANCELLED = 8,
  IMG_FAILED = 9,
};

// The largest picture any reader accepts: width x height x 4 bytes of 32-bit pixels, 1 GiB
// (for example 16384 x 16384). Sizes read from files are checked against it in 64 bits before
// anything is allocated, so every buffer size below fits an int.
constexpr std::int64_t kMaxImageBytes = std::int64_t{1} << 30;

// True when a picture of width x height 32-bit pixels is positive in both directions and stays
// within kMaxImageBytes.
bool IsImageSizeAllowed(std::int64_t width, std::int64_t height);

// ---- cancel ---------------------------------------------------------------------------------
// A stop request for the image operations that run under it: a thumbnail worker or a read-ahead
// owns one, binds its thread to it (ImageCancelScope) and is stopped through it from any other
// thread. Operations never clear it, and a request reaches only the threads bound to it, so
// decoders running at once cannot erase or receive one another's cancel.
class ImageCancel {
 public:
  ImageCancel() = default;
  ImageCancel(const ImageCancel&) = delete;
  ImageCancel& operator=(const ImageCancel&) = delete;
  void Request() { m_requested.store(true, std::memory_order_relaxed); }
  void Clear() { m_requested.store(false, std::memory_order_relaxed); }
  bool IsRequested() const { return m_requested.load(std::memory_order_relaxed); }

 private:
  // Set by another thread, read by the pixel loops; relaxed order is enough for a stop request.
  std::atomic<bool> m_requested{false};
};

// While it lives, the image operations of the calling thread answer to cancel (null: to none);
// the thread's earlier binding comes back at its end.
class ImageCancelScope {
 public:
  explicit ImageCancelScope(const ImageCancel* cancel);
  ~ImageCancelScope();
  ImageCancelScope(const ImageCancelScope&) = delete;
  ImageCancelScope& operator=(const ImageCancelScope&) = delete;

 private:
  const ImageCancel* m_previous;
};

// 1 while the calling thread's cancel is not requested (always, when it is bound to none), 0
// when it is.
int QueryCanContinue();
// 1 while the calling thread's cancel is not requested; throws the int IMG_CANCELLED when it is.
int CanContinue(const char* sourceFile, int line);

// ---- pictures by rows -------------------------------------------------------------------------
// Takes a decoded picture row by row, top row first, each row width 32-bit pixels (blue, green,
// red, fourth byte), written by the reader into the place the sink gives. Called on the
// reader's thread between its own steps; the methods must not throw.
class ImageRowSink {
 public:
  virtual ~ImageRowSink() = default;
  // The picture's size, before any row; false when the sink cannot take it (no memory).
  virtual bool Begin(int width, int height) noexcept = 0;
  // Where row y (0 the top) goes; the reader writes width * 4 bytes there.
  virtual BYTE* Row(int y) noexcept = 0;
  // Row y is in its place; false stops the read.
  virtual bool RowDone(int y) noexcept = 0;
};

// ---- the file base --------------------------------------------------------------------------

class CImageFile {
 public:
  enum OpenMode { modeRead = 0, modeCreateWrite = 1 };
  enum SeekFrom { begin = SEEK_SET, current = SEEK_CUR, end = SEEK_END };

  CImageFile();
  CImageFile(const CImageFile&) = delete;
  CImageFile& operator=(const CImageFile&) = delete;
  virtual ~CImageFile();

  // The file behind the object. The path is in the program's Windows form. Writing goes to a
  // new file beside the target (never through a symbolic link) that takes the target's place
  // only at Commit; a write closed without one leaves the old file as it was.
  bool Open(const std::string& path, OpenMode mode);
  // Ends a write: true when the written bytes are on the disk under the target's name.
  bool Commit();
  // Writes from here on go to a scratch file (a working copy this run deletes): Commit puts the
  // bytes under the target's name without waiting for the disk.
  void SetScratchTarget() { m_scratchTarget = true; }
  // Bytes read; 0 at the end or on an error.
  UINT Read(void* buffer, UINT count);
  // False when not every byte was written.
  bool Write(const void* buffer, UINT count);
  // Write at offset of the file being written, for parts that come out of order; Write goes on
  // where it ended.
  bool WriteAt(std::int64_t offset, const void* buffer, std::size_t count);
  // The new position, or -1.
  std::int64_t Seek(std::int64_t offset, SeekFrom from);
  std::int64_t GetPosition();
  // The file's length in bytes, or -1.
  std::int64_t GetLength();
  bool IsOpen() const;
  const std::string& GetFilePath() const { return m_path; }
  // Closes only when a file is open; nothing happens otherwise. An uncommitted write is dropped.
  virtual void Close();

  // Image operations. The bases refuse: loads and raw reads answer IMG_UNSUPPORTED, saves
  // IMG_NO_MEMORY, without touching any file.
  virtual int LoadFitted(const std::string& path, CImage* image, int targetWidth,
                         int targetHeight, int* outSize, double* outScale, COLORREF background,
                         BOOL fitSize, const int* maxSize);
  virtual int Load(const std::string& path, CImage* image);
  virtual int SaveRaw(const std::string& path, const BYTE* pixels, const BYTE* maskPlane,
                      int width, int height);
  virtual int Save(const std::string& path, CImage* image);
  virtual int ReadRaw(const std::string& path, BYTE** pixels, BYTE** maskPlane, int* outSize,
                      const int* maxSize);

  virtual int SwapRedBlue(BYTE* rows, int rowBytes, int rowCount);
  virtual void SwapShortInPlace(WORD* value);
  virtual WORD SwapShort(WORD value);
  virtual void SwapLongInPlace(DWORD* value);
  virtual DWORD SwapLong(DWORD value);

  // ---- helpers shared by the file classes -------------------------------------------------

  // Rounded up to a multiple of 4.
  static int WidthBytes(int bytes);
  // A page-allocated header of 40 bytes plus count palette entries; null on failure.
  static BITMAPINFO* BuildBitmapInfo(int width, int height, int bitsPerPixel,
                                     const RGBQUAD* palette, int count);
  static short ReadShort(const BYTE* p, BOOL bigEndian);
  static LONG ReadLong(const BYTE* p, BOOL bigEndian);
  // In place; 0 when a cancel is pending (the rows done so far stay changed).
  static int SwapRedBlueRows(BYTE* rows, int rowBytes, int rowCount);
  static int SwapRedBlue32(BYTE* rows, int rowBytes, int rowCount);
  static int FlipRows(BYTE* data, int rowBytes, int rowCount);
  // Byte 3 of every 4-byte pixel in a new plane; null on failure.
  static BYTE* ExtractAlphaPlane(const BYTE* src, int rowBytes, int rowCount);
  // Byte 3 into a new plane while bytes 0 and 2 are exchanged in place.
  static int SplitAlpha(BYTE* src, int rowBytes, int rowCount, BYTE** planeOut);
  // Cuts a rectangle (top-down coordinates) out of a bottom-up 32-bit buffer and its plane.
  static int CropRect(BYTE** pixelsOut, BYTE** planeOut, int left, int top, int right,
                      int bottom, const BYTE* pixels, const BYTE* plane, int width, int height,
                      BOOL freeSource);

  // Row converters: a new buffer, or null on allocation failure or cancel. AlignRows hands
  // back the source itself when its rows are aligned already and freeSource gives it up.
  static BYTE* AlignRows(BYTE* src, int rowBytes, int rowCount, BOOL freeSource);
  static BYTE* UnalignRows(BYTE* src, int rowBytes, int rowCount, BOOL freeSource);
  static BYTE* PackRows(BYTE* src, int rowBytes, int sourceStride, int rowCount,
                        BOOL freeSource);
  static BYTE* BGRXToRGB(BYTE* src, int rowBytes, int rowCount, BOOL freeSource);
  static BYTE* BGRXToRGBDwords(DWORD* src, int rowBytes, int rowCount, BOOL freeSource);
  static BYTE* BGRXToBGR(BYTE* src, int rowBytes, int rowCount, BOOL freeSource);
  static BYTE* RGBToBGRX(BYTE* src, int rowBytes, int rowCount, BOOL freeSource);
  static BYTE* BGRToBGRX(BYTE* src, int rowBytes, int rowCount, BOOL freeSource);
  static BYTE* BGRPaddedToBGRX(BYTE* src, int width, int rowCount, BOOL freeSource);
  static BYTE* CMYKToBGRX(BYTE* src, int rowBytes, int rowCount, BOOL freeSource);
  // Into the caller's buffer; 1 also when there is no whole pixel, 0 at a pending cancel.
  static int CMYKToBGR(const BYTE* src, BYTE* dst, int sourceBytes);

  // Palette expanders: width x rowCount DWORDs (the palette entries themselves) from padded
  // index rows. The palette holds 256 entries for 8-bit data, 16 for 4-bit, 2 for 1-bit.
  static BYTE* ExpandPalette8(BYTE* src, const DWORD* palette, int width, int rowCount,
                              BOOL freeSource);
  static BYTE* ExpandPalette4(BYTE* src, const DWORD* palette, int width, int rowCount,
                              BOOL freeSource);
  static BYTE* ExpandPalette1(BYTE* src, const DWORD* palette, int width, int rowCount,
                              BOOL freeSource);

  // Run-length decoders of bitmap-file data. They read no more than sourceBytes bytes and
  // write nothing outside the picture: pixels beyond a row's end or above the last row are
  // dropped, and decoding stops at the end of the data. A delta escape moves the position
  // right and up by its two offset bytes. Skipped pixels keep palette entry 0 (32-bit forms)
  // or index 0 (index forms).
  static BYTE* DecodeRLE8(BYTE* src, int sourceBytes, const DWORD* palette, int width,
                          int height, BOOL freeSource);
  static BYTE* DecodeRLE4(BYTE* src, int sourceBytes, const DWORD* palette, int width,
                          int height, BOOL freeSource);
  // Rows of WidthBytes(width) 8-bit indices; the palette is not used.
  static BYTE* DecodeRLE8Indices(BYTE* src, int sourceBytes, const DWORD* palette, int width,
                                 int height, BOOL freeSource);
  // Rows of WidthBytes(ceil(width / 2)) bytes of 4-bit indices, high nibble first.
  static BYTE* DecodeRLE4Indices(BYTE* src, int sourceBytes, const DWORD* palette, int width,
                                 int height, BOOL freeSource);

 protected:
  // True when the path names an existing file that is not a folder.
  static bool FileExists(const std::string& path);
  // The image made at the picture's size from width x height 32-bit bottom-up pixels; throws
  // IMG_CREATE_FAILED.
  static void PutPixels(CImage* image, const BYTE* pixels, int width, int height);
  // The fitted-load rules shared by the readers: with fitSize set, a picture that fits the
  // target keeps its size and a larger one is reduced into an image of the fitted size; with
  // fitSize clear the image has the target's size, filled with the background, and the
  // picture is stretched into the centred fitted rectangle. outScale receives the scale (1.0
  // when none applies). Throws IMG_CREATE_FAILED or IMG_CANCELLED.
  static void PutPixelsFitted(CImage* image, const BYTE* pixels, int width, int height,
                              int targetWidth, int targetHeight, double* outScale,
                              COLORREF background, BOOL fitSize);
  // A 32-bit image of the size whose pixels are left as the allocation gives them, for a reader
  // that writes every one of them; 0 when it cannot be made.
  static int CreateForEveryPixel(CImage* image, int width, int height);

 private:
  std::FILE* m_file = nullptr;                  // reading
  std::unique_ptr<fs::AtomicReplace> m_replace;  // writing
  bool m_scratchTarget = false;
  std::string m_path;
};
