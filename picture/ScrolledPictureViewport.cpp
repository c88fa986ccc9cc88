/*
 * Holds the geometry of a picture in a scroll area: zoom, scroll origin and centring offset, and
 * the conversions between client and picture pixels built on them. UpdateScrollBars works out
 * bars, origin and offset from the picture size, the client size and the zoom, so it has to run
 * after any of these changes and before the conversions are used. The scrolling methods move the
 * Qt bars first and then read the origin back, which lets the bars' own limits decide how far a
 * scroll goes. After an update each axis uses either the origin (bar shown) or the offset (bar
 * hidden), and the other is 0.
 */
#include "picture/ScrolledPictureViewport.h"

#include <algorithm>

#include <QAbstractScrollArea>
#include <QCoreApplication>
#include <QEvent>
#include <QScrollBar>

#include "platform/Geometry.h"

using rangeview::ScaleDown;
using rangeview::ScaleUp;
using rangeview::Unscale;
using rangeview::UnscaleUp;

ScrolledPictureViewport::ScrolledPictureViewport(QAbstractScrollArea* area, QWidget* client)
    : m_area(area) {
  // The area takes ownership of client and deletes the viewport it had before.
  area->setViewport(client);
  area->setFrameStyle(QFrame::StyledPanel | QFrame::Sunken);
  area->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  area->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
}

// Only the stored state changes here: the Qt bars keep their value, range and policy until
// UpdateScrollBars runs.
void ScrolledPictureViewport::Reset() {
  m_nZoom = 100;
  m_ptOrigin = m_ptPrevOrigin = m_ptOffset = POINT{};
  m_hbar = m_vbar = rangeview::ScrollBarState{};
}

void ScrolledPictureViewport::SetPictureSize(int width, int height) {
  m_nWidth = width;
  m_nHeight = height;
}

// The viewport excludes the frame and any shown bar, so this size changes whenever a bar appears
// or goes.
QSize ScrolledPictureViewport::ClientSize() const { return m_area->viewport()->size(); }

QScrollBar* ScrolledPictureViewport::Bar(Qt::Orientation bar) const {
  return bar == Qt::Horizontal ? m_area->horizontalScrollBar() : m_area->verticalScrollBar();
}

// ---- bars -----------------------------------------------------------------------------------

void ScrolledPictureViewport::UpdateScrollBars() {
  // Raised for the whole method because setRange can also move a bar, by clamping its value, and
  // layout can disturb the bars too.
  m_bSettingBars = true;
  auto layOut = [this] {
    // Lays the bars and the client area out now, shown or not, so the client is measured anew.
    QEvent layout(QEvent::LayoutRequest);
    // Sent, not posted: the layout is done when the call returns, so the next ClientSize() is
    // already the new one.
    QCoreApplication::sendEvent(m_area, &layout);
  };
  layOut();
  auto apply = [this, &layOut](Qt::Orientation o, bool shown) {
    const Qt::ScrollBarPolicy policy = shown ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff;
    if (o == Qt::Horizontal) {
      if (m_area->horizontalScrollBarPolicy() == policy) return;
      m_area->setHorizontalScrollBarPolicy(policy);
    } else {
      if (m_area->verticalScrollBarPolicy() == policy) return;
      m_area->setVerticalScrollBarPolicy(policy);
    }
    layOut();
  };
  // Showing one bar narrows the client for the other; two rounds settle both.
  for (int round = 0; round < 2; ++round) {
    // Starting without bars, take a 290 x 250 picture at zoom 100, a 300 x 200 client and bars 17
    // thick. Round one hides the horizontal bar and shows the vertical one, which leaves a width
    // of 283; round two then finds 290 too wide and shows the horizontal bar as well.
    m_hbar = rangeview::CalcScrollBar(m_nWidth, ClientSize().width(), m_nZoom);
    apply(Qt::Horizontal, m_hbar.shown);
    m_vbar = rangeview::CalcScrollBar(m_nHeight, ClientSize().height(), m_nZoom);
    apply(Qt::Vertical, m_vbar.shown);
  }
  const QSize client = ClientSize();
  // Both states are computed once more from one final client size, so page and offset match what
  // is laid out.
  m_hbar = rangeview::CalcScrollBar(m_nWidth, client.width(), m_nZoom);
  m_vbar = rangeview::CalcScrollBar(m_nHeight, client.height(), m_nZoom);
  auto setBar = [](QScrollBar* bar, const rangeview::ScrollBarState& s, LONG* origin,
                   LONG* offset) {
    // Positions are picture pixels. setRange clamps the old value, so a shown bar keeps its place
    // as far as the new range allows.
    bar->setRange(0, s.LastPosition());
    bar->setPageStep(std::max(s.page, 1));
    // The single step equals the page, so a click on a bar's arrow moves as far as a page click.
    bar->setSingleStep(std::max(s.page, 1));
    if (s.shown) {
      *origin = bar->value();
      *offset = 0;
    } else {
      bar->setValue(0);
      *origin = 0;
      *offset = s.offset;
    }
  };
  setBar(Bar(Qt::Horizontal), m_hbar, &m_ptOrigin.x, &m_ptOffset.x);
  setBar(Bar(Qt::Vertical), m_vbar, &m_ptOrigin.y, &m_ptOffset.y);
  m_bSettingBars = false;
}

// The flag is cleared at the end, not restored, so a call from inside UpdateScrollBars would end
// that method's protection early.
void ScrolledPictureViewport::SetBarPosition(Qt::Orientation bar, int position) {
  m_bSettingBars = true;
  Bar(bar)->setValue(position);
  m_bSettingBars = false;
}

// With a last position of 120, x = 500 ends at origin 120. The previous origin is left alone, so a
// caller can still tell how far the picture moved.
void ScrolledPictureViewport::ScrollTo(int x, int y) {
  if (m_hbar.shown) SetBarPosition(Qt::Horizontal, x);
  if (m_vbar.shown) SetBarPosition(Qt::Vertical, y);
  TakeOrigin();
}

void ScrolledPictureViewport::TakeOrigin() {
  TakeOrigin(Qt::Horizontal);
  TakeOrigin(Qt::Vertical);
}

void ScrolledPictureViewport::TakeOrigin(Qt::Orientation bar) {
  const int position = IsScrolling(bar) ? Bar(bar)->value() : 0;
  (bar == Qt::Horizontal ? m_ptOrigin.x : m_ptOrigin.y) = position;
}

int ScrolledPictureViewport::StepOrigin(int dx, int dy, int step) {
  int moved = 0;
  // The last step is cut short at the end: at 90 of 95 a forward step of 10 gives 95 and sets the
  // bit, and the next one gives no bit.
  auto axis = [&](const rangeview::ScrollBarState& s, int towards, LONG now, int back,
                  int forward) -> LONG {
    if (!s.shown) return now;
    if (towards < 0 && now > 0) {
      moved |= back;
      return std::max<LONG>(0, now - step);
    }
    if (towards > 0 && now < s.LastPosition()) {
      moved |= forward;
      return std::min<LONG>(s.LastPosition(), now + step);
    }
    return now;
  };
  const LONG x = axis(m_hbar, dx, m_ptOrigin.x, kScrolledLeft, kScrolledRight);
  const LONG y = axis(m_vbar, dy, m_ptOrigin.y, kScrolledUp, kScrolledDown);
  if (moved) ScrollTo(x, y);
  return moved;
}

// ---- coordinates ----------------------------------------------------------------------------

POINT ScrolledPictureViewport::ClientToPicture(POINT p) const {
  // The offset comes off before scaling and the origin goes on after it, as the one is in client
  // and the other in picture pixels. At zoom 200 with offset 0 and origin 50, client 31 becomes 15
  // + 50 = 65. The result is not limited to the picture.
  return POINT{Unscale(p.x - m_ptOffset.x, m_nZoom) + m_ptOrigin.x,
               Unscale(p.y - m_ptOffset.y, m_nZoom) + m_ptOrigin.y};
}

RECT ScrolledPictureViewport::ClientToPicture(const RECT& r) const {
  // All four edges round down, so a picture pixel only partly covered at the right or bottom is
  // left out.
  const POINT a = ClientToPicture(POINT{r.left, r.top});
  const POINT b = ClientToPicture(POINT{r.right, r.bottom});
  return RECT{a.x, a.y, b.x, b.y};
}

POINT ScrolledPictureViewport::PictureToClient(POINT p) const {
  return POINT{ScaleDown(p.x - m_ptOrigin.x, m_nZoom) + m_ptOffset.x,
               ScaleDown(p.y - m_ptOrigin.y, m_nZoom) + m_ptOffset.y};
}

RECT ScrolledPictureViewport::PictureToClient(const RECT& r) const {
  // At zoom 50 with origin and offset 0, picture 3 to 5 becomes client 1 to 3: 1.5 goes down and
  // 2.5 goes up.
  return RECT{ScaleDown(r.left - m_ptOrigin.x, m_nZoom) + m_ptOffset.x,
              ScaleDown(r.top - m_ptOrigin.y, m_nZoom) + m_ptOffset.y,
              ScaleUp(r.right - m_ptOrigin.x, m_nZoom) + m_ptOffset.x,
              ScaleUp(r.bottom - m_ptOrigin.y, m_nZoom) + m_ptOffset.y};
}

RECT ScrolledPictureViewport::GetVisibleRect() const {
  const QSize client = ClientSize();
  const LONG w = std::min<LONG>(UnscaleUp(client.width(), m_nZoom), m_nWidth - m_ptOrigin.x);
  const LONG h = std::min<LONG>(UnscaleUp(client.height(), m_nZoom), m_nHeight - m_ptOrigin.y);
  // The extent is kept at 0 or more in case the origin lies beyond the edge of a smaller picture
  // set since the last update.
  return RECT{m_ptOrigin.x, m_ptOrigin.y, m_ptOrigin.x + std::max<LONG>(w, 0),
              m_ptOrigin.y + std::max<LONG>(h, 0)};
}

RECT ScrolledPictureViewport::GetShownArea() const {
  const RECT visible = GetVisibleRect();
  // Can exceed the client by part of a picture pixel: a client 301 wide at zoom 200 shows 151
  // pixels, which cover 302.
  return RECT{m_ptOffset.x, m_ptOffset.y, m_ptOffset.x + ScaleDown(RectWidth(visible), m_nZoom),
              m_ptOffset.y + ScaleDown(RectHeight(visible), m_nZoom)};
}

RECT ScrolledPictureViewport::GetPictureClip() const {
  return RECT{m_ptOffset.x, m_ptOffset.y,
              m_ptOffset.x + ScaleDown(m_nWidth - m_ptOrigin.x, m_nZoom),
              m_ptOffset.y + ScaleDown(m_nHeight - m_ptOrigin.y, m_nZoom)};
}
