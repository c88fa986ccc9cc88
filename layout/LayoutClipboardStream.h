#pragma once
// The stream the layout's clipboard format carries: four counts (items, lines, other items,
// photo frames; signed 32-bit little-endian), then one record per item from the back-most to
// the front-most: a kind code (0 line, 1 string, 2 background picture, 3 photo frame) and the
// item's own archive record. Macro texts are never written.
//
// The stream comes from outside: the readers check every count against the others and
// against the bytes left, refuse unknown kinds, and read all records before any is used, so
// one bad record refuses the whole stream.
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/Types.h"

class CArchive;
class CLayoutItem;

// The type the private clipboard format (CLayoutManager::kClipboardFormatName) travels under.
constexpr char kLayoutClipboardMimeType[] = "application/x-TRVX_LayoutManager";

enum LayoutClipboardKind : std::int32_t {
  kClipboardLine = 0,
  kClipboardString = 1,
  kClipboardBackground = 2,
  kClipboardFrame = 3,
};

struct LayoutClipboardCounts {
  std::int32_t items = 0;   // records that follow
  std::int32_t lines = 0;
  std::int32_t others = 0;  // neither lines nor macro texts
  std::int32_t frames = 0;  // photo frames, counted among the others
};

// The kind code of an item; -1 for a macro text or any kind that is not written.
int GetLayoutClipboardKind(const CLayoutItem& item);

void WriteLayoutClipboardCounts(CArchive& archive, const LayoutClipboardCounts& counts);
// The kind code and the item's record, or nothing (FALSE) when the item has no kind or its
// record cannot be written whole.
BOOL WriteLayoutClipboardRecord(CArchive& archive, CLayoutItem& item);

// FALSE unless all four counts read and agree: none negative, items = lines + others, frames
// at most others, and no more records than the bytes left could hold.
BOOL ReadLayoutClipboardCounts(CArchive& archive, LayoutClipboardCounts* counts);
// Every record the counts announce, in stream order, each read whole and plausible (see
// IsPlausibleClipboardItem); the kinds must add up to the counts. FALSE, with out empty, at
// the first record that fails.
BOOL ReadLayoutClipboardRecords(CArchive& archive, const LayoutClipboardCounts& counts,
                                std::vector<std::unique_ptr<CLayoutItem>>* out);

// Coordinates, widths and font heights far beyond any page would overflow the geometry that
// places a pasted item; such a record is refused.
constexpr LONG kMaxClipboardCoordinate = 1 << 20;
constexpr LONG kMaxClipboardFontHeight = 1 << 16;
// A picture's rotation (quarter turns, 4 automatic), placement and picture code as the frame
// files take them: a pasted picture beyond them would save a page the next open refuses.
constexpr int kMaxFrameRotation = 4;
constexpr int kMaxFramePlacement = 2;
constexpr int kMaxFramePictureCode = 8;
BOOL IsPlausibleClipboardItem(const CLayoutItem& item);
