#pragma once
// The record of an edit in the string dialog: every property the dialog can change, as it
// stood before.
#include <memory>
#include <string>
#include <vector>

#include "layout/UndoInfo.h"

class CStringItem;

struct StringEntry {
  CStringItem* item = nullptr;  // in the manager's list, not owned
  RECT rect;                    // unscaled
  std::string text;
  LOGFONT font;
  COLORREF textColor = 0;
  POINT shadowOffset;
  COLORREF shadowColor = 0;
  BOOL shadow = FALSE;
  COLORREF backColor = 0;
  BOOL background = FALSE;
  BOOL vertical = FALSE;
  int direction = 0;
};

class CChangeStringUndoInfo : public CUndoInfo {
  DECLARE_DYNAMIC(CChangeStringUndoInfo)

 public:
  CChangeStringUndoInfo() = default;
  ~CChangeStringUndoInfo() override = default;

  // Appends the item's twelve properties; FALSE for null or when no entry can be made.
  BOOL AddItem(CStringItem* item);

  std::vector<std::unique_ptr<StringEntry>> m_entries;
};
