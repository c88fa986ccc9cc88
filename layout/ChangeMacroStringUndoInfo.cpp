/*
 * Snapshots a photo frame's information settings from the live frame, while the copies of its
 * texts come ready-made from the caller and pass into the entry. AddItem must therefore run before
 * the frame is changed.
 */
#include "layout/ChangeMacroStringUndoInfo.h"

#include <new>

#include "layout/InsertImageFrameItem.h"
#include "layout/MacroStringItem.h"

IMPLEMENT_DYNAMIC(CChangeMacroStringUndoInfo, CUndoInfo)

MacroEntry::MacroEntry() = default;
MacroEntry::~MacroEntry() = default;
// The declared destructor suppresses the implicit moves, so they are named here; the unique_ptr
// members rule out copying.
MacroEntry::MacroEntry(MacroEntry&&) noexcept = default;
MacroEntry& MacroEntry::operator=(MacroEntry&&) noexcept = default;

BOOL CChangeMacroStringUndoInfo::AddItem(CInsertImageFrameItem* frame,
                                         std::unique_ptr<CMacroStringItem> date,
                                         std::unique_ptr<CMacroStringItem> exposure,
                                         std::unique_ptr<CMacroStringItem> fileName) {
  if (!frame) return FALSE;
  try {
    auto entry = std::make_unique<MacroEntry>();
    entry->frame = frame;
    // The entry owns the copies from here on, so a throw from a string copy or push_back below
    // destroys them with it.
    entry->date = std::move(date);
    entry->exposure = std::move(exposure);
    entry->fileName = std::move(fileName);
    entry->showExposureTime = frame->GetShowExposureTime();
    entry->showFNumber = frame->GetShowFNumber();
    entry->showIsoSpeed = frame->GetShowIsoSpeed();
    entry->showCameraName = frame->GetShowCameraName();
    entry->showFlash = frame->GetShowFlash();
    entry->fullPathFileName = frame->GetFullPathFileName();
    entry->fontName = frame->GetFontName();
    entry->fontFace = frame->GetFontFace();
    entry->fontSize = frame->GetFontSize();
    entry->fontColor = frame->GetFontColor();
    entry->macroInFront = frame->IsMacroInFront();
    m_entries.push_back(std::move(entry));
  } catch (const std::bad_alloc&) {
    return FALSE;
  }
  return TRUE;
}
