// Feeds arbitrary bytes to the archive readers of the layout items, as pasted clipboard data
// would reach them. An item that reads must keep every value its record holds (a reading of the
// record of its own, fuzz/LayoutRecordFields.h), write a record that holds every value it keeps
// (the same reading of what it wrote), and read back and write again to the same bytes.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "fuzz/ClipFiles.h"
#include "fuzz/LayoutRecordFields.h"
#include "fuzz/Refusal.h"
#include "layout/BackgroundImageFrameItem.h"
#include "layout/InsertImageFrameItem.h"
#include "layout/LayoutItem.h"
#include "layout/LineItem.h"
#include "layout/MacroStringItem.h"
#include "layout/StringItem.h"
#include "platform/Archive.h"

namespace {

template <typename Item>
void RoundTrip(const std::string& bytes, layoutrecord::Kind kind) {
  Item item;
  CArchive load(bytes);
  if (!item.Serialize(load)) {
    // A record whose values the reading of its own takes is one to read; a picture's also needs
    // its clip files, which this reading does not judge.
    layoutrecord::Reader in(bytes, 0);
    if (kind != layoutrecord::Kind::kBackground && kind != layoutrecord::Kind::kFrame &&
        layoutrecord::RecordValues(kind, in)) {
      fuzzrefusal::Refused("fuzz_layout_item", "an item's Serialize", "FALSE");
    }
    return;
  }
  layoutrecord::CheckKept(kind, item, bytes, 0, bytes.size() - load.BytesLeft());
  CArchive first;
  if (!item.Serialize(first)) return;  // a name may hold text with no code page form
  layoutrecord::CheckKept(kind, item, first.GetBytes(), 0, first.GetBytes().size(), "wrote");
  Item again;
  CArchive reload(first.GetBytes());
  if (!again.Serialize(reload) || reload.BytesLeft() != 0) std::abort();
  CArchive second;
  if (!again.Serialize(second)) std::abort();
  // A picture's writes name clip files of their own.
  if (clipfiles::WithoutWrittenClipFiles(second.GetBytes()) != clipfiles::WithoutWrittenClipFiles(first.GetBytes()))
    std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string bytes = clipfiles::WithClipFiles(std::string(reinterpret_cast<const char*>(data), size));
  using layoutrecord::Kind;
  RoundTrip<CLayoutItem>(bytes, Kind::kLayoutItem);
  RoundTrip<CLineItem>(bytes, Kind::kLine);
  RoundTrip<CStringItem>(bytes, Kind::kString);
  RoundTrip<CMacroStringItem>(bytes, Kind::kMacro);
  // Picture records name clip files; paths outside the clip folder are refused before any read
  // (ClipFiles.h puts the harness's own in).
  RoundTrip<CBackgroundImageFrameItem>(bytes, Kind::kBackground);
  RoundTrip<CInsertImageFrameItem>(bytes, Kind::kFrame);
  return 0;
}
