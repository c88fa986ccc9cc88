/*
 * Builds the transparency view, returns it to its empty state and passes window messages on to the
 * scroll, progress and tracker handlers. Create attaches the view to its dialog, whose pointer
 * Fail later uses to report an error and end it. Messages and timer ticks run inside Guarded, so
 * an error code thrown there ends in Fail instead of leaving the handler. Reset serves
 * construction and destruction alike.
 */
#include "picture/TransparencyPictureView.h"

#include <QTimer>

#include "CUtilFilter/CUtilFilter.h"
#include "dialogs/CDialog.h"
#include "dialogs/ErrorReporter.h"
#include "dialogs/WidgetWindow.h"
#include "foundation/MemoryBlock.h"
#include "picture/PictureViewport.h"
#include "picture/ProgressDialog.h"
#include "platform/Geometry.h"


CTransparencyPictureView::CTransparencyPictureView()
    : m_client(new PictureViewport<CTransparencyPictureView>(this)), m_scroll(this, m_client) {
  setObjectName(QStringLiteral("CTransparencyPictureView"));
  setFocusPolicy(Qt::ClickFocus);
  for (int i = 0; i < 3; ++i) {
    m_timers[i] = new QTimer(this);
    m_timers[i]->setInterval(kAutoScrollInterval);
    // Ids run from 1 to 3, matching the kTimer constants, so array slot 0 belongs to the rubber
    // band.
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


int CTransparencyPictureView::Create(CDialog* parent, int x, int y) {
  if (!parent) throw EID_NO_RESOURCE;
  m_pParentDialog = parent;
  setParent(parent);
  setWindowTitle(QStringLiteral("CTransparencyPictureView"));
  setGeometry(x, y, 1, 1);
  // Setting a parent hides a Qt widget, so it has to be shown again here.
  show();
  return 1;
}

void CTransparencyPictureView::FreeBuffers() {
  if (m_pPixels) FreeVirtualMemory(m_pPixels);
  if (m_pMask) FreeVirtualMemory(m_pMask);
  if (m_pBackup) FreeVirtualMemory(m_pBackup);
  // Cleared pointers let Reset run again, as the destructor does, without freeing a buffer twice.
  m_pPixels = m_pMask = m_pBackup = nullptr;
}

// Leaves rendering off, so nothing is drawn into the back image until WM_SETREDRAW or a scroll bar
// update turns it on. The parent dialog, the tracker and the loaded pattern bitmaps are kept.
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
  m_cursors.Clear();
  m_bSquare = m_bChecker = m_bRenderOn = FALSE;
  m_nLevel = 100;
  m_nBlurRadius = 50;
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
  // The all-zero rectangle asks for the whole view. The back image has to be redrawn before the
  // repaint, because painting only copies it.
  Render(0, RECT{});
  viewport()->update();
  return 1;
}

// One byte a pixel, padded to 4: a width of 5 gives rows of 8 bytes.
int CTransparencyPictureView::MaskStride() const { return CImage::WidthBytes(m_nWidth); }

// ---- messages and Window --------------------------------------------------------------------

LRESULT CTransparencyPictureView::SendMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  // Stays 0 when a handler throws; for WM_TRACKER_DRAW that tells the tracker to draw no frame of
  // its own.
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
        // Unpacks code and position: 0x00780005 is SB_THUMBTRACK at position 120. The position has
        // 16 bits, so it cannot exceed 65535.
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
// The client area is the viewport, which excludes the scroll bars and the edge; GetWindowRect
// measures the whole widget.
RECT CTransparencyPictureView::GetClientRect() const { return WidgetClientRect(viewport()); }
POINT CTransparencyPictureView::GetClientOrigin() const { return WidgetClientOrigin(viewport()); }
void CTransparencyPictureView::MoveWindow(int x, int y, int width, int height) {
  MoveWidgetWindow(this, x, y, width, height);
}
