/*
 * Turns layout items into the private clipboard stream and back. A writer sends the counts and
 * then one record per item; a reader takes the counts first, because the record reader loops on
 * them and compares its own tally with them at the end. Each record opens with a kind code, which
 * picks the class to create before that object loads the rest itself. Loaded items must also pass
 * range checks before the caller receives them.
 */
#include "layout/LayoutClipboardStream.h"

#include <cstdlib>

#include "layout/BackgroundImageFrameItem.h"
#include "layout/InsertImageFrameItem.h"
#include "layout/LineItem.h"
#include "layout/MacroStringItem.h"
#include "layout/StringItem.h"
#include "platform/Archive.h"

namespace {

// The smallest record: a kind code and an item record with an empty one-line name.
constexpr std::size_t kMinRecordBytes = 4 + 6 * 4 + 2 * 4 + 1 + 3 * 4;

// Compares against both bounds instead of taking an absolute value, which would overflow for the
// smallest LONG.
bool InRange(LONG v, LONG bound) { return v >= -bound && v <= bound; }

bool PlausibleRect(const RECT& r) {
  return InRange(r.left, kMaxClipboardCoordinate) && InRange(r.top, kMaxClipboardCoordinate) &&
         InRange(r.right, kMaxClipboardCoordinate) && InRange(r.bottom, kMaxClipboardCoordinate);
}

// An unknown kind gives null, which the record reader treats as a refusal of the stream.
std::unique_ptr<CLayoutItem> NewItemOfKind(std::int32_t kind) {
  switch (kind) {
    case kClipboardLine: return std::make_unique<CLineItem>();
    case kClipboardString: return std::make_unique<CStringItem>();
    case kClipboardBackground: return std::make_unique<CBackgroundImageFrameItem>();
    case kClipboardFrame: return std::make_unique<CInsertImageFrameItem>();
    default: return nullptr;
  }
}

}  // namespace

int GetLayoutClipboardKind(const CLayoutItem& item) {
  // Tested first, so that a macro text which also passes the string cast below is still refused.
  if (dynamic_cast<const CMacroStringItem*>(&item)) return -1;
  if (dynamic_cast<const CLineItem*>(&item)) return kClipboardLine;
  if (dynamic_cast<const CStringItem*>(&item)) return kClipboardString;
  if (dynamic_cast<const CBackgroundImageFrameItem*>(&item)) return kClipboardBackground;
  if (dynamic_cast<const CInsertImageFrameItem*>(&item)) return kClipboardFrame;
  return -1;
}

void WriteLayoutClipboardCounts(CArchive& archive, const LayoutClipboardCounts& counts) {
  archive.WriteInt32(counts.items);
  archive.WriteInt32(counts.lines);
  archive.WriteInt32(counts.others);
  archive.WriteInt32(counts.frames);
}

BOOL WriteLayoutClipboardRecord(CArchive& archive, CLayoutItem& item) {
  const int kind = GetLayoutClipboardKind(item);
  if (kind < 0 || !archive.IsStoring()) return FALSE;
  // Built aside: a record that fails half-way leaves the stream as it was.
  CArchive record;
  record.WriteInt32(kind);
  if (!item.Serialize(record)) return FALSE;
  // The item's bytes reach the caller's archive in this single call, once the whole record exists.
  return archive.WriteBytes(record.GetBytes().data(), record.GetBytes().size()) ? TRUE : FALSE;
}

BOOL ReadLayoutClipboardCounts(CArchive& archive, LayoutClipboardCounts* counts) {
  if (!counts) return FALSE;
  LayoutClipboardCounts c;
  if (!archive.ReadInt32(&c.items) || !archive.ReadInt32(&c.lines) ||
      !archive.ReadInt32(&c.others) || !archive.ReadInt32(&c.frames))
    return FALSE;
  if (c.items < 0 || c.lines < 0 || c.others < 0 || c.frames < 0) return FALSE;
  if (static_cast<std::int64_t>(c.lines) + c.others != c.items || c.frames > c.others) return FALSE;
  // Dividing avoids an overflowing product. The smallest record is 49 bytes, so 100 bytes left
  // allow 100 / 49 = 2 items and a count of 3 is refused before anything is created.
  if (static_cast<std::size_t>(c.items) > archive.BytesLeft() / kMinRecordBytes) return FALSE;
  *counts = c;
  return TRUE;
}

BOOL IsPlausibleClipboardItem(const CLayoutItem& item) {
  if (!PlausibleRect(item.GetRect(FALSE))) return FALSE;
  // A line needs a width of at least 1, on top of the rectangle test that applies to every kind.
  if (const auto* line = dynamic_cast<const CLineItem*>(&item))
    return line->GetWidth(FALSE) >= 1 && line->GetWidth(FALSE) <= kMaxClipboardCoordinate;
  if (const auto* text = dynamic_cast<const CStringItem*>(&item)) {
    LOGFONT font;
    if (!text->GetLogFont(&font)) return FALSE;
    const POINT shadow = text->GetShadowOffset();
    return InRange(font.lfHeight, kMaxClipboardFontHeight) &&
           InRange(shadow.x, kMaxClipboardCoordinate) && InRange(shadow.y, kMaxClipboardCoordinate);
  }
  if (const auto* picture = dynamic_cast<const CImageFrameItem*>(&item)) {
    const SIZE size = picture->GetImageSize();
    // What a frame file holds of a picture: a pasted one must save to a file that opens again.
    const bool kept = picture->GetRotation() >= 0 && picture->GetRotation() <= kMaxFrameRotation &&
                      picture->GetPlacement() >= 0 && picture->GetPlacement() <= kMaxFramePlacement &&
                      picture->GetPictureCode() >= 0 && picture->GetPictureCode() <= kMaxFramePictureCode;
    return kept && PlausibleRect(picture->GetUsedRange()) && size.cx <= kMaxClipboardCoordinate &&
           size.cy <= kMaxClipboardCoordinate;
  }
  return TRUE;
}

BOOL ReadLayoutClipboardRecords(CArchive& archive, const LayoutClipboardCounts& counts,
                                std::vector<std::unique_ptr<CLayoutItem>>* out) {
  if (!out) return FALSE;
  out->clear();
  // Items collect here first; an early return destroys those already read and leaves out empty.
  std::vector<std::unique_ptr<CLayoutItem>> items;
  std::int32_t lines = 0, others = 0, frames = 0;
  for (std::int32_t i = 0; i < counts.items; ++i) {
    std::int32_t kind = -1;
    if (!archive.ReadInt32(&kind)) return FALSE;
    std::unique_ptr<CLayoutItem> item = NewItemOfKind(kind);
    // The order matters: the range checks look at values that exist only after Serialize has
    // loaded them.
    if (!item || !item->Serialize(archive) || !IsPlausibleClipboardItem(*item)) return FALSE;
    if (kind == kClipboardLine) {
      ++lines;
    } else {
      ++others;
      if (kind == kClipboardFrame) ++frames;
    }
    items.push_back(std::move(item));
  }
  // The limits were judged from the counts, so the records must be what they announced.
  if (lines != counts.lines || others != counts.others || frames != counts.frames) return FALSE;
  *out = std::move(items);
  return TRUE;
}
