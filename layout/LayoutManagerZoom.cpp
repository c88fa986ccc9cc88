// The display zoom, the page's place in the view, and the page setups.
#include <algorithm>

#include "foundation/Units.h"
#include "layout/LayoutManager.h"
#include "layout/LayoutMessages.h"
#include "layout/LayoutServices.h"
#include "platform/Geometry.h"

namespace {

// The zoom commands' steps, as floats.
constexpr float kZoomSteps[] = {1.0f / 15, 2.0f / 15, 0.2f, 4.0f / 15, 0.45f, 0.6333333f,
                                0.81666666f, 1.0f};

}  // namespace

// Refused while tracking, so the zoom cannot change under a drag. The manager, the rubber band and
// the items each keep a zoom of their own, and all must be given the same value or they would
// scale differently. The value is not range-checked here.
BOOL CLayoutManager::SetZoomAll(float zoom, BOOL notify) {
  if (IsTracking()) return FALSE;
  SetZoom(zoom);
  m_rubberBand.SetZoom(zoom);
  for (const auto& item : m_itemList)
    if (item) item->SetZoom(zoom);
  if (notify && HasLayoutMainWindow()) SendLayoutChanged(kLayoutPageChanged);
  return TRUE;
}

// Moves to the nearest step strictly above or below the current zoom, which need not be a step
// itself: from 0.3, zooming in gives 0.45 and zooming out gives 4/15.
float CLayoutManager::ZoomStep(BOOL zoomIn, BOOL notify) {
  const float now = GetZoom();
  float zoom;
  if (zoomIn) {
    zoom = kZoomSteps[std::size(kZoomSteps) - 1];
    for (float step : kZoomSteps)
      if (step > now) {
        zoom = step;
        break;
      }
  } else {
    zoom = kZoomSteps[0];
    // There is no break here: the table ascends, so the last step below the current zoom is the
    // nearest one.
    for (float step : kZoomSteps)
      if (step < now) zoom = step;
  }
  SetZoomAll(zoom, notify);
  // Read back rather than returning the computed step, because SetZoomAll leaves the zoom alone
  // while tracking.
  return GetZoom();
}

float CLayoutManager::ZoomToWidth(int width, BOOL notify) {
  const SIZE extent = GetPageExtent();
  // No page yet: there is nothing to fit.
  if (extent.cx <= 0) return GetZoom();
  SetZoomAll(static_cast<float>(width) / static_cast<float>(extent.cx), notify);
  return GetZoom();
}

float CLayoutManager::ZoomToFit(const SIZE* area, BOOL notify) {
  const SIZE extent = GetPageExtent();
  if (!area || extent.cx <= 0 || extent.cy <= 0) return GetZoom();
  const float across = static_cast<float>(area->cx) / static_cast<float>(extent.cx);
  const float down = static_cast<float>(area->cy) / static_cast<float>(extent.cy);
  // The smaller ratio keeps both sides inside the area: a 1000 x 2000 page in 500 x 500 gives 0.5
  // and 0.25, so 0.25 is used.
  SetZoomAll(std::min(across, down), notify);
  return GetZoom();
}

void CLayoutManager::SetOrigin(const POINT* origin) {
  if (origin) m_ptOrigin = *origin;
}

void CLayoutManager::SetViewCenter(const POINT* center) {
  if (center) m_ptViewCenter = *center;
}

RECT CLayoutManager::GetRect(BOOL scaled) const {
  POINT size{GetPageExtent().cx, GetPageExtent().cy};
  ScalePoint(&size, GetZoom());
  // The origin is added after scaling, so it counts in view pixels. For an unscaled result the
  // whole rectangle is divided back, origin included.
  RECT r{m_ptOrigin.x, m_ptOrigin.y, m_ptOrigin.x + size.x, m_ptOrigin.y + size.y};
  if (!scaled) UnscaleRect(&r, GetZoom());
  return r;
}

// The items are turned too, but only the manager's own result is returned.
BOOL CLayoutManager::SetOrientation(int direction) {
  const BOOL result = CItem::SetOrientation(direction);
  for (const auto& item : m_itemList)
    if (item) item->SetOrientation(direction);
  return result;
}

// A refused call changes nothing, since all checks come before the first assignment. A roll length
// out of range is corrected instead of refused.
BOOL CLayoutManager::SetupPaper(int paperSize, int direction, int paperMargin,
                                int rollPaperLength, BOOL notify) {
  // Id 11 has a size but no key: a page on it could be neither saved nor named, and its id
  // would disagree with the stored one.
  if (paperSize < 0 || paperSize >= kPaperIdCount || paperSize == 11 || direction < 0 ||
      direction > 1 || paperMargin < 0 || paperMargin >= kMarginKindCount || IsTracking())
    return FALSE;
  m_dimensions = LookupPaperDimensions(paperSize, direction, rollPaperLength);
  m_margins = LookupMargins(paperMargin, direction);
  SetPaperSize(paperSize);
  SetOrientation(direction);
  SetPaperMargin(paperMargin);
  // A length outside the roll range gave the dimensions of the shortest roll; store that one.
  const bool inRange =
      rollPaperLength >= kPaperRollLengthMin && rollPaperLength <= kPaperRollLengthMax;
  SetRollPaperLength(static_cast<USHORT>(inRange ? rollPaperLength : kPaperRollLengthMin));
  FinishPageSetup(notify);
  return TRUE;
}

BOOL CLayoutManager::SetupDSCPaper(int direction, BOOL notify) {
  if (direction < 0 || direction > 1 || IsTracking()) return FALSE;
  // Direction 1 swaps the sides, giving 1023 x 703.
  m_dimensions = direction == 0 ? PaperDimensions{kDSCPageWidth, kDSCPageHeight}
                                : PaperDimensions{kDSCPageHeight, kDSCPageWidth};
  m_margins = PaperMargins{};
  SetPaperSize(3);
  SetOrientation(direction);
  SetPaperMargin(0);
  SetRollPaperLength(kPaperRollLengthMin);
  FinishPageSetup(notify);
  return TRUE;
}

// Shared last step of both setups. It works from GetPrintableRect, so the paper, direction and
// margin must be stored before it is called.
void CLayoutManager::FinishPageSetup(BOOL notify) {
  const RECT printable = GetPrintableRect();
  RECT fitted;
  FitRectInRect(&fitted, RECT{1, 1, 49, 49}, printable, TRUE, FALSE);
  const LONG printableWidth = RectWidth(printable);
  // The ratio of thumbnail to page: a printable width of 1200 fitted to 24 gives 0.02. An empty
  // width gives 0 instead of a division by zero.
  m_fThumbnailScale = printableWidth != 0 ? static_cast<float>(RectWidth(fitted)) /
                                                static_cast<float>(printableWidth)
                                          : 0.0f;
  m_rcThumbnail = RECT{std::max<LONG>(fitted.left, 0), std::max<LONG>(fitted.top, 0),
                       std::min<LONG>(fitted.right, CLayoutItem::kThumbnailSize),
                       std::min<LONG>(fitted.bottom, CLayoutItem::kThumbnailSize)};
  for (const auto& item : m_itemList) {
    if (!item) continue;
    item->SetThumbnailRect(&m_rcThumbnail);
    item->SetThumbnailScale(m_fThumbnailScale);
  }
  // A line may not be wider than the printable area's smaller side.
  const LONG w = RectWidth(printable), h = RectHeight(printable);
  const LONG side = w <= h ? w : h;
  // Integer division brings the width to a multiple of 5: a side of 18 gives 19 / 5 * 5 = 15. A
  // side of 3 would give 0, so 1 is the floor.
  if (side < m_nLineWidth) m_nLineWidth = std::max<int>((side + 1) / 5 * 5, 1);
  ClearUndoInfo();
  // Sent last, so that the view finds the new page, thumbnails and line width in place.
  if (notify && HasLayoutMainWindow()) SendLayoutChanged(kLayoutPageChanged);
}
