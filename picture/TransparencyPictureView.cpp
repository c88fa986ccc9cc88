#include "picture/TransparencyPictureView.h"

#include <algorithm>
#include <cstring>
#include <memory>

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>
#include <QScrollBar>
#include <QTimer>
#include <QWheelEvent>

#include "CUtilFilter/CUtilFilter.h"
#include "CUtilFilter/Rotate.h"
#include "ImageProcessing/BMPFile.h"
#include "Script/LocalizeScript.h"
#include "app/DesktopServices.h"
#include "dialogs/CDialog.h"
#include "dialogs/ErrorReporter.h"
#include "dialogs/ImagePainting.h"
#include "dialogs/WidgetWindow.h"
#include "filters/UCImageDesc.h"
#include "foundation/Check.h"
#include "foundation/MemoryBlock.h"
#include "foundation/TempTrouble.h"
#include "layout/ImageFrameItem.h"
#include "layout/LayoutServices.h"
#include "picture/DevicePictureMap.h"
#include "picture/IconImage.h"
#include "picture/LiveMouseMove.h"
#include "picture/MaskComposition.h"
#include "picture/OutlineShape.h"
#include "picture/ProgressDialog.h"
#include "picture/RangeGeometry.h"
#include "picture/RangePictureView.h"
#include "picture/TransparencyGeometry.h"
#include "picture/PictureViewport.h"
#include "platform/Geometry.h"

using rangeview::ScaleDown;
using rangeview::ScaleUp;
using rangeview::Unscale;
using rangeview::UnscaleUp;

namespace {

struct PageFreer {
  void operator()(BYTE* p) const { FreeVirtualMemory(p); }
};
using PagePtr = std::unique_ptr<BYTE, PageFreer>;

QCursor ToQCursor(HCURSOR cursor) {
  const QImage image = IconToImage(cursor);
  if (image.isNull()) return QCursor(Qt::ArrowCursor);
  const POINT hot = cursor->HotSpot();
  return QCursor(QPixmap::fromImage(image), hot.x, hot.y);
}

// Moves the content of a 32-bit bottom-up image by dx, dy client pixels (positive: right and
// down); the uncovered pixels keep what they had.
void ShiftImage(CImage& image, int dx, int dy) {
  BYTE* bits = image.GetBits();
  const int w = image.GetWidth(), h = image.GetHeight();
  if (!bits || image.GetBitsPerPixel() != 32 || std::abs(dx) >= w || std::abs(dy) >= h) return;
  const std::size_t stride = static_cast<std::size_t>(image.GetWidthBytes());
  const int count = w - std::abs(dx);
  const int fromX = dx < 0 ? -dx : 0;
  const int toX = dx < 0 ? 0 : dx;
  // Client row y is stored as row h - 1 - y.
  auto moveRow = [&](int from, int to) {
    const BYTE* src = bits + stride * static_cast<std::size_t>(h - 1 - from) + 4 * fromX;
    BYTE* dst = bits + stride * static_cast<std::size_t>(h - 1 - to) + 4 * toX;
    std::memmove(dst, src, static_cast<std::size_t>(count) * 4);
  };
  if (dy > 0) {
    for (int y = h - 1; y >= dy; --y) moveRow(y - dy, y);
  } else {
    for (int y = 0; y < h + dy; ++y) moveRow(y - dy, y);
  }
}

// Turns a 32-bit picture and its packed grey mask by quarters in one direction; width and
// height follow the turns.
void TurnBuffers(PagePtr& pixels, PagePtr& mask, int* width, int* height, int quarters,
                 int direction) {
  for (int i = 0; i < quarters; ++i) {
    const int w = *width, h = *height;
    const std::size_t count = static_cast<std::size_t>(w) * h;
    PagePtr turned(static_cast<BYTE*>(AllocVirtualMemory(count * 4)));
    PagePtr turnedMask(static_cast<BYTE*>(AllocVirtualMemory(count)));
    if (!turned || !turnedMask) throw EID_NO_RESOURCE;
    CRotate rotate;
    rotate.ExecuteBuffers(direction, pixels.get(), w, h, turned.get(), h, w);
    CRotate rotateMask;
    rotateMask.ExecuteBuffersFormat(direction, mask.get(), w, h, UCPF_GRAY8, turnedMask.get(), h, w,
                                    UCPF_GRAY8);
    pixels = std::move(turned);
    mask = std::move(turnedMask);
    std::swap(*width, *height);
  }
}

}  // namespace

CTransparencyPictureView::CTransparencyPictureView()
    : m_client(new PictureViewport<CTransparencyPictureView>(this)), m_scroll(this, m_client) {
  setObjectName(QStringLiteral("CTransparencyPictureView"));
  setFocusPolicy(Qt::ClickFocus);
  for (int i = 0; i < 3; ++i) {
    m_timers[i] = new QTimer(this);
    m_timers[i]->setInterval(kAutoScrollInterval);
    const int id = i + 1;
    connect(m_timers[i], &QTimer::timeout, this,
            [this, id] { Guarded([this, id] { OnTimer(id); }); });
  }
  m_bTracking = FALSE;
  m_dRemainX = m_dRemainY = 0;
  Reset();
}

CTransparencyPictureView::~CTransparencyPictureView() { Reset(); }

void CTransparencyPictureView::Fail(int code) {
  // Only a dialog still running modally reports and ends; otherwise the failure is dropped.
  if (!m_pParentDialog || !m_pParentDialog->isVisible() || !m_pParentDialog->isModal()) return;
  ReportErrorID(code);
  m_pParentDialog->EndDialog(3);
}

void CTransparencyPictureView::FailWorkCopy(const fs::WriteFailure& failure) {
  // A working copy gone with its folder (cleaned away behind the program's back) is no trouble
  // of the temporary folder: that failure keeps its own message.
  const TempTrouble trouble = FindTempTrouble(failure);
  if (trouble == TempTrouble::kNone) {
    Fail(EID_NO_RESOURCE);
    return;
  }
  if (!m_pParentDialog || !m_pParentDialog->isVisible() || !m_pParentDialog->isModal()) return;
  ShowTempTroubleMessage(trouble, m_pParentDialog);
  m_pParentDialog->EndDialog(3);
}

int CTransparencyPictureView::Create(CDialog* parent, int x, int y) {
  if (!parent) throw EID_NO_RESOURCE;
  m_pParentDialog = parent;
  setParent(parent);
  setWindowTitle(QStringLiteral("CTransparencyPictureView"));
  setGeometry(x, y, 1, 1);
  show();
  return 1;
}

void CTransparencyPictureView::FreeBuffers() {
  if (m_pPixels) FreeVirtualMemory(m_pPixels);
  if (m_pMask) FreeVirtualMemory(m_pMask);
  if (m_pBackup) FreeVirtualMemory(m_pBackup);
  m_pPixels = m_pMask = m_pBackup = nullptr;
}

void CTransparencyPictureView::Reset() {
  DestroyProgress();
  m_image.Release();
  m_layer.Release();
  FreeBuffers();
  m_nWidth = m_nHeight = 0;
  m_scroll.SetPictureSize(0, 0);
  m_pItem = nullptr;
  m_nRotation = 0;
  m_scroll.Reset();  // zoom 100, origins, offsets, neither bar scrolling
  m_points.clear();
  SetRectEmpty(&m_rcAffected);
  m_bLastRubber = false;
  m_nTool = m_nMode = m_nInputState = 0;
  m_bAutoScroll = FALSE;
  m_hZoomIn = m_hZoomOut = m_hNoZoom = nullptr;
  m_qtCursors.clear();
  m_bSquare = m_bChecker = m_bRenderOn = FALSE;
  m_nLevel = 100;
  m_nBlurRadius = 50;
}

int CTransparencyPictureView::InitFromItem(CImageFrameItem* item) {
  Reset();
  try {
    if (!item || item->GetWorkFilePath().empty()) throw EID_FAILED;
    m_hZoomIn = LoadCursorById(kCursorZoomIn);
    m_hZoomOut = LoadCursorById(kCursorZoomOut);
    m_hNoZoom = LoadCursorById(kCursorNoZoom);
    if (!m_hZoomIn || !m_hZoomOut || !m_hNoZoom) throw EID_FAILED;

    int rotation = item->GetRotation();
    if (rotation == 4) {
      const RECT frame = item->GetRect(FALSE);
      const RECT used = item->GetUsedRange();
      int uw = RectWidth(used), uh = RectHeight(used);
      if (IsRectEmpty(&used)) {
        CImage* preview = item->GetImage();
        uw = preview ? preview->GetWidth() : 0;
        uh = preview ? preview->GetHeight() : 0;
      }
      rotation = rangeview::AutoRotation(item->GetOrientation(), RectWidth(frame),
                                         RectHeight(frame), uw, uh);
    } else if (rotation < 0 || rotation > 3) {
      rotation = 0;
    }

    BYTE* raw = nullptr;
    int size[2] = {0, 0};
    CBMPFile file;
    if (file.ReadRaw32(item->GetWorkFilePath(), &raw, size) != IMG_OK || !raw)
      throw EID_NO_RESOURCE;
    PagePtr pixels(raw);
    int w = size[0], h = size[1];
    if (w <= 0 || h <= 0) throw EID_NO_RESOURCE;
    PagePtr mask(CImageFile::ExtractAlphaPlane(pixels.get(), w * 4, h));
    if (!mask) throw EID_NO_RESOURCE;

    // Rotation 1 and 2 turn the way the item turns its previews; 3 the other way.
    const int quarters = rotation == 2 ? 2 : rotation == 0 ? 0 : 1;
    TurnBuffers(pixels, mask, &w, &h, quarters, rotation == 3 ? 0 : 1);

    PagePtr padded(CImageFile::AlignRows(mask.release(), w, h, TRUE));
    if (!padded) throw EID_NO_RESOURCE;
    const std::size_t maskBytes = static_cast<std::size_t>(CImage::WidthBytes(w)) * h;
    PagePtr backup(static_cast<BYTE*>(AllocVirtualMemory(maskBytes)));
    if (!backup) throw EID_NO_RESOURCE;
    std::memcpy(backup.get(), padded.get(), maskBytes);

    m_pPixels = pixels.release();
    m_pMask = padded.release();
    m_pBackup = backup.release();
    m_nWidth = w;
    m_nHeight = h;
    m_scroll.SetPictureSize(w, h);
    m_nRotation = rotation;
    m_pItem = item;
  } catch (...) {
    Reset();
    throw;
  }
  return 1;
}

int CTransparencyPictureView::SetTool(int tool) {
  m_nTool = tool;
  return 1;
}
int CTransparencyPictureView::SetLevel(int level) {
  m_nLevel = level;
  return 1;
}
int CTransparencyPictureView::SetBlurRadius(int radius) {
  m_nBlurRadius = radius;
  return 1;
}
int CTransparencyPictureView::SetMode(int mode) {
  m_nMode = mode;
  return 1;
}

int CTransparencyPictureView::SetCheckerBackground(BOOL checker) {
  m_bChecker = checker;
  Render(0, RECT{});
  viewport()->update();
  return 1;
}

int CTransparencyPictureView::MaskStride() const { return CImage::WidthBytes(m_nWidth); }

// ---- coordinates ----------------------------------------------------------------------------

RECT CTransparencyPictureView::GetVisibleRect() const { return m_scroll.GetVisibleRect(); }

RECT CTransparencyPictureView::GetPictureArea() const {
  const QSize client = viewport()->size();
  const RECT visible = GetVisibleRect();
  const int zoom = m_scroll.GetZoom();
  auto axis = [zoom](LONG offset, LONG extent, LONG visibleExtent, LONG clientExtent, LONG* from,
                     LONG* to) {
    if (offset > 0) {
      *from = offset;
      *to = offset + ScaleUp(extent, zoom);
    } else {
      *from = 0;
      *to = std::min<LONG>(ScaleUp(visibleExtent, zoom), clientExtent);
    }
  };
  RECT area{};
  const POINT offset = m_scroll.GetOffset();
  axis(offset.x, m_nWidth, RectWidth(visible), client.width(), &area.left, &area.right);
  axis(offset.y, m_nHeight, RectHeight(visible), client.height(), &area.top, &area.bottom);
  return area;
}

// ---- scroll bars, size and zoom -------------------------------------------------------------

int CTransparencyPictureView::GetPageSize(Qt::Orientation bar) const {
  return (bar == Qt::Horizontal ? m_nWidth : m_nHeight) / 8;
}

int CTransparencyPictureView::GetLastPosition(Qt::Orientation bar) const {
  const QScrollBar* b = bar == Qt::Horizontal ? horizontalScrollBar() : verticalScrollBar();
  return b->maximum();
}

void CTransparencyPictureView::UpdateScrollBars(BOOL keepPainting) {
  if (!keepPainting) SendMessage(WM_SETREDRAW, FALSE, 0);
  m_scroll.UpdateScrollBars();
  if (!keepPainting) SendMessage(WM_SETREDRAW, TRUE, 0);
}

void CTransparencyPictureView::OnSize() {
  if (!m_pPixels) return;
  UpdateScrollBars(TRUE);
  if (!m_bRenderOn) return;
  const QSize client = viewport()->size();
  if (client.width() > 0 && client.height() > 0) {
    // The screen's own pixels, drawn on in the view's logical coordinates.
    if (!m_image.CreateAtRatio(client.width(), client.height(), viewport()->devicePixelRatioF()))
      throw EID_NO_RESOURCE;
  } else {
    m_image.Release();
  }
  Render(0, RECT{});
  viewport()->repaint();
}

void CTransparencyPictureView::resizeEvent(QResizeEvent* event) {
  QAbstractScrollArea::resizeEvent(event);
  Guarded([this] { OnSize(); });
}

void CTransparencyPictureView::SetZoom(int zoom, int x, int y) {
  if (!transparencyview::IsZoomStep(zoom)) throw EID_FAILED;
  m_scroll.SetZoom(zoom);
  UpdateScrollBars(FALSE);
  CenterOn(x, y);
  const QSize client = viewport()->size();
  SendMessage(WM_SIZE, 0,
              static_cast<LPARAM>((client.height() & 0xFFFF) << 16 | (client.width() & 0xFFFF)));
}

void CTransparencyPictureView::CenterOn(LONG x, LONG y) {
  const RECT visible = GetVisibleRect();
  m_scroll.ScrollTo(x - RectWidth(visible) / 2, y - RectHeight(visible) / 2);
  m_scroll.KeepOrigin();
}

void CTransparencyPictureView::FitZoom() {
  SetZoom(transparencyview::kMinZoom, 0, 0);
  const QSize client = viewport()->size();
  SetZoom(transparencyview::FitZoomFor(m_nWidth, m_nHeight, client.width(), client.height()), 0, 0);
}

void CTransparencyPictureView::ZoomIn(POINT client) {
  const int zoom = m_scroll.GetZoom();
  if (zoom >= transparencyview::kMaxZoom) return;
  const POINT p = m_scroll.ClientToPicture(client);
  SetZoom(transparencyview::NextZoom(zoom, true), p.x, p.y);
}

void CTransparencyPictureView::ZoomOut(POINT client) {
  const int zoom = m_scroll.GetZoom();
  if (zoom <= transparencyview::kMinZoom) return;
  const POINT p = m_scroll.ClientToPicture(client);
  SetZoom(transparencyview::NextZoom(zoom, false), p.x, p.y);
}

// ---- scrolling ------------------------------------------------------------------------------

void CTransparencyPictureView::ScrolledTo(Qt::Orientation bar) {
  m_scroll.KeepOrigin();
  m_scroll.TakeOrigin(bar);
  Render(bar == Qt::Vertical ? 1 : 2, RECT{});
  viewport()->repaint();
}

void CTransparencyPictureView::OnScroll(Qt::Orientation bar, int code, int position) {
  if (m_bTracking) return;
  const bool horizontal = bar == Qt::Horizontal;
  if (!m_scroll.IsScrolling(bar)) return;
  const int now = horizontal ? m_scroll.GetOrigin().x : m_scroll.GetOrigin().y;
  const int page = GetPageSize(bar);
  int target = now;
  switch (code) {
    case SB_LINEUP:
    case SB_PAGEUP:
      target = now - page;
      break;
    case SB_LINEDOWN:
    case SB_PAGEDOWN:
      target = now + page;
      break;
    case SB_THUMBPOSITION:
    case SB_THUMBTRACK:
      target = position;
      break;
    default:
      return;
  }
  m_scroll.SetBarPosition(bar, target);
  ScrolledTo(bar);
}

void CTransparencyPictureView::scrollContentsBy(int dx, int dy) {
  if (m_scroll.IsSettingBars()) return;
  Guarded([&] {
    if (m_bTracking) {
      // Bars do not scroll while input runs: they go back to the origin.
      m_scroll.SetBarPosition(Qt::Horizontal, m_scroll.GetOrigin().x);
      m_scroll.SetBarPosition(Qt::Vertical, m_scroll.GetOrigin().y);
      return;
    }
    if (dx != 0) ScrolledTo(Qt::Horizontal);
    if (dy != 0) ScrolledTo(Qt::Vertical);
  });
}

void CTransparencyPictureView::wheelEvent(QWheelEvent* event) {
  // While input runs the wheel is swallowed; otherwise the dialog pages with it (handed on
  // here, as Qt passes only the wheel of the window system on to the parents).
  event->accept();
  if (!m_bTracking && m_pParentDialog) QCoreApplication::sendEvent(m_pParentDialog, event);
}

int CTransparencyPictureView::AutoScroll(int x, int y, int timerId) {
  const QSize client = viewport()->size();
  m_scroll.KeepOrigin();
  // Past the right and bottom edge only beyond them: the edge pixels count as inside.
  auto towards = [](int c, int extent) { return c < 0 ? -1 : c > extent ? 1 : 0; };
  const int moved = m_scroll.StepOrigin(towards(x, client.width()), towards(y, client.height()),
                                        kAutoScrollStep);
  if (moved) {
    Render(0, RECT{});
    viewport()->repaint();
    if (!m_bAutoScroll) {
      m_bAutoScroll = TRUE;
      if (timerId >= 1 && timerId <= 3) m_timers[timerId - 1]->start();
    }
  } else if (x >= 0 && y >= 0 && x <= client.width() && y <= client.height()) {
    m_bAutoScroll = FALSE;
  }
  return moved;
}

void CTransparencyPictureView::OnTimer(int timerId) {
  if (timerId < 1 || timerId > 3) return;
  if (!m_bAutoScroll) {
    m_timers[timerId - 1]->stop();
    if (timerId == kTimerRubberBand) m_tracker.SetForceRedraw(FALSE);
    return;
  }
  if (timerId == kTimerRubberBand) m_tracker.SetForceRedraw(TRUE);
  PostLiveMouseMove(m_client);
}

// ---- rendering ------------------------------------------------------------------------------

void CTransparencyPictureView::Render(int kind, const RECT& r) {
  if (!m_bRenderOn || !m_image.IsValid() || !m_pPixels) return;
  if (kind == 1 || kind == 2)
    RenderStrip(kind == 1);
  else
    RenderRect(r);
}

void CTransparencyPictureView::RenderStrip(bool vertical) {
  const QSize client = viewport()->size();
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
  if (left < right && top < bottom) m_image.FillRectLTRB(left, top, right, bottom, kWorkspaceColor);
}

void CTransparencyPictureView::RenderRect(const RECT& r) {
  if (!m_image.IsValid() || !m_pPixels) return;
  const int cw = m_image.GetLogicalWidth(), ch = m_image.GetLogicalHeight();
  const int zoom = m_scroll.GetZoom();
  const POINT origin = m_scroll.GetOrigin(), offset = m_scroll.GetOffset();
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
      const int sy = m_nHeight - picture.bottom;  // rows counted from the bottom
      layer.StretchBits(0, 0, w, h, sx, sy, sw, sh, 32, m_nWidth, m_nHeight, m_pPixels, SRCCOPY);
      layer.GetMask()->StretchGrayBits(0, 0, w, h, sx, sy, sw, sh, m_nWidth, m_nHeight, m_pMask,
                                       SRCCOPY);
    } else {
      FillDeviceLayer(device);
    }
    layer.AlphaBlendTo(&m_image, device.left, device.top, dw, dh, 0, 0);
    if (zoom == transparencyview::kMaxZoom) DrawPixelGrid(client.left, client.top, w, h);
  }
  if (everything) return;
  // The bands beside the picture that a partial render may have uncovered.
  if (picture.right == m_nWidth) {
    const LONG edge = ScaleUp(m_nWidth - origin.x, zoom) + offset.x;
    FillWorkspace(edge, 0, cw, ch);
  }
  if (picture.bottom == m_nHeight) {
    const LONG edge = ScaleUp(m_nHeight - origin.y, zoom) + offset.y;
    FillWorkspace(0, edge, cw, ch);
  }
  if (offset.x > 0) FillWorkspace(0, 0, offset.x, ch);
  if (offset.y > 0) FillWorkspace(0, 0, cw, offset.y);
}

void CTransparencyPictureView::FillDeviceLayer(const RECT& device) {
  const gdi::DeviceScale scale(m_image.GetDevicePixelRatio());
  const POINT origin = m_scroll.GetOrigin(), offset = m_scroll.GetOffset();
  const int zoom = m_scroll.GetZoom();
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
    const int sy = std::max(rows[j], 0);
    const auto* pixels = reinterpret_cast<const DWORD*>(m_pPixels + pixelStride * (m_nHeight - 1 - sy));
    const BYTE* level = m_pMask + maskStride * (m_nHeight - 1 - sy);
    for (std::size_t i = 0; i < columns.size(); ++i) {
      const int sx = std::max(columns[i], 0);
      out[i] = pixels[sx] & 0xFFFFFFu;
      grey[i] = level[sx] * 0x010101u;
    }
  }
}

const CImage& CTransparencyPictureView::Pattern(int id, CImage& cache) {
  if (!cache.IsValid() && !cache.LoadBitmapResource(id)) throw EID_NO_RESOURCE;
  return cache;
}

void CTransparencyPictureView::DrawChecker(const RECT& rect) {
  const int zoom = m_scroll.GetZoom();
  CImage& tile = const_cast<CImage&>(Pattern(kCheckerTile, m_checkerTile));
  const int tw = tile.GetWidth(), th = tile.GetHeight();
  if (tw <= 0 || th <= 0) throw EID_NO_RESOURCE;
  const POINT under = m_scroll.ClientToPicture(POINT{rect.left, rect.top});
  const LONG startX = transparencyview::CheckerStart(rect.left, under.x, zoom);
  const LONG startY = transparencyview::CheckerStart(rect.top, under.y, zoom);
  for (LONG y = startY; y < rect.bottom; y += 16) {
    for (LONG x = startX; x < rect.right; x += 16) {
      const RECT cell{x, y, x + 16, y + 16};
      RECT part{};
      if (!IntersectRect(&part, &cell, &rect)) continue;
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
  if (!m_image.IsValid()) {
    painter.fillRect(
        viewport()->rect(),
        QColor(GetRValue(kWorkspaceColor), GetGValue(kWorkspaceColor), GetBValue(kWorkspaceColor)));
    return;
  }
  DrawImage(&painter, &m_image, 0, 0);
}

// ---- mouse and cursors ----------------------------------------------------------------------

namespace {

POINT PointOf(const QMouseEvent* event) {
  const QPoint q = event->position().toPoint();
  return POINT{q.x(), q.y()};
}

}  // namespace

void CTransparencyPictureView::mousePressEvent(QMouseEvent* event) {
  const POINT p = PointOf(event);
  if (event->button() == Qt::LeftButton)
    Guarded([&] { OnLeftDown(p, event->modifiers()); });
  else if (event->button() == Qt::RightButton)
    Guarded([&] { OnRightDown(p); });
}

void CTransparencyPictureView::mouseDoubleClickEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) return;
  const POINT p = PointOf(event);
  Guarded([&] { OnLeftDoubleClick(p); });
}

void CTransparencyPictureView::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) return;
  const POINT p = PointOf(event);
  Guarded([&] { OnLeftUp(p); });
}

void CTransparencyPictureView::mouseMoveEvent(QMouseEvent* event) {
  const POINT p = PointOf(event);
  Guarded([&] { OnMove(p); });
}

void CTransparencyPictureView::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_Shift) {
    OnSquareKey(true);
    return;
  }
  event->ignore();  // the dialog's keys
}

void CTransparencyPictureView::keyReleaseEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_Shift) {
    OnSquareKey(false);
    return;
  }
  event->ignore();
}

void CTransparencyPictureView::UpdateCursor(POINT point) {
  const int zoom = m_scroll.GetZoom();
  int id = IDC_ARROW;
  const RECT area = GetPictureArea();
  if (m_pPixels && PtInRect(&area, point)) {
    if (m_nTool == kToolZoomIn)
      id = zoom >= transparencyview::kMaxZoom ? kCursorNoZoom : kCursorZoomIn;
    else if (m_nTool == kToolZoomOut)
      id = zoom <= transparencyview::kMinZoom ? kCursorNoZoom : kCursorZoomOut;
    else
      id = IDC_CROSS;
  }
  ApplyCursor(id);
}

void CTransparencyPictureView::ApplyCursor(int id) {
  m_nCursorId = id;
  if (id == IDC_ARROW) {
    m_client->setCursor(Qt::ArrowCursor);
    return;
  }
  if (id == IDC_CROSS) {
    m_client->setCursor(Qt::CrossCursor);
    return;
  }
  auto found = m_qtCursors.find(id);
  if (found == m_qtCursors.end()) {
    const HCURSOR cursor = id == kCursorZoomIn    ? m_hZoomIn
                           : id == kCursorZoomOut ? m_hZoomOut
                                                  : m_hNoZoom;
    found = m_qtCursors.emplace(id, ToQCursor(cursor)).first;
  }
  m_client->setCursor(found->second);
}

// ---- messages and Window --------------------------------------------------------------------

LRESULT CTransparencyPictureView::SendMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  LRESULT answer = 0;
  Guarded([&] {
    switch (message) {
      case WM_SETREDRAW:
        // Only the rendering flag: the window itself keeps painting.
        m_bRenderOn = wParam != 0;
        break;
      case WM_SIZE:
        OnSize();
        break;
      case WM_FILTER_PROGRESS:
        if (m_pProgress && wParam == 1) m_pProgress->SetPos(static_cast<int>(lParam));
        break;
      case WM_TRACKER_DRAW:
        answer = OnTrackerDraw(reinterpret_cast<const TrackerDrawRecord*>(wParam));
        break;
      case WM_TRACKER_CHANGED:
        OnTrackerChanged(reinterpret_cast<RECT*>(wParam), reinterpret_cast<CTracker*>(lParam));
        answer = 1;
        break;
      case WM_HSCROLL:
      case WM_VSCROLL:
        OnScroll(message == WM_HSCROLL ? Qt::Horizontal : Qt::Vertical,
                 static_cast<int>(wParam & 0xFFFF), static_cast<int>((wParam >> 16) & 0xFFFF));
        break;
      default:
        break;
    }
  });
  return answer;
}

Window* CTransparencyPictureView::GetClientWindow() const { return m_client; }
Window* CTransparencyPictureView::GetParent() const { return m_pParentDialog; }
RECT CTransparencyPictureView::GetWindowRect() const { return WidgetWindowRect(this); }
RECT CTransparencyPictureView::GetClientRect() const { return WidgetClientRect(viewport()); }
POINT CTransparencyPictureView::GetClientOrigin() const { return WidgetClientOrigin(viewport()); }
void CTransparencyPictureView::MoveWindow(int x, int y, int width, int height) {
  MoveWidgetWindow(this, x, y, width, height);
}

// ---- the mask ------------------------------------------------------------------------------

void CTransparencyPictureView::DestroyProgress() {
  delete m_pProgress;
  m_pProgress = nullptr;
}

void CTransparencyPictureView::DrainInput() {
  // Keys and mouse input that waited while the shape was applied were aimed at a view that did
  // not answer: they are dropped, everything else is delivered.
  class Dropper : public QObject {
   public:
    bool eventFilter(QObject*, QEvent* event) override {
      switch (event->type()) {
        case QEvent::KeyPress:
        case QEvent::KeyRelease:
        case QEvent::ShortcutOverride:
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
        case QEvent::MouseMove:
          return true;
        default:
          return false;
      }
    }
  } dropper;
  QCoreApplication::instance()->installEventFilter(&dropper);
  QCoreApplication::processEvents(QEventLoop::AllEvents);
  QCoreApplication::instance()->removeEventFilter(&dropper);
  // A dropped Shift release must not leave later rubber bands square.
  m_bSquare = (QGuiApplication::queryKeyboardModifiers() & Qt::ShiftModifier) != 0;
}

int CTransparencyPictureView::ApplyShape(const RECT& rect) {
  const int zoom = m_scroll.GetZoom();
  if (!m_pMask) throw EID_FAILED;
  RECT normalized = rect;
  NormalizeRect(&normalized);
  const int r = m_nBlurRadius;
  try {
    if (r > 1) {
      m_pProgress = new CProgressDialog();
      if (!m_pProgress->Create(this)) throw EID_NO_RESOURCE;
      std::string text;
      CLocalizeScript script;
      if (!script.GetCaption(148, &text)) text.clear();
      m_pProgress->SetText(text);
    }
    LayoutServices* services = GetLayoutServices();
    const bool cameraSet = services && services->IsDSCFrame();
    maskcomposition::ShapeRequest request;
    request.tool = m_nTool;
    request.rect = rect;
    request.points = m_points;
    request.radius = r;
    request.level =
        maskcomposition::LevelValue(maskcomposition::LevelPercentage(cameraSet, m_nLevel, m_nMode));
    request.progressWindow = this;
    RECT changed{};
    {
      const maskcomposition::ShapeBuffer shape = maskcomposition::BuildShape(request);
      const RECT valid = maskcomposition::ValidPart(normalized, r, m_nWidth, m_nHeight);
      changed = maskcomposition::ChangedRect(normalized, r, m_nWidth, m_nHeight);
      maskcomposition::Combine(m_pMask, MaskStride(), m_nHeight, shape, valid, changed, m_nMode);
    }
    Render(0, zoom >= 100 ? changed : RECT{});
    DrainInput();
    DestroyProgress();
    RECT client = m_scroll.PictureToClient(changed);
    if (zoom < 100) {
      const LONG grow = UnscaleUp(2, zoom);
      InflateRect(&client, grow, grow);
    }
    viewport()->repaint(QRect(client.left, client.top, RectWidth(client), RectHeight(client)));
  } catch (...) {
    Render(0, RECT{});
    DestroyProgress();
    throw;
  }
  return 1;
}

int CTransparencyPictureView::Snapshot() {
  if (m_pMask && m_pBackup)
    std::memcpy(m_pBackup, m_pMask, static_cast<std::size_t>(MaskStride()) * m_nHeight);
  return 1;
}

int CTransparencyPictureView::SwapBackup() {
  if (!m_pMask || !m_pBackup) return 1;
  const std::size_t stride = static_cast<std::size_t>(MaskStride());
  PagePtr row(static_cast<BYTE*>(AllocVirtualMemory(stride)));
  if (!row) throw EID_NO_RESOURCE;
  for (int y = 0; y < m_nHeight; ++y) {
    BYTE* a = m_pMask + stride * y;
    BYTE* b = m_pBackup + stride * y;
    std::memcpy(row.get(), a, stride);
    std::memcpy(a, b, stride);
    std::memcpy(b, row.get(), stride);
  }
  return 1;
}

int CTransparencyPictureView::Undo() {
  SwapBackup();
  Render(0, RECT{});
  viewport()->repaint();
  return 1;
}

int CTransparencyPictureView::Commit() {
  try {
    CommitOrThrow();
    return 1;
  } catch (enumErrorID code) {
    Fail(code);
  } catch (int code) {
    Fail(code);
  } catch (const fs::WriteFailure& failure) {
    FailWorkCopy(failure);
  }
  return 0;
}

void CTransparencyPictureView::CommitOrThrow() {
  if (!m_pItem || !m_pPixels || !m_pMask) throw EID_FAILED;
  CImage* previews[4] = {m_pItem->GetImage(), m_pItem->GetImage90(), m_pItem->GetImage180(),
                         m_pItem->GetImage270()};
  CImage* preview0 = previews[0];
  if (!preview0 || !preview0->IsValid()) throw EID_NO_RESOURCE;
  const int rotation = m_nRotation;

  // The masks are made aside first: the previews take them only once the file is written.
  const int pw = preview0->GetWidth(), ph = preview0->GetHeight();
  const bool quarter = rotation == 1 || rotation == 3;
  CImage shown;  // the mask at the size of the preview of the displayed turn
  if (!shown.Create(quarter ? ph : pw, quarter ? pw : ph)) throw EID_NO_RESOURCE;
  if (shown.StretchGrayBits(0, 0, shown.GetWidth(), shown.GetHeight(), 0, 0, m_nWidth, m_nHeight,
                            m_nWidth, m_nHeight, m_pMask, SRCCOPY) == 0)
    throw EID_NO_RESOURCE;
  CImage own;  // the mask of the rotation-0 preview
  if (rotation == 0) {
    own.Swap(shown);
  } else if (rotation == 2) {
    if (!own.CopyFrom(&shown)) throw EID_NO_RESOURCE;
    if (!own.Rotate180()) throw EID_FAILED;
  } else {
    if (!own.Create(pw, ph)) throw EID_NO_RESOURCE;
    CRotate rotate;
    rotate.ExecuteImages(rotation == 1 ? 0 : 1, &shown, &own);
  }

  // The working copy: packed mask rows, turned back with the pixels, in the fourth bytes.
  const std::size_t count = static_cast<std::size_t>(m_nWidth) * m_nHeight;
  PagePtr pixels(static_cast<BYTE*>(AllocVirtualMemory(count * 4)));
  PagePtr mask(static_cast<BYTE*>(AllocVirtualMemory(count)));
  if (!pixels || !mask) throw EID_NO_RESOURCE;
  std::memcpy(pixels.get(), m_pPixels, count * 4);
  const std::size_t stride = static_cast<std::size_t>(MaskStride());
  for (int y = 0; y < m_nHeight; ++y)
    std::memcpy(mask.get() + static_cast<std::size_t>(m_nWidth) * y, m_pMask + stride * y,
                static_cast<std::size_t>(m_nWidth));
  int w = m_nWidth, h = m_nHeight;
  // Back the other way: rotation 1 and 3 a quarter against their display turn, 2 a half.
  const int quarters = rotation == 2 ? 2 : rotation == 0 ? 0 : 1;
  TurnBuffers(pixels, mask, &w, &h, quarters, rotation == 1 ? 0 : 1);
  for (std::size_t i = 0; i < count; ++i) pixels.get()[4 * i + 3] = mask.get()[i];
  CBMPFile file;
  // The new file takes the old one's place only when whole: the item keeps its picture.
  const std::string workFile = m_pItem->GetWorkFilePath();
  fs::RequireWritten(workFile,
                     [&] { return file.WriteRaw32(workFile, pixels.get(), w, h) == IMG_OK; });

  // The file is in place: the previews follow.
  if (!preview0->HasMask() && !preview0->CreateMask()) throw EID_NO_RESOURCE;
  preview0->GetMask()->Swap(own);
  CImage* turned = rotation == 0 ? nullptr : previews[rotation];
  if (turned && turned->IsValid()) {
    if (!turned->HasMask() && !turned->CreateMask()) throw EID_NO_RESOURCE;
    if (turned->GetWidth() == shown.GetWidth() && turned->GetHeight() == shown.GetHeight())
      turned->GetMask()->Swap(shown);
    else
      turned->Release();
  }
  for (int k = 1; k < 4; ++k)
    if (k != rotation && previews[k] && previews[k]->IsValid()) previews[k]->Release();
}

// ---- outline shapes -------------------------------------------------------------------------

int CTransparencyPictureView::DrawOutlineShape(int kind, CImage* image, int left, int top,
                                               int right, int bottom) {
  return DrawOutlinePolygon(kind, image, left, top, right, bottom);
}
