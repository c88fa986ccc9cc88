// Pastes arbitrary clipboard streams into a page, as another program owning the clipboard could
// hand them over (fuzz_layout_actions pastes only what the page itself copied). After each paste:
// - limits: a stream whose counts would take the page past its 20 lines or 20 other items
//   pastes nothing, and no paste ever does;
// - a stream reads exactly when it keeps to its layout and stated bounds (a reading of the
//   target's own, fuzz/LayoutRecordFields.h); one that does not read pastes nothing; one that
//   does adds its items in front, in the stream's order, and leaves the items there were as
//   they were;
// - fitting: every pasted item is visible and lies inside the printable area; an item that lay
//   inside already keeps its place;
// - numbering: pasted lines take numbers no line of the page has; pasted frames numbered from
//   the first free number on take the numbers from it on in the order of their old numbers
//   (frames that shared one share the new one), the others keep theirs;
// - naming: a pasted line is named after its own number, a renumbered frame after its new one;
// - widths: a fitted line's width follows from its thickness once fitted, any other's is its
//   record's;
// - every other value a pasted item holds is its record's (a reading of the records of the
//   target's own, fuzz/LayoutRecordFields.h);
// - undo takes the page back to what it was before the paste, and undo again brings the paste
//   back.
//
// Input: paper, direction and margin bytes, then streams, each a two-byte length and its bytes.
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "fuzz/ClipFiles.h"
#include "fuzz/LayoutRecordFields.h"
#include "fuzz/PageFields.h"
#include "fuzz/Refusal.h"
#include "fuzz/ScratchFolder.h"
#include "layout/InsertImageFrameItem.h"
#include "layout/LayoutClipboardStream.h"
#include "layout/LayoutManager.h"
#include "layout/LineItem.h"
#include "layout/MacroStringItem.h"
#include "platform/Archive.h"
#include "platform/Fs.h"
#include "platform/Geometry.h"
#include "tests/foundation/FakeFoundationServices.h"
#include "tests/foundation/FakeModalServices.h"
#include "tests/layout/FakeLayoutServices.h"
#include "tests/layout/MemoryClipboard.h"
#include "tests/layout/PageCheck.h"

namespace {

constexpr int kMostLines = 20, kMostOthers = 20;

[[noreturn]] void Fail(const std::string& what) {
  std::fprintf(stderr, "fuzz_layout_paste: %s\n", what.c_str());
  __builtin_trap();
}

using pagefields::Snapshot;

void CheckSound(const CLayoutManager& m, const char* when) {
  const std::string fault = pagetest::PageFault(m);
  if (!fault.empty()) Fail(std::string(when) + ": " + fault);
}

// The lines and the other items the limits count (photo-information texts count as neither).
std::pair<int, int> Counted(const CLayoutManager& m) {
  int lines = 0, others = 0;
  for (const auto& item : m.m_itemList) {
    if (dynamic_cast<const CMacroStringItem*>(item.get())) continue;
    (dynamic_cast<const CLineItem*>(item.get()) ? lines : others) += 1;
  }
  return {lines, others};
}

// A record of the stream: its kind and where its bytes lie.
struct Record {
  layoutrecord::Kind kind;
  std::size_t from, to;
};

// The values a paste may change: the place (fitting), the number it gives lines and renumbered
// frames, the selection and visibility it sets, and the zoom and orientation of the page the
// item joins. A line's and a renumbered frame's name and a fitted line's width are the paste's
// too, and are compared with what it must give them (named); so is a picture's code, always 4.
bool PasteSets(const std::string& field, bool named, bool fitted) {
  static const std::set<std::string> members = {"m_rect",        "m_selected", "m_visible", "m_number",
                                                "m_frameNumber", "m_zoom",     "m_orientation"};
  const std::string member = field.substr(0, field.find('.'));
  return members.count(member) > 0 || (named && member == "m_name") || (fitted && member == "m_width");
}

void CheckValuesKept(const Record& record, const CLayoutItem& item, const std::string& bytes, bool named,
                     bool fitted) {
  layoutrecord::Reader in(bytes, record.from);
  const std::optional<fieldlist::Flat> held = layoutrecord::RecordValues(record.kind, in);
  const fieldlist::Flat kept = layoutrecord::KeptValues(item);
  if (!held || held->size() != kept.size()) Fail("a pasted item keeps other values than its record holds");
  for (std::size_t i = 0; i < kept.size(); ++i) {
    if (kept[i].first != (*held)[i].first) Fail("a pasted item's " + kept[i].first + " is not its record's");
    if (PasteSets(kept[i].first, named, fitted) || kept[i] == (*held)[i]) continue;
    // Every picture item carries code 4, whatever code the stream's record held.
    if (kept[i].first == "m_pictureCode" && kept[i].second == "4") continue;
    Fail("a pasted item's " + kept[i].first + " " + (*held)[i].second + " became " + kept[i].second);
  }
}

// A record's item as read, before the paste places it: its bounds (a line's widened by its
// stroke) and, for a line, its axis.
struct ReadItem {
  RECT bounds{};
  bool line = false;
  bool vertical = false;
};

// The widths a fitted line may be given: its bounds shrunk into the printable area with their
// aspect kept give its new thickness t across its axis (within a dot of rounding either way),
// and the width is (t + 1) / 5 * 5, at least 1.
std::set<int> FittedWidths(const ReadItem& read, const RECT& printable) {
  const double w = read.bounds.right - read.bounds.left, h = read.bounds.bottom - read.bounds.top;
  const double pw = printable.right - printable.left, ph = printable.bottom - printable.top;
  double scale = 1;
  if (w > pw || h > ph) scale = std::min(w > 0 ? pw / w : 1e300, h > 0 ? ph / h : 1e300);
  const double thickness = (read.vertical ? w : h) * scale;
  std::set<int> widths;
  for (long t = static_cast<long>(std::floor(thickness)) - 1; t <= static_cast<long>(std::ceil(thickness)) + 1; ++t) {
    widths.insert(static_cast<int>(std::max<long>((t + 1) / 5 * 5, 1)));
  }
  return widths;
}

class Paster {
 public:
  Paster(int paper, int direction, int margin) : localize_(fs::FromNativePath(ZUF_SOURCE_ROOT "/res/Localize.ini")) {
    services_.view = &view_;
    services_.mainFrame = TRUE;
    services_.mainWindow = TRUE;
    services_.layoutManager = &m_;
    m_.m_strLineNameFormat = "Line %d";
    m_.m_strFrameNameFormat = "Frame %d";
    if (!m_.SetupPaper(paper == 11 ? 3 : paper, direction, margin, 3000, FALSE)) abort();
  }

  void Paste(const std::string& input) {
    const std::string bytes = clipfiles::WithClipFiles(input);
    clipboard_.SetData(bytes);
    const std::vector<std::string> before = Snapshot(m_);
    const auto [lines, others] = Counted(m_);
    const int firstFree = m_.GetNextFrameNumber();
    std::set<int> oldLineNumbers;
    for (const auto& item : m_.m_itemList) {
      if (const auto* l = dynamic_cast<const CLineItem*>(item.get())) oldLineNumbers.insert(l->GetNumber());
    }

    // What the stream holds, by the stream reader (fuzz_layout_clipboard checks it against the
    // records) and the records' own reading.
    CArchive archive(bytes);
    LayoutClipboardCounts counts;
    std::vector<std::unique_ptr<CLayoutItem>> read;
    const bool countsRead = ReadLayoutClipboardCounts(archive, &counts);
    const bool overLimit = countsRead && (counts.lines + lines > kMostLines || counts.others + others > kMostOthers);
    const bool recordsRead = countsRead && !overLimit && ReadLayoutClipboardRecords(archive, counts, &read);
    // Whether it reads, by the stream's layout and stated bounds.
    const layoutrecord::Stream verdict = layoutrecord::StreamVerdict(bytes);
    if (!recordsRead && !overLimit && verdict == layoutrecord::Stream::kReads) {
      fuzzrefusal::Refused("fuzz_layout_paste", "the clipboard stream's reading", "FALSE");
    }
    if (recordsRead && verdict == layoutrecord::Stream::kRefused) Fail("a stream past its layout or stated bounds read");
    std::vector<Record> records;
    std::vector<int> oldFrameNumbers;  // of the records, in stream order (0 for no frame)
    std::vector<ReadItem> readItems;   // in stream order
    for (std::size_t i = 0, at = 16; recordsRead && i < read.size(); ++i) {
      static const layoutrecord::Kind kinds[] = {layoutrecord::Kind::kLine, layoutrecord::Kind::kString,
                                                 layoutrecord::Kind::kBackground, layoutrecord::Kind::kFrame};
      const int code = GetLayoutClipboardKind(*read[i]);
      layoutrecord::Reader in(bytes, at + 4);
      if (code < 0 || code > 3 || !layoutrecord::RecordValues(kinds[code], in)) Fail("a stream read with a record that is not whole");
      records.push_back({kinds[code], at + 4, in.At()});
      const auto* frame = dynamic_cast<const CInsertImageFrameItem*>(read[i].get());
      oldFrameNumbers.push_back(frame ? frame->GetFrameNumber() : 0);
      const auto* asLine = dynamic_cast<const CLineItem*>(read[i].get());
      readItems.push_back({CLayoutManager::GetItemBounds(*read[i]), asLine != nullptr, asLine && asLine->IsVertical()});
      at = in.At();
    }
    read.clear();  // their working copies go with them

    m_.Paste();
    CheckSound(m_, "after the paste");
    const std::vector<std::string> after = Snapshot(m_);
    const auto [linesNow, othersNow] = Counted(m_);
    if (linesNow > std::max(lines, kMostLines) || othersNow > std::max(others, kMostOthers)) {
      Fail("a paste took the page past its limits");
    }
    if (!recordsRead || records.empty()) {
      if (after != before) Fail(overLimit ? "a paste past the limits pasted" : "a stream that does not read pasted");
      return;
    }
    const std::size_t added = records.size();
    if (after.size() != before.size() + added) Fail("a paste did not add every record it read");
    if (!std::equal(before.begin(), before.end(), after.begin() + static_cast<std::ptrdiff_t>(added))) {
      Fail("a paste changed the items there were");
    }

    const RECT printable = m_.GetPrintableRect();
    const RECT grown{printable.left, printable.top, printable.right + 1, printable.bottom + 1};
    // Each pasted line, in stream order, takes the lowest number from 1 on that no line has.
    std::vector<int> newLineNumbers(added, 0);
    {
      std::set<int> taken;
      for (int n : oldLineNumbers) taken.insert(static_cast<USHORT>(n));
      for (std::size_t r = 0; r < added; ++r) {
        if (records[r].kind != layoutrecord::Kind::kLine) continue;
        int n = 1;
        while (taken.count(n)) ++n;
        taken.insert(n);
        newLineNumbers[r] = n;
      }
    }
    std::set<int> lineNumbers = oldLineNumbers;
    std::set<int> renumberedOld;
    for (int n : oldFrameNumbers) {
      if (n >= firstFree) renumberedOld.insert(n);
    }
    for (std::size_t i = 0; i < added; ++i) {
      // The front item is the stream's last record.
      const std::size_t r = added - 1 - i;
      const CLayoutItem& item = *m_.GetItemAt(static_cast<int>(i));
      RECT bounds0 = readItems[r].bounds;
      if (bounds0.right < bounds0.left) std::swap(bounds0.left, bounds0.right);
      if (bounds0.bottom < bounds0.top) std::swap(bounds0.top, bounds0.bottom);
      readItems[r].bounds = bounds0;
      const bool fitted = !PtInRect(&grown, POINT{bounds0.left, bounds0.top}) ||
                          !PtInRect(&grown, POINT{bounds0.right, bounds0.bottom});
      const bool renumbered = oldFrameNumbers[r] != 0 && oldFrameNumbers[r] >= firstFree;
      CheckValuesKept(records[r], item, bytes, readItems[r].line || renumbered, readItems[r].line && fitted);
      const RECT bounds = CLayoutManager::GetItemBounds(item);
      if (!item.IsVisible()) Fail("a pasted item is not visible");
      if (!PtInRect(&grown, POINT{bounds.left, bounds.top}) || !PtInRect(&grown, POINT{bounds.right, bounds.bottom})) {
        Fail("a pasted item sticks out of the printable area: " + layoutrecord::RectText(bounds));
      }
      layoutrecord::Reader in(bytes, records[r].from);
      const fieldlist::Flat held = *layoutrecord::RecordValues(records[r].kind, in);
      const auto value = [&](const char* field) { return static_cast<LONG>(std::stol(layoutrecord::ValueOf(held, field))); };
      const auto* line = dynamic_cast<const CLineItem*>(&item);
      if (line && !lineNumbers.insert(line->GetNumber()).second) Fail("a pasted line takes a number the page has");
      if (line) {
        const int want = newLineNumbers[r];
        if (static_cast<USHORT>(line->GetNumber()) != want || line->m_name != "Line " + std::to_string(want)) {
          Fail("pasted line " + std::to_string(r) + " is number " + std::to_string(line->GetNumber()) + " named '" +
               line->m_name + "', number " + std::to_string(want) + " expected");
        }
        if (fitted) {
          const std::set<int> widths = FittedWidths(readItems[r], printable);
          if (!widths.count(line->GetWidth(FALSE))) {
            Fail("a fitted line's width became " + std::to_string(line->GetWidth(FALSE)) + ", from " +
                 std::to_string(*widths.begin()) + " to " + std::to_string(*widths.rbegin()) + " expected");
          }
        }
      }
      if (const auto* frame = dynamic_cast<const CInsertImageFrameItem*>(&item)) {
        const int old = oldFrameNumbers[r];
        const int want = old < firstFree
                             ? old
                             : firstFree + static_cast<int>(std::distance(renumberedOld.begin(), renumberedOld.find(old)));
        if (frame->GetFrameNumber() != want) {
          Fail("pasted frame " + std::to_string(old) + " became " + std::to_string(frame->GetFrameNumber()) +
               " instead of " + std::to_string(want));
        }
        if (old >= firstFree && frame->m_name != "Frame " + std::to_string(want)) {
          Fail("renumbered frame " + std::to_string(want) + " is named '" + frame->m_name + "'");
        }
      }
      // An item that lay inside keeps its place (a line's stroke aside, which its width widens).
      const RECT place{value("m_rect.left"), value("m_rect.top"), value("m_rect.right"), value("m_rect.bottom")};
      if (!line && PtInRect(&grown, POINT{place.left, place.top}) &&
          PtInRect(&grown, POINT{place.right, place.bottom}) && !(item.GetRect(FALSE) == place)) {
        Fail("a pasted item that lay inside was moved");
      }
    }

    if (!m_.Undo()) Fail("a paste left nothing to undo");
    CheckSound(m_, "after the paste's undo");
    if (Snapshot(m_) != before) Fail("undoing a paste did not give back the page before it");
    if (!m_.Undo()) Fail("an undone paste left nothing to redo");
    CheckSound(m_, "after the paste's redo");
    if (Snapshot(m_) != after) Fail("redoing a paste did not give back the pasted page");
  }

 private:
  FakeFoundationServices localize_;
  FakeModalServices modal_;
  FakeLayoutServices services_;
  pagetest::MemoryClipboard clipboard_;
  RecordingView view_;
  CLayoutManager m_;
};

}  // namespace

// The font library keeps its configuration for the life of the process.
extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig\n"; }

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  // The working copies of pasted pictures and the clip files go to a folder of the run's own.
  const std::string& root = fuzzscratch::Folder("fuzz_layout_paste");
  setenv("TMPDIR", root.c_str(), 1);
  setenv("XDG_RUNTIME_DIR", root.c_str(), 1);
  setenv("QT_QPA_PLATFORM", "offscreen", 1);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 3) return 0;
  Paster page(data[0] % 25, data[1] & 1, data[2] % 7);
  for (std::size_t at = 3; at + 2 <= size;) {
    const std::size_t length = std::min<std::size_t>(data[at] << 8 | data[at + 1], size - at - 2);
    page.Paste(std::string(reinterpret_cast<const char*>(data) + at + 2, length));
    at += 2 + length;
  }
  return 0;
}
