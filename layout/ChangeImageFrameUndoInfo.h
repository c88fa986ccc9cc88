#pragma once
// The record of a change to a picture item's picture (a new picture, transparency, picture
// properties): the item in the list and a whole copy of it as it was. Undoing puts a copy of the
// former state into the list in the item's place and keeps the replaced item as the new former
// state, so the two alternate.
#include <memory>

#include "layout/UndoInfo.h"

class CImageFrameItem;

class CChangeImageFrameUndoInfo : public CUndoInfo {
  DECLARE_DYNAMIC(CChangeImageFrameUndoInfo)

 public:
  CChangeImageFrameUndoInfo();
  ~CChangeImageFrameUndoInfo() override;

  // In the manager's list, not owned.
  CImageFrameItem* m_pItem = nullptr;
  // Owned; the caller makes it (CLayoutManager::CloneItem).
  std::unique_ptr<CImageFrameItem> m_pFormer;
};
