// Checks run before a layout is saved, exported or printed; line and frame numbers; items by
// position; the aspect query of the photo-frame menu.
#include <bitset>
#include <vector>

#include "foundation/MessageFormat.h"
#include "foundation/Units.h"
#include "layout/InsertImageFrameItem.h"
#include "layout/LayoutManager.h"
#include "layout/LineItem.h"
#include "layout/MacroStringItem.h"
#include "layout/StringItem.h"
#include "platform/Geometry.h"

namespace {

// The string renderer's export limits, per side in dots.
constexpr int kMinStringSide = 160;
constexpr int kMaxStringSide = 4095;
// Line and frame numbers run from 1 to this.
constexpr int kLastNumber = 65534;

// The side limits apply after fitting, not to the rectangle as given. One with a side over 4095 is
// fitted to the maximum and must keep both sides at 160 or more. If the fit keeps proportions,
// 8190 x 200 becomes 4095 x 100 and is refused.
bool RendersAtExportSize(const RECT& r) {
  const int w = r.right - r.left, h = r.bottom - r.top;
  // Nothing of a rectangle without area can be rendered.
  if (w <= 0 || h <= 0) return false;
  RECT fitted;
  if (w > kMaxStringSide || h > kMaxStringSide) {
    CalcFitRect(&fitted, w, h, kMaxStringSide, kMaxStringSide, TRUE, nullptr);
    return RectWidth(fitted) >= kMinStringSide && RectHeight(fitted) >= kMinStringSide;
  }
  // Reached only when neither side exceeds the maximum, so fitting up to 160 is the one way the
  // long side can outgrow it: 100 x 3000 would become 160 x 4800.
  if (w < kMinStringSide || h < kMinStringSide) {
    CalcFitRect(&fitted, w, h, kMinStringSide, kMinStringSide, FALSE, nullptr);
    return RectWidth(fitted) <= kMaxStringSide && RectHeight(fitted) <= kMaxStringSide;
  }
  return true;
}

// A photo frame without picture, or a macro text whose frame is missing or has none.
bool IsEmptyPlaceholder(const CLayoutItem& item) {
  if (const auto* frame = dynamic_cast<const CInsertImageFrameItem*>(&item))
    return frame->GetImagePath().empty();
  if (const auto* macro = dynamic_cast<const CMacroStringItem*>(&item))
    return !macro->GetLinkedFrame() || macro->GetLinkedFrame()->GetImagePath().empty();
  return false;
}

// The lowest number 1..65534 not in taken; 0 when all are.
int LowestFree(const std::bitset<kLastNumber + 1>& taken) {
  // Scanning upward fills gaps first: with 1, 2 and 4 taken the result is 3.
  for (int n = 1; n <= kLastNumber; ++n)
    if (!taken[n]) return n;
  return 0;
}

}  // namespace

// Hidden texts are not measured, and a layout without visible texts passes.
BOOL CLayoutManager::CheckStringItemSizes() const {
  for (const auto& item : m_itemList) {
    const auto* text = dynamic_cast<const CStringItem*>(item.get());
    if (!text || !text->IsVisible()) continue;
    if (!RendersAtExportSize(text->GetRect(FALSE))) return FALSE;
  }
  return TRUE;
}

// Returns -1 for an empty list, for no visible item (0 equals 0) and when every visible item is a
// placeholder. Otherwise placeholders are counted too: two texts and one empty frame give 3.
int CLayoutManager::CountPrintableItems() const {
  if (m_itemList.empty()) return -1;
  int visible = 0, placeholders = 0;
  for (const auto& item : m_itemList) {
    if (!item || !item->IsVisible()) continue;
    ++visible;
    if (IsEmptyPlaceholder(*item)) ++placeholders;
  }
  return visible == placeholders ? -1 : visible;
}

// Index 0 is the head of the list, the item drawn last and so in front. Past the end the result is
// null.
CLayoutItem* CLayoutManager::GetItemAt(int index) const {
  if (index < 0) return nullptr;
  for (const auto& item : m_itemList)
    if (index-- == 0) return item.get();
  return nullptr;
}

// The inverse of GetItemAt. A null argument gives -1 and an item not in this list -2, so callers
// must test for a negative value, not just for -1.
int CLayoutManager::GetItemIndex(const CLayoutItem* item) const {
  if (!item) return -1;
  int index = 0;
  for (const auto& owned : m_itemList) {
    if (owned.get() == item) return index;
    ++index;
  }
  return -2;
}

USHORT CLayoutManager::GetNextLineNumber() const {
  std::bitset<kLastNumber + 1> taken;
  for (const auto& item : m_itemList)
    if (const auto* line = dynamic_cast<const CLineItem*>(item.get())) {
      // Paste stores the number as a SHORT, so those above 32767 are negative there; the cast
      // brings them back, -25536 as 40000.
      const int n = static_cast<USHORT>(line->GetNumber());
      if (n >= 1 && n <= kLastNumber) taken[n] = true;
    }
  return static_cast<USHORT>(LowestFree(taken));
}

int CLayoutManager::GetNextFrameNumber() const {
  std::bitset<kLastNumber + 1> taken;
  for (const auto& item : m_itemList)
    if (const auto* frame = dynamic_cast<const CInsertImageFrameItem*>(item.get())) {
      // Hidden frames count as well, and frames sharing a number occupy one slot. Numbers outside
      // the range must be skipped, as they would index past the bitset.
      const int n = frame->GetFrameNumber();
      if (n >= 1 && n <= kLastNumber) taken[n] = true;
    }
  return LowestFree(taken);
}

// Closes gaps by lowering numbers, never raising one; frames that share a number go on sharing it.
// Frames 2, 5, 5, 9 become 1, 2, 2, 3. With visibleOnly and a hidden frame 2, visible 3 and 5
// become 1 and 3. Returns TRUE only when a number changed.
BOOL CLayoutManager::RenumberFrames(BOOL visibleOnly) {
  // The frames to renumber, and the numbers the others keep (only with visibleOnly), which a
  // renumbered frame must not take.
  std::vector<CInsertImageFrameItem*> frames;
  std::bitset<kLastNumber + 2> kept;
  for (const auto& item : m_itemList) {
    auto* frame = dynamic_cast<CInsertImageFrameItem*>(item.get());
    if (!frame) continue;
    if (visibleOnly && !frame->IsVisible()) {
      const int n = frame->GetFrameNumber();
      if (n >= 1 && n <= kLastNumber) kept[n] = true;
      continue;
    }
    frames.push_back(frame);
  }
  auto nextFree = [&](int j) {
    while (j <= kLastNumber && kept[j]) ++j;
    return j;
  };

  size_t processed = 0;
  int j = nextFree(1);
  bool lowered = false;
  // Old numbers are taken in ascending order. A lowered frame gets a number below n, so no later
  // pass meets it again.
  for (int n = 1; n <= kLastNumber && processed < frames.size(); ++n) {
    bool any = false;
    for (CInsertImageFrameItem* frame : frames) {
      if (frame->GetFrameNumber() != n) continue;
      ++processed;
      any = true;
      if (j < n) {
        frame->SetFrameNumber(j);
        frame->m_name = FormatLocalizedText(m_strFrameNameFormat, {j});
        lowered = true;
      }
    }
    // The target moves on once per old number in use, not once per frame, which keeps sharers
    // together.
    if (any) j = nextFree(j + 1);
  }
  return lowered ? TRUE : FALSE;
}

// Codes 0 and 1 count as the same choice, as do 2 and 3. Selected frames with 0 and 1 both match
// code 1, but one more with 2 makes the answer FALSE, as does having no frame selected.
BOOL CLayoutManager::IsSelectedAspectRatio(int code) const {
  auto family = [](int c) { return c == 0 || c == 1 ? 0 : c == 2 || c == 3 ? 2 : c; };
  bool any = false;
  for (const auto& item : m_itemList) {
    const auto* frame = dynamic_cast<const CInsertImageFrameItem*>(item.get());
    if (!frame || !frame->IsSelected()) continue;
    if (family(frame->GetAspectRatio()) != family(code)) return FALSE;
    any = true;
  }
  return any ? TRUE : FALSE;
}
