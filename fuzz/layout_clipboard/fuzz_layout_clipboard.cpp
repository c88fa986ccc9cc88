// Feeds arbitrary bytes to the reader of the layout's clipboard stream, as another program
// owning the clipboard could hand them over. Whether it reads is judged by the stream's layout
// and stated bounds (fuzz/LayoutRecordFields.h): a stream within them must read, one past them
// be refused. A stream that reads must hold what its counts
// announced, every item must keep the values its record holds (a reading of the records of its
// own, fuzz/LayoutRecordFields.h), and the stream the items write again must hold every value
// they keep (the same reading) and read back to as many items.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "fuzz/ClipFiles.h"
#include "fuzz/FieldList.h"
#include "fuzz/LayoutRecordFields.h"
#include "fuzz/Refusal.h"
#include "layout/LayoutClipboardStream.h"
#include "layout/LayoutItem.h"
#include "platform/Archive.h"

namespace {

[[noreturn]] void Fail(const char* what) {
  std::fprintf(stderr, "layout clipboard: %s\n", what);
  std::abort();
}

// The records one after the other from the counts on, each a kind code and the item's record:
// each the record of its item; where they end.
std::size_t CheckRecords(const std::string& bytes, const std::vector<std::unique_ptr<CLayoutItem>>& items,
                         const char* road) {
  std::size_t at = 16;
  for (const auto& item : items) {
    layoutrecord::Reader in(bytes, at);
    const std::optional<std::int32_t> code = in.Int();
    if (!code || *code != GetLayoutClipboardKind(*item)) Fail("a record became an item of another kind");
    static const layoutrecord::Kind kinds[] = {layoutrecord::Kind::kLine, layoutrecord::Kind::kString,
                                               layoutrecord::Kind::kBackground, layoutrecord::Kind::kFrame};
    const layoutrecord::Kind kind = kinds[*code];
    layoutrecord::Reader record(bytes, at + 4);
    const std::size_t end = layoutrecord::RecordValues(kind, record) ? record.At() : at + 4;
    layoutrecord::CheckKept(kind, *item, bytes, at + 4, end, road);
    at = end;
  }
  return at;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // A picture's record names clip files; ClipFiles.h puts the harness's own in.
  const std::string bytes = clipfiles::WithClipFiles(std::string(reinterpret_cast<const char*>(data), size));
  const layoutrecord::Stream verdict = layoutrecord::StreamVerdict(bytes);
  const auto refused = [&](const char* what) {
    if (verdict == layoutrecord::Stream::kReads) fuzzrefusal::Refused("layout clipboard", what, "FALSE");
    return 0;
  };
  CArchive archive(bytes);
  LayoutClipboardCounts counts;
  if (!ReadLayoutClipboardCounts(archive, &counts)) return refused("the counts' reading");
  // The four counts as the stream's first words give them.
  layoutrecord::Reader head(bytes, 0);
  LayoutClipboardCounts file;
  for (std::int32_t* count : {&file.items, &file.lines, &file.others, &file.frames}) *count = *head.Int();
  fieldlist::Compare("layout clipboard", "the counts", counts, file);
  std::vector<std::unique_ptr<CLayoutItem>> items;
  if (!ReadLayoutClipboardRecords(archive, counts, &items)) {
    if (!items.empty()) std::abort();
    return refused("the records' reading");
  }
  if (verdict == layoutrecord::Stream::kRefused) Fail("a stream past its layout or stated bounds read");
  // The items of each kind the counts announce.
  LayoutClipboardCounts kinds;
  for (const auto& item : items) {
    const int kind = GetLayoutClipboardKind(*item);
    kinds.items += 1;
    (kind == kClipboardLine ? kinds.lines : kinds.others) += 1;
    kinds.frames += kind == kClipboardFrame;
  }
  fieldlist::Compare("layout clipboard", "the items read", kinds, counts);
  // The records one after the other from the counts on, each a kind code and the item's record.
  const std::size_t end = CheckRecords(bytes, items, "read");
  if (end != bytes.size() - archive.BytesLeft()) Fail("the stream's records end elsewhere than the reader stopped");
  CArchive again;
  WriteLayoutClipboardCounts(again, counts);
  bool whole = true;
  for (auto& item : items) {
    if (!IsPlausibleClipboardItem(*item)) std::abort();
    if (!WriteLayoutClipboardRecord(again, *item)) {
      whole = false;  // a text with no code-page form
      break;
    }
  }
  if (whole) {
    if (CheckRecords(again.GetBytes(), items, "wrote") != again.GetBytes().size()) Fail("the stream written runs on");
    CArchive reread(again.GetBytes());
    LayoutClipboardCounts counts2;
    std::vector<std::unique_ptr<CLayoutItem>> items2;
    if (!ReadLayoutClipboardCounts(reread, &counts2) ||
        !ReadLayoutClipboardRecords(reread, counts2, &items2) || items2.size() != items.size())
      std::abort();
  }
  clipfiles::WithoutWrittenClipFiles(again.GetBytes());
  return 0;
}
