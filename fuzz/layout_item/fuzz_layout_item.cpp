// Feeds arbitrary bytes to the archive readers of the layout items, as pasted clipboard data
// would reach them. An item that reads must write, read back and write again to the same bytes.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "layout/BackgroundImageFrameItem.h"
#include "layout/InsertImageFrameItem.h"
#include "layout/LayoutItem.h"
#include "layout/LineItem.h"
#include "layout/MacroStringItem.h"
#include "layout/StringItem.h"
#include "platform/Archive.h"

namespace {

template <typename Item>
void RoundTrip(const std::string& bytes) {
  Item item;
  CArchive load(bytes);
  if (!item.Serialize(load)) return;
  CArchive first;
  if (!item.Serialize(first)) return;  // a name may hold text with no code page form
  Item again;
  CArchive reload(first.GetBytes());
  if (!again.Serialize(reload) || reload.BytesLeft() != 0) std::abort();
  CArchive second;
  if (!again.Serialize(second) || second.GetBytes() != first.GetBytes()) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  RoundTrip<CLayoutItem>(bytes);
  RoundTrip<CLineItem>(bytes);
  RoundTrip<CStringItem>(bytes);
  RoundTrip<CMacroStringItem>(bytes);
  // Picture records name clip files; paths outside the clip folder are refused before any read.
  RoundTrip<CBackgroundImageFrameItem>(bytes);
  RoundTrip<CInsertImageFrameItem>(bytes);
  return 0;
}
