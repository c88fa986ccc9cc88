/*
 * Keeps a large picture in one plain buffer and draws on it through a small bitmap that holds one
 * band or tile at a time. A drawing operation opens a piece (buffer to bitmap), draws on
 * m_hBandDC, closes it (bitmap to buffer) and finally calls EndBand to free the handles. The three
 * band handles are shared by bands and tiles, so only one piece can be open at once, and opening
 * another discards whatever was not closed. Inside the methods a failed step throws an int through
 * Require, which the method catches, cleans up after and turns into a return of 0.
 */
#include "ImageProcessing/LargeImage.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "ImageProcessing/Image.h"
#include "ImageProcessing/ImageFailure.h"
#include "foundation/Check.h"
#include "foundation/MemoryBlock.h"
#include "platform/gdi/Bitmap.h"
#include "platform/gdi/FormattedText.h"
#include "platform/gdi/GdiObject.h"
#include "platform/gdi/Region.h"
#include "platform/Geometry.h"

using imagefile::Require;

namespace {

// Rows of a band and sides of a tile: no temporary bitmap grows beyond this, whatever the
// canvas size.
constexpr int kBandRows = 64;
constexpr int kTileSide = 64;

// Rows carry no padding. Four-byte pixels keep every row a multiple of 4 bytes as bitmap calls
// expect, but one-byte rows need not be, one more reason why a mask plane goes through 32-bit
// scratch rows.
std::size_t RowBytes(int width, int pixelBytes = 4) {
  return static_cast<std::size_t>(width) * pixelBytes;
}

// Start of the row y (counted from the top) of a bottom-up canvas.
BYTE* CanvasRow(BYTE* pixels, int width, int height, int y, int pixelBytes) {
  // With height 100, row 0 is the last row in memory (99) and row 99 the first (0).
  return pixels + static_cast<std::size_t>(height - 1 - y) * RowBytes(width, pixelBytes);
}

// A mask byte as the 32-bit pixel the drawing layer works on, and back: the transparency is
// byte 2; the other bytes carry it too, as the 32-bit mask's fills (0 and 0xFF) had them.
void SpreadPlane(const BYTE* plane, BYTE* pixels, std::size_t count) {
  auto* d = reinterpret_cast<std::uint32_t*>(pixels);
  // The multiplication repeats the byte four times: 0x80 becomes 0x80808080, which FoldPlane reads
  // back as 0x80.
  for (std::size_t i = 0; i < count; ++i) d[i] = plane[i] * 0x01010101u;
}

void FoldPlane(const BYTE* pixels, BYTE* plane, std::size_t count) {
  // Byte 2 is the red channel, so on a mask canvas the red part of a drawing colour decides the
  // stored transparency.
  for (std::size_t i = 0; i < count; ++i) plane[i] = pixels[4 * i + 2];
}

// A page-allocated buffer of bytes, thrown on as 0 when it cannot be had.
pixelconvert::PageBuffer Scratch(std::size_t bytes) {
  pixelconvert::PageBuffer buffer(pixelconvert::AllocBytes(static_cast<std::int64_t>(bytes)));
  Require(buffer != nullptr, 0);
  return buffer;
}

// The screen-compatible memory context a band or tile is drawn on.
HDC CreateBandContext() {
  HDC screen = ::GetDC(nullptr);
  Require(screen, 0);
  HDC dc = CreateCompatibleDC(screen);
  // Released before the result is tested, so that a failure to make the memory context does not
  // leave the screen's context held.
  ReleaseDC(nullptr, screen);
  Require(dc, 0);
  return dc;
}

// A page-allocated 32-bit header, freed when the holder goes.
struct Header {
  Header(int width, int height) : info(CImage::BuildBitmapInfo(width, height, 32, nullptr, 0)) {
    // When this throws, the destructor does not run, but then there is no header to free either.
    Require(info, 0);
  }
  ~Header() { FreeVirtualMemory(info); }
  Header(const Header&) = delete;
  Header& operator=(const Header&) = delete;
  BITMAPINFO* info;
};

// A new bitmap of the header's size selected into a new band context. Each handle is stored as
// soon as it exists, so a failure leaves them all for EndBand.
void OpenBandBitmap(const BITMAPINFO* info, HDC* dc, HBITMAP* bitmap, HGDIOBJ* previous) {
  *dc = CreateBandContext();
  // The direct pointer to the bitmap's bits is required by the call but not used; pixels go in and
  // out through the DIB calls of the open and close methods.
  void* bits = nullptr;
  *bitmap = CreateDIBSection(*dc, info, DIB_RGB_COLORS, &bits, nullptr, 0);
  Require(*bitmap, 0);
  *previous = ::SelectObject(*dc, *bitmap);
  Require(*previous, 0);
}

// The tile cut to the canvas; false when nothing of it is left.
bool ClipTile(int& x, int& y, int& cx, int& cy, int width, int height) {
  x = std::max(x, 0);
  y = std::max(y, 0);
  // On a canvas 100 wide, a tile of 64 at x 64 is cut to 36. OpenTile and CloseTile both cut this
  // way, so they must get the same arguments for the bitmap's size to match.
  cx = std::min(cx, width - x);
  cy = std::min(cy, height - y);
  return cx > 0 && cy > 0;
}

}  // namespace

CLargeImage::~CLargeImage() { Release(); }

int CLargeImage::Create(int cx, int cy) {
  Release();
  try {
    Require(cx > 0 && cy > 0, 0);
    // Computed in 64 bits because the allocator takes an int. A 30000 x 30000 canvas needs 3.6
    // billion bytes at four bytes a pixel and is refused, while a mask of that size needs 900
    // million and passes this limit.
    const std::int64_t bytes = std::int64_t{cx} * cy * m_nPixelBytes;
    Require(bytes <= INT32_MAX, 0);
    m_pBits.reset(static_cast<BYTE*>(AllocVirtualMemory(static_cast<int>(bytes))));
    Require(m_pBits != nullptr, 0);
    // White on a picture canvas; on a mask canvas the same bytes mean fully transparent.
    std::memset(m_pBits.get(), 0xFF, static_cast<std::size_t>(bytes));
    // The size is stored only after the buffer exists; the other methods rely on the two agreeing.
    m_nWidth = cx;
    m_nHeight = cy;
    return 1;
  } catch (int) {
    Release();
    return 0;
  }
}

void CLargeImage::Release() {
  // Ends an open piece without copying it back, since the buffer it came from is about to go.
  EndBand();
  m_pMask.reset();  // releases its own canvas (and any mask of it)
  m_pBits.reset();
  m_nWidth = 0;
  m_nHeight = 0;
}

CLargeImage* CLargeImage::MaskCanvas() {
  if (!m_pMask) m_pMask.reset(new CLargeImage(1));
  return m_pMask.get();
}

int CLargeImage::CreateMask() {
  CLargeImage* mask = MaskCanvas();
  // Create leaves the mask transparent, so the black fill below is what makes it opaque. An empty
  // canvas fails here, because Create refuses a size of 0.
  if (!mask->Create(m_nWidth, m_nHeight)) return 0;
  return mask->FillRect(0, 0, m_nWidth, m_nHeight, RGB(0, 0, 0));
}

int CLargeImage::SetMaskFromColorKey(const CLargeImage* source, COLORREF key) {
  try {
    Require(source, 0);
    Require(source->IsValid() && IsValid() && source->m_nPixelBytes == 4, 0);
    Require(source->m_nWidth == m_nWidth && source->m_nHeight == m_nHeight, 0);
    Require(m_pMask && m_pMask->IsValid(), 0);
    Require(m_pMask->m_nWidth == m_nWidth && m_pMask->m_nHeight == m_nHeight, 0);
    // COLORREF keeps red in its lowest byte while the buffer starts with blue, so the channels are
    // compared one by one. The source's fourth byte plays no part.
    const BYTE blue = GetBValue(key), green = GetGValue(key), red = GetRValue(key);
    const std::size_t count = static_cast<std::size_t>(m_nWidth) * m_nHeight;
    const BYTE* s = source->m_pBits.get();
    BYTE* m = m_pMask->m_pBits.get();
    // Both buffers are bottom-up and without padding, so pixel i of one is pixel i of the other
    // and no row arithmetic is needed.
    for (std::size_t i = 0; i < count; ++i, s += 4)
      m[i] = (s[0] == blue && s[1] == green && s[2] == red) ? 255 : 0;
    return 1;
  } catch (int) {
    return 0;
  }
}

BYTE* CLargeImage::GetMaskPlane() const {
  if (!m_pMask || !m_pMask->IsValid()) return nullptr;
  const std::int64_t count = std::int64_t{m_pMask->m_nWidth} * m_pMask->m_nHeight;
  // The cast cannot lose anything: Create accepted the mask only with a byte count that fits an
  // int.
  auto* plane = static_cast<BYTE*>(AllocVirtualMemory(static_cast<int>(count)));
  if (!plane) return nullptr;
  std::memcpy(plane, m_pMask->m_pBits.get(), static_cast<std::size_t>(count));
  return plane;
}

void CLargeImage::SetBkColor(COLORREF colour) {
  m_crBk = colour;
  // A separate flag is needed because 0 is a real colour, black; without the flag DrawTextTiled
  // leaves the context's own colour alone.
  m_bBkColorSet = TRUE;
}

void CLargeImage::ResetBkColor() {
  m_crBk = 0;
  m_bBkColorSet = FALSE;
}

void CLargeImage::SetTextColor(COLORREF colour) {
  m_crText = colour;
  m_bTextColorSet = TRUE;
}

void CLargeImage::ResetTextColor() {
  m_crText = 0;
  m_bTextColorSet = FALSE;
}

// ---- bands and tiles -------------------------------------------------------------------------

int CLargeImage::OpenBand(int firstRow, int rowCount, int width, int height, BYTE* pixels) {
  if (!pixels || width <= 0 || height <= 0) return 0;
  // With height 100, a band of 64 rows from row 64 is cut to 36. A band wholly below the canvas
  // counts as success, with nothing opened and any earlier band left as it was.
  const int f = std::max(firstRow, 0);
  const int n = std::min(rowCount, height - f);
  if (n <= 0) return 1;
  // Frees the previous piece without saving it, so CloseBand or CloseTile has to come before the
  // next opening.
  EndBand();
  try {
    Header header(width, n);
    OpenBandBitmap(header.info, &m_hBandDC, &m_hBandBitmap, &m_hPrevObject);
    // The band's rows start at buffer row height - n - f, counted from the bottom.
    const BYTE* first =
        pixels + static_cast<std::size_t>(height - n - f) * RowBytes(width, m_nPixelBytes);
    // Declared outside the branch because first may point into it until SetDIBits has read the
    // rows.
    pixelconvert::PageBuffer spread;
    if (m_nPixelBytes == 1) {
      const std::size_t count = static_cast<std::size_t>(n) * width;
      spread = Scratch(4 * count);
      SpreadPlane(first, spread.get(), count);
      first = spread.get();
    }
    // The call answers with the number of rows it set; fewer than n is treated as a failure.
    Require(SetDIBits(m_hBandDC, m_hBandBitmap, 0, static_cast<UINT>(n), first, header.info,
                      DIB_RGB_COLORS) == n,
            0);
    return 1;
  } catch (int) {
    EndBand();
    return 0;
  }
}

// Copies the band back into the buffer and must get the same arguments as OpenBand. On success the
// bitmap stays open until the next opening or EndBand.
int CLargeImage::CloseBand(int firstRow, int rowCount, int width, int height, BYTE* pixels) {
  if (!pixels || width <= 0 || height <= 0) return 0;
  const int f = std::max(firstRow, 0);
  const int n = std::min(rowCount, height - f);
  if (n <= 0) return 1;
  try {
    Require(m_hBandDC && m_hBandBitmap, 0);
    // A bitmap of another size means these arguments do not belong to the open band; nothing is
    // written to the canvas then.
    Require(m_hBandBitmap->Width() == width && m_hBandBitmap->Height() == n, 0);
    Header header(width, n);
    // With height 200, f 64 and n 64 this is buffer row 72, which holds canvas row 127, the lowest
    // row of the band.
    BYTE* first =
        pixels + static_cast<std::size_t>(height - n - f) * RowBytes(width, m_nPixelBytes);
    if (m_nPixelBytes == 1) {
      const std::size_t count = static_cast<std::size_t>(n) * width;
      // The bitmap's 32-bit rows take four times the space of the plane, so they cannot be read
      // straight into it.
      pixelconvert::PageBuffer drawn = Scratch(4 * count);
      Require(GetDIBits(m_hBandDC, m_hBandBitmap, 0, static_cast<UINT>(n), drawn.get(),
                        header.info, DIB_RGB_COLORS) == n,
              0);
      FoldPlane(drawn.get(), first, count);
      return 1;
    }
    Require(GetDIBits(m_hBandDC, m_hBandBitmap, 0, static_cast<UINT>(n), first, header.info,
                      DIB_RGB_COLORS) == n,
            0);
    return 1;
  } catch (int) {
    EndBand();
    return 0;
  }
}

int CLargeImage::OpenTile(int x, int y, int cx, int cy, int width, int height, BYTE* pixels) {
  if (!pixels || width <= 0 || height <= 0) return 0;
  if (!ClipTile(x, y, cx, cy, width, height)) return 1;
  EndBand();
  try {
    Header tile(cx, cy);
    OpenBandBitmap(tile.info, &m_hBandDC, &m_hBandBitmap, &m_hPrevObject);
    if (m_nPixelBytes == 1) {
      // The tile's part of the plane, spread into bottom-up 32-bit rows of its own.
      pixelconvert::PageBuffer spread = Scratch(static_cast<std::size_t>(cx) * cy * 4);
      // Rows are taken from the top in both places: tile row 0 goes to the last scratch row, cy -
      // 1, as bottom-up order requires.
      for (int r = 0; r < cy; ++r)
        SpreadPlane(CanvasRow(pixels, width, height, y + r, 1) + x,
                    spread.get() + static_cast<std::size_t>(cy - 1 - r) * RowBytes(cx), cx);
      Require(SetDIBits(m_hBandDC, m_hBandBitmap, 0, static_cast<UINT>(cy), spread.get(),
                        tile.info, DIB_RGB_COLORS) == cy,
              0);
      return 1;
    }
    // The whole canvas is the source; its rows count from the bottom.
    Header canvas(width, height);
    // The source's y is counted from the bottom to the tile's lower edge: with height 200, y 64
    // and cy 64 it is 72. Only the tile's rectangle is drawn, though the header describes the
    // whole canvas.
    Require(SetDIBitsToDevice(m_hBandDC, 0, 0, static_cast<DWORD>(cx), static_cast<DWORD>(cy), x,
                              height - y - cy, 0, static_cast<UINT>(height), pixels, canvas.info,
                              DIB_RGB_COLORS) > 0,
            0);
    return 1;
  } catch (int) {
    EndBand();
    return 0;
  }
}

int CLargeImage::CloseTile(int x, int y, int cx, int cy, int width, int height, BYTE* pixels) {
  if (!pixels || width <= 0 || height <= 0) return 0;
  if (!ClipTile(x, y, cx, cy, width, height)) return 1;
  // Declared outside the try so that the handler can free it after a failure at any later step.
  BYTE* tileBits = nullptr;
  try {
    Require(m_hBandDC && m_hBandBitmap, 0);
    Require(m_hBandBitmap->Width() == cx && m_hBandBitmap->Height() == cy, 0);
    Header header(cx, cy);
    tileBits = static_cast<BYTE*>(AllocVirtualMemory(cx * cy * 4));
    Require(tileBits, 0);
    Require(GetDIBits(m_hBandDC, m_hBandBitmap, 0, static_cast<UINT>(cy), tileBits, header.info,
                      DIB_RGB_COLORS) == cy,
            0);
    // The copy goes row by row because a canvas row is usually longer than a tile row; pixels left
    // and right of the tile must stay untouched.
    for (int r = 0; r < cy; ++r) {
      const BYTE* from = tileBits + static_cast<std::size_t>(cy - 1 - r) * RowBytes(cx);
      BYTE* to = CanvasRow(pixels, width, height, y + r, m_nPixelBytes) + RowBytes(x, m_nPixelBytes);
      if (m_nPixelBytes == 1)
        FoldPlane(from, to, static_cast<std::size_t>(cx));
      else
        std::memcpy(to, from, RowBytes(cx));
    }
    FreeVirtualMemory(tileBits);
    return 1;
  } catch (int) {
    if (tileBits) FreeVirtualMemory(tileBits);
    EndBand();
    return 0;
  }
}

// Also cleans up after an opening that failed halfway, as each handle is tested by itself. The
// order matters: the bitmap is first replaced in the context by the earlier object, then the
// context goes, and only then the bitmap, since a bitmap still selected into a context cannot be
// deleted. Nothing is copied back to the canvas.
void CLargeImage::EndBand() {
  if (m_hBandDC) {
    SelectClipRgn(m_hBandDC, nullptr);
    if (m_hPrevObject) ::SelectObject(m_hBandDC, m_hPrevObject);
    DeleteDC(m_hBandDC);
  }
  if (m_hBandBitmap) DeleteObject(m_hBandBitmap);
  m_hBandDC = nullptr;
  m_hBandBitmap = nullptr;
  m_hPrevObject = nullptr;
}

// ---- drawing ---------------------------------------------------------------------------------

void CLargeImage::SetClipRect(const RECT* clip) {
  m_bClip = clip ? TRUE : FALSE;
  // Kept as a copy, so the caller's rectangle may go away after the call.
  m_rcClip = clip ? *clip : RECT{0, 0, 0, 0};
}

int CLargeImage::FillRect(int x, int y, int cx, int cy, COLORREF colour) {
  if (!IsValid()) return 0;
  if (m_bClip) {
    const RECT wanted{x, y, x + cx, y + cy};
    RECT inside;
    // A rectangle wholly outside the clip is a success with nothing to draw.
    if (!IntersectRect(&inside, &wanted, &m_rcClip)) return 1;
    x = inside.left;
    y = inside.top;
    cx = inside.right - inside.left;
    cy = inside.bottom - inside.top;
  }
  HBRUSH brush = CreateSolidBrush(colour);
  if (!brush) return 0;
  int result = 1;
  // Added in 64 bits so that a very tall rectangle does not wrap round; the end is then cut to the
  // canvas.
  const long long end = std::min<long long>(m_nHeight, static_cast<long long>(y) + cy);
  for (int b = std::max(y, 0); b < end; b += kBandRows) {
    if (!OpenBand(b, kBandRows, m_nWidth, m_nHeight, m_pBits.get())) {
      result = 0;
      break;
    }
    // The rectangle in the band's own coordinates, allowed to reach beyond the band. With y 100
    // and cy 100 on a canvas 300 high, the second band starts at 164 and gets top -64 and bottom
    // 36; its remaining rows return unchanged.
    RECT r{x, y - b, x + cx, y + cy - b};
    ::FillRect(m_hBandDC, &r, brush);
    if (!CloseBand(b, kBandRows, m_nWidth, m_nHeight, m_pBits.get())) {
      result = 0;
      break;
    }
  }
  // Both the normal end and the breaks above come through here, so brush and band are freed either
  // way.
  DeleteObject(brush);
  EndBand();
  return result;
}

int CLargeImage::DrawText(const char* text, int count, const RECT* r, UINT format) {
  return DrawTextTiled(text, count, r, format, kTileSide);
}

int CLargeImage::DrawTextStrips(const char* text, int count, const RECT* r, UINT format) {
  if (!r) return 0;
  // On a canvas 1000 wide, a rectangle from 100 to 1200 covers 900 pixels and gives a single
  // column of strips. When nothing is covered the width becomes 1, which keeps the divisor valid,
  // and DrawTextTiled returns 0 by its own test.
  const int covered = std::min<int>(r->right, m_nWidth) - std::max<int>(r->left, 0);
  return DrawTextTiled(text, count, r, format, std::max(covered, 1));
}

int CLargeImage::DrawTextTiled(const char* text, int count, const RECT* r, UINT format,
                               int tileWidth) {
  if (!IsValid() || !text || !r) return 0;
  const int left = std::max<int>(r->left, 0), top = std::max<int>(r->top, 0);
  const int right = std::min<int>(r->right, m_nWidth), bottom = std::min<int>(r->bottom, m_nHeight);
  if (left >= right || top >= bottom) return 0;
  // The tiles stay those of the unclipped drawing, so clipping only removes pixels; the text
  // is laid out once for all of them, keeping only what the tiles (and the clip) show.
  RECT shown{left, top,
             static_cast<LONG>(std::min<long long>(m_nWidth, left + static_cast<long long>(tileWidth) *
                                                                    ((right - left + tileWidth - 1) / tileWidth))),
             std::min(m_nHeight, top + kTileSide * ((bottom - top + kTileSide - 1) / kTileSide))};
  // Up to here shown is the outer edge of the whole tiles, cut to the canvas: left 10 and right
  // 110 with tiles of 64 need two tiles and reach to 138.
  if (m_bClip) {
    shown.left = std::max(shown.left, m_rcClip.left);
    shown.top = std::max(shown.top, m_rcClip.top);
    shown.right = std::min(shown.right, m_rcClip.right);
    shown.bottom = std::min(shown.bottom, m_rcClip.bottom);
  }
  HDC layoutDC = nullptr;
  try {
    layoutDC = CreateBandContext();
  } catch (int) {
    return 0;
  }
  // Font and background mode are set only on this context, because the layout is made here; the
  // tile contexts below receive just the colours.
  if (m_hFont) ::SelectObject(layoutDC, m_hFont);
  if (m_nBkMode != -1) ::SetBkMode(layoutDC, m_nBkMode);
  const FormattedText laid(layoutDC, text, count, *r, format, shown);
  // The layout is still drawn from after this, so it must not depend on the context it was
  // measured with.
  DeleteDC(layoutDC);

  int result = 0;
  for (int row = top; row < bottom; row += kTileSide) {
    for (int column = left; column < right; column += tileWidth) {
      // Skips tiles that lie wholly outside the clip; those that only straddle its edge are cut by
      // the region below.
      if (m_bClip && (column + tileWidth <= m_rcClip.left || column >= m_rcClip.right ||
                      row + kTileSide <= m_rcClip.top || row >= m_rcClip.bottom))
        continue;
      // A tile the text leaves as it is needs no drawing pass.
      if (!laid.Touches(RECT{column, row, column + tileWidth, row + kTileSide})) {
        // An untouched tile still reports the text's height, so the answer does not depend on
        // whether the tile was skipped for speed.
        result = laid.Height();
        continue;
      }
      if (!OpenTile(column, row, tileWidth, kTileSide, m_nWidth, m_nHeight, m_pBits.get()) ||
          !m_hBandDC)
        continue;
      // The clip is moved into tile coordinates: a clip starting at x 100 begins at 36 in the tile
      // whose column is 64.
      if (m_bClip) {
        // Text without clipping (DT_NOCLIP) still stops at the clip rectangle.
        HRGN clip = CreateRectRgn(m_rcClip.left - column, m_rcClip.top - row,
                                  m_rcClip.right - column, m_rcClip.bottom - row);
        ::SelectClipRgn(m_hBandDC, clip);
        DeleteObject(clip);
      }
      // Repeated for each tile, because OpenTile makes a new context that knows nothing of the
      // colours set before.
      if (m_bTextColorSet) ::SetTextColor(m_hBandDC, m_crText);
      if (m_bBkColorSet) ::SetBkColor(m_hBandDC, m_crBk);
      laid.Draw(m_hBandDC, column, row);
      result = laid.Height();
      CloseTile(column, row, tileWidth, kTileSide, m_nWidth, m_nHeight, m_pBits.get());
    }
  }
  // CloseTile leaves the last tile's handles open when it succeeds; they are freed here.
  EndBand();
  return result;
}

SIZE CLargeImage::GetTextExtent(const std::string& text) {
  SIZE size;
  HDC screen = ::GetDC(nullptr);
  if (!screen) return size;
  // The screen's context is borrowed, so the font it had is remembered and put back before the
  // release.
  HGDIOBJ oldFont = m_hFont ? ::SelectObject(screen, m_hFont) : nullptr;
  // A failed measurement gives 0, 0 instead of whatever the call left in size.
  if (!GetTextExtentPoint32(screen, text.c_str(), static_cast<int>(text.size()), &size))
    size = SIZE{};
  if (oldFont) ::SelectObject(screen, oldFont);
  ReleaseDC(nullptr, screen);
  return size;
}
