/*
 * Duplicates one layout item into a new object of its concrete kind. The runtime class of the
 * source picks the type, and the template creates it and has it copy the source. A null source, an
 * unlisted kind, a refused copy or exhausted memory all end in null, which the second overload
 * turns into FALSE.
 */
#include <new>

#include "foundation/ModalServices.h"
#include "layout/BackgroundImageFrameItem.h"
#include "layout/InsertImageFrameItem.h"
#include "layout/LayoutManager.h"
#include "layout/LineItem.h"
#include "layout/MacroStringItem.h"
#include "layout/StringItem.h"

namespace {

// A new T filled from source; null when the copy fails (a picture's working file).
template <typename T>
std::unique_ptr<CLayoutItem> CopyAs(const CLayoutItem* source) {
  auto copy = std::make_unique<T>();
  // The cast is unchecked, so T must be the class the caller has just tested with IsKindOf.
  if (!copy->CopyFrom(*static_cast<const T*>(source))) return nullptr;
  return copy;
}

}  // namespace

std::unique_ptr<CLayoutItem> CLayoutManager::CloneItem(const CLayoutItem* source) {
  if (!source) return nullptr;
  CWaitCursor wait;
  try {
    if (source->IsKindOf(RUNTIME_CLASS(CLineItem))) return CopyAs<CLineItem>(source);
    if (source->IsKindOf(RUNTIME_CLASS(CStringItem))) return CopyAs<CStringItem>(source);
    if (source->IsKindOf(RUNTIME_CLASS(CMacroStringItem))) return CopyAs<CMacroStringItem>(source);
    if (source->IsKindOf(RUNTIME_CLASS(CBackgroundImageFrameItem)))
      return CopyAs<CBackgroundImageFrameItem>(source);
    if (source->IsKindOf(RUNTIME_CLASS(CInsertImageFrameItem)))
      return CopyAs<CInsertImageFrameItem>(source);
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
  return nullptr;
}

// On success the caller owns the raw pointer; on failure *out is left untouched.
BOOL CLayoutManager::CloneItem(CLayoutItem** out, const CLayoutItem* source) {
  if (!out) return FALSE;
  std::unique_ptr<CLayoutItem> copy = CloneItem(source);
  if (!copy) return FALSE;
  *out = copy.release();
  return TRUE;
}
