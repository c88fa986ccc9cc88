/*
 * Builds each context menu in code as a bar holding one popup. LoadItemMenu creates the bar, picks
 * a builder by menu id and returns the bar, which owns nothing but entries with empty texts at
 * that point. The builders share small helpers for the edit, order, align and rotate parts. The
 * order of the append calls fixes each entry's position, and the position constants in the header
 * depend on it.
 */
#include "layout/ItemMenus.h"

namespace {


// Fills three positions, cut, copy and delete, in the order that kMixedPosCut to kMixedPosDelete
// and kFramePosCut to kFramePosDelete expect.
void AppendEditEntries(Menu* m) {
  m->AppendItem(kCmdCut, {});
  m->AppendItem(kCmdCopy, {});
  m->AppendItem(kCmdDelete, {});
}

// The submenu takes a single position in m, however many entries it holds; the same goes for the
// align and rotate submenus.
void AppendOrder(Menu* m) {
  Menu* order = m->AppendPopup({});
  order->AppendItem(kCmdBringToFront, {});
  order->AppendItem(kCmdBringForward, {});
  order->AppendItem(kCmdSendBackward, {});
  order->AppendItem(kCmdSendToBack, {});
}

void AppendAlign(Menu* m) {
  Menu* align = m->AppendPopup({});
  align->AppendItem(kCmdCenterVertical, {});
  align->AppendItem(kCmdCenterHorizontal, {});
}

void AppendRotate(Menu* m) {
  Menu* rotate = m->AppendPopup({});
  rotate->AppendItem(kCmdRotateRight, {});
  rotate->AppendItem(kCmdRotateLeft, {});
}

// Separators count as positions too. Select all must stay at 4 (kPagePosSelectAll) and the
// print-area submenu at 12 (kPagePosPrintArea), so an entry added before them means changing those
// constants.
void BuildPage(Menu* m) {
  m->AppendItem(kCmdUndo, {});            // 0
  m->AppendSeparator();                   // 1
  m->AppendItem(kCmdPaste, {});           // 2
  m->AppendSeparator();                   // 3
  m->AppendItem(kCmdSelectAll, {});       // 4
  m->AppendSeparator();                   // 5
  m->AppendItem(kCmdZoomIn, {});          // 6
  m->AppendItem(kCmdZoomOut, {});         // 7
  m->AppendItem(kCmdFitWidth, {});        // 8
  m->AppendItem(kCmdFitPage, {});         // 9
  m->AppendSeparator();                   // 10
  m->AppendItem(kCmdGrid, {});            // 11
  Menu* area = m->AppendPopup({});        // 12
  area->AppendItem(kCmdPrintAreaFirst, {});
  area->AppendItem(kCmdPrintAreaFirst + 1, {});
  area->AppendSeparator();
  // Modes 2 to 9, commands 32882 to 32889; modes 0 and 1 stand above the separator.
  for (UINT c = kCmdPrintAreaFirst + 2; c <= kCmdPrintAreaFirst + 9; ++c) area->AppendItem(c, {});
}

void BuildLines(Menu* m) {
  AppendEditEntries(m);
  m->AppendSeparator();
  // Eight entries, 32811 to 32818, one for each width in kLineWidthEntries: command 32813 is index
  // 2, 10 dots. The ids must stay consecutive and end just before kCmdLineWidthOther.
  for (UINT c = kCmdLineWidth1; c < kCmdLineWidthOther; ++c) m->AppendItem(c, {});
  m->AppendItem(kCmdLineWidthOther, {});
  m->AppendSeparator();
  m->AppendItem(kCmdLineColor, {});
  m->AppendSeparator();
  AppendOrder(m);
  AppendAlign(m);
  AppendRotate(m);
}

void BuildStrings(Menu* m) {
  AppendEditEntries(m);
  m->AppendSeparator();
  m->AppendItem(kCmdEditString, {});
  m->AppendSeparator();
  AppendOrder(m);
  AppendAlign(m);
  AppendRotate(m);
}

// The numbers at the right are the positions behind the kFramePos constants: for example
// kCmdInside at 9 and the aspect submenu at 15. A new entry or separator shifts whatever follows
// it.
void BuildFrames(Menu* m) {
  AppendEditEntries(m);                    // 0, 1, 2
  m->AppendSeparator();                    // 3
  m->AppendItem(kCmdApplyPicture, {});     // 4
  m->AppendItem(kCmdRemovePicture, {});    // 5
  m->AppendItem(kCmdUsedRange, {});        // 6
  m->AppendSeparator();                    // 7
  m->AppendItem(kCmdCover, {});            // 8
  m->AppendItem(kCmdInside, {});           // 9
  m->AppendSeparator();                    // 10
  m->AppendItem(kCmdAutoRotation, {});     // 11
  m->AppendSeparator();                    // 12
  m->AppendItem(kCmdImageInfo, {});        // 13
  m->AppendSeparator();                    // 14
  Menu* aspect = m->AppendPopup({});       // 15
  aspect->AppendItem(kCmdAspect32, {});
  aspect->AppendItem(kCmdAspect43, {});
  aspect->AppendItem(kCmdAspectFree, {});
  m->AppendSeparator();                    // 16
  AppendOrder(m);                          // 17
  AppendAlign(m);                          // 18
  AppendRotate(m);                         // 19
}

void BuildBackgrounds(Menu* m) {
  AppendEditEntries(m);
  m->AppendSeparator();
  m->AppendItem(kCmdTransparency, {});
  m->AppendSeparator();
  m->AppendItem(kCmdAspectFixed, {});
  m->AppendSeparator();
  AppendOrder(m);
  AppendAlign(m);
  AppendRotate(m);
}

// Has no edit or order entries, so rotate lands at 3 (kMacroPosRotate) here, against 6 in the
// mixed menu.
void BuildMacroTexts(Menu* m) {
  m->AppendItem(kCmdImageInfo, {});  // 0
  m->AppendSeparator();              // 1
  AppendAlign(m);                    // 2
  AppendRotate(m);                   // 3
}

void BuildMixed(Menu* m) {
  AppendEditEntries(m);  // 0, 1, 2
  m->AppendSeparator();  // 3
  AppendOrder(m);        // 4
  AppendAlign(m);        // 5
  AppendRotate(m);       // 6
}

}  // namespace

std::unique_ptr<Menu> LoadItemMenu(int menuId) {
  auto bar = std::make_unique<Menu>();
  Menu* popup = bar->AppendPopup({});
  switch (menuId) {
    case kMenuPage: BuildPage(popup); break;
    case kMenuLines: BuildLines(popup); break;
    case kMenuStrings: BuildStrings(popup); break;
    case kMenuFrames: BuildFrames(popup); break;
    case kMenuBackgrounds: BuildBackgrounds(popup); break;
    case kMenuMacroTexts: BuildMacroTexts(popup); break;
    case kMenuMixed: BuildMixed(popup); break;
    // An unknown id discards the bar built so far, so the caller gets null rather than an empty
    // menu.
    default: return nullptr;
  }
  return bar;
}
