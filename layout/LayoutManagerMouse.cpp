// The page's mouse handling: press, drag and release with the select tool (move, resize,
// rubber band) and the creation tools, the double click, the cursors and the hit test.
#include <algorithm>
#include <cstdlib>
#include <new>

#include "foundation/MessageFormat.h"
#include "layout/AddUndoInfo.h"
#include "layout/BackgroundImageFrameItem.h"
#include "layout/InsertImageFrameItem.h"
#include "layout/LayoutCursors.h"
#include "layout/LayoutManager.h"
#include "layout/LayoutMessages.h"
#include "layout/LayoutServices.h"
#include "layout/LineItem.h"
#include "layout/MacroStringItem.h"
#include "layout/PagePixels.h"
#include "layout/StringItem.h"
#include "platform/Geometry.h"
#include "platform/gdi/DeviceScale.h"

namespace {

// The creation limits, tested in OnLButtonDown before a drag can start. A count already at its
// limit refuses the new item: with 19 lines on the page one more is accepted, with 20 the message
// appears instead.
constexpr int kMaxLines = 20;
constexpr int kMaxOtherItems = 20;
constexpr int kMaxDSCFrames = 1;
constexpr int kTextTooManyLines = 179;
constexpr int kTextTooManyItems = 156;
constexpr int kTextOneFrameOnly = 241;

bool IsFrame(const CLayoutItem* item) {
  return dynamic_cast<const CInsertImageFrameItem*>(item) != nullptr;
}

void ShowMessage(int textId) { ShowLayoutMessage(textId, MB_ICONHAND); }

void Capture() {
  if (LayoutServices* services = GetLayoutServices()) services->SetViewCapture();
}

void Repaint() {
  if (LayoutServices* services = GetLayoutServices()) services->RepaintView();
}

void ShowCursor(HCURSOR cursor) {
  if (LayoutServices* services = GetLayoutServices()) services->SetViewCursor(cursor);
}

// Sorts the two corners, so a drag up or to the left gives the same rectangle as one down or to
// the right. The size tests in OnLButtonUp rely on this: a width or height below 1 means an empty
// side, not a reversed one.
RECT Span(POINT a, POINT b) {
  RECT r{a.x, a.y, b.x, b.y};
  NormalizeRect(&r);
  return r;
}

}  // namespace

// Second chance for a press that missed the item's logical rectangle: the rectangle the item is
// drawn in is widened to the logical pixels that cover it, and the press is tested against that.
// point counts from the printable origin, so that origin and the page's place in the view (at) are
// added back first. An identity scale has no such rounding, so the logical test stands alone.
bool CLayoutManager::HitsDrawnItem(const CItem& item, POINT point, CImage* screen, POINT at) const {
  if (!screen || !screen->IsValid()) return false;
  const gdi::DeviceScale scale(screen->GetDevicePixelRatio());
  if (scale.IsIdentity()) return false;
  RECT drawn;
  {
    const PagePixels page(screen, GetZoom(), &at);
    drawn = DrawnRect(item, page);
  }
  // The view pixel of the press, and the logical pixels whose device pixels hold the drawing.
  const POINT printable = GetPrintableOrigin(TRUE);
  const POINT client{point.x + printable.x + at.x, point.y + printable.y + at.y};
  const RECT cover = scale.Cover(drawn);
  return PtInRect(&cover, client) != FALSE;
}

// Walks the list twice. Pass 0 looks at selected items only, so a selected item wins over an
// unselected one in front of it; pass 1 takes the first visible item hit from the head. The result
// is 0 with a null item on a miss and 1 for an item's body; OnLButtonDown treats other codes as a
// resize. item may be null when just the code is wanted.
int CLayoutManager::HitTestItems(const POINT* point, CLayoutItem** item) {
  if (item) *item = nullptr;
  if (!point) return 0;
  const BOOL dsc = IsDSCDocument();
  // On a screen image of another ratio the page is drawn in device pixels, whose rounding the
  // logical rectangles do not follow: a press on what shows an item's body hits it.
  LayoutServices* services = GetLayoutServices();
  CImage* screen = services ? services->GetViewScreenImage() : nullptr;
  // From here on a non-null screen means a valid image whose ratio is not 1. It also implies that
  // services is non-null, which is why the scroll position below is read without another check.
  if (screen && (!screen->IsValid() || screen->GetDevicePixelRatio() == 1.0)) screen = nullptr;
  POINT at{};
  if (screen) {
    const POINT scroll = services->GetViewScrollPosition();
    at = POINT{m_ptOrigin.x - scroll.x, m_ptOrigin.y - scroll.y};
  }
  CLayoutItem* frameHit = nullptr;
  int frameCode = 0;
  for (int pass = 0; pass < 2; ++pass) {
    for (const auto& owned : m_itemList) {
      CLayoutItem* candidate = owned.get();
      if (!candidate || !candidate->IsVisible()) continue;
      if (pass == 0 && !candidate->IsSelected()) continue;
      int code = candidate->HitTest(*point);
      if (code == 0 && screen && HitsDrawnItem(*candidate, *point, screen, at)) code = 1;
      if (code == 0) continue;
      // In a camera document a frame does not end the search. It is remembered and the walk goes
      // on, so another kind of item hit in either pass wins, even one behind the frame. A later
      // frame overwrites an earlier one, and pass 1 goes through the unselected ones as well.
      if (dsc && IsFrame(candidate)) {
        // Of several frames the one furthest back.
        frameHit = candidate;
        frameCode = code;
        continue;
      }
      if (item) *item = candidate;
      return code;
    }
  }
  if (frameHit) {
    if (item) *item = frameHit;
    return frameCode;
  }
  return 0;
}

HCURSOR CLayoutManager::GetToolCursor() const {
  // The line to background tools must stay consecutive and in the same order as the cursor ids
  // that start at kCursorLineTool, because the id is found by offset.
  if (m_nTool >= kToolLine && m_nTool <= kToolBackground)
    return LoadCursorById(kCursorLineTool + (m_nTool - kToolLine));
  if (m_nTool == kToolSelect) return LoadCursorById(kCursorSelectTool);
  return nullptr;
}

HCURSOR CLayoutManager::GetDragCursor() const {
  switch (m_nDragMode) {
    case kDragMove:
    case kDragResize:
      // A move or resize shows the pressed item's own cursor for the hit code stored at the press,
      // so m_pPressItem and m_nPressHit have to be kept together.
      return m_pPressItem ? m_pPressItem->GetCursor(m_nPressHit) : nullptr;
    case kDragRubberBand:
      return LoadCursorById(kCursorSelectTool);
    case kDragCreateLine:
    case kDragCreateString:
    case kDragCreateFrame:
    case kDragCreateBackground:
      return LoadCursorById(kCursorLineTool + (m_nDragMode - kDragCreateLine));
    default:
      return nullptr;
  }
}

BOOL CLayoutManager::SetToolCursor() {
  HCURSOR cursor = GetToolCursor();
  if (!cursor) return FALSE;
  ShowCursor(cursor);
  return TRUE;
}

BOOL CLayoutManager::SetDragCursor() {
  HCURSOR cursor = GetDragCursor();
  if (!cursor) return FALSE;
  ShowCursor(cursor);
  return TRUE;
}

// Turns a press into a drag once the pointer has really moved. Moves and resizes set up their
// trackers here; a creation drag had its tracker made in OnLButtonDown, and the rubber band needs
// just the flag. m_bPressed is cleared in every case, so the next mouse move does not begin the
// same drag again.
BOOL CLayoutManager::BeginTracking() {
  if (m_nDragMode == kDragMove) BeginMoveTracking();
  else if (m_nDragMode == kDragResize) BeginResizeTracking();
  if (m_nDragMode >= kDragMove && m_nDragMode <= kDragCreateBackground) m_bDragging = TRUE;
  m_bPressed = FALSE;
  return m_bDragging;
}

// Decides what a drag from this point would do and stores it in m_nDragMode, m_ptPress and
// m_bPressed; the drag itself begins in OnMouseMove. The selection changes on the press, so a
// plain click leaves nothing for OnLButtonUp to apply. While a drag is running, a further press
// updates the flags and is otherwise ignored.
void CLayoutManager::OnLButtonDown(UINT flags, POINT point) {
  m_uMouseFlags = flags;
  if (m_bDragging) return;
  const POINT origin = GetPrintableOrigin(TRUE);
  // pt is in zoomed pixels counted from the printable origin, the same space as m_ptPress and the
  // scaled area. Page dots are obtained from it later with UnscalePoint; mixing the two goes
  // unnoticed at a zoom of 1 only.
  const POINT pt{point.x - origin.x, point.y - origin.y};
  EndTracking();
  const bool shift = (flags & MK_SHIFT) != 0;
  const BOOL dsc = IsDSCDocument();
  RECT area = GetPrintableRect();
  ScaleRect(&area, GetZoom());
  const bool inArea = PtInRect(&area, pt) != FALSE;
  bool notify = false;
  int mode = kDragNone;

  auto deselectAll = [this]() {
    for (const auto& owned : m_itemList)
      if (owned) owned->SetSelected(FALSE);
  };

  if (m_nTool == kToolSelect) {
    m_nPressHit = HitTestItems(&pt, &m_pPressItem);
    CLayoutItem* item = m_pPressItem;
    if (item) {
      mode = m_nPressHit == 1 ? kDragMove : kDragResize;
      bool refused = false;
      if (dsc) {
        // In a camera document the mouse does not move or resize a frame. A press on one, or a
        // body press that would carry a selected frame along, becomes a rubber band instead.
        const bool takesFrame =
            IsFrame(item) ||
            (mode == kDragMove && CountItems(1, -1, RUNTIME_CLASS(CInsertImageFrameItem)) > 0);
        if (takesFrame) {
          refused = true;
          mode = kDragRubberBand;
        }
      }
      // A press on an item that is already selected leaves the selection as it is, so that a whole
      // group can be dragged by one of its members. An unselected item replaces the selection, or
      // joins it with Shift. A refused press also comes through here, which drops a selected frame
      // unless Shift is held.
      if (!item->IsSelected() || refused) {
        if (!shift) deselectAll();
        if (!(dsc && IsFrame(item))) {
          item->SetSelected(TRUE);
          SetToolBoxCurrentItem(item);
        }
        notify = true;
      } else if (shift) {
        item->SetSelected(FALSE);
        notify = true;
      }
    } else {
      if (!shift) {
        deselectAll();
        notify = true;
      }
      mode = kDragRubberBand;
    }
  } else {
    deselectAll();
    // The creation tools and their drag modes share the same numeric values, so the tool is used
    // directly as the mode. The range test below and the cursor offset in GetDragCursor depend on
    // this too.
    mode = inArea ? m_nTool : kDragNone;
  }

  if (mode >= kDragCreateLine && mode <= kDragCreateBackground) {
    const int lines = CountItems(-1, -1, RUNTIME_CLASS(CLineItem));
    const int texts = CountItems(-1, -1, RUNTIME_CLASS(CMacroStringItem));
    // Macro texts count toward neither limit. With 30 items, of which 8 are lines and 4 macro
    // texts, others is 18 and two more can still be created.
    const int others = CountItems(-1, -1, nullptr) - lines - texts;
    if (mode == kDragCreateLine && lines >= kMaxLines) {
      ShowMessage(kTextTooManyLines);
      mode = kDragNone;
    } else if (mode == kDragCreateFrame && dsc &&
               CountItems(-1, -1, RUNTIME_CLASS(CInsertImageFrameItem)) >= kMaxDSCFrames) {
      ShowMessage(kTextOneFrameOnly);
      mode = kDragNone;
    } else if (mode != kDragCreateLine && others >= kMaxOtherItems) {
      ShowMessage(kTextTooManyItems);
      // The tracker is requested last, after the limits have passed, because a refused creation
      // must not leave one behind. If it cannot be made, the press starts nothing.
      mode = kDragNone;
    } else if (!CreateNewItemTracker(mode == kDragCreateLine ? TRUE : FALSE)) {
      mode = kDragNone;
    }
  }
  m_nDragMode = mode;
  // Nothing is dragging yet: m_bPressed just marks the press as a candidate. The capture keeps
  // mouse messages coming when the pointer leaves the view, so that the release is not lost.
  if (mode != kDragNone) {
    m_ptPress = pt;
    m_bPressed = TRUE;
    Capture();
  }

  // With no drag cursor the tool's cursor is used, but a creation tool shows its own inside the
  // printable area only.
  if (!SetDragCursor() && (m_nTool == kToolSelect || inArea)) SetToolCursor();
  if (notify || m_nTool != kToolSelect) SendLayoutChanged(kLayoutStateChanged);
}

// Gives the centre line of the stroke, a rectangle with no extent across it. start and end are
// page dots, while current is in zoomed pixels like m_ptPress and serves to choose direction; an
// exact diagonal counts as horizontal. The ends are pushed out to the stroke's outer edges,
// snapped there and pulled back. With width 4, w is 3, h 1 and h2 2: a drag from (100,50) to
// (102,200) gives edges (99,49) and (102,202), and unsnapped it returns to x 100, y 50 to 200.
RECT CLayoutManager::CalcNewLineRect(POINT start, POINT end, POINT current) const {
  const RECT P = GetPrintableRect();
  const LONG w = std::max(m_nLineWidth - 1, 0);
  const LONG h = w / 2, h2 = w - h;
  const LONG dx = std::abs(current.x - m_ptPress.x), dy = std::abs(current.y - m_ptPress.y);
  POINT S = start, E = end;
  const bool vertical = dy > dx;
  if (vertical) {
    S.x -= h;
    if (S.x + w > P.right) S.x = P.right - w;
    E.x = S.x + w;
    if (current.y > m_ptPress.y) { S.y -= h; E.y += h2; }
    else { E.y -= h; S.y += h2; }
  } else {
    S.y -= h;
    if (S.y + w > P.bottom) S.y = P.bottom - w;
    E.y = S.y + w;
    if (current.x > m_ptPress.x) { S.x -= h; E.x += h2; }
    else { E.x -= h; S.x += h2; }
  }
  // The stroke's near edge S snaps within the area less the stroke, so that a grid line
  // close to the right (bottom) edge does not take the stroke past it.
  const RECT strokeInset = vertical ? RECT{0, 0, w, 0} : RECT{0, 0, 0, w};
  SnapPoint(&S, &S, &strokeInset);
  SnapPoint(&E, &E, nullptr);
  // Back from the stroke's edge to its centre line: the upper (left) end by h, the lower
  // (right) one by h - w, never past the other.
  if (vertical) {
    // The far end takes its position across the stroke from S, which makes the line exactly
    // straight even if the two corners snapped to different grid lines. On a very short line the
    // pull back could make the ends cross, hence the clamp after it.
    S.x += h;
    E.x = S.x;
    LONG* upper = S.y <= E.y ? &S.y : &E.y;
    LONG* lower = S.y <= E.y ? &E.y : &S.y;
    *upper += h;
    *lower += h - w;
    if (*lower < *upper) *lower = *upper;
  } else {
    S.y += h;
    E.y = S.y;
    LONG* upper = S.x <= E.x ? &S.x : &E.x;
    LONG* lower = S.x <= E.x ? &E.x : &S.x;
    *upper += h;
    *lower += h - w;
    if (*lower < *upper) *lower = *upper;
  }
  return Span(S, E);
}

// Both corners are snapped first and the Shift square is cut afterwards, so the shortened side may
// end off the grid. From (10,10) to (110,60) the sides are 100 and 50, and the corner becomes
// (60,60). Shift is read from m_uMouseFlags, so callers store the new flags before calling.
RECT CLayoutManager::CalcNewItemRect(POINT start, POINT end) const {
  SnapPoint(&start, &start, nullptr);
  SnapPoint(&end, &end, nullptr);
  if (m_uMouseFlags & MK_SHIFT) {
    // The shorter side decides; the longer is cut towards the pointer.
    const LONG dx = end.x - start.x, dy = end.y - start.y;
    const LONG side = std::min(std::abs(dx), std::abs(dy));
    end.x = start.x + (dx < 0 ? -side : side);
    end.y = start.y + (dy < 0 ? -side : side);
  }
  return Span(start, end);
}

void CLayoutManager::OnMouseMove(UINT flags, POINT point) {
  m_uMouseFlags = flags;
  const POINT origin = GetPrintableOrigin(TRUE);
  const POINT pt{point.x - origin.x, point.y - origin.y};
  bool first = false;
  if (m_bPressed) {
    // Movement messages can arrive without any movement. Ignoring them keeps a click a click,
    // since the drag would otherwise begin at the press point.
    if (pt.x == m_ptPress.x && pt.y == m_ptPress.y) return;
    BeginTracking();
    first = true;
  }
  if (m_bDragging) {
    SetDragCursor();
    POINT start = m_ptPress, current = pt;
    UnscalePoint(&start, GetZoom());
    UnscalePoint(&current, GetZoom());
    // DrawDragFeedback works as a toggle: this call takes away the outline of the previous
    // position, and the one after the switch draws the new one. On the first move there is no
    // earlier outline, so an extra call would leave a stray one.
    if (!first) DrawDragFeedback();
    switch (m_nDragMode) {
      case kDragMove: {
        if (m_trackers.empty()) break;
        // The offset is measured from the press, not from the previous move, and is applied to the
        // target's own rectangle, which stays unchanged during the drag. Rounding and snapping
        // therefore do not add up from one move to the next.
        POINT offset{current.x - start.x, current.y - start.y};
        ConstrainMoveOffset(&offset, &offset);
        for (const auto& tracker : m_trackers) {
          if (!tracker || !tracker->GetTarget()) continue;
          RECT r = tracker->GetTarget()->GetRect(FALSE);
          OffsetRect(&r, offset.x, offset.y);
          tracker->SetRect(&r);
        }
        const CEditItem* front = m_trackers.front().get();
        HCURSOR cursor = front ? front->GetHandleCursor(front->GetHandle(), FALSE) : nullptr;
        ShowCursor(cursor ? cursor : GetDragCursor());
        break;
      }
      case kDragResize: {
        if (!m_pResizeTracker) break;
        BOOL flipped = FALSE;
        RECT r;
        if (auto* line = dynamic_cast<CLineItem*>(m_pResizeTracker->GetTarget()))
          CalcLineResizeRect(&r, line, m_pResizeTracker->GetHandle(), &current, &flipped);
        else
          CalcResizeRect(&r, m_pResizeTracker.get(), &current, &flipped);
        m_pResizeTracker->SetRect(&r);
        ShowCursor(m_pResizeTracker->GetHandleCursor(m_pResizeTracker->GetHandle(), flipped));
        break;
      }
      case kDragRubberBand: {
        const RECT r = Span(start, current);
        m_rubberBand.SetRect(&r);
        break;
      }
      case kDragCreateLine:
        if (m_pCreateTracker) {
          const RECT r = CalcNewLineRect(start, current, pt);
          m_pCreateTracker->SetRect(&r);
        }
        break;
      case kDragCreateString:
      case kDragCreateFrame:
      case kDragCreateBackground:
        if (m_pCreateTracker) {
          const RECT r = CalcNewItemRect(start, current);
          m_pCreateTracker->SetRect(&r);
        }
        break;
      default:
        break;
    }
    DrawDragFeedback();
    SendLayoutChanged(kLayoutDragFeedback);
    Repaint();
    return;
  }

  // Hovering.
  RECT area = GetPrintableRect();
  ScaleRect(&area, GetZoom());
  const bool inArea = PtInRect(&area, pt) != FALSE;
  if (m_nTool == kToolSelect) {
    m_nPressHit = HitTestItems(&pt, &m_pPressItem);
    // The same refusal as in OnLButtonDown, so that the cursor does not promise a move or resize
    // that a press would turn into a rubber band. The two conditions must be changed together.
    if (m_pPressItem && IsDSCDocument() &&
        (IsFrame(m_pPressItem) ||
         (m_nPressHit == 1 && CountItems(1, -1, RUNTIME_CLASS(CInsertImageFrameItem)) > 0))) {
      m_pPressItem = nullptr;
      m_nPressHit = 0;
    }
    if (m_pPressItem) {
      ShowCursor(m_pPressItem->GetCursor(m_nPressHit));
      return;
    }
  }
  if (m_nTool == kToolSelect || inArea) SetToolCursor();
}

// Takes over the item in both outcomes: on success the page's list holds it, on failure it is
// deleted here, so a caller must not touch it after FALSE. The undo record is replaced by one that
// names the new item; if its allocation fails, the item still stays but a null record is set. The
// tool box then goes back to the select tool.
BOOL CLayoutManager::AddNewItem(CLayoutItem* item) {
  if (!AddItem(0, item)) {
    delete item;
    return FALSE;
  }
  item->SetHidden(FALSE);
  item->SetSelected(TRUE);
  ClearUndoInfo();
  std::unique_ptr<CAddUndoInfo> record(new (std::nothrow) CAddUndoInfo);
  if (record) record->m_items.push_back(item);
  SetUndoInfo(std::move(record));
  if (LayoutServices* services = GetLayoutServices()) services->SetToolBoxTool(kToolSelect);
  return TRUE;
}

// Finishes the drag by computing the result afresh from the release point rather than from the
// last feedback. added and changed decide what is announced at the end; a case that leaves both
// false, such as a failed allocation, ends quietly with 0.
int CLayoutManager::OnLButtonUp(UINT flags, POINT point) {
  m_uMouseFlags = flags;
  const POINT origin = GetPrintableOrigin(TRUE);
  const POINT pt{point.x - origin.x, point.y - origin.y};
  if (!m_bDragging) {
    // A press and release at one point: the press already changed the selection.
    if (m_bPressed) EndTracking();
    return 0;
  }
  POINT start = m_ptPress, end = pt;
  UnscalePoint(&start, GetZoom());
  UnscalePoint(&end, GetZoom());
  const RECT P = GetPrintableRect();
  bool added = false, changed = false;

  switch (m_nDragMode) {
    case kDragMove: {
      if (m_trackers.empty()) {
        EndTracking();
        return 0;
      }
      POINT offset{end.x - start.x, end.y - start.y};
      ConstrainMoveOffset(&offset, &offset);
      for (const auto& tracker : m_trackers) {
        CLayoutItem* target = tracker ? tracker->GetTarget() : nullptr;
        if (!target) continue;
        RECT r = target->GetRect(FALSE);
        OffsetRect(&r, offset.x, offset.y);
        target->SetRect(&r);
        target->SetHidden(FALSE);
        tracker->SetRect(&r);
      }
      m_trackers.clear();
      changed = true;
      break;
    }
    case kDragResize: {
      if (!m_pResizeTracker) {
        EndTracking();
        return 0;
      }
      CLayoutItem* target = m_pResizeTracker->GetTarget();
      if (!target) {
        EndTracking();
        return 0;
      }
      const int handle = m_pResizeTracker->GetHandle();
      RECT r;
      auto* line = dynamic_cast<CLineItem*>(target);
      if (line) CalcLineResizeRect(&r, line, handle, &end, nullptr);
      else CalcResizeRect(&r, m_pResizeTracker.get(), &end, nullptr);
      const bool endHandle = line ? (line->IsVertical() ? (handle == 4 || handle == 6)
                                                        : (handle == 5 || handle == 7))
                                  : (handle >= 3 && handle <= 11);
      // A handle that does not fit the item's kind leaves the old rectangle in place. A line can
      // be resized by its two ends alone, 4 and 6 when vertical, 5 and 7 when horizontal.
      if (!endHandle) r = target->GetRect(FALSE);
      const bool verticalLine = line && r.left == r.right;
      const bool horizontalLine = line && !verticalLine;
      if (verticalLine) {
        // An end dragged onto the other one leaves a stub that reads as a vertical line: its
        // stroke, to the right of it, stays inside the area as a drawn vertical line's does.
        const LONG most = P.right - std::max(line->GetWidth(FALSE) - 1, 0);
        r.left = r.right = std::max(std::min(r.left, most), P.left);
      }
      // A horizontal line is left alone because its height of 0 is how it is stored, not a
      // collapsed side. In the same way a vertical line skips the width test below.
      if (!horizontalLine) {
        // A side of length 0 becomes 1 dot, inside the printable area; a vertical line keeps
        // its zero width, and its stroke's lower half counts against the bottom.
        if (!verticalLine && r.right == r.left) {
          if (r.left >= P.right) r.left = P.right - 1;
          r.right = r.left + 1;
        }
        if (r.bottom == r.top) {
          // For a line of width 5 and a bottom edge of 500 the limit is 498. A stub at 499 thus
          // becomes 497 to 498.
          const LONG limit = line ? P.bottom - (line->GetWidth(FALSE) - 1) / 2 : P.bottom;
          if (r.top >= limit) r.top = limit - 1;
          r.bottom = r.top + 1;
        }
      }
      target->SetRect(&r);
      target->SetHidden(FALSE);
      changed = true;
      break;
    }
    case kDragRubberBand: {
      const RECT r = Span(start, end);
      m_rubberBand.SetRect(&r);
      SelectInRect(&r);
      changed = true;
      break;
    }
    case kDragCreateLine: {
      RECT r = CalcNewLineRect(start, end, pt);
      // A line needs length in one direction only, unlike the other items, which need both sides.
      // A drag back to its start creates nothing, but changed is set so that the view is still
      // told.
      if (r.right - r.left < 1 && r.bottom - r.top < 1) {
        changed = true;
        break;
      }
      // Turns the centre line into the stored form: the flat rectangle lies on the stroke's left
      // or top edge, and its ends are lengthened by h and h2. With width 4 the line at x 100, y 50
      // to 200 is stored as x 99, y 49 to 202; GetLineBounds adds the missing thickness.
      const LONG w = std::max(m_nLineWidth - 1, 0);
      const LONG h = w / 2, h2 = w - h;
      if (r.bottom - r.top > r.right - r.left) {
        r.left = r.right = r.left - h;
        r.top -= h;
        r.bottom += h2;
      } else {
        r.top = r.bottom = r.top - h;
        r.left -= h;
        r.right += h2;
      }
      auto* line = new (std::nothrow) CLineItem;
      if (!line) break;
      line->SetRect(&r);
      line->SetWidth(m_nLineWidth);
      line->SetColor(m_crLineColor);
      const USHORT number = GetNextLineNumber();
      line->SetNumber(static_cast<SHORT>(number));
      line->m_name = FormatLocalizedText(m_strLineNameFormat, {static_cast<int>(number)});
      added = AddNewItem(line) != FALSE;
      break;
    }
    case kDragCreateString:
    case kDragCreateFrame:
    case kDragCreateBackground: {
      const RECT r = CalcNewItemRect(start, end);
      if (r.right - r.left < 1 || r.bottom - r.top < 1) {
        changed = true;
        break;
      }
      bool cancelled = false;
      if (m_nDragMode == kDragCreateString) {
        auto* text = new (std::nothrow) CStringItem;
        if (!text) break;
        text->SetRect(&r);
        text->SetZoom(GetZoom());
        text->SetLogFont(&m_lfDefaultFont);
        text->SetTextColor(m_crDefaultTextColor);
        // Until AddNewItem takes it, the new text belongs to this function, so a cancelled dialog
        // has to delete it here. The background image below follows the same rule.
        if (EditString(text)) added = AddNewItem(text) != FALSE;
        else {
          delete text;
          cancelled = true;
        }
      } else if (m_nDragMode == kDragCreateFrame) {
        auto* frame = new (std::nothrow) CInsertImageFrameItem;
        if (!frame) break;
        frame->SetRect(&r);
        const int number = GetNextFrameNumber();
        frame->SetFrameNumber(number);
        if (IsDSCDocument()) frame->SetPlacement(0);
        frame->m_name = FormatLocalizedText(m_strFrameNameFormat, {number});
        added = AddNewItem(frame) != FALSE;
      } else {
        auto* background = new (std::nothrow) CBackgroundImageFrameItem;
        if (!background) break;
        background->SetRect(&r);
        background->SetZoom(GetZoom());
        if (ApplyImage(background)) added = AddNewItem(background) != FALSE;
        else {
          delete background;
          cancelled = true;
        }
      }
      if (cancelled) {
        // The dialog left the creation's outline on the view: take it away.
        DrawDragFeedback();
        SendLayoutChanged(kLayoutDragFeedback);
        Repaint();
      }
      break;
    }
    default:
      break;
  }

  // Runs after the switch because the cases still read m_nDragMode and the trackers. The messages
  // go out afterwards, when the drag state is already closed.
  EndTracking();
  RECT area = P;
  ScaleRect(&area, GetZoom());
  if (m_nTool == kToolSelect || PtInRect(&area, pt)) SetToolCursor();
  if (added) {
    SendLayoutChanged(kLayoutItemsChanged);
    SendLayoutChanged(kLayoutDocumentChanged);
    return SyncToolBoxCurrentItem();
  }
  if (changed) {
    SendLayoutChanged(kLayoutStateChanged);
    return static_cast<int>(SendLayoutChanged(kLayoutDocumentChanged));
  }
  return 0;
}

// Opens the properties of the item under the pointer. An unselected item is added to the selection
// without clearing the others, and the change is announced before the dialog opens. Creation tools
// and a running drag ignore the double click.
int CLayoutManager::OnLButtonDblClk(UINT, POINT point) {
  if (m_nTool != kToolSelect || m_bDragging) return 0;
  // The toolkit may deliver the second press of a double click as a press first: it starts no
  // drag, the double click takes its place.
  if (m_bPressed) EndTracking();
  const POINT origin = GetPrintableOrigin(TRUE);
  const POINT pt{point.x - origin.x, point.y - origin.y};
  m_nPressHit = HitTestItems(&pt, &m_pPressItem);
  if (m_pPressItem) {
    if (!m_pPressItem->IsSelected()) {
      m_pPressItem->SetSelected(TRUE);
      SetToolBoxCurrentItem(m_pPressItem);
      SendLayoutChanged(kLayoutStateChanged);
    }
    EditItemProperties(m_pPressItem);
  }
  return SetToolCursor();
}
