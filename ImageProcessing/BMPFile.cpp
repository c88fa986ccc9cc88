// Bitmap files: reading the headers and pixel data, the raw reads and the raw writers.
// Every size, count and offset comes from the file and is checked before it is used.
#include "ImageProcessing/BMPFile.h"

#include <algorithm>
#include <cstring>

#include "ImageProcessing/ImageFailure.h"
#include "ImageProcessing/ImageFileSteps.h"
#include "ImageProcessing/PixelConvert.h"
#include "foundation/Check.h"

using imagefile::Fail;
using imagefile::Require;

namespace {

// Headers are parsed from and built in byte arrays of these sizes, so structure padding plays no
// part in the file layout.
constexpr int kFileHeaderBytes = 14;
constexpr int kInfoHeaderBytes = 40;
constexpr int kCoreHeaderBytes = 12;
// The shortest OS/2 2.x header: the info header's first five fields.
constexpr int kShortOs2HeaderBytes = 16;
constexpr int kPaletteEntries = 256;
// Room for the largest colour table, whatever the file turns out to use. Picture::Palette looks
// for the table right behind the header, where ReadPicture puts it.
constexpr int kWorkingHeaderBytes = kInfoHeaderBytes + 4 * kPaletteEntries;  // 1064
// Also sets how often ReadChunks calls CanContinue during a long read.
constexpr int kReadChunk = 10240;
constexpr int kWriteChunk = 65536;

DWORD Get32(const BYTE* p) { return static_cast<DWORD>(CImageFile::ReadLong(p, FALSE)); }
WORD Get16(const BYTE* p) { return static_cast<WORD>(CImageFile::ReadShort(p, FALSE)); }

// Keeps the low 16 bits of v, low byte first, as bitmap files store their integers. Put32 builds
// on this: 0x12345678 becomes 78 56 34 12.
void Put16(BYTE* p, DWORD v) {
  p[0] = static_cast<BYTE>(v);
  p[1] = static_cast<BYTE>(v >> 8);
}
void Put32(BYTE* p, DWORD v) {
  Put16(p, v);
  Put16(p + 2, v >> 16);
}

// Bytes per stored row: bit count x width rounded up to whole 32-bit words.
std::int64_t RowSize(int bitCount, std::int64_t width) {
  // A 24-bit row of 3 pixels has 72 bits: (72 + 31) / 32 = 3 words, so 12 bytes, 3 of them
  // padding. The 64-bit width keeps the product in range for whatever width a file claims.
  return (bitCount * width + 31) / 32 * 4;
}

// Reads all 40 bytes, so a caller with a shorter header must pad it with zeros first. The sizes
// and resolutions are signed; a negative height marks a top-down file.
void ParseInfoHeader(const BYTE* p, BITMAPINFOHEADER* h) {
  h->biSize = Get32(p);
  h->biWidth = static_cast<LONG>(Get32(p + 4));
  h->biHeight = static_cast<LONG>(Get32(p + 8));
  h->biPlanes = Get16(p + 12);
  h->biBitCount = Get16(p + 14);
  h->biCompression = Get32(p + 16);
  h->biSizeImage = Get32(p + 20);
  h->biXPelsPerMeter = static_cast<LONG>(Get32(p + 24));
  h->biYPelsPerMeter = static_cast<LONG>(Get32(p + 28));
  h->biClrUsed = Get32(p + 32);
  h->biClrImportant = Get32(p + 36);
}

void StoreInfoHeader(BYTE* p, const BITMAPINFOHEADER& h) {
  Put32(p, h.biSize);
  Put32(p + 4, static_cast<DWORD>(h.biWidth));
  Put32(p + 8, static_cast<DWORD>(h.biHeight));
  Put16(p + 12, h.biPlanes);
  Put16(p + 14, h.biBitCount);
  Put32(p + 16, h.biCompression);
  Put32(p + 20, h.biSizeImage);
  Put32(p + 24, static_cast<DWORD>(h.biXPelsPerMeter));
  Put32(p + 28, static_cast<DWORD>(h.biYPelsPerMeter));
  Put32(p + 32, h.biClrUsed);
  Put32(p + 36, h.biClrImportant);
}

// Run-length data are decoded only where the encoding fits the depth; other combinations are
// read as plain rows.
bool IsRunLength(const BITMAPINFOHEADER& h) {
  // ReadPicture sizes its buffer and DecodePicture picks its decoder by this same test, so the two
  // agree on what the buffer holds.
  return (h.biBitCount == 8 && h.biCompression == BI_RLE8) ||
         (h.biBitCount == 4 && h.biCompression == BI_RLE4);
}

}  // namespace

// Frees the header on every way out, including a failure thrown halfway through ReadPicture.
CBMPFile::Picture::~Picture() {
  if (header) FreeVirtualMemory(header);
}

// Reads 25000 bytes as 10240, 10240 and 4520. A short read is simply continued and a read of 0
// ends the loop, so the result can be less than size; callers compare it with what they need.
int CBMPFile::ReadChunks(BYTE* block, int size) {
  int done = 0;
  while (done < size) {
    CanContinue(__FILE__, __LINE__);
    const UINT want = static_cast<UINT>(std::min(kReadChunk, size - done));
    const UINT got = Read(block + done, want);
    if (got == 0) break;
    done += static_cast<int>(got);
  }
  return done;
}

void CBMPFile::SeekToPixels(DWORD dataOffset, std::int64_t headersEnd) {
  // Some writers leave the offset 0; the data then follow the colour table.
  if (dataOffset == 0) return;
  // The data may neither start inside the headers nor at or past the end of the file. headersEnd
  // counts the two headers only, not the colour table.
  if (dataOffset < headersEnd || static_cast<std::int64_t>(dataOffset) >= GetLength()) {
    Fail(IMG_READ_ERROR);
  }
  if (Seek(dataOffset, begin) < 0) Fail(IMG_READ_ERROR);
}

// Works in file order: file header, info header in one of its variants, colour table, pixel data.
// Each variant is turned into the 40-byte form and leaves the file position at the colour table,
// so the steps after it need not know which one was read. A failure is thrown with the file
// possibly still open; ReadRaw closes it.
void CBMPFile::ReadPicture(const std::string& path, Picture& picture, const int* maxSize,
                           int* outSize, double* outScale) {
  if (!FileExists(path)) Fail(IMG_FILE_NOT_FOUND);
  picture.header = static_cast<BYTE*>(AllocVirtualMemory(kWorkingHeaderBytes));
  if (!picture.header) Fail(IMG_NO_MEMORY);
  if (!Open(path, modeRead)) Fail(IMG_OPEN_FAILED);

  BYTE fileHeader[kFileHeaderBytes];
  if (Read(fileHeader, kFileHeaderBytes) < kFileHeaderBytes) Fail(IMG_READ_ERROR);
  if (fileHeader[0] != 'B' || fileHeader[1] != 'M') Fail(IMG_UNSUPPORTED);
  const DWORD dataOffset = Get32(fileHeader + 10);

  BYTE raw[kInfoHeaderBytes] = {};
  // Asks for 40 bytes before the variant is known. A tiny file with a core header may hold fewer,
  // so only 12 are demanded here and each variant checks its own length.
  const UINT got = Read(raw, kInfoHeaderBytes);
  if (got < kCoreHeaderBytes) Fail(IMG_READ_ERROR);
  BITMAPINFOHEADER& h = picture.Header();
  const DWORD headerSize = Get32(raw);
  bool core = false;
  std::int64_t headersEnd = kFileHeaderBytes;
  if (headerSize == kCoreHeaderBytes) {
    // The first read ran past this header into the colour table or the pixels. Reading the 12
    // bytes again leaves the position right behind them.
    if (Seek(kFileHeaderBytes, begin) < 0 || Read(raw, kCoreHeaderBytes) < kCoreHeaderBytes) {
      Fail(IMG_READ_ERROR);
    }
    core = true;
    h = BITMAPINFOHEADER{};
    h.biSize = kInfoHeaderBytes;
    // Core headers store the sizes as unsigned 16-bit values, so neither can be negative.
    h.biWidth = Get16(raw + 4);
    h.biHeight = Get16(raw + 6);
    h.biPlanes = Get16(raw + 8);
    h.biBitCount = Get16(raw + 10);
    h.biCompression = BI_RGB;
    if (h.biBitCount == 1 || h.biBitCount == 4 || h.biBitCount == 8) {
      // A core header has no colour count, so its table is taken as full: 16 entries at 4 bits. At
      // 24 bits the count stays 0.
      h.biClrUsed = 1u << h.biBitCount;
    }
    headersEnd += kCoreHeaderBytes;
  } else if (headerSize == kShortOs2HeaderBytes) {
    // Width, height, planes and bit count as in the info header, the fields it leaves out taken
    // as zero (so no compression); its colour table has 4-byte entries like the info header's.
    if (got < kShortOs2HeaderBytes) Fail(IMG_READ_ERROR);
    BYTE full[kInfoHeaderBytes] = {};
    // Only 16 bytes are copied, because raw already holds bytes from behind the header, which
    // would otherwise be parsed as compression, image size and colour counts.
    std::memcpy(full, raw, kShortOs2HeaderBytes);
    ParseInfoHeader(full, &h);
    h.biSize = kInfoHeaderBytes;
    if (Seek(kFileHeaderBytes + kShortOs2HeaderBytes, begin) < 0) {
      Fail(IMG_READ_ERROR);
    }
    headersEnd += kShortOs2HeaderBytes;
  } else {
    // Other headers shorter than the info header are not a variant we know; a header cut short
    // by the end of the file is damaged.
    if (headerSize < kInfoHeaderBytes) Fail(IMG_UNSUPPORTED);
    if (got < kInfoHeaderBytes) Fail(IMG_READ_ERROR);
    ParseInfoHeader(raw, &h);
    if (headerSize != kInfoHeaderBytes) {
      // Longer headers begin with the same 40 bytes. The rest is skipped to reach the colour
      // table, and biSize is then set to the form kept in memory.
      if (Seek(kFileHeaderBytes + static_cast<std::int64_t>(headerSize), begin) < 0) {
        Fail(IMG_READ_ERROR);
      }
      h.biSize = kInfoHeaderBytes;
    }
    headersEnd += headerSize;
  }

  const int bitCount = h.biBitCount;
  // Checked before the depth is used as a shift count or in a row size.
  if (bitCount != 1 && bitCount != 4 && bitCount != 8 && bitCount != 24) {
    Fail(IMG_UNSUPPORTED);
  }
  // The limit is applied as soon as the dimensions are known, before the colour table and the
  // pixels are read.
  imagefile::CancelOverLimit(maxSize, h.biWidth, h.biHeight, outSize, outScale);
  // The values up to BI_RLE4 are BI_RGB, BI_RLE8 and BI_RLE4; bit fields and embedded JPEG or PNG
  // data lie above and are refused.
  if (h.biPlanes != 1 || h.biCompression > BI_RLE4) Fail(IMG_UNSUPPORTED);

  if (bitCount <= 8) {
    // A count of 0 stands for the full table of the depth, 256 entries at 8 bits.
    const DWORD entries = h.biClrUsed ? h.biClrUsed : (1u << bitCount);
    // The table holds 256 entries; a file claiming more is not a picture we read.
    if (entries > kPaletteEntries) Fail(IMG_UNSUPPORTED);
    BYTE* table = picture.header + kInfoHeaderBytes;
    if (core) {
      for (DWORD i = 0; i < entries; ++i) {
        // Core tables have 3-byte entries. Each is widened to 4 bytes so that the decoders can
        // read the table as DWORDs: entry 2 goes to bytes 8 to 10 and byte 11 becomes 0.
        if (Read(table + 4 * i, 3) < 3) Fail(IMG_READ_ERROR);
        table[4 * i + 3] = 0;
      }
    } else if (Read(table, 4 * entries) < 4 * entries) {
      Fail(IMG_READ_ERROR);
    }
  }

  CanContinue(__FILE__, __LINE__);
  // Negative heights (top-down files) and empty pictures are refused as the allocator would.
  if (!IsImageSizeAllowed(h.biWidth, h.biHeight)) Fail(IMG_NO_MEMORY);
  // Only now are the depth and the size known to be sane.
  if (h.biSizeImage == 0) {
    h.biSizeImage = static_cast<DWORD>(RowSize(bitCount, h.biWidth) * h.biHeight);
  }
  SeekToPixels(dataOffset, headersEnd);
  // The buffer is sized from the dimensions, not from the file's biSizeImage. For 5 x 2 pixels at
  // 8 bits a row takes 8 bytes, so size is 16 and needed is 16 - 8 + 5 = 13.
  std::int64_t size = RowSize(bitCount, h.biWidth) * h.biHeight;
  // Taken after SeekToPixels, so it counts only the bytes from the start of the pixel data.
  const std::int64_t remaining = GetLength() - GetPosition();
  // Plain rows must all be in the file (the last row's padding may be missing) before anything
  // is had for them: a tiny file claiming a huge picture is damaged, not a grey picture.
  std::int64_t needed = size - RowSize(bitCount, h.biWidth) + (bitCount * std::int64_t{h.biWidth} + 7) / 8;
  if (IsRunLength(h)) {
    // Encoded data may be longer than the rows they expand to; take what the file holds.
    if (remaining <= 0) Fail(IMG_READ_ERROR);
    // The encoded length is not known beforehand, so everything up to the end of the file is
    // taken, capped at the image limit.
    size = std::min(remaining, kMaxImageBytes);
    needed = 1;
  } else if (remaining < needed) {
    Fail(IMG_READ_ERROR);
  }
  if (!picture.pixels.Alloc(static_cast<int>(size))) Fail(IMG_NO_MEMORY);
  picture.bytesRead = ReadChunks(picture.pixels.GetData(), picture.pixels.GetSize());
  // The file length promised enough bytes, but the reads themselves may still have stopped early.
  if (picture.bytesRead < needed) Fail(IMG_READ_ERROR);
}

// Returns a new buffer that the caller must free; the FALSE arguments leave the stored data with
// the picture. The run-length decoders also get bytesRead, since the encoded length does not
// follow from the dimensions. The default case is 24 bits, as ReadPicture lets no other depth
// through.
BYTE* CBMPFile::DecodePicture(Picture& picture) {
  const BITMAPINFOHEADER& h = picture.Header();
  BYTE* data = picture.pixels.GetData();
  const DWORD* palette = picture.Palette();
  switch (h.biBitCount) {
    case 1:
      return ExpandPalette1(data, palette, h.biWidth, h.biHeight, FALSE);
    case 4:
      if (IsRunLength(h)) {
        return DecodeRLE4(data, picture.bytesRead, palette, h.biWidth, h.biHeight, FALSE);
      }
      return ExpandPalette4(data, palette, h.biWidth, h.biHeight, FALSE);
    case 8:
      if (IsRunLength(h)) {
        return DecodeRLE8(data, picture.bytesRead, palette, h.biWidth, h.biHeight, FALSE);
      }
      return ExpandPalette8(data, palette, h.biWidth, h.biHeight, FALSE);
    default:
      return BGRPaddedToBGRX(data, h.biWidth, h.biHeight, FALSE);
  }
}

int CBMPFile::ReadRaw(const std::string& path, BYTE** pixels, BYTE** maskPlane, int* outSize,
                      const int* maxSize) {
  const int result = imagefile::RunOperation(IMG_FAILED, IMG_READ_ERROR, [&] {
    Require(pixels != nullptr, 0);
    Require(outSize != nullptr, 0);
    Picture picture;
    ReadPicture(path, picture, maxSize, outSize, nullptr);
    const int width = picture.Header().biWidth;
    const int height = picture.Header().biHeight;
    // Written before the conversion, so the caller has the dimensions even when the decoding
    // fails.
    outSize[0] = width;
    outSize[1] = height;
    CanContinue(__FILE__, __LINE__);
    // Held by an owner until the mask plane exists: if that allocation fails, the converted pixels
    // are freed and the caller's pixel pointer is left untouched.
    pixelconvert::PageBuffer converted(DecodePicture(picture));
    if (!converted) Fail(IMG_NO_MEMORY);
    if (maskPlane) {
      BYTE* plane = static_cast<BYTE*>(AllocVirtualMemory(width * height));
      if (!plane) Fail(IMG_NO_MEMORY);
      *maskPlane = plane;
    }
    *pixels = converted.release();
  });
  // Outside the operation, so the file is closed after a failure as well.
  Close();
  return result;
}

// Stricter than ReadPicture: only the 40-byte header with one plane of uncompressed 32-bit pixels
// is accepted, and no colour table is read. The caller owns the returned rows and closes the file.
BYTE* CBMPFile::ReadWorkFile(const std::string& path, BITMAPINFOHEADER* header) {
  if (!FileExists(path)) Fail(IMG_FILE_NOT_FOUND);
  if (!Open(path, modeRead)) Fail(IMG_OPEN_FAILED);
  BYTE fileHeader[kFileHeaderBytes];
  if (Read(fileHeader, kFileHeaderBytes) < kFileHeaderBytes) Fail(IMG_READ_ERROR);
  if (fileHeader[0] != 'B' || fileHeader[1] != 'M') Fail(IMG_UNSUPPORTED);
  BYTE raw[kInfoHeaderBytes] = {};
  const UINT got = Read(raw, kInfoHeaderBytes);
  if (got < kCoreHeaderBytes) Fail(IMG_READ_ERROR);
  // Tested before the length check below, so a short file with another kind of header is reported
  // as unsupported and not as damaged.
  if (Get32(raw) != kInfoHeaderBytes) Fail(IMG_UNSUPPORTED);
  if (got < kInfoHeaderBytes) Fail(IMG_READ_ERROR);
  ParseInfoHeader(raw, header);
  if (header->biBitCount != 32 || header->biPlanes != 1 || header->biCompression != BI_RGB) {
    Fail(IMG_UNSUPPORTED);
  }
  CanContinue(__FILE__, __LINE__);
  if (!IsImageSizeAllowed(header->biWidth, header->biHeight)) {
    Fail(IMG_NO_MEMORY);
  }
  // Rows of 4-byte pixels need no padding, so 3 x 2 pixels take exactly 24 bytes.
  const std::int64_t size = std::int64_t{4} * header->biWidth * header->biHeight;
  if (header->biSizeImage == 0) header->biSizeImage = static_cast<DWORD>(size);
  SeekToPixels(Get32(fileHeader + 10), kFileHeaderBytes + kInfoHeaderBytes);
  // Every row must be in the file before the buffer is had.
  if (GetLength() - GetPosition() < size) Fail(IMG_READ_ERROR);
  pixelconvert::PageBuffer rows(static_cast<BYTE*>(AllocVirtualMemory(static_cast<int>(size))));
  if (!rows) Fail(IMG_NO_MEMORY);
  // Unlike in ReadPicture, no byte may be missing at the end, as there is no padding to forgive.
  if (ReadChunks(rows.get(), static_cast<int>(size)) < size) Fail(IMG_READ_ERROR);
  return rows.release();
}

int CBMPFile::ReadRaw32(const std::string& path, BYTE** pixels, int* outSize) {
  const int result = imagefile::RunOperation(IMG_FAILED, IMG_READ_ERROR, [&] {
    Require(pixels != nullptr, 0);
    Require(outSize != nullptr, 0);
    BITMAPINFOHEADER header;
    *pixels = ReadWorkFile(path, &header);
    outSize[0] = header.biWidth;
    outSize[1] = header.biHeight;
  });
  Close();
  return result;
}

// Writes from the current position and neither commits nor closes. With null rows only the headers
// and palette go out, yet the size field already counts rowBytes, so it is right once the caller
// has added the rows.
void CBMPFile::WriteFile(const BITMAPINFOHEADER& header, const BYTE* palette, int paletteBytes,
                         const BYTE* rows, std::int64_t rowBytes) {
  BYTE head[kFileHeaderBytes + kInfoHeaderBytes] = {};
  const std::int64_t offset = kFileHeaderBytes + kInfoHeaderBytes + paletteBytes;
  head[0] = 'B';
  head[1] = 'M';
  // For 10 x 10 pixels at 24 bits without a palette, offset is 14 + 40 = 54, the rows take 320
  // bytes and the file size is 374.
  Put32(head + 2, static_cast<DWORD>(offset + rowBytes));
  Put32(head + 10, static_cast<DWORD>(offset));
  StoreInfoHeader(head + kFileHeaderBytes, header);
  if (!Write(head, sizeof head)) Fail(IMG_OPEN_FAILED);
  if (paletteBytes > 0 && !Write(palette, static_cast<UINT>(paletteBytes))) {
    Fail(IMG_OPEN_FAILED);
  }
  if (!rows) return;  // the caller writes them
  for (std::int64_t done = 0; done < rowBytes;) {
    // The remainder is 64-bit while Write takes a UINT, so each piece is cut to the chunk size
    // before the cast.
    const UINT piece = static_cast<UINT>(std::min<std::int64_t>(kWriteChunk, rowBytes - done));
    if (!Write(rows + done, piece)) Fail(IMG_OPEN_FAILED);
    done += piece;
  }
}

// Converts in two steps, first dropping the fourth byte of each pixel, then padding the rows to
// whole 32-bit words: 5 pixels go from 20 to 15 to 16 bytes. Both steps finish before the file is
// opened, so a failed conversion does not touch the target.
int CBMPFile::SaveRaw(const std::string& path, const BYTE* pixels, const BYTE* /*maskPlane*/,
                      int width, int height) {
  const int result = imagefile::RunOperation(IMG_NOT_AVAILABLE, IMG_OPEN_FAILED, [&] {
    Require(pixels != nullptr, 0);
    Require(width > 0 && height > 0, 0);
    if (!IsImageSizeAllowed(width, height)) Fail(IMG_READ_ERROR);
    // The converter only reads its source when it is not asked to free it.
    BYTE* packed = BGRXToBGR(const_cast<BYTE*>(pixels), 4 * width, height, FALSE);
    if (!packed) Fail(IMG_READ_ERROR);
    pixelconvert::PageBuffer rows(AlignRows(packed, 3 * width, height, TRUE));
    if (!rows) {
      // AlignRows takes over the packed rows only when it succeeds; after a failure they still
      // belong to this method.
      FreeVirtualMemory(packed);
      Fail(IMG_READ_ERROR);
    }
    if (!Open(path, modeCreateWrite)) Fail(IMG_FILE_NOT_FOUND);
    BITMAPINFOHEADER header;
    header.biSize = kInfoHeaderBytes;
    header.biWidth = width;
    header.biHeight = height;
    header.biPlanes = 1;
    header.biBitCount = 24;
    header.biCompression = BI_RGB;
    const std::int64_t rowBytes = std::int64_t{WidthBytes(3 * width)} * height;
    header.biSizeImage = static_cast<DWORD>(rowBytes);
    WriteFile(header, nullptr, 0, rows.get(), rowBytes);
    // Reached only when every write went through, since WriteFile throws on the first failure.
    if (!Commit()) Fail(IMG_OPEN_FAILED);
  });
  Close();
  return result;
}

// Shared by WriteRaw32, which passes the pixels, and BeginRaw32, which passes null to get the
// headers alone. Committing and closing are left to the caller.
void CBMPFile::WriteRaw32File(const std::string& path, const BYTE* pixels, int width, int height) {
  Require(width > 0 && height > 0, 0);
  if (!IsImageSizeAllowed(width, height)) Fail(IMG_READ_ERROR);
  pixelconvert::PageBuffer info(
      reinterpret_cast<BYTE*>(BuildBitmapInfo(width, height, 32, nullptr, 0)));
  if (!info) Fail(IMG_READ_ERROR);
  if (!Open(path, modeCreateWrite)) Fail(IMG_FILE_NOT_FOUND);
  WriteFile(reinterpret_cast<BITMAPINFO*>(info.get())->bmiHeader, nullptr, 0, pixels,
            std::int64_t{4} * width * height);
}

int CBMPFile::BeginRaw32(const std::string& path, int width, int height,
                         std::int64_t* dataOffset) {
  const int result = imagefile::RunOperation(IMG_NOT_AVAILABLE, IMG_OPEN_FAILED, [&] {
    Require(dataOffset != nullptr, 0);
    WriteRaw32File(path, nullptr, width, height);
    *dataOffset = kFileHeaderBytes + kInfoHeaderBytes;
  });
  // On success the file stays open for the WriteAt calls that follow; the caller then commits and
  // closes it.
  if (result != IMG_OK) Close();
  return result;
}

int CBMPFile::WriteRaw32(const std::string& path, const BYTE* pixels, int width, int height) {
  const int result = imagefile::RunOperation(IMG_NOT_AVAILABLE, IMG_OPEN_FAILED, [&] {
    Require(pixels != nullptr, 0);
    WriteRaw32File(path, pixels, width, height);
    if (!Commit()) Fail(IMG_OPEN_FAILED);
  });
  Close();
  return result;
}

CBMPRaw32Rows::CBMPRaw32Rows(const std::string& path) : m_path(path) { m_file.SetScratchTarget(); }

int CBMPRaw32Rows::Begin(int width, int height) {
  // Raised until everything is set up, so after a failed Begin both Put and Finish refuse.
  m_failed = true;
  const int begun = m_file.BeginRaw32(m_path, width, height, &m_dataOffset);
  if (begun != IMG_OK) return begun;
  m_rowBytes = static_cast<std::size_t>(width) * 4;
  m_height = height;
  m_next = 0;
  m_failed = false;
  return IMG_OK;
}

int CBMPRaw32Rows::Put(int top, int count, const BYTE* rows) {
  // Comparing count with the rows left avoids adding top and count, which could overflow. One
  // refused run spoils the whole file: later calls fail until a new Begin.
  if (m_failed || top != m_next || count <= 0 || count > m_height - top || !rows) {
    m_failed = true;
    return IMG_OPEN_FAILED;
  }
  m_next = top + count;
  // With 10 rows, Put(0, 4) sets m_next to 4 and leaves 6 rows below the run, so it starts 6 rows
  // into the pixel data. Put(4, 6) then fills the file from row 0.
  const std::int64_t fromBottom = m_height - m_next;
  if (!m_file.WriteAt(m_dataOffset + fromBottom * static_cast<std::int64_t>(m_rowBytes), rows,
                      m_rowBytes * static_cast<std::size_t>(count))) {
    m_failed = true;
    return IMG_OPEN_FAILED;
  }
  return IMG_OK;
}

int CBMPRaw32Rows::Finish() {
  // Commit is tried only when no step failed and every row has arrived, so a partial picture never
  // replaces the target.
  const bool ok = !m_failed && m_next == m_height && m_file.Commit();
  // Makes a later Put or a second Finish fail, as the file is closed from here on.
  m_failed = true;
  m_file.Close();
  return ok ? IMG_OK : IMG_OPEN_FAILED;
}
