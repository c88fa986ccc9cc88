/*
 * Answers both rules from the item's run-time class, its selection state and, for a macro text,
 * its linked frame.
 */
#include "layout/SelectionRules.h"

#include "layout/InsertImageFrameItem.h"
#include "layout/MacroStringItem.h"

namespace {

const CInsertImageFrameItem* FrameOf(const CLayoutItem* item) {
  if (!item || !item->IsKindOf(RUNTIME_CLASS(CMacroStringItem))) return nullptr;
  return static_cast<const CMacroStringItem*>(item)->GetLinkedFrame();
}

}  // namespace

BOOL IsInFrontMacroText(const CLayoutItem* item) {
  const CInsertImageFrameItem* frame = FrameOf(item);
  return frame && frame->IsMacroInFront() ? TRUE : FALSE;
}

BOOL MovesWithSelection(const CLayoutItem* item) {
  if (!item || !item->IsSelected()) return FALSE;
  if (!item->IsKindOf(RUNTIME_CLASS(CMacroStringItem))) return TRUE;
  const CInsertImageFrameItem* frame = FrameOf(item);
  // A macro text without a linked frame does not move, even when it is selected itself.
  return frame && frame->IsSelected() ? TRUE : FALSE;
}
