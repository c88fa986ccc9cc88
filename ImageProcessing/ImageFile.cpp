/*
 * Gives picture readers and writers their common base: a cancel bound to the calling thread, a
 * file object, and converters for rows of pixels. Open sets one of two handles, a stdio stream for
 * reading or an atomic replacement for writing, and the transfer methods fail quietly when their
 * handle is absent. The row loops, apart from the one in CropRect, look at the thread's cancel
 * before each step. Some test QueryCanContinue, others let CanContinue throw an int and catch it
 * themselves, so that their temporary buffers are freed before 0 or null is returned.
 */
#include "ImageProcessing/ImageFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <utility>

#include "ImageProcessing/ImageFailure.h"
#include "foundation/MemoryBlock.h"
#include "platform/Fs.h"

using imagefile::Fail;

namespace {

// The cancel the calling thread's operations answer to.
thread_local const ImageCancel* t_cancel = nullptr;

// Widens before multiplying, because an int product would overflow on large buffers: 65536 * 65536
// is 4294967296.
std::int64_t ByteCount(int rowBytes, int rowCount) {
  return static_cast<std::int64_t>(rowBytes) * rowCount;
}

// Takes 64 bits so that callers can pass a product straight in. A size of zero also gives null, so
// a picture without a whole pixel counts as a failure in ExtractAlphaPlane and SplitAlpha.
BYTE* AllocBytes(std::int64_t size) {
  if (size <= 0 || size > INT32_MAX) return nullptr;
  return static_cast<BYTE*>(AllocVirtualMemory(static_cast<int>(size)));
}

}  // namespace

bool IsImageSizeAllowed(std::int64_t width, std::int64_t height) {
  if (width <= 0 || height <= 0) return false;
  // Bounding each side first keeps the product below within 64 bits: at worst 2^30 * 2^30 * 4 =
  // 2^62. 16384 x 16384 lands exactly on the limit and passes; 16385 x 16384 does not.
  if (width > kMaxImageBytes || height > kMaxImageBytes) return false;
  return width * height * 4 <= kMaxImageBytes;
}

// ---- cancel ------------------------------------------------------------------------------

ImageCancelScope::ImageCancelScope(const ImageCancel* cancel) : m_previous(t_cancel) {
  // The earlier binding was saved in the initializer, so scopes nest. They must end in reverse
  // order and on the thread that made them, since the binding is per thread.
  t_cancel = cancel;
}

ImageCancelScope::~ImageCancelScope() { t_cancel = m_previous; }

int QueryCanContinue() { return t_cancel && t_cancel->IsRequested() ? 0 : 1; }

// A caller that owns a buffer has to catch the int, or the buffer leaks when the throw passes
// through.
int CanContinue(const char* /*sourceFile*/, int /*line*/) {
  if (!QueryCanContinue()) Fail(IMG_CANCELLED);
  return 1;
}

// ---- the file -----------------------------------------------------------------------------------

CImageFile::CImageFile() = default;

// During destruction this runs the base Close, not an override, so a derived class must release
// its own resources in its own destructor.
CImageFile::~CImageFile() { Close(); }

bool CImageFile::FileExists(const std::string& path) {
  fs::FileInfo info;
  return fs::GetFileInfo(path, &info) && !info.isDirectory;
}

bool CImageFile::Open(const std::string& path, OpenMode mode) {
  // Reusing an object drops its earlier file first, including a write that was not committed.
  Close();
  if (mode != modeRead) {
    auto replace = std::make_unique<fs::AtomicReplace>();
    // The flag is read only here, so SetScratchTarget has to come before Open to affect that
    // write.
    replace->SetFlushToDisk(!m_scratchTarget);
    if (!replace->Open(path, fs::AtomicReplace::kRefuseLinks)) return false;
    m_replace = std::move(replace);
    m_path = path;
    return true;
  }
  // A pipe or device named like a picture is refused at once by the read policy.
  m_file = fs::OpenStreamForReading(path);
  if (!m_file) return false;
  m_path = path;
  return true;
}

// Works once per Open: the replacement is released whether or not the commit succeeded, so a
// second call returns false and a retry means writing everything again.
bool CImageFile::Commit() {
  if (!m_replace) return false;
  const bool ok = m_replace->Commit();
  m_replace.reset();
  return ok;
}

bool CImageFile::IsOpen() const { return m_file != nullptr || m_replace != nullptr; }

UINT CImageFile::Read(void* buffer, UINT count) {
  if (!m_file || !buffer || count == 0) return 0;
  return static_cast<UINT>(std::fread(buffer, 1, count, m_file));
}

bool CImageFile::Write(const void* buffer, UINT count) {
  if (!m_replace) return false;
  if (count == 0) return true;
  if (!buffer) return false;
  return m_replace->Write(buffer, count);
}

bool CImageFile::WriteAt(std::int64_t offset, const void* buffer, std::size_t count) {
  // A negative offset must be refused before the cast, which would turn it into a huge unsigned
  // one.
  if (!m_replace || offset < 0) return false;
  if (count == 0) return true;
  if (!buffer) return false;
  return m_replace->WriteAt(static_cast<std::uint64_t>(offset), buffer, count);
}

std::int64_t CImageFile::Seek(std::int64_t offset, SeekFrom from) {
  if (!m_file) return -1;
  // SeekFrom's values are the SEEK_ constants, so the cast needs no mapping. Seeking beyond the
  // end can succeed, so a returned position does not prove that there are bytes to read.
  if (::fseeko(m_file, static_cast<off_t>(offset), static_cast<int>(from)) != 0) return -1;
  return GetPosition();
}

std::int64_t CImageFile::GetPosition() {
  if (!m_file) return -1;
  return static_cast<std::int64_t>(::ftello(m_file));
}

std::int64_t CImageFile::GetLength() {
  if (!m_file) return -1;
  // Asking the descriptor leaves the read position where it is, unlike seeking to the end and
  // back.
  struct stat st {};
  if (::fstat(::fileno(m_file), &st) != 0) return -1;
  return static_cast<std::int64_t>(st.st_size);
}

void CImageFile::Close() {
  m_replace.reset();
  if (!m_file) return;
  std::fclose(m_file);
  m_file = nullptr;
}

// ---- base image operations --------------------------------------------------------------------

int CImageFile::LoadFitted(const std::string&, CImage*, int, int, int*, double*, COLORREF, BOOL,
                           const int*) {
  return IMG_UNSUPPORTED;
}

int CImageFile::Load(const std::string&, CImage*) { return IMG_UNSUPPORTED; }

int CImageFile::SaveRaw(const std::string&, const BYTE*, const BYTE*, int, int) {
  return IMG_NO_MEMORY;
}

int CImageFile::Save(const std::string&, CImage*) { return IMG_NO_MEMORY; }

int CImageFile::ReadRaw(const std::string&, BYTE**, BYTE**, int*, const int*) {
  return IMG_UNSUPPORTED;
}

int CImageFile::SwapRedBlue(BYTE* rows, int rowBytes, int rowCount) {
  return SwapRedBlueRows(rows, rowBytes, rowCount);
}

void CImageFile::SwapShortInPlace(WORD* value) {
  if (value) *value = SwapShort(*value);
}

WORD CImageFile::SwapShort(WORD value) {
  // The left shift happens in int and leaves bits above the low 16, which the cast drops: 0x1234
  // gives 0x123412, then 0x3412.
  return static_cast<WORD>((value >> 8) | (value << 8));
}

void CImageFile::SwapLongInPlace(DWORD* value) {
  if (value) *value = SwapLong(*value);
}

DWORD CImageFile::SwapLong(DWORD value) {
  // Swaps each half and exchanges the halves: 0x12345678 becomes 0x7856 on top and 0x3412 below,
  // 0x78563412. SwapShort is virtual, so overriding it changes this result too.
  return (static_cast<DWORD>(SwapShort(static_cast<WORD>(value & 0xFFFF))) << 16) |
         SwapShort(static_cast<WORD>(value >> 16));
}

// ---- helpers ----------------------------------------------------------------------------------

int CImageFile::WidthBytes(int bytes) {
  const std::int64_t b = bytes;
  // Rounds towards positive infinity: 5 gives 8, -5 gives -4. Inputs above 2147483644 would round
  // past an int and are clamped to that value.
  const std::int64_t rounded = b >= 0 ? (b + 3) / 4 * 4 : -((-b) / 4 * 4);
  return rounded > INT32_MAX ? static_cast<int>(INT32_MAX & ~3) : static_cast<int>(rounded);
}

BITMAPINFO* CImageFile::BuildBitmapInfo(int width, int height, int bitsPerPixel,
                                        const RGBQUAD* palette, int count) {
  if (count < 0 || count > 256) return nullptr;
  auto* info = static_cast<BITMAPINFO*>(
      AllocVirtualMemory(static_cast<int>(sizeof(BITMAPINFOHEADER)) + 4 * count));
  if (!info) return nullptr;
  BITMAPINFOHEADER& h = info->bmiHeader;
  h.biSize = sizeof(BITMAPINFOHEADER);
  h.biWidth = width;
  h.biHeight = height;
  h.biPlanes = 1;
  h.biBitCount = static_cast<WORD>(bitsPerPixel);
  h.biCompression = BI_RGB;
  // A negative height marks top-down rows in a bitmap header; the size needs its magnitude,
  // negated in 64 bits so that the lowest int does not overflow.
  const std::int64_t rows = height < 0 ? -static_cast<std::int64_t>(height) : height;
  // Width 5 at 24 bits gives 15 bytes, padded to 16, times the rows. Below 8 bits the division
  // yields 0 and so does the size, which BI_RGB permits.
  const std::int64_t size =
      static_cast<std::int64_t>(WidthBytes(static_cast<int>(
          static_cast<std::int64_t>(width) * (bitsPerPixel / 8)))) * rows;
  h.biSizeImage = static_cast<DWORD>(size);
  h.biClrUsed = static_cast<DWORD>(count);
  h.biClrImportant = static_cast<DWORD>(count);
  // When nothing is copied, the reserved entries keep the allocator's zeros although biClrUsed
  // still reports count.
  if (count > 0 && bitsPerPixel <= 8 && palette) {
    std::memcpy(reinterpret_cast<BYTE*>(info) + sizeof(BITMAPINFOHEADER), palette,
                static_cast<std::size_t>(count) * sizeof(RGBQUAD));
  }
  return info;
}

short CImageFile::ReadShort(const BYTE* p, BOOL bigEndian) {
  // Reading single bytes puts no alignment demand on p. Bytes FF FE give -2 big-endian and -257
  // little-endian.
  const unsigned v = bigEndian ? (unsigned{p[0]} << 8) | p[1] : (unsigned{p[1]} << 8) | p[0];
  return static_cast<short>(static_cast<std::uint16_t>(v));
}

LONG CImageFile::ReadLong(const BYTE* p, BOOL bigEndian) {
  std::uint32_t v;
  if (bigEndian) {
    v = (std::uint32_t{p[0]} << 24) | (std::uint32_t{p[1]} << 16) | (std::uint32_t{p[2]} << 8) |
        p[3];
  } else {
    v = (std::uint32_t{p[3]} << 24) | (std::uint32_t{p[2]} << 16) | (std::uint32_t{p[1]} << 8) |
        p[0];
  }
  return static_cast<LONG>(v);
}

int CImageFile::SwapRedBlueRows(BYTE* rows, int rowBytes, int rowCount) {
  if (!rows || rowBytes < 0 || rowCount < 0) return 0;
  // Bytes after the last whole pixel are padding and stay as they are: 16 bytes hold 5 pixels and
  // byte 15 is untouched.
  const int perRow = rowBytes / 3;
  for (int y = 0; y < rowCount; ++y) {
    // Once a row: a query per pixel would cost more than the swap.
    if (perRow > 0 && !QueryCanContinue()) return 0;
    BYTE* p = rows + ByteCount(rowBytes, y);
    for (int x = 0; x < perRow; ++x, p += 3) std::swap(p[0], p[2]);
  }
  return 1;
}

int CImageFile::SwapRedBlue32(BYTE* rows, int rowBytes, int rowCount) {
  if (!rows || rowBytes < 0 || rowCount < 0) return 0;
  const int perRow = rowBytes / 4;
  for (int y = 0; y < rowCount; ++y) {
    if (perRow > 0 && !QueryCanContinue()) return 0;
    BYTE* p = rows + ByteCount(rowBytes, y);
    for (int x = 0; x < perRow; ++x, p += 4) std::swap(p[0], p[2]);
  }
  return 1;
}

// Exchanges rows from the outside inwards; with 5 rows, 0 and 4 then 1 and 3 trade places and row
// 2 stays. A cancel returns 0 with the outer pairs already exchanged, so the data is then in mixed
// order.
int CImageFile::FlipRows(BYTE* data, int rowBytes, int rowCount) {
  if (!data || rowBytes <= 0 || rowCount < 0) return 0;
  BYTE* temp = AllocBytes(rowBytes);
  if (!temp) return 0;
  int result = 1;
  try {
    for (int i = 0; i < rowCount / 2; ++i) {
      CanContinue(__FILE__, __LINE__);
      BYTE* a = data + ByteCount(rowBytes, i);
      BYTE* b = data + ByteCount(rowBytes, rowCount - 1 - i);
      std::memcpy(temp, a, static_cast<std::size_t>(rowBytes));
      std::memcpy(a, b, static_cast<std::size_t>(rowBytes));
      std::memcpy(b, temp, static_cast<std::size_t>(rowBytes));
    }
  } catch (int) {
    result = 0;
  }
  FreeVirtualMemory(temp);
  return result;
}

BYTE* CImageFile::ExtractAlphaPlane(const BYTE* src, int rowBytes, int rowCount) {
  if (!src || rowBytes < 0 || rowCount < 0) return nullptr;
  const int perRow = rowBytes / 4;
  // The plane is packed, one byte per pixel with no row padding, whatever the source stride.
  BYTE* plane = AllocBytes(ByteCount(perRow, rowCount));
  if (!plane) return nullptr;
  try {
    BYTE* out = plane;
    for (int y = 0; y < rowCount; ++y) {
      const BYTE* p = src + ByteCount(rowBytes, y);
      // Once a row: a call per pixel would cost more than the copy.
      if (perRow > 0) CanContinue(__FILE__, __LINE__);
      for (int x = 0; x < perRow; ++x, p += 4) *out++ = p[3];
    }
  } catch (int) {
    FreeVirtualMemory(plane);
    return nullptr;
  }
  return plane;
}

// After a cancel the rows already done keep their exchanged bytes and planeOut is not written, so
// running it again on the same buffer would swap those rows back.
int CImageFile::SplitAlpha(BYTE* src, int rowBytes, int rowCount, BYTE** planeOut) {
  if (!src || !planeOut || rowBytes < 0 || rowCount < 0) return 0;
  const int perRow = rowBytes / 4;
  BYTE* plane = AllocBytes(ByteCount(perRow, rowCount));
  if (!plane) return 0;
  try {
    BYTE* out = plane;
    for (int y = 0; y < rowCount; ++y) {
      BYTE* p = src + ByteCount(rowBytes, y);
      if (perRow > 0) CanContinue(__FILE__, __LINE__);
      for (int x = 0; x < perRow; ++x, p += 4) {
        *out++ = p[3];
        std::swap(p[0], p[2]);
      }
    }
  } catch (int) {
    FreeVirtualMemory(plane);
    return 0;
  }
  *planeOut = plane;
  return 1;
}

int CImageFile::CropRect(BYTE** pixelsOut, BYTE** planeOut, int left, int top, int right,
                         int bottom, const BYTE* pixels, const BYTE* plane, int width, int height,
                         BOOL freeSource) {
  if (!pixelsOut || !pixels) return 0;
  // A null planeOut means no plane is wanted; asking for one requires a source plane.
  if (planeOut && !plane) return 0;
  if (!(0 <= left && left < right && right <= width)) return 0;
  if (!(0 <= top && top < bottom && bottom <= height)) return 0;
  const int cx = right - left;
  const int cy = bottom - top;
  BYTE* outPixels = AllocBytes(ByteCount(cx, cy) * 4);
  if (!outPixels) return 0;
  BYTE* outPlane = nullptr;
  if (planeOut) {
    outPlane = AllocBytes(ByteCount(cx, cy));
    if (!outPlane) {
      FreeVirtualMemory(outPixels);
      return 0;
    }
  }
  // Row 0 of the buffer is the picture's bottom row. With height 10, top 2 and bottom 5, buffer
  // rows 5 to 7 are copied to output rows 0 to 2, so the result is bottom-up as well.
  const int firstRow = height - bottom;
  for (int i = firstRow; i < height - top; ++i) {
    const int o = i - firstRow;
    // Source rows are taken as exactly width * 4 bytes, without padding: width 100, left 10, row 5
    // starts at byte (500 + 10) * 4 = 2040.
    std::memcpy(outPixels + ByteCount(cx, o) * 4, pixels + (ByteCount(width, i) + left) * 4,
                static_cast<std::size_t>(cx) * 4);
    if (outPlane) {
      std::memcpy(outPlane + ByteCount(cx, o), plane + ByteCount(width, i) + left,
                  static_cast<std::size_t>(cx));
    }
  }
  // Reached only after both copies are complete, so each failure above leaves the source with the
  // caller. The plane is freed even when no cropped plane was asked for.
  if (freeSource) {
    FreeVirtualMemory(const_cast<BYTE*>(pixels));
    if (plane) FreeVirtualMemory(const_cast<BYTE*>(plane));
  }
  *pixelsOut = outPixels;
  if (planeOut) *planeOut = outPlane;
  return 1;
}
