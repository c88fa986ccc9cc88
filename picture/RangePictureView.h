#pragma once
// The picture window of the range editor: the frame's full-size picture turned for display,
// shown at one of six zoom steps with scroll bars, the used range as a grey exclusive-or frame,
// and the mouse tools: draw a range (a square with Shift), zoom in, zoom out. Everything drawn
// goes into a back image of the client size that painting copies to the screen.
//
// Failures inside are enumErrorID values: LoadItem throws them; the event handlers report them
// and end the parent dialog with 3 while it runs modally.
#include <QAbstractScrollArea>
#include <QImage>

#include "picture/RangeGeometry.h"
#include "picture/ScrolledPictureViewport.h"
#include "picture/Tracker.h"
#include "picture/ZoomCursors.h"
#include "platform/Window.h"
#include "platform/gdi/DeviceScale.h"

class CDialog;
class CImageFrameItem;
class QTimer;
template <typename View>
class PictureViewport;

class CRangePictureView : public QAbstractScrollArea, public Window {
  Q_OBJECT

 public:
  static constexpr int kControlId = 10000;
  static constexpr int kCursorZoomIn = ZoomCursors::kZoomIn;
  static constexpr int kCursorZoomOut = ZoomCursors::kZoomOut;
  static constexpr int kCursorNoZoom = ZoomCursors::kNoZoom;
  static constexpr int kAutoScrollStep = 10;     // picture pixels per step
  static constexpr int kAutoScrollInterval = 100;  // ms
  // The application workspace colour behind the picture.
  static constexpr QRgb kWorkspaceColor = 0xFFABABAB;

  CRangePictureView();
  ~CRangePictureView() override;

  // Makes the view a child of the dialog at x, y, 1 x 1 pixels; FALSE when it could not be made.
  BOOL Create(CDialog* parent, int x, int y);
  // Resets the view, then loads the item's working copy turned for display and its used range.
  // Throws EID_FAILED (no item, no working copy, a missing cursor, a failed turn) or
  // EID_NO_RESOURCE (the picture cannot be decoded or memory runs out).
  void LoadItem(CImageFrameItem* item);
  // The range in the picture's own orientation, normalized; empty = the whole picture.
  void GetRange(RECT* out) const;
  void SetMode(int mode);  // 0 draw a range, 1 zoom in, 2 zoom out
  int GetMode() const { return m_nMode; }
  int GetZoom() const { return m_scroll.GetZoom(); }
  // Applies a zoom step with picture point x, y in the middle of the visible part, as far as
  // the scroll range allows.
  void SetZoom(int zoom, int x, int y);
  void FitZoom();
  // One vertical page scroll (up for a positive wheel delta); nothing while a range is drawn.
  void ScrollPageForWheel(int delta);

  // ---- state, as the dialog and the tests read it ----
  int GetRotation() const { return m_nRotation; }
  SIZE GetPictureSize() const { return SIZE{m_nWidth, m_nHeight}; }
  // The range in the turned picture.
  const RECT& GetTurnedRange() const { return m_rcRange; }
  POINT GetOrigin() const { return m_scroll.GetOrigin(); }
  POINT GetClientOffset() const { return m_scroll.GetOffset(); }
  const rangeview::ScrollBarState& GetHorzBar() const { return m_scroll.GetBar(Qt::Horizontal); }
  const rangeview::ScrollBarState& GetVertBar() const { return m_scroll.GetBar(Qt::Vertical); }
  int GetCursorId() const { return m_nCursorId; }
  bool IsSquare() const { return m_bSquare; }
  bool IsDrawingRange() const { return m_bRubberBand; }
  bool IsAutoScrolling() const { return m_bAutoScroll; }
  const QImage& GetDisplayImage() const { return m_display; }
  // The displayed picture area in client coordinates.
  QRect PictureArea() const;
  // The window the tracker works in (the client area).
  Window* GetClientWindow() const;
  CTracker& GetTracker() { return m_tracker; }
  // Renders every pixel of the client area from the picture again (no shift).
  void RenderAll();

  // ---- Window: the tracker's messages ----
  LRESULT SendMessage(UINT message, WPARAM wParam, LPARAM lParam) override;
  int GetDlgCtrlID() const override { return kControlId; }
  Window* GetParent() const override;
  RECT GetWindowRect() const override;
  RECT GetClientRect() const override;
  POINT GetClientOrigin() const override;
  void MoveWindow(int x, int y, int width, int height) override;

  // The keys and the mouse over the client area (the client window forwards them too).
  void OnSquareKey(bool shiftDown);

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void wheelEvent(QWheelEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void keyReleaseEvent(QKeyEvent* event) override;
  void scrollContentsBy(int dx, int dy) override;

 private:
  void Reset();
  void FreePicture();
  // Catches a handler's failure: reported, and the dialog ends with 3 while it runs.
  template <typename F>
  void Guarded(F&& f);
  void Fail(int code);

  void OnSize();
  // Renders the client area; a scroll at zoom 100 or more by less than the visible extent
  // shifts the back image and renders only the strip uncovered. The back image has the
  // screen's own pixels: RenderRect takes a rectangle of them, the rest logical coordinates.
  void Render(bool allowShift);
  void RenderRect(const QRect& devicePixels);
  gdi::DeviceScale ScreenScale() const;
  void EraseRange();
  void DrawRange();
  void XorFrame(const QRect& frame, const QRect& clip);
  void OnScrolled();

  // Client rectangle snapped to the picture pixel grid above zoom 100.
  RECT SnapToGrid(RECT r) const;

  void BeginRange(POINT point);
  LRESULT OnTrackerDraw(const TrackerDrawRecord* record);
  void OnTrackerChanged(RECT* previous, CTracker* tracker);
  void OnTimer();
  void UpdateCursor(POINT point);

  CDialog* m_pParentDialog = nullptr;
  PictureViewport<CRangePictureView>* m_client;
  BYTE* m_pPixels = nullptr;  // 32-bit bottom-up rows, 4 x width bytes each
  int m_nWidth = 0;
  int m_nHeight = 0;
  int m_nRotation = 0;
  RECT m_rcRange{};
  // Zoom, origin, bars and the mapping of the client area.
  ScrolledPictureViewport m_scroll;
  QImage m_display;
  RECT m_rcLastRange{};
  QRect m_lastRangeClip;
  bool m_bRangeDrawn = false;
  CTracker m_tracker;
  bool m_bRubberBand = false;
  bool m_bAutoScroll = false;
  double m_dRemainX = 0;
  double m_dRemainY = 0;
  int m_nMode = 0;
  bool m_bSquare = false;
  ZoomCursors m_cursors;
  int m_nCursorId = IDC_ARROW;
  QTimer* m_timer;
};
