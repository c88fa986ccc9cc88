#pragma once
// The page of a document as the save-cut tests compare it, one line per item: "<kind> <left>
// <top> <right> <bottom> <size:hash of the picture's working copy>". The stand-in that is cut
// and the test that opens the frame again after it tell a page the same way.
#include <string>
#include <vector>

#include "app/ZUFEditorDoc.h"
#include "layout/ImageFrameItem.h"
#include "layout/InsertImageFrameItem.h"
#include "layout/LayoutManager.h"
#include "platform/Fs.h"

namespace savecut {

inline std::string FileHash(const std::string& native) {
  std::string bytes;
  if (!fs::ReadFileBytes(fs::FromNativePath(native), &bytes)) return "-";
  unsigned long long h = 14695981039346656037ull;
  for (unsigned char c : bytes) h = (h ^ c) * 1099511628211ull;
  return std::to_string(bytes.size()) + ":" + std::to_string(h);
}

inline std::vector<std::string> PageItems(CZUFEditorDoc* doc) {
  std::vector<std::string> items;
  CLayoutManager* layout = doc ? doc->GetLayoutManager() : nullptr;
  if (!layout) return items;
  for (int i = 0; CLayoutItem* item = layout->GetItemAt(i); ++i) {
    const RECT r = item->GetRect(FALSE);
    auto* picture = dynamic_cast<CImageFrameItem*>(item);
    const char* kind = dynamic_cast<CInsertImageFrameItem*>(item) ? "frame" : picture ? "background" : "other";
    const std::string work = picture && !picture->GetImagePath().empty()
                                 ? FileHash(fs::ToNativePath(picture->GetWorkFilePath()))
                                 : std::string("-");
    items.push_back(std::string(kind) + " " + std::to_string(r.left) + " " + std::to_string(r.top) + " " +
                    std::to_string(r.right) + " " + std::to_string(r.bottom) + " " + work);
  }
  return items;
}

}  // namespace savecut
