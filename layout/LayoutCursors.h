#pragma once
// The layout page's cursor resources and the provider that makes them: our own 32 x 32
// monochrome pictures (black figures with a white edge), built once and kept for the provider's
// lifetime. The shell installs a provider (this one or one that forwards to it) with
// SetCursorProvider; the model loads cursors by id through LoadCursorById.
#include <map>
#include <memory>

#include "platform/gdi/Cursor.h"

enum LayoutCursorId : int {
  kCursorLineTool = 304,        // creating a line
  kCursorStringTool = 305,      // creating a string
  kCursorFrameTool = 306,       // creating a photo frame
  kCursorBackgroundTool = 307,  // creating a background picture
  kCursorSelectTool = 308,      // selecting, rubber band
  kCursorMove = 309,            // four-way arrows
  kCursorSizeNS = 310,          // up-down arrow
  kCursorSizeWE = 311,          // left-right arrow
  kCursorSizeNWSE = 312,        // diagonal, top-left to bottom-right
  kCursorSizeNESW = 313,        // diagonal, top-right to bottom-left
};

// The cursor resource of an item hit code (1 body, 2..9 handle 0..7 + 2); 0 for any other code.
int CursorIdForHitCode(int hitCode);

class LayoutCursorProvider : public CursorProvider {
 public:
  LayoutCursorProvider();
  ~LayoutCursorProvider() override;
  LayoutCursorProvider(const LayoutCursorProvider&) = delete;
  LayoutCursorProvider& operator=(const LayoutCursorProvider&) = delete;

  // Ids 304 to 313; null for any other id.
  HCURSOR LoadCursorResource(int id) override;

 private:
  std::map<int, std::unique_ptr<Cursor>> m_cursors;
};
