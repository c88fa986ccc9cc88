// The start and end of a mouse drag: the trackers of a move, a resize and a creation, the moved
// items' bounds and outline, and the rectangle undo record a move or resize stores when it
// begins.
#include <algorithm>
#include <new>

#include "layout/ChangeRectUndoInfo.h"
#include "layout/LayoutManager.h"
#include "layout/LayoutMessages.h"
#include "layout/LineItem.h"
#include "platform/Geometry.h"

namespace {

void AddToRegion(CRgn* region, const RECT& r) {
  CRgn part;
  if (!part.CreateRectRgnIndirect(&r)) return;
  region->CombineRgn(region, &part, RGN_OR);
}

// What a moved item shows of itself while the move lasts, at scale: a line the one-pixel band
// along the centre of its stroke, any other item the four one-pixel edges of its rectangle.
void AddOutline(CRgn* region, const CLayoutItem& item) {
  const RECT r = item.GetRect(TRUE);
  if (const auto* line = dynamic_cast<const CLineItem*>(&item)) {
    const int w = line->GetWidth(TRUE) - 1;
    const int half = w / 2;
    if (r.left == r.right)
      AddToRegion(region, RECT{r.left + half, r.top + half, r.left + half + 1, r.bottom + half - w});
    else
      AddToRegion(region, RECT{r.left + half, r.top + half, r.right + half - w, r.top + half + 1});
    return;
  }
  AddToRegion(region, RECT{r.left, r.top, r.right, r.top + 1});
  AddToRegion(region, RECT{r.left, r.bottom - 1, r.right, r.bottom});
  AddToRegion(region, RECT{r.left, r.top, r.left + 1, r.bottom});
  AddToRegion(region, RECT{r.right - 1, r.top, r.right, r.bottom});
}

// A tracker over target, at the target's place, zoom and orientation.
std::unique_ptr<CEditItem> MakeTracker(CLayoutItem* target, int hitCode) {
  std::unique_ptr<CEditItem> tracker(new (std::nothrow) CEditItem);
  if (!tracker) return nullptr;
  const RECT r = target->GetRect(FALSE);
  tracker->SetRect(&r);
  tracker->SetZoom(target->GetZoom());
  tracker->SetOrientation(target->GetOrientation());
  tracker->SetHandleFromHitCode(hitCode);
  tracker->SetTarget(target);
  return tracker;
}

}  // namespace

BOOL CLayoutManager::BeginMoveTracking() {
  m_trackers.clear();
  if (m_nPressHit != 1 || CountItems(1, -1, nullptr) == 0) return FALSE;

  ClearUndoInfo();
  std::unique_ptr<CChangeRectUndoInfo> record(new (std::nothrow) CChangeRectUndoInfo);
  SetRectEmpty(&m_rcTrackStart);
  m_rgnFeedback.DeleteObject();
  m_rgnFeedback.CreateRectRgn(0, 0, 0, 0);

  bool first = true;
  for (const auto& owned : m_itemList) {
    CLayoutItem* item = owned.get();
    if (!item || !item->IsSelected()) continue;
    std::unique_ptr<CEditItem> tracker = MakeTracker(item, m_nPressHit);
    if (!tracker) continue;
    item->SetHidden(TRUE);
    m_trackers.push_front(std::move(tracker));
    // Every moved item's extent counts, a one-dot line's flat rectangle too (UnionRect would
    // pass it over and leave the move unbounded).
    const RECT bounds = GetItemBounds(*item);
    if (first) {
      m_rcTrackStart = bounds;
      first = false;
    } else {
      ExtendBounds(&m_rcTrackStart, bounds);
    }
    AddOutline(&m_rgnFeedback, *item);
    if (record) record->AddItem(item);
  }
  SetUndoInfo(std::move(record));
  SendLayoutChanged(kLayoutStateChanged);
  return TRUE;
}

BOOL CLayoutManager::BeginResizeTracking() {
  if (!m_pPressItem) return FALSE;
  m_pResizeTracker = MakeTracker(m_pPressItem, m_nPressHit);
  m_pPressItem->SetHidden(TRUE);
  m_pPressItem->SetSelected(TRUE);
  ClearUndoInfo();
  std::unique_ptr<CChangeRectUndoInfo> record(new (std::nothrow) CChangeRectUndoInfo);
  if (record) record->AddItem(m_pPressItem);
  SetUndoInfo(std::move(record));
  SendLayoutChanged(kLayoutStateChanged);
  return TRUE;
}

BOOL CLayoutManager::CreateNewItemTracker(BOOL line) {
  m_pCreateTracker.reset(new (std::nothrow) CEditItem);
  if (!m_pCreateTracker) return FALSE;
  m_pCreateTracker->SetZoom(GetZoom());
  m_pCreateTracker->SetOrientation(GetOrientation());
  m_pCreateTracker->SetHandle(line ? 2 : 1);
  return TRUE;
}

void CLayoutManager::EndTracking() {
  m_bPressed = FALSE;
  m_bDragging = FALSE;
  m_pCreateTracker.reset();
  m_pResizeTracker.reset();
  m_trackers.clear();
  SetRectEmpty(&m_rcTrackStart);
  m_rgnFeedback.DeleteObject();
  const RECT empty{0, 0, 0, 0};
  m_rubberBand.SetRect(&empty);
}

RECT* CLayoutManager::GetTrackerBounds(RECT* out, BOOL scaled, BOOL inflate,
                                       BOOL atCurrentOffset) const {
  if (!out) return nullptr;
  RECT r = m_rcTrackStart;
  if (scaled) ScaleRect(&r, GetZoom());
  if (inflate) InflateRect(&r, 9, 9);
  if (atCurrentOffset && !m_trackers.empty() && m_trackers.front() &&
      m_trackers.front()->GetTarget()) {
    const RECT now = m_trackers.front()->GetRect(scaled);
    const RECT was = m_trackers.front()->GetTarget()->GetRect(scaled);
    OffsetRect(&r, now.left - was.left, now.top - was.top);
  }
  *out = r;
  return out;
}
