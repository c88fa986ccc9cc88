// Drawing wrappers of CImage over its device context, and the in-place flips.
#include "ImageProcessing/Image.h"

namespace {

// Selects a pen (or brush) for one call and puts the previous one back.
class Selected {
 public:
  // The new object goes into the device context at once, and what SelectObject hands back is kept
  // for the destructor. The instance owns object from here on, so callers pass a freshly created
  // pen or brush and keep no handle to it.
  Selected(HDC dc, HGDIOBJ object) : m_dc(dc), m_object(object), m_previous(::SelectObject(dc, object)) {}
  // The order matters: GDI objects must not be deleted while still selected, so the previous one
  // goes back first.
  ~Selected() {
    if (m_previous) ::SelectObject(m_dc, m_previous);
    DeleteObject(m_object);
  }
  // A copy would restore and delete the same handles a second time.
  Selected(const Selected&) = delete;
  Selected& operator=(const Selected&) = delete;

 private:
  HDC m_dc;
  HGDIOBJ m_object;
  HGDIOBJ m_previous;
};

// A null image and an image without a device context both become a null handle, which the ToHDC
// methods answer with FALSE, so the ToImage wrappers need no checks of their own.
HDC TargetOf(CImage* image) {
  CDC* dc = image ? image->GetDC() : nullptr;
  return dc ? dc->GetSafeHdc() : nullptr;
}

// Stretches with whole pixels, restoring the destination's stretch mode afterwards.
BOOL StretchWholePixels(HDC dst, int x, int y, int cx, int cy, HDC src, int xSrc, int ySrc,
                        int cxSrc, int cySrc, DWORD rop) {
  // COLORONCOLOR drops or repeats pixels instead of averaging them, so a stretched mask holds only
  // values the source mask had. StretchBlendRows reproduces this nearest-pixel result without a
  // temporary image; another mode here would make the two paths draw differently.
  int old = SetStretchBltMode(dst, COLORONCOLOR);
  BOOL ok = ::StretchBlt(dst, x, y, cx, cy, src, xSrc, ySrc, cxSrc, cySrc, rop);
  // Zero is the failure value of SetStretchBltMode, so there is then no earlier mode to put back.
  if (old) SetStretchBltMode(dst, old);
  return ok;
}

}  // namespace

void CImage::FillRect(int x, int y, int cx, int cy, COLORREF colour) {
  if (!m_hDC) return;
  HBRUSH brush = CreateSolidBrush(colour);
  // The right and bottom edges are exclusive: x = 2 with cx = 3 fills columns 2, 3 and 4.
  RECT r{x, y, x + cx, y + cy};
  ::FillRect(m_hDC, &r, brush);
  DeleteObject(brush);
}

void CImage::FillRectLTRB(int left, int top, int right, int bottom, COLORREF colour) {
  FillRect(left, top, right - left, bottom - top, colour);
}

// Colours every second pixel in a checkerboard and leaves the others as they were, so the picture
// beneath shows through.
void CImage::FillHalftone(int x, int y, int cx, int cy, COLORREF colour) {
  if (!m_hDC || !IsValid()) return;
  // The checkerboard replaces any clip region with its rectangle and leaves none behind.
  HRGN clip = CreateRectRgn(x, y, x + cx, y + cy);
  ::SelectClipRgn(m_hDC, clip);
  // The checkerboard lies on the pixels themselves, on an image for a screen too.
  const RECT d = m_hDC->Scale().Rect(RECT{x, y, x + cx, y + cy});
  // The loops below write straight into the bitmap, where no clip region protects them, so the
  // rectangle is cut to the bitmap by hand. A rectangle wholly outside leaves the loops empty.
  int w = GetWidth(), h = GetHeight();
  int top = d.top < 0 ? 0 : d.top, bottom = d.bottom > h ? h : d.bottom;
  int left = d.left < 0 ? 0 : d.left, right = d.right > w ? w : d.right;
  Bitmap& bitmap = *m_hBitmap;
  bool direct = bitmap.BitsPerPixel() == 32;
  DWORD pixel = Bitmap::ToPixel32(colour);
  for (int row = top; row < bottom; ++row) {
    // With left = 4 and row = 2 the added term is 7 & 1 = 1, so the row starts at 5; with left = 5
    // it is 8 & 1 = 0 and the start stays 5. The pattern hangs on image coordinates, not on the
    // rectangle's corner, so neighbouring fills join without a seam.
    int first = left + ((left + row + 1) & 1);  // first X with X + Y odd
    if (direct) {
      DWORD* line = reinterpret_cast<DWORD*>(bitmap.Row(row));
      for (int col = first; col < right; col += 2) line[col] = pixel;
    } else {
      for (int col = first; col < right; col += 2) bitmap.SetPixel(col, row, colour);
    }
  }
  ::SelectClipRgn(m_hDC, nullptr);
  DeleteObject(clip);
}

void CImage::FillHalftoneLTRB(int left, int top, int right, int bottom, COLORREF colour) {
  FillHalftone(left, top, right - left, bottom - top, colour);
}

void CImage::DrawLine(int x1, int y1, int x2, int y2, int width, COLORREF colour, int penStyle) {
  if (!m_hDC) return;
  Selected pen(m_hDC, CreatePen(penStyle, width, colour));
  ::MoveToEx(m_hDC, x1, y1, nullptr);
  ::LineTo(m_hDC, x2, y2);
}

void CImage::DrawLinePoints(POINT from, POINT to, int width, COLORREF colour, int penStyle) {
  DrawLine(from.x, from.y, to.x, to.y, width, colour, penStyle);
}

// Four lines leave the inside untouched, unlike DrawRectangle, which fills it. The lines run along
// r->right and r->bottom themselves, so a frame of 0, 0, 10, 10 reaches column and row 10, where
// Rectangle would stop at 9.
void CImage::DrawFrame(const RECT* r, int width, COLORREF colour, int penStyle) {
  if (!m_hDC || !r) return;
  Selected pen(m_hDC, CreatePen(penStyle, width, colour));
  ::MoveToEx(m_hDC, r->left, r->top, nullptr);
  ::LineTo(m_hDC, r->right, r->top);
  ::LineTo(m_hDC, r->right, r->bottom);
  ::LineTo(m_hDC, r->left, r->bottom);
  ::LineTo(m_hDC, r->left, r->top);
}

BOOL CImage::DrawRectangle(int left, int top, int right, int bottom, COLORREF pen, COLORREF brush) {
  if (!m_hDC) return FALSE;
  // Both guards live until the call below has returned; they then unwind in reverse, brush before
  // pen.
  Selected p(m_hDC, CreatePen(PS_SOLID, 1, pen));
  Selected b(m_hDC, CreateSolidBrush(brush));
  return ::Rectangle(m_hDC, left, top, right, bottom);
}

BOOL CImage::DrawRectangleRect(RECT r, COLORREF pen, COLORREF brush) {
  return DrawRectangle(r.left, r.top, r.right, r.bottom, pen, brush);
}

// This and the other shape wrappers below draw with whatever pen and brush are selected, so
// callers choose them first through SelectObject.
BOOL CImage::Ellipse(int left, int top, int right, int bottom) {
  return IsValid() ? ::Ellipse(m_hDC, left, top, right, bottom) : FALSE;
}

BOOL CImage::EllipseRect(const RECT* r) {
  return r ? Ellipse(r->left, r->top, r->right, r->bottom) : FALSE;
}

BOOL CImage::Polygon(const POINT* points, int count) {
  return IsValid() ? ::Polygon(m_hDC, points, count) : FALSE;
}

BOOL CImage::Pie(int left, int top, int right, int bottom, int x1, int y1, int x2, int y2) {
  return IsValid() ? ::Pie(m_hDC, left, top, right, bottom, x1, y1, x2, y2) : FALSE;
}

BOOL CImage::PieRect(const RECT* r, int x1, int y1, int x2, int y2) {
  return r ? Pie(r->left, r->top, r->right, r->bottom, x1, y1, x2, y2) : FALSE;
}

BOOL CImage::MoveTo(int x, int y, POINT* previous) {
  return m_hDC ? ::MoveToEx(m_hDC, x, y, previous) : FALSE;
}

BOOL CImage::LineTo(int x, int y) { return m_hDC ? ::LineTo(m_hDC, x, y) : FALSE; }

// Unlike the guarded pens above, nothing is restored or deleted here: the caller keeps the
// returned object, puts it back and frees its own.
HGDIOBJ CImage::SelectObject(HGDIOBJ object) {
  return m_hDC ? ::SelectObject(m_hDC, object) : nullptr;
}

// A null region removes the clipping altogether.
int CImage::SelectClipRgn(CRgn* region) {
  if (!IsValid()) return RGN_ERROR;
  return ::SelectClipRgn(m_hDC, region ? region->GetSafeHandle() : nullptr);
}

int CImage::SetROP2(int mode) { return IsValid() ? ::SetROP2(m_hDC, mode) : 0; }
int CImage::SetBkMode(int mode) { return m_hDC ? ::SetBkMode(m_hDC, mode) : 0; }
COLORREF CImage::SetBkColor(COLORREF colour) { return m_hDC ? ::SetBkColor(m_hDC, colour) : 0; }
COLORREF CImage::SetTextColor(COLORREF colour) {
  return m_hDC ? ::SetTextColor(m_hDC, colour) : 0;
}

int CImage::DrawText(const std::string& text, int count, RECT* r, UINT format) {
  if (!m_hDC) return 0;
  // A negative or too large count means the whole text: for three characters, -1 and 9 both give
  // 3, while 2 stays 2.
  int n = count < 0 || count > static_cast<int>(text.size()) ? static_cast<int>(text.size()) : count;
  return ::DrawText(m_hDC, text.c_str(), n, r, format);
}

SIZE CImage::GetTextExtent(const std::string& text) {
  SIZE size;
  if (!m_hDC) return size;
  ::GetTextExtentPoint32(m_hDC, text.c_str(), static_cast<int>(text.size()), &size);
  return size;
}

// The rectangle is a local copy, so an adjustment asked for with BF_ADJUST is lost; DrawEdgeRect
// passes it back through r.
BOOL CImage::DrawEdge(int left, int top, int right, int bottom, UINT edge, UINT flags) {
  RECT r{left, top, right, bottom};
  return DrawEdgeRect(&r, edge, flags);
}

BOOL CImage::DrawEdgeRect(RECT* r, UINT edge, UINT flags) {
  return m_hDC ? ::DrawEdge(m_hDC, r, edge, flags) : FALSE;
}

BOOL CImage::BitBltToImage(CImage* destination, int x, int y, int cx, int cy, int xSrc, int ySrc,
                           DWORD rop) {
  return BitBltToHDC(TargetOf(destination), x, y, cx, cy, xSrc, ySrc, rop);
}

BOOL CImage::BitBltToHDC(HDC destination, int x, int y, int cx, int cy, int xSrc, int ySrc,
                         DWORD rop) {
  if (!destination || !m_hDC) return FALSE;
  return ::BitBlt(destination, x, y, cx, cy, m_hDC, xSrc, ySrc, rop);
}

BOOL CImage::BitBltToDC(CDC* destination, int x, int y, int cx, int cy, int xSrc, int ySrc,
                        DWORD rop) {
  return BitBltToHDC(destination ? destination->GetSafeHdc() : nullptr, x, y, cx, cy, xSrc, ySrc, rop);
}

BOOL CImage::StretchBltToImage(CImage* destination, int x, int y, int cx, int cy, int xSrc,
                               int ySrc, int cxSrc, int cySrc, DWORD rop) {
  return StretchBltToHDC(TargetOf(destination), x, y, cx, cy, xSrc, ySrc, cxSrc, cySrc, rop);
}

BOOL CImage::StretchBltToHDC(HDC destination, int x, int y, int cx, int cy, int xSrc, int ySrc,
                             int cxSrc, int cySrc, DWORD rop) {
  if (!destination || !m_hDC) return FALSE;
  return StretchWholePixels(destination, x, y, cx, cy, m_hDC, xSrc, ySrc, cxSrc, cySrc, rop);
}

BOOL CImage::StretchBltToDC(CDC* destination, int x, int y, int cx, int cy, int xSrc, int ySrc,
                            int cxSrc, int cySrc, DWORD rop) {
  return StretchBltToHDC(destination ? destination->GetSafeHdc() : nullptr, x, y, cx, cy, xSrc,
                         ySrc, cxSrc, cySrc, rop);
}

BOOL CImage::DrawIconToHDC(HDC destination, int x, int y) {
  if (!destination || !m_hIcon) return FALSE;
  // Zero width and height without DI_DEFAULTSIZE draw the icon at its own size.
  return DrawIconEx(destination, x, y, m_hIcon, 0, 0, 0, nullptr, DI_NORMAL);
}

BOOL CImage::DrawIconToImage(CImage* destination, int x, int y) {
  return DrawIconToHDC(TargetOf(destination), x, y);
}

BOOL CImage::DrawIconToDC(CDC* destination, int x, int y) {
  return DrawIconToHDC(destination ? destination->GetSafeHdc() : nullptr, x, y);
}

BOOL CImage::FlipVertical() {
  if (!IsValid()) return FALSE;
  int w = GetWidth(), h = GetHeight();
  // The negative height makes the destination run upwards from its last row: with h = 4, source
  // row 0 lands on row 3 and row 3 on row 0. Source and destination are the same pixels, so
  // StretchBlt has to cope with the full overlap.
  return StretchWholePixels(m_hDC, 0, h - 1, w, -h, m_hDC, 0, 0, w, h, SRCCOPY);
}

BOOL CImage::Rotate180() {
  if (!IsValid()) return FALSE;
  int w = GetWidth(), h = GetHeight();
  // Both axes run backwards: in a 3 x 2 image the pixel at (0, 0) goes to (2, 1). The mask is a
  // separate image and is not turned along.
  return StretchWholePixels(m_hDC, w - 1, h - 1, -w, -h, m_hDC, 0, 0, w, h, SRCCOPY);
}
