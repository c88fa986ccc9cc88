// The page's keys: arrow keys nudge the selection by one screen pixel, Delete deletes it, and
// Shift during a square-able drag re-sends the pointer so the constraint follows the key.
#include <algorithm>
#include <cmath>
#include <new>

#include "layout/ChangeRectUndoInfo.h"
#include "layout/InsertImageFrameItem.h"
#include "layout/LayoutManager.h"
#include "layout/LayoutMessages.h"
#include "layout/LayoutServices.h"
#include "layout/MacroStringItem.h"
#include "platform/Geometry.h"
#include "platform/Window.h"

namespace {

// While a rectangle is created or an item resized, Shift changes the shape at once: the view
// gets the pointer again with the present keys.
void ResendPointer() {
  LayoutServices* services = GetLayoutServices();
  Window* view = GetLayoutActiveView();
  if (!services || !view) return;
  POINT client;
  if (!services->GetViewCursorPos(&client)) return;
  UINT flags = 0;
  if (services->IsKeyDown(VK_LBUTTON)) flags |= MK_LBUTTON;
  if (services->IsKeyDown(VK_RBUTTON)) flags |= MK_RBUTTON;
  if (services->IsKeyDown(VK_SHIFT)) flags |= MK_SHIFT;
  if (services->IsKeyDown(VK_CONTROL)) flags |= MK_CONTROL;
  // WM_MOUSEMOVE carries y in the high 16 bits and x in the low 16. The masks keep a negative
  // coordinate from spilling into the other half: x = -1, y = 2 packs to 0x0002FFFF.
  const LPARAM lParam = static_cast<LPARAM>((static_cast<UINT>(client.y) & 0xFFFFu) << 16 |
                                            (static_cast<UINT>(client.x) & 0xFFFFu));
  view->SendMessage(WM_MOUSEMOVE, flags, lParam);
}

}  // namespace

void CLayoutManager::OnKeyDown(UINT key, UINT, UINT) {
  LayoutServices* services = GetLayoutServices();
  // A drag in progress swallows the keys, so arrows and Delete cannot change the items under it.
  // Shift alone acts, and only for a creation at handle 1 or a resize.
  if (m_bDragging) {
    if (key == static_cast<UINT>(VK_SHIFT) &&
        ((m_pCreateTracker && m_pCreateTracker->GetHandle() == 1) || m_nDragMode == kDragResize))
      ResendPointer();
    return;
  }
  if (services && (services->IsKeyDown(VK_SHIFT) || services->IsKeyDown(VK_CONTROL))) return;

  const BOOL dsc = IsDSCDocument();
  const int selected = CountItems(1, -1, nullptr);
  const int selectedFrames = CountItems(1, -1, RUNTIME_CLASS(CInsertImageFrameItem));
  const int selectedTexts = CountItems(1, -1, RUNTIME_CLASS(CMacroStringItem));
  const bool movable = selected > 0 && (!dsc || selectedFrames == 0);
  // A selection made up of macro texts alone cannot be deleted; 2 texts among 3 selected items
  // pass, since 2 < 3.
  const bool deletable = selected > 0 && selectedTexts < selected && (!dsc || selectedFrames == 0);

  int dx = 0, dy = 0;
  switch (static_cast<int>(key)) {
    case VK_LEFT: dx = -1; break;
    case VK_RIGHT: dx = 1; break;
    case VK_UP: dy = -1; break;
    case VK_DOWN: dy = 1; break;
    case VK_DELETE:
      if (deletable) DeleteSelection();
      return;
    default:
      return;
  }
  if (!movable) return;
  // One screen pixel in page dots, at least one dot.
  const double zoom = GetZoom();
  // Truncated, so zoom 0.3 gives 3 dots; zoom 2 gives 0, raised to 1 so that the key still moves
  // the selection. A zoom of 0 or less skips the division.
  const int step = std::max(zoom > 0.0 ? static_cast<int>(std::trunc(1.0 / zoom)) : 1, 1);
  dx *= step;
  dy *= step;

  RECT bounds{0, 0, 0, 0};
  if (!GetSelectionBounds(&bounds)) return;
  OffsetRect(&bounds, dx, dy);
  RECT allowed = GetPrintableRect();
  // PtInRect leaves out the right and bottom edges, so the area grows by one dot to let the
  // selection rest exactly on them.
  allowed.right += 1;
  allowed.bottom += 1;
  const POINT topLeft{bounds.left, bounds.top}, bottomRight{bounds.right, bounds.bottom};
  // A step that would cross an edge is refused whole, not shortened, and the present undo record
  // stays.
  if (!PtInRect(&allowed, topLeft) || !PtInRect(&allowed, bottomRight)) return;

  ClearUndoInfo();
  // If this allocation fails, the items still move and SetUndoInfo gets a null pointer.
  std::unique_ptr<CChangeRectUndoInfo> record(new (std::nothrow) CChangeRectUndoInfo);
  for (const auto& owned : m_itemList) {
    if (!owned || !owned->IsSelected()) continue;
    // Added before SetRect, while the item still has its old rectangle.
    if (record) record->AddItem(owned.get());
    RECT r = owned->GetRect(FALSE);
    OffsetRect(&r, dx, dy);
    owned->SetRect(&r);
  }
  SetUndoInfo(std::move(record));
  SendLayoutChanged(kLayoutStateChanged);
  SendLayoutChanged(kLayoutDocumentChanged);
}

void CLayoutManager::OnKeyUp(UINT key, UINT, UINT) {
  // The same test as for the key press: the pointer is sent again without MK_SHIFT, so letting go
  // of Shift lifts the constraint at once.
  if (m_bDragging && key == static_cast<UINT>(VK_SHIFT) &&
      ((m_pCreateTracker && m_pCreateTracker->GetHandle() == 1) || m_nDragMode == kDragResize))
    ResendPointer();
}
