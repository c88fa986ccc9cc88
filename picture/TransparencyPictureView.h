#pragma once
// The picture window of the transparency editor: a background picture shown through its
// transparency mask (0 opaque, 255 fully transparent), turned for display, at one of seven zoom
// steps with scroll bars, over white or a checkerboard, with a dotted pixel grid at 800 percent.
// Pixels and mask stay in bottom-up buffers of the displayed orientation (the mask's rows padded
// to 4 bytes); everything drawn goes through the image library into a client-sized back image,
// made at the screen's device pixel ratio, that painting copies to the screen.
//
// Failures inside are enumErrorID values: the calls throw them; the message and event handlers
// report them and end the parent dialog with 3 while it runs modally.
#include <array>
#include <vector>

#include <QAbstractScrollArea>

#include "ImageProcessing/Image.h"
#include "foundation/Check.h"
#include "picture/ScrolledPictureViewport.h"
#include "picture/Tracker.h"
#include "picture/ZoomCursors.h"
#include "platform/FsWriteFailure.h"
#include "platform/Window.h"

class CDialog;
class CImageFrameItem;
class CProgressDialog;
class QTimer;
template <typename View>
class PictureViewport;

class CTransparencyPictureView : public QAbstractScrollArea, public Window {
  Q_OBJECT

 public:
  // The window messages the view answers.
  static constexpr UINT WM_SIZE = 0x0005;
  static constexpr UINT WM_SETREDRAW = 0x000B;
  static constexpr UINT WM_HSCROLL = 0x0114;
  static constexpr UINT WM_VSCROLL = 0x0115;
  // Scroll codes, in the low word of a scroll message's wParam; the position in the high word.
  static constexpr int SB_LINEUP = 0;
  static constexpr int SB_LINEDOWN = 1;
  static constexpr int SB_PAGEUP = 2;
  static constexpr int SB_PAGEDOWN = 3;
  static constexpr int SB_THUMBPOSITION = 4;
  static constexpr int SB_THUMBTRACK = 5;
  // Bits answered by AutoScroll.
  static constexpr int kScrolledLeft = ScrolledPictureViewport::kScrolledLeft;
  static constexpr int kScrolledUp = ScrolledPictureViewport::kScrolledUp;
  static constexpr int kScrolledRight = ScrolledPictureViewport::kScrolledRight;
  static constexpr int kScrolledDown = ScrolledPictureViewport::kScrolledDown;
  // Autoscroll timers: the rubber band, the brush stroke, the polygon.
  static constexpr int kTimerRubberBand = 1;
  static constexpr int kTimerStroke = 2;
  static constexpr int kTimerPolygon = 3;

  static constexpr int kControlId = 10000;
  static constexpr int kCursorZoomIn = ZoomCursors::kZoomIn;
  static constexpr int kCursorZoomOut = ZoomCursors::kZoomOut;
  static constexpr int kCursorNoZoom = ZoomCursors::kNoZoom;
  static constexpr int kCheckerTile = 422;
  static constexpr int kGridRow = 423;     // 1024 x 1 dots
  static constexpr int kGridColumn = 502;  // 1 x 1024 dots
  static constexpr int kToolPolygon = 2;
  static constexpr int kToolQuarterEllipse = 3;
  static constexpr int kToolOnePixelBrush = 9;
  static constexpr int kStrokePattern = 424;  // 8 x 8 one-pixel checkerboard of the brush feedback
  static constexpr COLORREF kPreviewColor = RGB(0x80, 0x80, 0x80);
  static constexpr int kPreviewWidth = 2;
  static constexpr int kToolZoomIn = 13;
  static constexpr int kToolZoomOut = 14;
  static constexpr int kAutoScrollStep = 10;       // picture pixels per step
  static constexpr int kAutoScrollInterval = 100;  // ms
  // The application workspace colour around the picture.
  static constexpr COLORREF kWorkspaceColor = RGB(0xAB, 0xAB, 0xAB);

  CTransparencyPictureView();
  ~CTransparencyPictureView() override;

  // Makes the view the dialog's child 10000 at x, y, 1 x 1 pixels (the dialog sizes it), with
  // both scroll bars and a sunken edge. Throws EID_NO_RESOURCE without a dialog. Returns 1.
  int Create(CDialog* parent, int x, int y);
  // Resets the view, then loads the item's working copy (a 32-bit BMP whose fourth bytes are the
  // mask) turned for display; the undo copy equals the mask. Throws EID_FAILED (no item, no
  // working copy, a missing cursor, a failed turn) or EID_NO_RESOURCE (unreadable file, no
  // memory); the view is reset then. Returns 1.
  int InitFromItem(CImageFrameItem* item);
  // Everything back to the state of a new view: buffers freed, level 100, blur 50, zoom 100.
  void Reset();

  // The dialog's settings; each returns 1.
  int SetTool(int tool);
  int SetLevel(int level);
  int SetBlurRadius(int radius);
  int SetMode(int mode);
  int SetCheckerBackground(BOOL checker);

  // Zoom in percent, one of the steps 10 to 800 (another throws EID_FAILED), with picture point
  // x, y brought to the middle as far as the scroll range allows.
  void SetZoom(int zoom, int x, int y);
  int GetZoom() const { return m_scroll.GetZoom(); }
  // The largest step at which the whole picture fits, at least 10.
  void FitZoom();
  // One step up or down around the picture point under client point; nothing at the end.
  void ZoomIn(POINT client);
  void ZoomOut(POINT client);
  // Scrolls so that picture point x, y lies in the middle, as far as each bar allows.
  void CenterOn(LONG x, LONG y);

  // Scroll bars from the zoom and the client size; without keepPainting the view switches its
  // rendering off while it works and on at the end.
  void UpdateScrollBars(BOOL keepPainting);
  // A scroll by a bar's code (SB_...), as the bars and the messages do; nothing while tracking.
  void OnScroll(Qt::Orientation bar, int code, int position);
  // Scrolls 10 picture pixels towards a pointer (client coordinates) outside the client area and
  // starts the timer of the input; the kScrolled... bits of what moved.
  int AutoScroll(int x, int y, int timerId);
  // What a running autoscroll timer does each 100 ms.
  void OnTimer(int timerId);

  // kind 0: the picture rectangle r (all zero: everything); 1 the strip a vertical scroll
  // uncovered; 2 a horizontal one. Nothing while rendering is off.
  void Render(int kind, const RECT& r);
  void RenderRect(const RECT& r);
  // The checkerboard over the client rectangle, in phase with the picture.
  void DrawChecker(const RECT& client);
  // The dotted pixel borders over a client rectangle that starts on a pixel border.
  void DrawPixelGrid(int x, int y, int width, int height);

  // The part of the picture in view, from the scroll origin.
  RECT GetVisibleRect() const;
  // The client rectangle the picture covers; clicks and cursors count only inside it.
  RECT GetPictureArea() const;

  // ---- the mask ----
  // Builds the current tool's shape for the picture rectangle as the tool gave it (not
  // necessarily normalized), feathered by the blur radius, and combines it into the mask at the
  // level; renders and repaints what changed. A blur over 1 shows the progress box meanwhile.
  // Input given meanwhile is dropped. Throws; the mask is unchanged then. Returns 1.
  int ApplyShape(const RECT& rect);
  // The undo copy := the mask. Returns 1.
  int Snapshot();
  // Exchanges mask and undo copy. Throws EID_NO_RESOURCE without memory. Returns 1.
  int SwapBackup();
  // Exchanges them and shows the result: a second undo redoes. Returns 1.
  int Undo();
  // Writes the mask into the item: its previews, and the working copy turned back with the mask
  // in each pixel's fourth byte. The new file replaces the old one only when written whole, and
  // the previews change only after that. 1 on success; on a failure, reported (and the dialog
  // ended with 3 while it runs modally), 0 with file and previews as they were.
  int Commit();
  // The polygon's or the stroke's points, packed (x high, y low 16 bits), as the tool input
  // gathers them for ApplyShape.
  void SetPointList(std::vector<DWORD> points) { m_points = std::move(points); }
  const std::vector<DWORD>& GetPointList() const { return m_points; }
  // The progress box while a shape is applied; null otherwise.
  CProgressDialog* GetProgressDialog() const { return m_pProgress; }
  BOOL IsSquare() const { return m_bSquare; }

  // Outline kind 0 to 4 (star, spade, heart, diamond, club) drawn as a polygon stretched into
  // (left, top, right, bottom) with the pen and brush selected into the image; the shape's
  // coordinate G falls on the exclusive right and bottom edge. Returns 1, or throws
  // EID_NO_RESOURCE for an unknown kind, a missing or malformed shape, or no memory.
  static int DrawOutlineShape(int kind, CImage* image, int left, int top, int right, int bottom);

  // ---- tool input ----
  // Ends a polygon being entered without changing the mask: its lines vanish.
  void CancelPolygon();
  // Ends a brush stroke without changing the mask: its feedback vanishes.
  void CancelStroke();
  // Shift went down or up: rubber bands become squares of their shorter side; a band being
  // dragged is drawn anew under the new rule.
  void OnSquareKey(bool shiftDown);
  // The tracker's messages: the preview of the tool (answer 0: the tracker draws nothing of
  // its own) and the anchor kept on its picture point while the band autoscrolls.
  LRESULT OnTrackerDraw(const TrackerDrawRecord* record);
  void OnTrackerChanged(RECT* previous, CTracker* tracker);
  // The picture rectangle the running polygon or stroke touches.
  const RECT& GetAffectedRect() const { return m_rcAffected; }

  // ---- state, as the dialog and the tests read it ----
  int GetTool() const { return m_nTool; }
  int GetLevel() const { return m_nLevel; }
  int GetBlurRadius() const { return m_nBlurRadius; }
  int GetMode() const { return m_nMode; }
  BOOL GetCheckerBackground() const { return m_bChecker; }
  int GetInputState() const { return m_nInputState; }
  int GetRotation() const { return m_nRotation; }
  SIZE GetPictureSize() const { return SIZE{m_nWidth, m_nHeight}; }
  CImageFrameItem* GetItem() const { return m_pItem; }
  const BYTE* GetPixels() const { return m_pPixels; }
  // Bottom-up rows of MaskStride() bytes.
  const BYTE* GetMask() const { return m_pMask; }
  const BYTE* GetBackupMask() const { return m_pBackup; }
  int MaskStride() const;
  POINT GetOrigin() const { return m_scroll.GetOrigin(); }
  POINT GetPreviousOrigin() const { return m_scroll.GetPreviousOrigin(); }
  POINT GetOffset() const { return m_scroll.GetOffset(); }
  BOOL IsScrollingX() const { return m_scroll.IsScrolling(Qt::Horizontal) ? TRUE : FALSE; }
  BOOL IsScrollingY() const { return m_scroll.IsScrolling(Qt::Vertical) ? TRUE : FALSE; }
  BOOL IsRenderingOn() const { return m_bRenderOn; }
  BOOL IsTracking() const { return m_bTracking; }
  BOOL IsAutoScrolling() const { return m_bAutoScroll; }
  // The page (line) step of a bar; its last position (range maximum - page + 1).
  int GetPageSize(Qt::Orientation bar) const;
  int GetLastPosition(Qt::Orientation bar) const;
  int GetCursorId() const { return m_nCursorId; }
  CImage& GetBackBuffer() { return m_image; }
  CTracker& GetTracker() { return m_tracker; }
  Window* GetClientWindow() const;

  // ---- Window ----
  LRESULT SendMessage(UINT message, WPARAM wParam, LPARAM lParam) override;
  int GetDlgCtrlID() const override { return kControlId; }
  Window* GetParent() const override;
  RECT GetWindowRect() const override;
  RECT GetClientRect() const override;
  POINT GetClientOrigin() const override;
  void MoveWindow(int x, int y, int width, int height) override;
  std::string GetWindowText() const override { return "CTransparencyPictureView"; }

  // The pointer over the client area: the cursor of the tool there.
  void UpdateCursor(POINT client);

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void keyReleaseEvent(QKeyEvent* event) override;
  void wheelEvent(QWheelEvent* event) override;
  void scrollContentsBy(int dx, int dy) override;

 private:
  template <typename F>
  void Guarded(F&& f) {
    try {
      f();
    } catch (enumErrorID code) {
      Fail(code);
    } catch (int code) {
      Fail(code);
    }
  }
  void Fail(int code);
  // A commit whose working copy could not be written (its failure thrown from the write): when
  // the temporary folder explains it, its trouble is told in place of Fail's message; the dialog
  // ends as Fail ends it.
  void FailWorkCopy(const fs::WriteFailure& failure);
  void FreeBuffers();
  void OnSize();
  // The bar's position after a scroll, its origin taken, the uncovered strip rendered.
  void ScrolledTo(Qt::Orientation bar);
  void RenderStrip(bool vertical);
  void FillWorkspace(LONG left, LONG top, LONG right, LONG bottom);
  // The layer's top-left device rectangle of the size of device: the picture and its mask as the
  // device pixels of that client rectangle show them (DevicePicturePixels).
  void FillDeviceLayer(const RECT& device);
  const CImage& Pattern(int id, CImage& cache);
  void ApplyCursor(int id);
  void DestroyProgress();
  void DrainInput();
  void CommitOrThrow();
  // The edited mask at the size of preview: shown for the displayed turn, own for the unturned
  // preview (shown is then left empty for rotation 0); throws the failures.
  void MasksOfPreview(const CImage& preview, int rotation, CImage* shown, CImage* own) const;

  // Tool input.
  void OnLeftDown(POINT client, Qt::KeyboardModifiers modifiers);
  void OnLeftDoubleClick(POINT client);
  void OnLeftUp(POINT client);
  void OnRightDown(POINT client);
  void OnMove(POINT client);
  void RubberBand(POINT client);
  void PolygonClick(POINT client);
  void PolygonMove(POINT client);
  void PolygonDropPoint(POINT client);
  void PolygonClose(POINT client);
  void StrokeDown(POINT client);
  void StrokeMove(POINT client);
  void StrokeUp();
  void Capture();
  void EndCapture();
  // The capture went elsewhere during a polygon or a stroke: it is taken back.
  void RetakeCapture();
  // The band's preview rectangle from the tracker's (unnormalized) one: normalized, clipped,
  // snapped to whole pixels above 100 percent and, with Shift, squared on the anchor's side.
  RECT PreviewRect(const RECT& tracker) const;
  void DrawPreview(const RECT& tracker);
  // The polygon's edges and one rubber line, exclusive-or in the preview pen.
  void DrawPolygonEdges();
  void XorLine(POINT from, POINT to);
  // The stroke feedback from the back buffer's drawing position to a client point.
  void StrokeLineTo(POINT client);
  void DrawWholeStroke();
  void Invalidate(const RECT& client, int grow);

  CDialog* m_pParentDialog = nullptr;
  PictureViewport<CTransparencyPictureView>* m_client;
  CImage m_image;             // back buffer
  BYTE* m_pPixels = nullptr;  // 32-bit B, G, R, A bottom-up rows
  BYTE* m_pMask = nullptr;    // one byte a pixel, rows padded to 4 bytes
  BYTE* m_pBackup = nullptr;  // the undo copy of the mask
  int m_nWidth = 0;
  int m_nHeight = 0;
  CImageFrameItem* m_pItem = nullptr;
  int m_nRotation = 0;
  // Zoom, origin, bars and the mapping of the client area.
  ScrolledPictureViewport m_scroll;
  std::vector<DWORD> m_points;  // x in the high, y in the low 16 bits
  RECT m_rcAffected{};
  bool m_bLastRubber = false;  // false: no last rubber end
  POINT m_ptLastRubber{};
  CTracker m_tracker;
  BOOL m_bTracking = FALSE;
  double m_dRemainX = 0;
  double m_dRemainY = 0;
  int m_nTool = 0;
  int m_nLevel = 100;
  int m_nBlurRadius = 50;
  int m_nMode = 0;
  int m_nInputState = 0;
  BOOL m_bAutoScroll = FALSE;
  CProgressDialog* m_pProgress = nullptr;
  BOOL m_bSquare = FALSE;
  BOOL m_bChecker = FALSE;
  BOOL m_bRenderOn = FALSE;

  CImage m_layer;  // the stretched picture with its mask, before the blend
  // The pattern bitmaps, loaded when first drawn.
  CImage m_checkerTile;
  CImage m_gridRow;
  CImage m_gridColumn;
  ZoomCursors m_cursors;
  int m_nCursorId = IDC_ARROW;
  CImage m_strokePattern;
  std::array<QTimer*, 3> m_timers{};
};
