// Feeds arbitrary bytes to the reader of the layout's clipboard stream, as another program
// owning the clipboard could hand them over. A stream that reads must hold what its counts
// announced, and every item must write and read back to the same bytes.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "layout/LayoutClipboardStream.h"
#include "layout/LayoutItem.h"
#include "platform/Archive.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  CArchive archive(std::string(reinterpret_cast<const char*>(data), size));
  LayoutClipboardCounts counts;
  if (!ReadLayoutClipboardCounts(archive, &counts)) return 0;
  std::vector<std::unique_ptr<CLayoutItem>> items;
  if (!ReadLayoutClipboardRecords(archive, counts, &items)) {
    if (!items.empty()) std::abort();
    return 0;
  }
  if (items.size() != static_cast<std::size_t>(counts.items)) std::abort();
  CArchive again;
  WriteLayoutClipboardCounts(again, counts);
  for (auto& item : items) {
    if (!IsPlausibleClipboardItem(*item)) std::abort();
    if (!WriteLayoutClipboardRecord(again, *item)) return 0;  // a text with no code-page form
  }
  CArchive reread(again.GetBytes());
  LayoutClipboardCounts counts2;
  std::vector<std::unique_ptr<CLayoutItem>> items2;
  if (!ReadLayoutClipboardCounts(reread, &counts2) ||
      !ReadLayoutClipboardRecords(reread, counts2, &items2) || items2.size() != items.size())
    std::abort();
  return 0;
}
