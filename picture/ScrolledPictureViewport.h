#pragma once
// How a picture editor's scroll area shows its picture: the zoom, the scroll origin (the
// picture pixel at the client's left and top edge) and the one before the last scroll, the
// offset that centres a picture smaller than the client, the two scroll bars, the mapping
// between client and picture coordinates and the steps of automatic scrolling. Both picture
// editor views keep one; what they draw stays theirs. (PictureViewport is the client-area
// window itself; this is the geometry over it.)
//
// The bars' ranges count the page in them: a shown bar runs from 0 to its last position
// (maximum - page + 1). Setting a bar from here never reaches the view as a scroll:
// IsSettingBars() is true meanwhile, and the area's scrollContentsBy is to ignore it then.
#include <QSize>
#include <Qt>

#include "picture/RangeGeometry.h"
#include "platform/Types.h"

class QAbstractScrollArea;
class QScrollBar;
class QWidget;

class ScrolledPictureViewport {
 public:
  // The kScrolled... bits StepOrigin answers.
  static constexpr int kScrolledLeft = 1;
  static constexpr int kScrolledUp = 2;
  static constexpr int kScrolledRight = 4;
  static constexpr int kScrolledDown = 8;

  // Makes client the area's viewport, in a sunken frame, with both bars off until a picture
  // needs them.
  ScrolledPictureViewport(QAbstractScrollArea* area, QWidget* client);
  ScrolledPictureViewport(const ScrolledPictureViewport&) = delete;
  ScrolledPictureViewport& operator=(const ScrolledPictureViewport&) = delete;

  // Zoom 100, origins and offset 0, both bars taken as hidden; the picture size stays.
  void Reset();
  void SetPictureSize(int width, int height);
  // Stores the zoom percent; the bars follow on UpdateScrollBars.
  void SetZoom(int zoom) { m_nZoom = zoom; }
  int GetZoom() const { return m_nZoom; }
  POINT GetOrigin() const { return m_ptOrigin; }
  POINT GetPreviousOrigin() const { return m_ptPrevOrigin; }
  POINT GetOffset() const { return m_ptOffset; }
  // The previous origin := the origin (what is rendered matches the origin now).
  void KeepOrigin() { m_ptPrevOrigin = m_ptOrigin; }
  const rangeview::ScrollBarState& GetBar(Qt::Orientation bar) const {
    return bar == Qt::Horizontal ? m_hbar : m_vbar;
  }
  bool IsScrolling(Qt::Orientation bar) const { return GetBar(bar).shown; }
  bool IsSettingBars() const { return m_bSettingBars; }
  QSize ClientSize() const;

  // Shows each bar exactly when the client is narrower than the zoomed picture (showing one
  // narrows the client for the other, so this settles both), sets ranges and steps, and takes
  // origin (shown bar) or centring offset (hidden bar) from them.
  void UpdateScrollBars();
  // Moves a bar; the origin does not follow.
  void SetBarPosition(Qt::Orientation bar, int position);
  // Moves the shown bars to x, y as far as they go and takes the origin from them.
  void ScrollTo(int x, int y);
  // The origin from the bars: a shown bar's position, 0 along a hidden one.
  void TakeOrigin();
  void TakeOrigin(Qt::Orientation bar);
  // Moves the origin by step picture pixels along each axis towards a side (dx, dy: -1 back,
  // 1 forward, 0 not), only along a shown bar that is not at that end yet; the kScrolled...
  // bits of what moved.
  int StepOrigin(int dx, int dy, int step);

  // Client <-> picture. Picture to client rounds left and top down, right and bottom up, so a
  // rectangle covers every client pixel of its picture pixels; client to picture rounds down.
  POINT ClientToPicture(POINT p) const;
  RECT ClientToPicture(const RECT& r) const;
  POINT PictureToClient(POINT p) const;
  RECT PictureToClient(const RECT& r) const;
  // The picture part in view: from the origin, the client extent in picture pixels (rounded
  // up), never past the picture's edge.
  RECT GetVisibleRect() const;
  // The client rectangle the visible part covers, from the offset on.
  RECT GetShownArea() const;
  // The client rectangle of the picture from the origin to its right and bottom edge, which
  // may reach beyond the client: what a drag's preview is clipped to.
  RECT GetPictureClip() const;

 private:
  QScrollBar* Bar(Qt::Orientation bar) const;

  QAbstractScrollArea* m_area;
  int m_nWidth = 0;
  int m_nHeight = 0;
  int m_nZoom = 100;
  POINT m_ptOrigin{};
  POINT m_ptPrevOrigin{};
  POINT m_ptOffset{};
  rangeview::ScrollBarState m_hbar;
  rangeview::ScrollBarState m_vbar;
  bool m_bSettingBars = false;
};
