// Drawing the whole page, the selection handles and the feedback of a drag.
#include <algorithm>
#include <vector>

#include "ImageProcessing/Image.h"
#include "layout/LayoutManager.h"
#include "layout/LayoutServices.h"
#include "layout/PagePixels.h"
#include "platform/Geometry.h"

namespace {

// The item's place in the target: its top-left at the zoom, shifted by o.
POINT PlaceOf(const CItem& item, float zoom, POINT o) {
  const RECT r = item.GetScaledRect(zoom);
  return POINT{r.left + o.x, r.top + o.y};
}

}  // namespace

// The printable origin is scaled first and the page's origin added afterwards, unscaled; swapping
// the steps would scale the page's origin too.
POINT CLayoutManager::ItemsOrigin(const PagePixels& page) const {
  POINT o = GetPrintableOrigin(FALSE);
  ScalePoint(&o, page.Scale());
  if (page.Origin()) o = POINT{o.x + page.Origin()->x, o.y + page.Origin()->y};
  return o;
}

// Each side is at least 1, so a line whose rectangle has no thickness still gets an outline with
// area.
RECT CLayoutManager::DrawnRect(const CItem& item, const PagePixels& page) const {
  const RECT r = item.GetScaledRect(page.Scale());
  const POINT at = PlaceOf(item, page.Scale(), ItemsOrigin(page));
  return RECT{at.x, at.y, at.x + std::max<LONG>(r.right - r.left, 1),
              at.y + std::max<LONG>(r.bottom - r.top, 1)};
}

// Later steps paint over earlier ones: paper, grid, items, print area, then the selection on top.
BOOL CLayoutManager::DrawAtZoom(CImage* target, const POINT* origin) {
  DrawPaper(target, TRUE, origin);
  DrawGrid(target, origin);
  {
    const PagePixels page(target, GetZoom(), origin);
    const POINT o = ItemsOrigin(page);
    const double thumbnailRatio = target && target->IsValid() ? target->GetDevicePixelRatio() : 1.0;
    // The tail of the list is the backmost item, so the walk runs in reverse.
    for (auto it = m_itemList.rbegin(); it != m_itemList.rend(); ++it) {
      CLayoutItem* item = it->get();
      if (!item) continue;
      const POINT at = PlaceOf(*item, page.Scale(), o);
      item->DrawOnPage(target, page.Scale(), &at, thumbnailRatio);
    }
  }
  DrawPrintAreaOverlay(target, origin);
  DrawSelection(target, origin);
  return TRUE;
}

// Without a drag this draws the handles of the visible selected items; during one it draws only
// the feedback of the current mode.
void CLayoutManager::DrawSelection(CImage* target, const POINT* origin) {
  if (!target || !target->IsValid()) return;
  POINT o = GetPrintableOrigin(TRUE);
  if (origin) o = POINT{o.x + origin->x, o.y + origin->y};
  if (!m_bDragging) {
    // The outlines meet the items where the page drew them: on an image for a screen, at the
    // page's device scale and origin.
    const bool device = target->GetDevicePixelRatio() != 1.0;
    // Filled by the same walk and the same test as the loop that draws the handles, because next
    // pairs the two by position. Change one test without the other and outlines land on the wrong
    // items.
    std::vector<RECT> drawn;
    if (device) {
      const PagePixels page(target, GetZoom(), origin);
      for (auto it = m_itemList.rbegin(); it != m_itemList.rend(); ++it) {
        const CLayoutItem* item = it->get();
        if (item && item->IsVisible() && item->IsSelected()) drawn.push_back(DrawnRect(*item, page));
      }
    }
    std::size_t next = 0;
    for (auto it = m_itemList.rbegin(); it != m_itemList.rend(); ++it) {
      CLayoutItem* item = it->get();
      if (!item || !item->IsVisible() || !item->IsSelected()) continue;
      const POINT at = PlaceOf(*item, GetZoom(), o);
      item->DrawHandles(target, &at, device ? &drawn[next++] : nullptr);
    }
    return;
  }
  auto drawTracker = [&](CItem* tracker) {
    if (!tracker) return;
    const POINT at = PlaceOf(*tracker, tracker->GetZoom(), o);
    tracker->DrawAtZoom(target, &at);
  };
  switch (m_nDragMode) {
    case kDragMove: {
      if (!m_rgnFeedback.GetSafeHandle()) return;
      CRgn moved;
      if (!moved.CreateRectRgn(0, 0, 0, 0)) return;
      // Works on a copy, since the shift below is counted from the unmoved region each time.
      moved.CombineRgn(&m_rgnFeedback, nullptr, RGN_COPY);
      POINT shift = o;
      if (!m_trackers.empty() && m_trackers.front() && m_trackers.front()->GetTarget()) {
        // The first tracker speaks for the whole selection: if its item starts at 100 and the
        // tracker at 130, the region moves 30 to the right. Without a tracker or target it is
        // shifted by the origin alone.
        const RECT now = m_trackers.front()->GetRect(TRUE);
        const RECT was = m_trackers.front()->GetTarget()->GetRect(TRUE);
        shift.x += now.left - was.left;
        shift.y += now.top - was.top;
      }
      OffsetRgn(moved, shift.x, shift.y);
      // Inverting the same region a second time restores the pixels, so a repeated call at an
      // unchanged position removes the feedback.
      InvertRgn(target->GetDC()->GetSafeHdc(), moved);
      return;
    }
    case kDragResize:
      drawTracker(m_pResizeTracker.get());
      return;
    case kDragRubberBand:
      drawTracker(&m_rubberBand);
      return;
    default:
      drawTracker(m_pCreateTracker.get());
      return;
  }
}

// Draws straight onto the view's screen image. The scroll position is subtracted to get from page
// to view: an origin of 10 scrolled by 50 starts at -40. Without a valid image nothing is drawn
// and the result is FALSE.
BOOL CLayoutManager::DrawDragFeedback() {
  LayoutServices* services = GetLayoutServices();
  CImage* screen = services ? services->GetViewScreenImage() : nullptr;
  if (!screen || !screen->IsValid()) return FALSE;
  const POINT scroll = services->GetViewScrollPosition();
  const POINT at{m_ptOrigin.x - scroll.x, m_ptOrigin.y - scroll.y};
  DrawSelection(screen, &at);
  return TRUE;
}
