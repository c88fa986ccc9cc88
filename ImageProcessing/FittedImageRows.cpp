/*
 * Takes a picture's rows from a reader and builds a reduced image and its mask from them. Begin
 * comes first and decides whether the picture is held whole or band by band. For each row, from
 * the top down, the reader fills the memory Row gives and then calls RowDone, which draws a band
 * once its lowest row is in and lets the next band reuse the memory. Finish stretches the saved
 * fourth bytes into the mask or, for a picture held whole, hands the rows to SetFromBGRA. A
 * failure on the way stays in m_result until Finish returns it.
 */
#include "ImageProcessing/FittedImageRows.h"

#include <array>
#include <bit>
#include <cstdint>
#include <cstring>

#include "ImageProcessing/Image.h"
#include "foundation/MemoryBlock.h"
#include "foundation/Units.h"

FittedImageRows::FittedImageRows(CImage* image, int targetWidth, int targetHeight,
                                 COLORREF background)
    : m_image(image),
      m_targetWidth(targetWidth),
      m_targetHeight(targetHeight),
      m_background(background) {}

FittedImageRows::~FittedImageRows() {
  // Finish leaves the header allocated, so it is freed here; a picture held whole has none.
  if (m_header) FreeVirtualMemory(m_header);
}

// Answers false so that a failing step can return it directly. Both buffers go at once; the tiles
// and the header stay until destruction.
bool FittedImageRows::Fail(int code) noexcept {
  m_result = code;
  m_rows.reset();
  m_plane.reset();
  return false;
}

bool FittedImageRows::KeepTransparency(int y, const BYTE* row) noexcept {
  static_assert(std::endian::native == std::endian::little, "pixels are read as little-endian words");
  if (!m_plane) {
    // ORing the row's words lets one test after the loop tell whether a fourth byte, the top 8
    // bits of a little-endian word, is set anywhere in it.
    std::uint32_t any = 0;
    for (int x = 0; x < m_width; ++x) {
      std::uint32_t pixel;
      std::memcpy(&pixel, row + static_cast<std::size_t>(x) * 4, 4);
      any |= pixel;
    }
    if ((any & 0xFF000000u) == 0) return true;
    // The opaque rows already passed are not written again, so the plane relies on its new memory
    // being zero.
    m_plane.reset(pixelconvert::AllocBytes(std::int64_t{CImageFile::WidthBytes(m_width)} * m_height));
    if (!m_plane) return Fail(IMG_NO_MEMORY);
  }
  // At width 5 and height 3 a plane row takes 8 bytes: row 0 starts at 16, row 2 at 0.
  BYTE* to = m_plane.get() + std::int64_t{CImageFile::WidthBytes(m_width)} * (m_height - 1 - y);
  for (int x = 0; x < m_width; ++x) to[x] = row[4 * x + 3];
  return true;
}

bool FittedImageRows::Begin(int width, int height) noexcept {
  if (!m_image || width <= 0 || height <= 0 || !IsImageSizeAllowed(width, height))
    return Fail(IMG_FAILED);
  m_width = width;
  m_height = height;
  m_result = IMG_OK;
  const std::int64_t rowBytes = std::int64_t{width} * 4;
  m_whole = width <= m_targetWidth && height <= m_targetHeight;
  if (m_whole) {
    m_rows.reset(pixelconvert::AllocBytes(rowBytes * height));
    return m_rows ? true : Fail(IMG_NO_MEMORY);
  }
  // This method is noexcept, so an exception from the steps below must become a result code here
  // or it would end the program.
  try {
    RECT place;
    CalcFitRect(&place, width, height, m_targetWidth, m_targetHeight, TRUE, &m_scale);
    const int cx = place.right - place.left, cy = place.bottom - place.top;
    if (m_image->Create(cx, cy) == 0) return Fail(IMG_CREATE_FAILED);
    m_header = CImage::BuildBitmapInfo(width, height, 32, nullptr, 0);
    if (!m_header) return Fail(IMG_CREATE_FAILED);
    m_tiles = std::make_unique<StretchTiles>(0, 0, cx, cy, 0, 0, width, height, rowBytes);
  } catch (...) {
    return Fail(IMG_CREATE_FAILED);
  }
  // One buffer serves each band in turn, so it has the size of the tallest.
  m_rows.reset(pixelconvert::AllocBytes(rowBytes * m_tiles->TallestBand()));
  if (!m_rows) return Fail(IMG_NO_MEMORY);
  // The rows come top first: the band of the highest rows, the last of the tiles, comes first.
  m_band = static_cast<int>(m_tiles->Rows().size()) - 1;
  m_bandTop = 0;
  return true;
}

BYTE* FittedImageRows::Row(int y) noexcept {
  const std::int64_t rowBytes = std::int64_t{m_width} * 4;
  const long long bottomUp = m_height - 1 - y;
  if (m_whole) return m_rows.get() + bottomUp * rowBytes;
  if (m_band < 0) return m_rows.get();  // rows beyond the picture's height go nowhere
  const StretchTiles::Row& band = m_tiles->Rows()[static_cast<std::size_t>(m_band)];
  // With height 100 and a band whose first source row is 60, row 0 is 99 from the bottom and lands
  // 39 rows into the buffer.
  return m_rows.get() + (bottomUp - band.firstSourceRow) * rowBytes;
}

bool FittedImageRows::RowDone(int y) noexcept {
  ++m_rowsDone;
  if (m_whole) {
    if (m_rowsDone == m_height && m_bandDone) m_bandDone(0, m_height, m_rows.get());
    return true;
  }
  if (m_band < 0) return false;
  // The fourth bytes are saved now because later bands overwrite the buffer. Row places y in the
  // current band, so this must come before m_band moves on.
  if (!KeepTransparency(y, Row(y))) return false;
  const StretchTiles::Row& band = m_tiles->Rows()[static_cast<std::size_t>(m_band)];
  // With height 100 and a band from source row 60, rows 0 to 38 return here and row 39 completes
  // the band.
  if (m_height - 1 - y > band.firstSourceRow) return true;
  // Row y is the band's lowest: it lies at the band's start, its top row highest.
  if (m_bandDone) m_bandDone(m_bandTop, y + 1 - m_bandTop, m_rows.get());
  m_bandTop = y + 1;
  // The band's lowest row is in: its row of tiles is drawn as the whole stretch draws it.
  const int last = m_image->StretchTileRow(*m_tiles, m_band, m_rows.get(), m_header, SRCCOPY);
  if (last != -1) m_lines += last;
  --m_band;
  return true;
}

int FittedImageRows::Finish(double* scaleOut) {
  // A reader that stopped early without reporting a failure is caught by the row count.
  if (m_result == IMG_OK && m_rowsDone != m_height) m_result = IMG_FAILED;
  if (m_result == IMG_OK && m_whole) {
    m_result = m_image->SetFromBGRA(m_rows.get(), m_width, m_height,
                                    std::array<int, 2>{m_targetWidth, m_targetHeight}.data(),
                                    scaleOut, m_background, TRUE);
    m_rows.reset();
    return m_result;
  }
  if (scaleOut && m_tiles) *scaleOut = m_scale;
  // The bands are already drawn, so their buffer is given back before the mask is allocated.
  m_rows.reset();
  if (m_result == IMG_OK) {
    if (m_lines <= 0) {
      m_result = IMG_CREATE_FAILED;
    } else if (!QueryCanContinue()) {
      m_result = IMG_CANCELLED;
    } else if (m_image->CreateMask() == 0) {
      m_result = IMG_CREATE_FAILED;
    } else if (m_plane &&
               m_image->GetMask()->StretchGrayBits(0, 0, m_image->GetWidth(),
                                                   m_image->GetHeight(), 0, 0, m_width, m_height,
                                                   m_width, m_height, m_plane.get(), SRCCOPY) <= 0) {
      // Without a plane the rows were opaque: the stretch of their plane of zeros is the black
      // a new mask has.
      m_result = IMG_CREATE_FAILED;
    }
  }
  m_plane.reset();
  if (m_result != IMG_OK && m_image) m_image->Release();
  return m_result;
}
