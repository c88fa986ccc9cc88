/*
 * Shows an item's picture, turned for display, and lets the user zoom, scroll and drag out the
 * used range. LoadItem keeps a turned copy of the pixels and the range in turned coordinates;
 * GetRange turns it back. Everything is drawn into m_display, a back image in device pixels that
 * paintEvent copies out. The range frame is xored onto that image, so it must be erased with the
 * same rectangle and clip before the content beneath it changes. During a drag the tracker owns
 * the frame and calls back through SendMessage, while a timer keeps scrolling when the pointer
 * rests outside.
 */
#include "picture/RangePictureView.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QTimer>
#include <QWheelEvent>

#include "CUtilFilter/Rotate.h"
#include "ImageProcessing/JpegFile.h"
#include "ImageProcessing/PixelConvert.h"
#include "app/DesktopServices.h"
#include "dialogs/CDialog.h"
#include "dialogs/ErrorReporter.h"
#include "dialogs/WidgetWindow.h"
#include "foundation/Check.h"
#include "foundation/MemoryBlock.h"
#include "layout/ImageFrameItem.h"
#include "picture/BackImageShift.h"
#include "picture/DevicePictureMap.h"
#include "picture/LiveMouseMove.h"
#include "picture/PictureViewport.h"
#include "picture/RangeFrame.h"
#include "platform/Geometry.h"

using rangeview::ScaleDown;
using rangeview::ScaleUp;
using rangeview::Unscale;
using rangeview::UnscaleUp;

CRangePictureView::CRangePictureView()
    : m_client(new PictureViewport<CRangePictureView>(this)),
      m_scroll(this, m_client),
      m_timer(new QTimer(this)) {
  setObjectName(QStringLiteral("CRangePictureView"));
  setFocusPolicy(Qt::ClickFocus);
  m_timer->setInterval(kAutoScrollInterval);
  connect(m_timer, &QTimer::timeout, this, [this] { Guarded([this] { OnTimer(); }); });
}

CRangePictureView::~CRangePictureView() { FreePicture(); }

// Qt does not support exceptions leaving an event handler, so handlers run their work through
// here. A throw skips the rest of the work and ends in Fail; types other than enumErrorID and int
// still pass through.
template <typename F>
void CRangePictureView::Guarded(F&& f) {
  try {
    f();
  } catch (enumErrorID code) {
    Fail(code);
  } catch (int code) {
    Fail(code);
  }
}

// The dialog is ended with result 3 only while it is visible; before that the error is just
// reported.
void CRangePictureView::Fail(int code) {
  ReportErrorID(code);
  if (m_pParentDialog && m_pParentDialog->isVisible()) m_pParentDialog->EndDialog(3);
}

BOOL CRangePictureView::Create(CDialog* parent, int x, int y) {
  if (!parent) return FALSE;
  // Stored before show, because a resize that fails ends up in Fail, which needs the dialog.
  m_pParentDialog = parent;
  setParent(parent);
  setGeometry(x, y, 1, 1);
  // setParent hides a widget, so it has to be shown again. Its size is still 1 x 1 until it is
  // moved.
  show();
  return TRUE;
}

// The view owns m_pPixels from the end of LoadItem until here. The size is cleared with the
// pointer, so no coordinates refer to freed rows.
void CRangePictureView::FreePicture() {
  if (m_pPixels) FreeVirtualMemory(m_pPixels);
  m_pPixels = nullptr;
  m_nWidth = m_nHeight = 0;
  m_scroll.SetPictureSize(0, 0);
}

void CRangePictureView::Reset() {
  FreePicture();
  m_rcRange = RECT{};
  m_rcLastRange = RECT{};
  // This only forgets the frame; its pixels stay in m_display, so a full render has to follow
  // before a frame is drawn again.
  m_bRangeDrawn = false;
  m_scroll.Reset();
  m_nMode = 0;
  m_bRubberBand = m_bAutoScroll = m_bSquare = false;
  m_dRemainX = m_dRemainY = 0;
  m_nRotation = 0;
}

// Reports failure by throwing, not through Guarded, so the caller must catch. Reset comes first
// and the members are filled last, so a failed load leaves no picture behind.
void CRangePictureView::LoadItem(CImageFrameItem* item) {
  Reset();
  if (!item || item->GetWorkFilePath().empty()) throw EID_FAILED;
  if (!m_cursors.Load()) throw EID_FAILED;

  const SIZE full = item->GetImageSize();
  int rotation = item->GetRotation();
  if (rotation == 4) {
    const RECT frame = item->GetRect(FALSE);
    RECT used = item->GetUsedRange();
    int rw = RectWidth(used), rh = RectHeight(used);
    // An empty used range stands for the whole picture, so the picture's own size decides the
    // shape.
    if (IsRectEmpty(&used)) rw = full.cx, rh = full.cy;
    rotation = rangeview::AutoRotation(item->GetOrientation(), RectWidth(frame), RectHeight(frame),
                                       rw, rh);
  } else if (rotation < 0 || rotation > 3) {
    rotation = 0;
  }

  BYTE* raw = nullptr;
  int size[2] = {0, 0};
  CJpegFile jpeg;
  if (jpeg.ReadRaw(item->GetWorkFilePath(), &raw, nullptr, size, nullptr) != 0 || !raw)
    throw EID_NO_RESOURCE;
  // Holds the raw pixels from here on, so that a throw further down does not leak them.
  pixelconvert::PageBuffer pixels(raw);
  int w = size[0], h = size[1];

  // Rotation 1 and 2 turn the way the item turns its previews; 3 the other way.
  const int turns = rotation == 2 ? 2 : rotation == 0 ? 0 : 1;
  // Rotation 3 is made as one turn the opposite way, which saves two passes over the picture.
  const int direction = rotation == 3 ? 0 : 1;
  // Each pass writes a buffer with the sides exchanged and then swaps w and h: 200 x 300 becomes
  // 300 x 200, and a second pass for rotation 2 makes it 200 x 300 again.
  for (int i = 0; i < turns; ++i) {
    pixelconvert::PageBuffer turned(static_cast<BYTE*>(AllocVirtualMemory(w * h * 4)));
    if (!turned) throw EID_NO_RESOURCE;
    CRotate rotate;
    if (rotate.ExecuteBuffers(direction, pixels.get(), w, h, turned.get(), h, w) != 1)
      throw EID_FAILED;
    pixels = std::move(turned);
    std::swap(w, h);
  }
  // Ownership passes from the buffer to the view, to be ended by FreePicture.
  m_pPixels = pixels.release();
  m_nWidth = w;
  m_nHeight = h;
  m_scroll.SetPictureSize(w, h);
  m_nRotation = rotation;
  RECT used = item->GetUsedRange();
  NormalizeRect(&used);
  // Needs the sizes after turning, hence its place after the loop. An empty range stays empty: {0,
  // 0, 0, 0} becomes {w, 0, w, 0} for rotation 1.
  m_rcRange = rangeview::TurnedRangeFromOwn(rotation, used, w, h);
}

// An empty range comes back empty but not always zero: a cleared range at rotation 1 and width 300
// gives {0, 300, 0, 300}, so test it with IsRectEmpty.
void CRangePictureView::GetRange(RECT* out) const {
  if (!out) return;
  *out = rangeview::OwnRangeFromTurned(m_nRotation, m_rcRange, m_nWidth, m_nHeight);
  NormalizeRect(out);
}

// Mode 0 drags a range, 1 zooms in and 2 zooms out on a click; other values leave the mode
// unchanged.
void CRangePictureView::SetMode(int mode) {
  if (mode < 0 || mode > 2) return;
  m_nMode = mode;
}

// ---- coordinates ----------------------------------------------------------------------------

RECT CRangePictureView::SnapToGrid(RECT r) const {
  // Above 100 percent a picture pixel covers k client pixels, and edges are moved down to the
  // start of one. At 400 percent with offset 10, 17 becomes 14 and 7 becomes 6; the negative
  // branch rounds down too, so both sides of the offset share one grid.
  const int zoom = m_scroll.GetZoom();
  if (zoom <= 100) return r;
  const int k = zoom / 100;
  auto snap = [k](LONG c, LONG offset) {
    const LONG d = c - offset;
    const LONG q = d >= 0 ? d / k : -((-d + k - 1) / k);
    return q * k + offset;
  };
  const POINT offset = m_scroll.GetOffset();
  r.left = snap(r.left, offset.x);
  r.right = snap(r.right, offset.x);
  r.top = snap(r.top, offset.y);
  r.bottom = snap(r.bottom, offset.y);
  return r;
}

QRect CRangePictureView::PictureArea() const {
  // Without pixels the area is empty, so clicks miss and rendering paints background only.
  if (!m_pPixels) return QRect();
  const RECT area = m_scroll.GetShownArea();
  return QRect(area.left, area.top, RectWidth(area), RectHeight(area));
}

// ---- scroll bars and size -------------------------------------------------------------------

void CRangePictureView::OnSize() {
  // Must come before the viewport is measured, since a scroll bar that appears or goes changes its
  // size.
  m_scroll.UpdateScrollBars();
  const QSize client = viewport()->size();
  if (client.width() > 0 && client.height() > 0) {
    // The screen's own pixels; the view's geometry stays logical.
    const gdi::DeviceScale scale = ScreenScale();
    m_display = QImage(scale.Edge(client.width()), scale.Edge(client.height()), QImage::Format_RGB32);
    if (m_display.isNull()) throw EID_NO_RESOURCE;
    m_display.setDevicePixelRatio(scale.Ratio());
  } else {
    m_display = QImage();
  }
  m_bRangeDrawn = false;  // the new image holds no frame
  Render(false);
  viewport()->update();
}

void CRangePictureView::resizeEvent(QResizeEvent* event) {
  QAbstractScrollArea::resizeEvent(event);
  Guarded([this] { OnSize(); });
}

// x and y are the picture point to bring to the centre. At 200 percent a client 400 wide shows 200
// picture pixels, so x = 500 scrolls to 400. Updates are off meanwhile, so no half-changed state
// is painted.
void CRangePictureView::SetZoom(int zoom, int x, int y) {
  m_scroll.SetZoom(zoom);
  const bool updates = updatesEnabled();
  setUpdatesEnabled(false);
  m_scroll.UpdateScrollBars();
  const QSize client = viewport()->size();
  m_scroll.ScrollTo(x - Unscale(client.width(), zoom) / 2, y - Unscale(client.height(), zoom) / 2);
  setUpdatesEnabled(updates);
  OnSize();
}

void CRangePictureView::FitZoom() {
  // Going to the smallest zoom first removes scroll bars where possible, so the fit is measured
  // against the larger client area.
  SetZoom(rangeview::kMinZoom, 0, 0);
  const QSize client = viewport()->size();
  SetZoom(rangeview::FitZoomFor(m_nWidth, m_nHeight, client.width(), client.height()), 0, 0);
}

void CRangePictureView::scrollContentsBy(int, int) {
  // Bars moved by the program itself are skipped here; the code that moves them renders
  // afterwards.
  if (m_scroll.IsSettingBars()) return;
  Guarded([this] { OnScrolled(); });
}

void CRangePictureView::OnScrolled() {
  // The origin is read from the bars before rendering, and Render compares it with the one the
  // image was drawn at.
  m_scroll.TakeOrigin();
  Render(true);
  viewport()->repaint();
}

void CRangePictureView::ScrollPageForWheel(int delta) {
  if (m_bRubberBand || !m_scroll.GetBar(Qt::Vertical).shown) return;
  // Acting on the bar sends the wheel down the same path as a dragged bar: scrollContentsBy, then
  // OnScrolled.
  verticalScrollBar()->triggerAction(delta > 0 ? QAbstractSlider::SliderPageStepSub
                                               : QAbstractSlider::SliderPageStepAdd);
}

void CRangePictureView::wheelEvent(QWheelEvent* event) {
  // One page per wheel step, as the dialog does for the wheel anywhere over it.
  event->accept();
  Guarded([&] { ScrollPageForWheel(event->angleDelta().y()); });
}

// ---- rendering ------------------------------------------------------------------------------

void CRangePictureView::RenderAll() {
  // During a drag the frame in the image is the tracker's, so the stored range is neither erased
  // nor drawn.
  if (!m_bRubberBand) EraseRange();
  if (!m_display.isNull()) RenderRect(m_display.rect());
  m_scroll.KeepOrigin();
  if (!m_bRubberBand) DrawRange();
}

void CRangePictureView::Render(bool allowShift) {
  if (m_display.isNull()) {
    m_scroll.KeepOrigin();
    return;
  }
  // The frame has to go before the pixels shift; otherwise it would travel with them and the later
  // xor at the old place would leave two frames.
  if (!m_bRubberBand) EraseRange();
  const POINT origin = m_scroll.GetOrigin(), previous = m_scroll.GetPreviousOrigin();
  const int dx = previous.x - origin.x;  // picture pixels the content moves by
  const int dy = previous.y - origin.y;
  const int w = m_display.width(), h = m_display.height();
  const int zoom = m_scroll.GetZoom();
  const int k = zoom / 100;
  // The content moves by whole device pixels, or everything is rendered anew.
  int sx = 0, sy = 0;
  // Scrolling right by 3 picture pixels at 200 percent gives dx = -3 and a move of -6 client
  // pixels. At ratio 1.5 that is -9 device pixels; at 1.25 it is -7.5, so everything is rendered.
  const bool whole = pictureview::DeviceShift(dx * k, ScreenScale(), &sx) &&
                     pictureview::DeviceShift(dy * k, ScreenScale(), &sy);
  // Below 100 percent k is 0 and a picture pixel has no whole size on the screen, so no shift is
  // possible. A shift as large as the image would leave nothing to reuse.
  const bool shift = allowShift && whole && zoom >= 100 && (dx != 0 || dy != 0) &&
                     std::abs(sx) < w && std::abs(sy) < h;
  if (shift) {
    ShiftBackImage(m_display.bits(), m_display.bytesPerLine(), w, h, sx, sy);
    // The strips the shift uncovered: columns on one side, rows on the other.
    if (sx > 0) RenderRect(QRect(0, 0, sx, h));
    // If both directions moved, the corner is rendered twice, which does no harm because
    // RenderRect overwrites.
    if (sx < 0) RenderRect(QRect(w + sx, 0, -sx, h));
    if (sy > 0) RenderRect(QRect(0, 0, w, sy));
    if (sy < 0) RenderRect(QRect(0, h + sy, w, -sy));
  } else {
    RenderRect(m_display.rect());
  }
  // Records the origin the image now shows, from which the next Render measures its shift.
  m_scroll.KeepOrigin();
  if (!m_bRubberBand) DrawRange();
}

// area is in device pixels of m_display. Whatever is there is overwritten, including a frame, so
// callers erase the frame first and draw it afterwards.
void CRangePictureView::RenderRect(const QRect& area) {
  const QRect r = area.intersected(m_display.rect());
  if (r.isEmpty()) return;
  const gdi::DeviceScale scale = ScreenScale();
  const QRect shown = PictureArea();
  const RECT pic = scale.Rect(RECT{shown.left(), shown.top(), shown.left() + shown.width(), shown.top() + shown.height()});
  const POINT origin = m_scroll.GetOrigin(), offset = m_scroll.GetOffset();
  const int zoom = m_scroll.GetZoom();
  // The picture column and row of every device column and row of r (-1: background).
  std::vector<int> srcX =
      pictureview::DevicePicturePixels(r.left(), r.right() + 1, scale, offset.x, origin.x, zoom, m_nWidth);
  const std::vector<int> srcY =
      pictureview::DevicePicturePixels(r.top(), r.bottom() + 1, scale, offset.y, origin.y, zoom, m_nHeight);
  // Columns outside the shown picture are marked as background once here, so the row loop needs a
  // single test per pixel.
  for (int x = r.left(); x <= r.right(); ++x)
    if (x < pic.left || x >= pic.right) srcX[static_cast<std::size_t>(x - r.left())] = -1;
  const std::size_t stride = static_cast<std::size_t>(m_nWidth) * 4;
  for (int y = r.top(); y <= r.bottom(); ++y) {
    QRgb* out = reinterpret_cast<QRgb*>(m_display.scanLine(y)) + r.left();
    const int sy = srcY[static_cast<std::size_t>(y - r.top())];
    if (y < pic.top || y >= pic.bottom || sy < 0 || !m_pPixels) {
      std::fill(out, out + r.width(), kWorkspaceColor);
      continue;
    }
    // Rows are stored bottom-up.
    const auto* row = reinterpret_cast<const std::uint32_t*>(
        m_pPixels + stride * static_cast<std::size_t>(m_nHeight - 1 - sy));
    for (int i = 0; i < r.width(); ++i) {
      const int sx = srcX[static_cast<std::size_t>(i)];
      // Format_RGB32 expects its top byte to be 0xFF, so it is forced whatever the picture stores
      // there.
      out[i] = sx < 0 ? kWorkspaceColor : (row[sx] | 0xFF000000u);
    }
  }
}

// Asked afresh each time, because the ratio changes when the window moves to another screen.
gdi::DeviceScale CRangePictureView::ScreenScale() const {
  return gdi::DeviceScale(viewport()->devicePixelRatioF());
}

void CRangePictureView::XorFrame(const QRect& frame, const QRect& clip) {
  rangeview::XorRangeFrame(m_display, frame, clip);
}

void CRangePictureView::DrawRange() {
  if (IsRectEmpty(&m_rcRange) || m_display.isNull()) return;
  const RECT rc = SnapToGrid(m_scroll.PictureToClient(m_rcRange));
  const QRect frame(rc.left, rc.top, rc.right - rc.left, rc.bottom - rc.top);
  const QRect clip = PictureArea();
  XorFrame(frame, clip);
  // Frame and clip are kept as drawn, since zoom, origin or area may differ by the time EraseRange
  // runs and only an identical xor removes the frame. A second DrawRange without an erase would
  // lose this record.
  m_rcLastRange = rc;
  m_lastRangeClip = clip;
  m_bRangeDrawn = true;
  viewport()->update(frame.adjusted(-2, -2, 2, 2));
}

void CRangePictureView::EraseRange() {
  // Without this test a second erase would draw the frame back.
  if (!m_bRangeDrawn) return;
  const RECT& rc = m_rcLastRange;
  const QRect frame(rc.left, rc.top, rc.right - rc.left, rc.bottom - rc.top);
  XorFrame(frame, m_lastRangeClip);
  m_bRangeDrawn = false;
  viewport()->update(frame.adjusted(-2, -2, 2, 2));
}

void CRangePictureView::paintEvent(QPaintEvent*) {
  // Moved to a screen of another ratio: drawn anew for it.
  if (!m_display.isNull() && m_display.devicePixelRatio() != ScreenScale().Ratio()) Guarded([this] { OnSize(); });
  QPainter painter(viewport());
  if (m_display.isNull())
    painter.fillRect(viewport()->rect(), QColor::fromRgb(kWorkspaceColor));
  else
    painter.drawImage(0, 0, m_display);
}

// ---- mouse and keys -------------------------------------------------------------------------

void CRangePictureView::mousePressEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) return;
  const QPoint p = event->position().toPoint();
  const POINT pt{p.x(), p.y()};
  Guarded([&] {
    if (!PictureArea().contains(p)) return;
    if (m_nMode == 0) {
      m_bSquare = (event->modifiers() & Qt::ShiftModifier) != 0;
      // Returns only when the drag is over; the mode test keeps a click in the zoom modes from
      // starting one.
      BeginRange(pt);
      return;
    }
    const int next = rangeview::NextZoom(m_scroll.GetZoom(), m_nMode == 1);
    if (next == m_scroll.GetZoom()) return;
    // Converted before the zoom changes, since the conversion uses the current zoom; SetZoom then
    // centres on this point.
    const POINT at = m_scroll.ClientToPicture(pt);
    SetZoom(next, at.x, at.y);
    // The new zoom may be the last step, and the cursor has to show that without waiting for a
    // mouse move.
    UpdateCursor(pt);
  });
}

void CRangePictureView::mouseMoveEvent(QMouseEvent* event) {
  const QPoint p = event->position().toPoint();
  Guarded([&] { UpdateCursor(POINT{p.x(), p.y()}); });
}

void CRangePictureView::keyPressEvent(QKeyEvent* event) { PassSquareKey(this, event, true); }

void CRangePictureView::keyReleaseEvent(QKeyEvent* event) { PassSquareKey(this, event, false); }

void CRangePictureView::OnSquareKey(bool shiftDown) {
  // Also drops the repeats that a held key sends.
  if (shiftDown == m_bSquare) return;
  m_bSquare = shiftDown;
  if (QWidget::mouseGrabber() != m_client || !m_bRubberBand) return;
  Guarded([this] {
    // The frame drawn so far followed the other rule: draw the picture clean and the frame anew.
    Render(false);
    // The full render already wiped the tracker's frame. If the tracker still erased its previous
    // rectangle, the xor would draw a stray frame, so it must forget it before drawing anew.
    m_tracker.ClearPreviousRect();
    m_tracker.m_bErase = FALSE;
    const RECT now = m_tracker.m_rect;
    m_tracker.DrawTrackerRect(&now, nullptr, nullptr, m_client);
    viewport()->update();
  });
}

void CRangePictureView::BeginRange(POINT point) {
  // Must happen now: once m_bRubberBand is set, Render leaves the stored range's frame alone.
  EraseRange();
  m_dRemainX = m_dRemainY = 0;
  m_bRubberBand = true;
  // Runs the whole drag; SendMessage, OnTimer and OnSquareKey are entered while it waits. If it
  // answers FALSE, the old range stays.
  const BOOL changed = m_tracker.TrackRubberBand(m_client, point, TRUE);
  if (changed) {
    // The tracker's rectangle keeps the drag's direction, which the square rule needs below; only
    // the copy is normalized.
    const RECT t = m_tracker.m_rect;
    RECT n = t;
    NormalizeRect(&n);
    RECT p = m_scroll.ClientToPicture(n);
    // A drag may end outside the picture; the range then stops at its edge.
    p.left = std::clamp<LONG>(p.left, 0, m_nWidth);
    p.right = std::clamp<LONG>(p.right, 0, m_nWidth);
    p.top = std::clamp<LONG>(p.top, 0, m_nHeight);
    p.bottom = std::clamp<LONG>(p.bottom, 0, m_nHeight);
    if (m_bSquare) {
      // The start corner of the drag stays where it is.
      const bool fromLeft = t.left <= t.right;
      const bool fromTop = t.top <= t.bottom;
      // Taken after clamping, so the square stays inside the picture. A drag from (300, 100) to
      // (100, 250) in picture pixels has side 150 and gives {150, 100, 300, 250}.
      const LONG side = std::min(RectWidth(p), RectHeight(p));
      if (fromLeft)
        p.right = p.left + side;
      else
        p.left = p.right - side;
      if (fromTop)
        p.bottom = p.top + side;
      else
        p.top = p.bottom - side;
    }
    m_rcRange = IsRectEmpty(&p) ? RECT{} : p;
  }
  // Cleared before Render, which otherwise would not draw the new range.
  m_bRubberBand = false;
  m_bAutoScroll = false;
  Render(false);
  viewport()->update();
}

// The tracker's messages arrive here through the client window, with pointers in the parameters.
// Other messages, and work that failed, answer 0.
LRESULT CRangePictureView::SendMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  LRESULT answer = 0;
  Guarded([&] {
    if (message == WM_TRACKER_DRAW)
      answer = OnTrackerDraw(reinterpret_cast<const TrackerDrawRecord*>(wParam));
    else if (message == WM_TRACKER_CHANGED)
      OnTrackerChanged(reinterpret_cast<RECT*>(wParam), reinterpret_cast<CTracker*>(lParam));
  });
  return answer;
}

LRESULT CRangePictureView::OnTrackerDraw(const TrackerDrawRecord* record) {
  if (!record || !record->rect) return 0;
  RECT r = *record->rect;
  // Comes before NormalizeRect, because the drag's start is at (left, top) only while the
  // rectangle keeps its direction. BeginRange applies the same rule to the final range.
  if (m_bSquare) r = rangeview::SquareFromStart(r);
  NormalizeRect(&r);
  r = SnapToGrid(r);
  const RECT c = m_scroll.GetPictureClip();
  const QRect clip(c.left, c.top, RectWidth(c), RectHeight(c));
  const QRect frame(r.left, r.top, r.right - r.left, r.bottom - r.top);
  XorFrame(frame, clip);
  viewport()->update(frame.adjusted(-2, -2, 2, 2));
  return 0;
}

void CRangePictureView::OnTrackerChanged(RECT* previous, CTracker* tracker) {
  if (!tracker) return;
  // In the tracker's rectangle (right, bottom) is the moving corner and (left, top) the start.
  const POINT corner{tracker->m_rect.right, tracker->m_rect.bottom};
  const QSize client = viewport()->size();
  auto towards = [](LONG c, int extent) { return c < 0 ? -1 : c >= extent ? 1 : 0; };
  const POINT before = m_scroll.GetOrigin();
  if (!m_scroll.StepOrigin(towards(corner.x, client.width()), towards(corner.y, client.height()),
                            kAutoScrollStep)) {
    // Nothing scrolled: auto-scrolling ends only if the corner is back inside. At the picture's
    // end with the pointer still outside, the flag keeps its value.
    if (corner.x >= 0 && corner.y >= 0 && corner.x < client.width() && corner.y < client.height())
      m_bAutoScroll = false;
    return;
  }
  const int dx = m_scroll.GetOrigin().x - before.x, dy = m_scroll.GetOrigin().y - before.y;
  Render(true);
  viewport()->repaint();
  if (!m_timer->isActive()) m_timer->start();
  m_bAutoScroll = true;
  // The start corner stays on the same picture point: it moves against the scroll, in whole
  // screen pixels, the fractions kept for the next step.
  const double scale = m_scroll.GetZoom() * 0.01;
  m_dRemainX += -dx * scale;
  m_dRemainY += -dy * scale;
  // At 25 percent a step of 10 picture pixels is -2.5: floor moves -3 and keeps 0.5, the next step
  // moves -2 and keeps 0. Together that is exactly -5, so the start corner does not drift.
  const double moveX = std::floor(m_dRemainX), moveY = std::floor(m_dRemainY);
  m_dRemainX -= moveX;
  m_dRemainY -= moveY;
  tracker->m_rect.left += static_cast<LONG>(moveX);
  tracker->m_rect.top += static_cast<LONG>(moveY);
  // The previous rectangle was measured from the start corner before it moved, so it is emptied.
  if (previous) SetRectEmpty(previous);
}

// A pointer at rest outside sends no moves, so each tick posts one, which leads back to
// OnTrackerChanged and scrolls another step. When m_bAutoScroll has been cleared, the next tick
// stops the timer.
void CRangePictureView::OnTimer() {
  if (!m_bAutoScroll) {
    m_tracker.SetForceRedraw(FALSE);
    m_timer->stop();
    return;
  }
  m_tracker.SetForceRedraw(TRUE);
  PostLiveMouseMove(m_client);
}

// ---- cursors --------------------------------------------------------------------------------

void CRangePictureView::UpdateCursor(POINT point) {
  // The arrow stands wherever a click would do nothing: outside the picture or without one. The
  // zoom limits tested below are the ends at which NextZoom returns the same zoom.
  int id = IDC_ARROW;
  if (m_pPixels && PictureArea().contains(QPoint(point.x, point.y))) {
    if (m_nMode == 0)
      id = IDC_CROSS;
    else if (m_nMode == 1)
      id = m_scroll.GetZoom() >= rangeview::kMaxZoom ? kCursorNoZoom : kCursorZoomIn;
    else
      id = m_scroll.GetZoom() <= rangeview::kMinZoom ? kCursorNoZoom : kCursorZoomOut;
  }
  m_nCursorId = id;
  m_cursors.Apply(m_client, id);
}

// ---- Window ---------------------------------------------------------------------------------

Window* CRangePictureView::GetClientWindow() const { return m_client; }
Window* CRangePictureView::GetParent() const { return m_pParentDialog; }
RECT CRangePictureView::GetWindowRect() const { return WidgetWindowRect(this); }
// Client area and origin are the viewport's, so scroll bars are not counted in them, unlike in
// GetWindowRect.
RECT CRangePictureView::GetClientRect() const { return WidgetClientRect(viewport()); }
POINT CRangePictureView::GetClientOrigin() const { return WidgetClientOrigin(viewport()); }
void CRangePictureView::MoveWindow(int x, int y, int width, int height) {
  MoveWidgetWindow(this, x, y, width, height);
}
