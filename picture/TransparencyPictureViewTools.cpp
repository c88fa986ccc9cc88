// The transparency view's tool input: rubber bands through the tracker with their previews,
// polygon clicks with their rubber line, brush strokes with their patterned feedback, the zoom
// clicks, Shift for squares, and the cancel paths the dialog calls.
#include <algorithm>
#include <cmath>

#include <QApplication>
#include <QWidget>

#include "foundation/Check.h"
#include "picture/MaskComposition.h"
#include "picture/RangeGeometry.h"
#include "picture/TransparencyGeometry.h"
#include "picture/RangePictureView.h"
#include "picture/TransparencyPictureView.h"
#include "picture/PictureViewport.h"
#include "platform/Geometry.h"
#include "platform/gdi/ClassLib.h"

using maskcomposition::PackPoint;
using maskcomposition::UnpackPoint;
using rangeview::ScaleDown;
using rangeview::Unscale;

namespace {

// Brush tools have consecutive ids, so a range check is enough; a brush added outside the range
// would be taken for a rubber band tool.
bool IsBrush(int tool) {
  return tool >= maskcomposition::kFirstBrush && tool <= maskcomposition::kLastBrush;
}

// Exclusive-or drawing in the preview pen (hollow shapes), clipped, for one scope: the copy
// mode and the image's own pen and brush come back at its end.
class XorScope {
 public:
  XorScope(CImage& image, const RECT& clip) : m_image(image) {
    // Drawing the same shape twice with this mode and clip restores the pixels, which is how
    // previews are erased. That works only if nothing changed the image in between.
    m_pen = CreatePen(PS_SOLID, CTransparencyPictureView::kPreviewWidth,
                      CTransparencyPictureView::kPreviewColor);
    if (!m_pen) throw EID_NO_RESOURCE;
    if (!m_clip.CreateRectRgnIndirect(&clip)) {
      // A constructor that throws gets no destructor call, so the pen must be freed here.
      DeleteObject(m_pen);
      throw EID_NO_RESOURCE;
    }
    m_oldPen = m_image.SelectObject(m_pen);
    m_oldBrush = m_image.SelectObject(GetStockObject(NULL_BRUSH));
    m_image.SelectClipRgn(&m_clip);
    m_image.SetROP2(R2_XORPEN);
  }
  ~XorScope() {
    m_image.SetROP2(R2_COPYPEN);
    m_image.SelectClipRgn(nullptr);
    // The old objects go back in before the pen is deleted, because GDI must not delete a pen that
    // is still selected.
    if (m_oldBrush) m_image.SelectObject(m_oldBrush);
    if (m_oldPen) m_image.SelectObject(m_oldPen);
    DeleteObject(m_pen);
  }
  XorScope(const XorScope&) = delete;
  XorScope& operator=(const XorScope&) = delete;

 private:
  CImage& m_image;
  HPEN m_pen = nullptr;
  HGDIOBJ m_oldPen = nullptr;
  HGDIOBJ m_oldBrush = nullptr;
  CRgn m_clip;
};

// Around({10, 10}, 2) gives 8 to 12 both ways.
RECT Around(POINT p, int grow) { return RECT{p.x - grow, p.y - grow, p.x + grow, p.y + grow}; }

void Include(RECT* r, const RECT& more) {
  // An empty rectangle is replaced, not joined, so its leftover coordinates do not count.
  if (IsRectEmpty(r)) {
    *r = more;
    return;
  }
  RECT u{};
  UnionRect(&u, r, &more);
  *r = u;
}

// A level or upright line gives a rectangle without height or width; callers make up for it with
// the margin they pass to Invalidate.
RECT LineBounds(POINT a, POINT b) {
  return RECT{std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x), std::max(a.y, b.y)};
}

}  // namespace

// ---- dispatch ------------------------------------------------------------------------------

void CTransparencyPictureView::OnLeftDown(POINT p, Qt::KeyboardModifiers modifiers) {
  const RECT area = GetPictureArea();
  if (!m_pPixels || !PtInRect(&area, p)) return;
  setFocus(Qt::MouseFocusReason);
  if (IsBrush(m_nTool)) {
    StrokeDown(p);
  } else if (m_nTool == kToolPolygon) {
    PolygonClick(p);
  } else if (m_nTool == kToolZoomIn) {
    ZoomIn(p);
  } else if (m_nTool == kToolZoomOut) {
    ZoomOut(p);
  } else {
    // Shift held before the press counts as its key-down.
    if (modifiers & Qt::ShiftModifier) m_bSquare = TRUE;
    RubberBand(p);
  }
  // RubberBand returns only when its tracking has ended, so this also clears the scrolling flag
  // after a finished band.
  m_bAutoScroll = FALSE;
  UpdateCursor(p);
}

void CTransparencyPictureView::OnLeftDoubleClick(POINT p) {
  const RECT area = GetPictureArea();
  if (!m_pPixels || !PtInRect(&area, p)) return;
  // While a polygon is open the double click closes it and its own point is not added; otherwise
  // it starts a polygon like a single click.
  if (m_nTool == kToolPolygon) {
    if (m_nInputState == 1)
      PolygonClose(p);
    else
      PolygonClick(p);
  } else if (m_nTool == kToolZoomIn) {
    ZoomIn(p);
    UpdateCursor(p);
  }
}

void CTransparencyPictureView::OnLeftUp(POINT) {
  // m_nInputState is 0 when idle, 1 while a polygon is open and 2 during a stroke. A release ends
  // a stroke, but a polygon stays open between clicks.
  if (m_nInputState == 2) {
    StrokeUp();
    return;
  }
  if (m_nTool == kToolPolygon) m_bAutoScroll = FALSE;
}

void CTransparencyPictureView::OnRightDown(POINT p) {
  if (m_nInputState == 1) PolygonDropPoint(p);
}

void CTransparencyPictureView::OnMove(POINT p) {
  // A grab lost in the middle of the input is taken back before the move is handled, so later
  // moves outside the widget still arrive.
  if (m_nInputState == 1 || m_nInputState == 2) RetakeCapture();
  if (m_nInputState == 1)
    PolygonMove(p);
  else if (m_nInputState == 2)
    StrokeMove(p);
  UpdateCursor(p);
}

void CTransparencyPictureView::Capture() { m_client->grabMouse(); }

void CTransparencyPictureView::EndCapture() {
  // Releases the mouse only when this widget holds it, so another widget's grab is left alone.
  if (QWidget::mouseGrabber() == m_client) m_client->releaseMouse();
}

void CTransparencyPictureView::RetakeCapture() {
  if (m_nInputState != 1 && m_nInputState != 2) return;
  if (QWidget::mouseGrabber() == m_client) return;
  m_client->grabMouse();
  if (m_nInputState == 1) ApplyCursor(IDC_CROSS);
}

void CTransparencyPictureView::Invalidate(const RECT& r, int grow) {
  // The margin counts on both sides: a width of 10 with grow 2 becomes 14, starting 2 further
  // left.
  m_client->update(QRect(r.left - grow, r.top - grow, RectWidth(r) + 2 * grow,
                         RectHeight(r) + 2 * grow));
}

// ---- rubber bands --------------------------------------------------------------------------

void CTransparencyPictureView::RubberBand(POINT p) {
  m_dRemainX = m_dRemainY = 0;
  m_bTracking = TRUE;
  // The destructor clears the tracking state on every way out, including an exception from
  // Snapshot or ApplyShape. m_bSquare must last until then, as it is read after the tracking.
  struct Done {
    CTransparencyPictureView* v;
    ~Done() {
      v->m_dRemainX = v->m_dRemainY = 0;
      v->m_bTracking = FALSE;
      v->m_bSquare = FALSE;
    }
  } done{this};
  if (!m_tracker.TrackRubberBand(m_client, p, TRUE)) return;
  Snapshot();
  RECT r = m_scroll.ClientToPicture(m_tracker.m_rect);
  // r keeps the anchor in left/top and the pointer in right/bottom, so its sides may be reversed;
  // the normalized copy serves for sizes and the empty test. With anchor (10, 10), pointer (40,
  // 90) and Shift, the width 30 is shorter and bottom becomes 40.
  RECT normalized = r;
  NormalizeRect(&normalized);
  if (m_bSquare) {
    // The corner at the pointer moves: a square of the shorter side, kept at the anchor.
    const LONG w = RectWidth(normalized), h = RectHeight(normalized);
    if (w < h)
      r.bottom = r.top < r.bottom ? r.top + w : r.top - w;
    else
      r.right = r.left < r.right ? r.left + h : r.left - h;
  }
  if (!IsRectEmpty(&normalized)) ApplyShape(r);
}

RECT CTransparencyPictureView::PreviewRect(const RECT& t) const {
  RECT r = t;
  NormalizeRect(&r);
  const RECT clip = m_scroll.GetPictureClip();
  RECT clipped{};
  // With no overlap the result is an empty rectangle at the band's own corner instead of the zeros
  // IntersectRect leaves.
  if (!IntersectRect(&clipped, &r, &clip)) clipped = RECT{r.left, r.top, r.left, r.top};
  r = clipped;
  const int zoom = m_scroll.GetZoom();
  if (zoom > 100) {
    // Above 100 percent the edges make a round trip through picture coordinates, so the preview
    // follows whole picture pixels.
    auto snap = [zoom](LONG v) { return ScaleDown(Unscale(v, zoom), zoom); };
    r = RECT{snap(r.left), snap(r.top), snap(r.right), snap(r.bottom)};
  }
  // r is normalized by now, so the direction of the drag is read from t: the side at the anchor
  // stays and the opposite one moves.
  if (m_bSquare) {
    const LONG w = RectWidth(r), h = RectHeight(r);
    if (w < h) {
      if (t.bottom >= t.top)
        r.bottom = r.top + w;
      else
        r.top = r.bottom - w;
    } else {
      if (t.right >= t.left)
        r.right = r.left + h;
      else
        r.left = r.right - h;
    }
  }
  return r;
}

void CTransparencyPictureView::DrawPreview(const RECT& t) {
  if (!m_image.IsValid()) return;
  const RECT r = PreviewRect(t);
  {
    // The inner block ends the scope, restoring pen, mode and clip, before the repaint is
    // requested.
    XorScope xor_(m_image, GetPictureArea());
    switch (m_nTool) {
      case maskcomposition::kRectangle:
        if (CDC* dc = m_image.GetDC()) ::Rectangle(dc->GetSafeHdc(), r.left, r.top, r.right, r.bottom);
        break;
      case maskcomposition::kEllipse:
        m_image.Ellipse(r.left, r.top, r.right, r.bottom);
        break;
      case maskcomposition::kQuarterEllipse: {
        // Centred on the anchor, towards the pointer.
        const bool rightwards = t.right >= t.left, downwards = t.bottom >= t.top;
        const LONG w = RectWidth(r), h = RectHeight(r);
        // The anchor is the corner of r opposite the pointer. Pie gets the box of the whole
        // ellipse around it, twice as wide and high as r, and draws counterclockwise from first to
        // second; swapped points would give the other three quarters. For anchor (100, 100) and
        // pointer (140, 130) the box is 60 to 140 by 70 to 130, from (100, 130) to (140, 100).
        const POINT a{rightwards ? r.left : r.right, downwards ? r.top : r.bottom};
        POINT first{}, second{};
        if (rightwards && downwards) {
          first = POINT{a.x, a.y + h};
          second = POINT{a.x + w, a.y};
        } else if (!rightwards && downwards) {
          first = POINT{a.x - w, a.y};
          second = POINT{a.x, a.y + h};
        } else if (rightwards) {
          first = POINT{a.x + w, a.y};
          second = POINT{a.x, a.y - h};
        } else {
          first = POINT{a.x, a.y - h};
          second = POINT{a.x - w, a.y};
        }
        if (w > 0 && h > 0)
          m_image.Pie(a.x - w, a.y - h, a.x + w, a.y + h, first.x, first.y, second.x, second.y);
        break;
      }
      default:
        // Outline tools are numbered in a row, so the offset from the first one selects the shape.
        if (m_nTool >= maskcomposition::kFirstOutline && m_nTool <= maskcomposition::kLastOutline &&
            RectWidth(r) > 0 && RectHeight(r) > 0)
          DrawOutlineShape(m_nTool - maskcomposition::kFirstOutline, &m_image, r.left, r.top,
                           r.right, r.bottom);
        break;
    }
  }
  Invalidate(r, 2);
}

LRESULT CTransparencyPictureView::OnTrackerDraw(const TrackerDrawRecord* record) {
  if (record && record->rect) DrawPreview(*record->rect);
  return 0;
}

void CTransparencyPictureView::OnTrackerChanged(RECT* previous, CTracker* tracker) {
  if (!tracker) return;
  // AutoScroll may move the origin; comparing it before and after tells how far the anchor must
  // follow to stay on the same picture spot.
  const POINT before = m_scroll.GetOrigin();
  AutoScroll(tracker->m_rect.right, tracker->m_rect.bottom, kTimerRubberBand);
  const POINT after = m_scroll.GetOrigin();
  const LONG dx = after.x - before.x, dy = after.y - before.y;
  if (dx == 0 && dy == 0) return;
  // The anchor moves against the picture in whole client pixels; fractions wait for later.
  const double factor = m_scroll.GetZoom() * 0.01;
  auto carry = [factor](LONG moved, double* remainder) -> LONG {
    // At zoom 150 a scroll by one gives 1.5: the anchor moves by 1 and 0.5 is kept, so the next
    // such scroll gives 2. Dropping the fractions would let the anchor drift. The anchor moves
    // against the scroll, hence the negative sign for a positive move.
    const double a = static_cast<double>(std::labs(moved)) * factor + *remainder;
    const double n = std::floor(a);
    *remainder = a - n;
    return moved < 0 ? static_cast<LONG>(n) : -static_cast<LONG>(n);
  };
  if (dx != 0) tracker->m_rect.left += carry(dx, &m_dRemainX);
  if (dy != 0) tracker->m_rect.top += carry(dy, &m_dRemainY);
  // This rectangle was measured before the scroll and no longer matches the picture, so it must
  // not be used for erasing.
  if (previous) SetRectEmpty(previous);
}

void CTransparencyPictureView::OnSquareKey(bool shiftDown) {
  const BOOL square = shiftDown ? TRUE : FALSE;
  // Repeated key events with the same state stop here and cause no redraw.
  if (square == m_bSquare) return;
  m_bSquare = square;
  if (QWidget::mouseGrabber() != m_client || m_nTool == kToolPolygon || IsBrush(m_nTool) ||
      !m_bTracking)
    return;
  Guarded([this] {
    // The preview drawn so far followed the other rule: the picture clean, the preview anew.
    Render(0, RECT{});
    // Render has already removed the old preview. Erasing it again through the tracker would
    // exclusive-or it back into the picture, so the tracker has to forget it first.
    m_tracker.ClearPreviousRect();
    m_tracker.m_bErase = FALSE;
    const RECT now = m_tracker.m_rect;
    m_tracker.DrawTrackerRect(&now, nullptr, nullptr, m_client);
    m_client->update();
  });
}

// ---- polygons ------------------------------------------------------------------------------

void CTransparencyPictureView::XorLine(POINT from, POINT to) {
  // A second call with the same two ends removes the line; PolygonMove relies on this.
  XorScope xor_(m_image, GetPictureArea());
  m_image.MoveTo(from.x, from.y);
  m_image.LineTo(to.x, to.y);
}

void CTransparencyPictureView::DrawPolygonEdges() {
  // Draws the fixed edges without closing the polygon. It needs a freshly rendered picture, since
  // edges already there would be erased. Points are kept in picture coordinates, so they still fit
  // after a scroll.
  if (m_points.size() < 2 || !m_image.IsValid()) return;
  XorScope xor_(m_image, GetPictureArea());
  const POINT first = m_scroll.PictureToClient(UnpackPoint(m_points.front()));
  m_image.MoveTo(first.x, first.y);
  for (std::size_t i = 1; i < m_points.size(); ++i) {
    const POINT c = m_scroll.PictureToClient(UnpackPoint(m_points[i]));
    m_image.LineTo(c.x, c.y);
  }
}

void CTransparencyPictureView::PolygonClick(POINT client) {
  Snapshot();
  const POINT p = m_scroll.ClientToPicture(client);
  if (m_nInputState == 0) {
    m_points.assign(1, PackPoint(p));
    m_bLastRubber = false;
    m_rcAffected = Around(p, 2);
    m_dRemainX = m_dRemainY = 0;
    m_bTracking = TRUE;
    Capture();
    m_nInputState = 1;
    return;
  }
  // A second click on the same spot adds no point. The rubber line already drawn to the click
  // stays as the new edge, because the next move erases only from the new point to the last
  // pointer position.
  if (m_points.empty() || PackPoint(p) != m_points.back()) m_points.push_back(PackPoint(p));
  Include(&m_rcAffected, Around(p, 2));
}

void CTransparencyPictureView::PolygonMove(POINT client) {
  if (m_points.empty() || !m_image.IsValid()) return;
  // After a scroll the fixed edges are drawn again and the old rubber line counts as gone; erasing
  // it would draw a stray line.
  if (AutoScroll(client.x, client.y, kTimerPolygon)) {
    DrawPolygonEdges();
    m_client->update();
    m_bLastRubber = false;
  }
  const POINT last = m_scroll.PictureToClient(UnpackPoint(m_points.back()));
  // The old line is erased with the very ends it was drawn with, before the new one is drawn and
  // remembered.
  if (m_bLastRubber) {
    XorLine(last, m_ptLastRubber);
    Invalidate(LineBounds(last, m_ptLastRubber), 2);
  }
  XorLine(last, client);
  Invalidate(LineBounds(last, client), 2);
  m_client->repaint();
  m_ptLastRubber = client;
  m_bLastRubber = true;
}

void CTransparencyPictureView::PolygonDropPoint(POINT client) {
  // The first point cannot be dropped; only closing or cancelling ends the polygon.
  if (m_points.size() <= 1) return;
  Render(0, RECT{});
  m_points.pop_back();
  DrawPolygonEdges();
  // Render wiped the rubber line too, so PolygonMove must only draw a new one, now from the
  // previous point.
  m_bLastRubber = false;
  m_client->update();
  PolygonMove(client);
}

void CTransparencyPictureView::PolygonClose(POINT) {
  m_nInputState = 0;
  EndCapture();
  m_dRemainX = m_dRemainY = 0;
  m_bTracking = FALSE;
  if (m_points.size() < 3) {
    // Nothing to fill: the rubber line goes, then the lines under the touched rectangle.
    if (m_bLastRubber && !m_points.empty())
      XorLine(m_scroll.PictureToClient(UnpackPoint(m_points.back())), m_ptLastRubber);
    m_bLastRubber = false;
    Render(0, m_rcAffected);
  } else {
    m_bLastRubber = false;
    ApplyShape(m_rcAffected);
  }
  m_client->repaint();
  m_bAutoScroll = FALSE;
}

void CTransparencyPictureView::CancelPolygon() {
  // Clearing the points first sends PolygonClose into its branch without a fill, so cancelling
  // never applies a shape.
  m_points.clear();
  SetRectEmpty(&m_rcAffected);
  // As a double click at the picture's corner: fewer than three points end the input.
  if (m_nInputState == 1) PolygonClose(m_scroll.GetOffset());
}

// ---- brush strokes -------------------------------------------------------------------------

void CTransparencyPictureView::StrokeDown(POINT client) {
  Snapshot();
  const POINT p = m_scroll.ClientToPicture(client);
  const int s = maskcomposition::BrushSize(m_nTool);
  m_nInputState = 2;
  // The point is stored twice, so a click without a move already has the two points StrokeUp needs
  // to paint.
  m_points.assign(2, PackPoint(p));
  // The image's current position carries the stroke: each segment starts where the last one ended.
  m_image.MoveTo(client.x, client.y);
  m_rcAffected = Around(p, s);
  m_dRemainX = m_dRemainY = 0;
  m_bTracking = TRUE;
  Capture();
}

void CTransparencyPictureView::StrokeLineTo(POINT client) {
  if (!m_image.IsValid()) return;
  const int s = maskcomposition::BrushSize(m_nTool);
  // Rounded up so the pen never gets width 0: size 3 at zoom 150 gives 5, size 1 at zoom 25 gives
  // 1.
  const int w = static_cast<int>(std::ceil(m_scroll.GetZoom() * 0.01 * s));
  HPEN pen = nullptr;
  if (m_strokePattern.IsValid() || m_strokePattern.LoadBitmapResource(kStrokePattern)) {
    HBITMAP pattern = m_strokePattern.CopyBitmap();
    if (pattern) {
      LOGBRUSH brush;
      brush.lbStyle = BS_PATTERN;
      brush.lbHatch = reinterpret_cast<std::uintptr_t>(pattern);
      pen = ExtCreatePen(PS_GEOMETRIC | PS_SOLID | PS_ENDCAP_ROUND, static_cast<DWORD>(w), &brush,
                         0, nullptr);
      DeleteObject(pattern);
    }
  }
  // Without the pattern the stroke is still shown, in the plain preview colour.
  if (!pen) pen = CreatePen(PS_SOLID, w, kPreviewColor);
  if (!pen) throw EID_NO_RESOURCE;
  CRgn clip;
  const RECT area = GetPictureArea();
  if (!clip.CreateRectRgnIndirect(&area)) {
    DeleteObject(pen);
    throw EID_NO_RESOURCE;
  }
  HGDIOBJ old = m_image.SelectObject(pen);
  m_image.SelectClipRgn(&clip);
  m_image.LineTo(client.x, client.y);
  m_image.SelectClipRgn(nullptr);
  if (old) m_image.SelectObject(old);
  DeleteObject(pen);
}

void CTransparencyPictureView::DrawWholeStroke() {
  // Replays the stroke after a scroll and leaves the current position at its last point, where
  // StrokeMove goes on.
  if (m_points.empty()) return;
  const POINT first = m_scroll.PictureToClient(UnpackPoint(m_points.front()));
  m_image.MoveTo(first.x, first.y);
  for (std::size_t i = 1; i < m_points.size(); ++i)
    StrokeLineTo(m_scroll.PictureToClient(UnpackPoint(m_points[i])));
}

void CTransparencyPictureView::StrokeMove(POINT client) {
  if (AutoScroll(client.x, client.y, kTimerStroke)) {
    DrawWholeStroke();
    m_client->update();
  }
  const POINT p = m_scroll.ClientToPicture(client);
  const int s = maskcomposition::BrushSize(m_nTool);
  m_points.push_back(PackPoint(p));
  Include(&m_rcAffected, Around(p, s));
  POINT from{};
  // MoveTo hands back the old position only by moving away, so the second call returns to it
  // before the line is drawn.
  m_image.MoveTo(0, 0, &from);
  m_image.MoveTo(from.x, from.y);
  StrokeLineTo(client);
  const int w = static_cast<int>(std::ceil(m_scroll.GetZoom() * 0.01 * s));
  Invalidate(LineBounds(from, client), w);
  m_client->repaint(QRect(std::min(from.x, client.x) - w, std::min(from.y, client.y) - w,
                          std::abs(from.x - client.x) + 2 * w, std::abs(from.y - client.y) + 2 * w));
}

void CTransparencyPictureView::StrokeUp() {
  m_nInputState = 0;
  EndCapture();
  m_dRemainX = m_dRemainY = 0;
  m_bTracking = FALSE;
  const RECT bounds{0, 0, m_nWidth, m_nHeight};
  RECT clamped{};
  // A stroke may run past the picture's edge; the touched rectangle is cut to the picture before
  // it is used.
  IntersectRect(&clamped, &m_rcAffected, &bounds);
  m_rcAffected = clamped;
  // A one-pixel line leaves out its last pixel: a click must still paint one.
  if (m_points.size() == 2 && m_points[0] == m_points[1] && m_nTool == kToolOnePixelBrush) {
    POINT second = UnpackPoint(m_points[1]);
    ++second.y;
    m_points[1] = PackPoint(second);
  }
  // StrokeDown stores two points, so this branch serves CancelStroke, which clears them first.
  if (m_points.size() < 2)
    Render(0, m_rcAffected);
  else
    ApplyShape(m_rcAffected);
  m_client->repaint();
}

void CTransparencyPictureView::CancelStroke() {
  m_points.clear();
  SetRectEmpty(&m_rcAffected);
  // As the button's release: nothing left to paint, everything rendered.
  OnLeftUp(m_scroll.GetOffset());
}
