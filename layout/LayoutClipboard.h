#pragma once
// The system clipboard as the layout's clipboard commands use it: the bytes of the private
// layout format. The program uses the system clipboard; tests may install their own.
#include <string>

#include "platform/Types.h"

class LayoutClipboard {
 public:
  virtual ~LayoutClipboard() = default;

  // Replaces the clipboard's content with the bytes under the layout format; TRUE only when
  // the clipboard holds them afterwards.
  virtual BOOL SetData(const std::string& bytes) = 0;
  // The bytes of the layout format; FALSE (out empty) when the clipboard has none.
  virtual BOOL GetData(std::string* out) = 0;
  virtual BOOL IsDataAvailable() = 0;
  // The number of formats the clipboard holds (0 when empty).
  virtual int CountFormats() = 0;
};

// The installed clipboard, else the system clipboard (not owned).
LayoutClipboard* GetLayoutClipboard();
// Installs a clipboard (not owned); null returns to the system clipboard.
void SetLayoutClipboard(LayoutClipboard* clipboard);
