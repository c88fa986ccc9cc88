#pragma once
// The message the layout page sends its active view after a change, and its codes (wParam).
// A change goes in one order: the undo record is discarded, the items change, the new record is
// stored, then the view hears code 3, 4 or 5 and after it code 1 (lParam 1 only after Undo).
// The view relays every code to the main frame.
#include "platform/Types.h"

constexpr UINT WM_LAYOUT_CHANGED = 0x2401;

enum LayoutChangeCode : int {
  kLayoutDocumentChanged = 1,  // the document changed; lParam 1 when Undo made the change
  kLayoutPageChanged = 2,      // zoom, paper or page
  kLayoutItemsChanged = 3,     // items added or removed
  kLayoutOrderChanged = 4,     // z-order
  kLayoutStateChanged = 5,     // item state or selection
  kLayoutDragFeedback = 6,     // pointer feedback during a drag
};
