/*
 * Draws the picture, blended by its mask, into the back image m_image, which paintEvent puts on
 * the viewport. Render chooses between RenderStrip, which shifts the old content and draws the
 * band a scroll uncovered, and RenderRect, which draws one picture rectangle or, for an empty one,
 * everything. RenderRect stretches pixels and mask into the reusable m_layer and blends that over
 * a checker or white ground. Three kinds of coordinates meet here: picture pixels, logical client
 * pixels, and device pixels at the back image's ratio.
 */
#include "picture/TransparencyPictureView.h"

#include <algorithm>
#include <vector>

#include <QPainter>

#include "dialogs/ImagePainting.h"
#include "picture/BackImageShift.h"
#include "picture/DevicePictureMap.h"
#include "picture/RangeGeometry.h"
#include "picture/TransparencyGeometry.h"
#include "platform/Geometry.h"

using rangeview::ScaleUp;
using rangeview::UnscaleUp;

namespace {

// Moves the content of the 32-bit bottom-up back image by dx, dy client pixels.
void ShiftImage(CImage& image, int dx, int dy) {
  BYTE* bits = image.GetBits();
  const int h = image.GetHeight();
  if (!bits || image.GetBitsPerPixel() != 32) return;
  const std::ptrdiff_t stride = image.GetWidthBytes();
  // Bottom-up bits hold the top row last, so the walk starts there with a negative stride. With h
  // at 3 the top row is at bits + 2 * stride, and the next two at bits + stride and bits.
  ShiftBackImage(bits + stride * (h - 1), -stride, image.GetWidth(), h, dx, dy);
}

}  // namespace

// ---- rendering ------------------------------------------------------------------------------

void CTransparencyPictureView::Render(int kind, const RECT& r) {
  if (!m_bRenderOn || !m_image.IsValid() || !m_pPixels) return;
  // Kind 1 is a vertical scroll and 2 a horizontal one, both of which ignore r; other values draw
  // the picture rectangle r.
  if (kind == 1 || kind == 2)
    RenderStrip(kind == 1);
  else
    RenderRect(r);
}

void CTransparencyPictureView::RenderStrip(bool vertical) {
  const QSize client = viewport()->size();
  // The plan compares the origin before and after the scroll, so KeepOrigin must run before
  // TakeOrigin, as in ScrolledTo.
  const POINT from = m_scroll.GetPreviousOrigin(), to = m_scroll.GetOrigin();
  const int zoom = m_scroll.GetZoom();
  const transparencyview::StripPlan plan =
      vertical ? transparencyview::PlanStrip(from.y, to.y, client.height(), zoom)
               : transparencyview::PlanStrip(from.x, to.x, client.width(), zoom);
  if (plan.full) {
    RenderRect(RECT{});
    return;
  }
  // The back image moves by whole device pixels, or is rendered anew.
  int shift = 0;
  // At a ratio of 1.25, for instance, a shift of 4 comes to 5 device pixels, but a shift of 3 to
  // 3.75, which cannot be done by moving memory.
  if (!pictureview::DeviceShift(plan.shift, gdi::DeviceScale(m_image.GetDevicePixelRatio()), &shift)) {
    RenderRect(RECT{});
    return;
  }
  if (plan.first >= plan.last) return;
  if (vertical) {
    ShiftImage(m_image, 0, shift);
    RenderRect(RECT{0, plan.first, m_nWidth, plan.last});
  } else {
    ShiftImage(m_image, shift, 0);
    RenderRect(RECT{plan.first, 0, plan.last, m_nHeight});
  }
}

void CTransparencyPictureView::FillWorkspace(LONG left, LONG top, LONG right, LONG bottom) {
  // Empty or reversed rectangles are skipped, so callers can pass an edge that lies beyond the
  // client without testing it first.
  if (left < right && top < bottom) m_image.FillRectLTRB(left, top, right, bottom, kWorkspaceColor);
}

void CTransparencyPictureView::RenderRect(const RECT& r) {
  if (!m_image.IsValid() || !m_pPixels) return;
  const int cw = m_image.GetLogicalWidth(), ch = m_image.GetLogicalHeight();
  const int zoom = m_scroll.GetZoom();
  const POINT origin = m_scroll.GetOrigin(), offset = m_scroll.GetOffset();
  // Below a zoom of 100 a picture pixel is smaller than a client pixel, so a part would have no
  // clean client edges; the whole view is drawn instead.
  const bool everything =
      (r.left == 0 && r.top == 0 && r.right == 0 && r.bottom == 0) || zoom < 100;
  const RECT visible = GetVisibleRect();
  RECT picture{};
  RECT client{};
  if (everything) {
    FillWorkspace(0, 0, cw, ch);
    picture = visible;
    client = m_scroll.GetShownArea();
  } else {
    const RECT bounds{0, 0, m_nWidth, m_nHeight};
    RECT clamped{};
    // The request is cut to the picture and then to the visible part; if nothing is left, the back
    // image stays as it is.
    if (!IntersectRect(&clamped, &r, &bounds) || !IntersectRect(&picture, &clamped, &visible))
      return;
    client = m_scroll.PictureToClient(picture);
  }
  const int w = RectWidth(client), h = RectHeight(client);
  if (w > 0 && h > 0 && !IsRectEmpty(&picture)) {
    if (m_bChecker)
      DrawChecker(client);
    else
      m_image.FillRectLTRB(client.left, client.top, client.right, client.bottom,
                           RGB(255, 255, 255));
    // The picture and its mask are stretched into a layer (kept at the largest size needed) at
    // the screen's resolution, and blended into the client's device pixels.
    const gdi::DeviceScale scale(m_image.GetDevicePixelRatio());
    const RECT device = scale.Rect(client);
    const int dw = RectWidth(device), dh = RectHeight(device);
    CImage& layer = m_layer;
    // The layer keeps the larger of the old and new size in each direction: 800 by 600 with 1000
    // by 500 needed becomes 1000 by 600. After a failure it is released, so a layer without its
    // mask is not kept.
    if (!layer.IsValid() || !layer.HasMask() || layer.GetWidth() < dw || layer.GetHeight() < dh) {
      const int lw = std::max(dw, layer.IsValid() ? layer.GetWidth() : 0);
      const int lh = std::max(dh, layer.IsValid() ? layer.GetHeight() : 0);
      if (!layer.Create(lw, lh) || !layer.CreateMask()) {
        layer.Release();
        throw EID_NO_RESOURCE;
      }
    }
    if (scale.IsIdentity()) {
      const int sx = picture.left, sw = RectWidth(picture), sh = RectHeight(picture);
      // In a picture 100 rows high, showing rows 10 to 30 gives an sy of 70.
      const int sy = m_nHeight - picture.bottom;  // rows counted from the bottom
      layer.StretchBits(0, 0, w, h, sx, sy, sw, sh, 32, m_nWidth, m_nHeight, m_pPixels, SRCCOPY);
      layer.GetMask()->StretchGrayBits(0, 0, w, h, sx, sy, sw, sh, m_nWidth, m_nHeight, m_pMask,
                                       SRCCOPY);
    } else {
      FillDeviceLayer(device);
    }
    // Only the dw by dh corner is blended, as the layer may be larger and hold leftovers from
    // earlier renders beyond it.
    layer.AlphaBlendTo(&m_image, device.left, device.top, dw, dh, 0, 0);
    if (zoom == transparencyview::kMaxZoom) DrawPixelGrid(client.left, client.top, w, h);
  }
  if (everything) return;
  // The bands beside the picture that a partial render may have uncovered.
  if (picture.right == m_nWidth) {
    // With a width of 100, an origin of 40, a zoom of 200 and no offset, the picture ends at
    // client x 120, and the workspace colour starts there.
    const LONG edge = ScaleUp(m_nWidth - origin.x, zoom) + offset.x;
    FillWorkspace(edge, 0, cw, ch);
  }
  if (picture.bottom == m_nHeight) {
    const LONG edge = ScaleUp(m_nHeight - origin.y, zoom) + offset.y;
    FillWorkspace(0, edge, cw, ch);
  }
  // A positive offset is the margin before the picture; the bands to the left and above are filled
  // here.
  if (offset.x > 0) FillWorkspace(0, 0, offset.x, ch);
  if (offset.y > 0) FillWorkspace(0, 0, cw, offset.y);
}

void CTransparencyPictureView::FillDeviceLayer(const RECT& device) {
  const gdi::DeviceScale scale(m_image.GetDevicePixelRatio());
  const POINT origin = m_scroll.GetOrigin(), offset = m_scroll.GetOffset();
  const int zoom = m_scroll.GetZoom();
  // Maps each device column, and below each device row, to one picture pixel index, so that the
  // inner loop only has to look values up. The layer and its mask must already cover the device
  // rectangle, which RenderRect sees to before the call.
  const std::vector<int> columns = pictureview::DevicePicturePixels(
      device.left, device.right, scale, offset.x, origin.x, zoom, m_nWidth);
  const std::vector<int> rows = pictureview::DevicePicturePixels(
      device.top, device.bottom, scale, offset.y, origin.y, zoom, m_nHeight);
  CImage& layer = m_layer;
  CImage& mask = *layer.GetMask();
  const std::size_t pixelStride = static_cast<std::size_t>(m_nWidth) * 4;
  const std::size_t maskStride = static_cast<std::size_t>(MaskStride());
  for (std::size_t j = 0; j < rows.size(); ++j) {
    // Layer rows from the top: row j lies at height - 1 - j of the bottom-up bits.
    auto* out = reinterpret_cast<DWORD*>(layer.GetBits() + static_cast<std::size_t>(layer.GetWidthBytes()) *
                                                               (layer.GetHeight() - 1 - j));
    auto* grey = reinterpret_cast<DWORD*>(mask.GetBits() + static_cast<std::size_t>(mask.GetWidthBytes()) *
                                                               (mask.GetHeight() - 1 - j));
    // Indexes below 0 take the first row or column. Picture and mask are stored bottom-up as well,
    // so sy of 0 reads their last stored row.
    const int sy = std::max(rows[j], 0);
    const auto* pixels = reinterpret_cast<const DWORD*>(m_pPixels + pixelStride * (m_nHeight - 1 - sy));
    const BYTE* level = m_pMask + maskStride * (m_nHeight - 1 - sy);
    for (std::size_t i = 0; i < columns.size(); ++i) {
      const int sx = std::max(columns[i], 0);
      out[i] = pixels[sx] & 0xFFFFFFu;
      // Repeats the mask level in three bytes to make a grey pixel: 0x80 becomes 0x808080.
      grey[i] = level[sx] * 0x010101u;
    }
  }
}

const CImage& CTransparencyPictureView::Pattern(int id, CImage& cache) {
  // The bitmap is loaded on first use and then kept in the caller's cache member; a failed load
  // throws, so callers get a valid image.
  if (!cache.IsValid() && !cache.LoadBitmapResource(id)) throw EID_NO_RESOURCE;
  return cache;
}

void CTransparencyPictureView::DrawChecker(const RECT& rect) {
  const int zoom = m_scroll.GetZoom();
  CImage& tile = const_cast<CImage&>(Pattern(kCheckerTile, m_checkerTile));
  const int tw = tile.GetWidth(), th = tile.GetHeight();
  if (tw <= 0 || th <= 0) throw EID_NO_RESOURCE;
  const POINT under = m_scroll.ClientToPicture(POINT{rect.left, rect.top});
  // The start depends on the picture pixel under the corner, so the pattern goes with the picture
  // and a newly drawn band can join the shifted content.
  const LONG startX = transparencyview::CheckerStart(rect.left, under.x, zoom);
  const LONG startY = transparencyview::CheckerStart(rect.top, under.y, zoom);
  for (LONG y = startY; y < rect.bottom; y += 16) {
    for (LONG x = startX; x < rect.right; x += 16) {
      const RECT cell{x, y, x + 16, y + 16};
      RECT part{};
      if (!IntersectRect(&part, &cell, &rect)) continue;
      // Cut cells start inside the tile: with x at -6 and the part starting at 0, copying begins
      // at tile column 6, wrapped at the tile width.
      tile.BitBltToImage(&m_image, part.left, part.top, RectWidth(part), RectHeight(part),
                         (part.left - x) % tw, (part.top - y) % th, SRCCOPY);
    }
  }
}

void CTransparencyPictureView::DrawPixelGrid(int x, int y, int width, int height) {
  const int zoom = m_scroll.GetZoom();
  CImage& row = const_cast<CImage&>(Pattern(kGridRow, m_gridRow));
  CImage& column = const_cast<CImage&>(Pattern(kGridColumn, m_gridColumn));
  const int rowLength = row.GetWidth(), columnLength = column.GetHeight();
  // With a length of 1 an odd position would give a piece of 0, and the loops below would not
  // advance.
  if (rowLength < 2 || columnLength < 2) throw EID_NO_RESOURCE;
  // The dotted lines are one device pixel wide, on the device edges of the picture pixels.
  const gdi::DeviceScale scale(m_image.GetDevicePixelRatio());
  const DevicePixels pixels(m_image.GetDC()->GetSafeHdc());
  const int left = scale.Edge(x), top = scale.Edge(y);
  const int right = scale.Edge(x + width), bottom = scale.Edge(y + height);
  // Each piece starts on the pattern pixel of its own parity, so the dots keep their phase in
  // client coordinates.
  const LONG rows = UnscaleUp(height, zoom);
  for (LONG i = 0; i < rows; ++i) {
    const int ly = scale.Edge(y + static_cast<int>(ScaleUp(i, zoom)));
    for (int px = left; px < right;) {
      // With px at 5 and a pattern 8 long, skip is 1 and the piece 7, so the next piece begins at
      // 12 with skip 0.
      const int skip = px & 1;
      const int piece = std::min(rowLength - skip, right - px);
      row.BitBltToImage(&m_image, px, ly, piece, 1, skip, 0, SRCCOPY);
      px += piece;
    }
  }
  const LONG columns = UnscaleUp(width, zoom);
  for (LONG i = 0; i < columns; ++i) {
    const int lx = scale.Edge(x + static_cast<int>(ScaleUp(i, zoom)));
    for (int py = top; py < bottom;) {
      const int skip = py & 1;
      const int piece = std::min(columnLength - skip, bottom - py);
      column.BitBltToImage(&m_image, lx, py, 1, piece, 0, skip, SRCCOPY);
      py += piece;
    }
  }
}

void CTransparencyPictureView::paintEvent(QPaintEvent*) {
  // Moved to a screen of another ratio: drawn anew for it.
  if (m_image.IsValid() &&
      m_image.GetDevicePixelRatio() != gdi::DeviceScale(viewport()->devicePixelRatioF()).Ratio())
    Guarded([this] { OnSize(); });
  QPainter painter(viewport());
  // OnSize releases the image when the client has no area; without an image only the workspace
  // colour is painted.
  if (!m_image.IsValid()) {
    painter.fillRect(
        viewport()->rect(),
        QColor(GetRValue(kWorkspaceColor), GetGValue(kWorkspaceColor), GetBValue(kWorkspaceColor)));
    return;
  }
  DrawImage(&painter, &m_image, 0, 0);
}

