/*
 * Reads and writes an item's direction through one pair of functions, choosing the accessor by
 * runtime class: string items and macro texts use their direction, the two picture kinds their
 * rotation. Both functions accept the same classes, so a value from GetItemDirection can later be
 * handed back to SetItemDirection.
 */
#include "layout/ItemDirection.h"

#include "layout/BackgroundImageFrameItem.h"
#include "layout/InsertImageFrameItem.h"
#include "layout/MacroStringItem.h"
#include "layout/StringItem.h"

namespace {

// Only the two picture kinds the page holds; a bare CImageFrameItem is never in a list.
CImageFrameItem* AsPicture(const CLayoutItem* item) {
  // Constness is cast away so that both functions can share this helper; the getter only reads
  // through the result.
  if (item->IsKindOf(RUNTIME_CLASS(CBackgroundImageFrameItem)) ||
      item->IsKindOf(RUNTIME_CLASS(CInsertImageFrameItem)))
    return const_cast<CImageFrameItem*>(static_cast<const CImageFrameItem*>(item));
  return nullptr;
}

}  // namespace

int GetItemDirection(const CLayoutItem* item) {
  if (item == nullptr) return -1;
  if (item->IsKindOf(RUNTIME_CLASS(CStringItem)))
    return static_cast<const CStringItem*>(item)->GetDirection();
  if (item->IsKindOf(RUNTIME_CLASS(CMacroStringItem)))
    return static_cast<const CMacroStringItem*>(item)->GetDirection();
  if (const CImageFrameItem* picture = AsPicture(item)) return picture->GetRotation();
  return -1;
}

BOOL SetItemDirection(CLayoutItem* item, int value) {
  if (item == nullptr) return FALSE;
  const bool hasDirection = item->IsKindOf(RUNTIME_CLASS(CStringItem)) ||
                            item->IsKindOf(RUNTIME_CLASS(CMacroStringItem)) ||
                            AsPicture(item) != nullptr;
  // The class is tested before the value: a line given -1 answers FALSE, a string item given -1
  // answers TRUE.
  if (!hasDirection) return FALSE;
  if (value == -1) return TRUE;
  if (item->IsKindOf(RUNTIME_CLASS(CStringItem)))
    static_cast<CStringItem*>(item)->SetDirection(value);
  else if (item->IsKindOf(RUNTIME_CLASS(CMacroStringItem)))
    static_cast<CMacroStringItem*>(item)->SetDirection(value);
  else
    AsPicture(item)->SetRotation(value);
  return TRUE;
}
