/*
 * Carries out the conversion steps that need no template: checks that leave by exception, and work
 * on the layout as a whole. The throwing ones belong inside ReadingResult, AddingResult or
 * WritingResult, which turn an ordinary failure into a code or FALSE. Turning a rectangle reads
 * the layout's current paper, margins and orientation, so those must be set before entries are
 * placed.
 */
#include "app/ScriptConversionSteps.h"

#include "app/MainFrameLink.h"
#include "app/PaperNames.h"
#include "foundation/LocalizedMessage.h"
#include "foundation/ModalServices.h"
#include "foundation/Paths.h"

namespace scriptconversion {

void Require(bool condition) { BoolCheck(condition ? 1 : 0, 0, __FILE__, __LINE__); }

void RequireAdded(int added) {
  if (added == 3) throw 4;
  Require(added == 0);
}

CInsertImageFrameItem* FrameAfterText(CLayoutManager* layout, int before,
                                      CInsertImageFrameItem* frame) {
  // With the count unchanged no text came of the entry, and item 0 would be an older item.
  if (layout->CountItems(-1, -1, nullptr) == before) return frame;
  auto* text = dynamic_cast<CMacroStringItem*>(layout->GetItemAt(0));
  NullCheck(text, 0, __FILE__, __LINE__);
  return text->GetKind() == CMacroStringItem::kDateTime ? nullptr : frame;
}

RECT ItemRectOf(CLayoutManager* layout, const RECT& read) {
  return ScriptToItemRect(read, layout->GetOrientation(),
                          ScriptTurnHeight(layout->GetPaperDimensions(), layout->GetMargins()));
}

void ShowReadLayout(CZUFEditorDoc* doc, CLayoutManager* layout) {
  for (int i = 0; CLayoutItem* item = layout->GetItemAt(i); ++i) {
    item->SetThumbnailRect(&layout->m_rcThumbnail);
    item->SetThumbnailScale(layout->m_fThumbnailScale);
  }
  doc->RefreshViews(TRUE);
}

bool IsPaperNotOffered(const CLayoutManager& layout) {
  // The name test is needed too: IsOfferedMargin's default case accepts margins 0, 1, 2 and 5 even
  // for an unknown paper id.
  return GetPaperSizeName(layout.m_nPaperSize).empty() ||
         !scriptentry::IsOfferedMargin(layout.m_nPaperSize, layout.m_nPaperMargin);
}

void TellPaperNotOffered() {
  MainFrameLink* frame = GetMainFrameLink();
  LocalizedMessageBox(kPaperNotOfferedText, MB_ICONINFORMATION, nullptr,
                      frame ? frame->GetActiveViewWindow() : nullptr);
}

std::string RelativeTo(const std::string& folder, const std::string& name) {
  std::string out;
  Require(MakeRelativePath(&out, folder, name));
  return out;
}

}  // namespace scriptconversion
