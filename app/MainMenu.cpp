/*
 * Builds the menu bar from a flat table of rows in display order, where a depth number alone says
 * which popup a row belongs to. LoadMainMenu walks the table once and leaves the texts empty;
 * LoadLocalizedMainMenu then passes the result on to be labelled. The shortcuts are a separate
 * table that meets the menu only through the command ids, so a change to one does not carry over
 * to the other.
 */
#include "app/MainMenu.h"

#include "app/EditorCommandIds.h"
#include "foundation/Localizers.h"

namespace {

// One row of the menu: its depth (1 = a popup of the bar) and either a command, a separator or
// the start of a popup whose entries follow one level deeper.
enum RowKind { kCommand, kSeparator, kPopup };
struct MenuRow {
  int depth;
  RowKind kind;
  UINT command;
};

constexpr MenuRow C(int depth, UINT command) { return {depth, kCommand, command}; }
// Separators and popups store command 0, which LoadMainMenu does not read.
constexpr MenuRow S(int depth) { return {depth, kSeparator, 0}; }
constexpr MenuRow P(int depth) { return {depth, kPopup, 0}; }

// The row order fixes the positions in the header, and separators count: in Edit, undo is 0, the
// separator after it 1 and delete 8, so the order popup lands on kEditPosOrder, 10. A row put in
// or taken out before such a popup means changing its constant too.
const MenuRow kMainMenuRows[] = {
    P(1),  // File
    P(2), C(3, kCmdFileNew), C(3, kCmdFileNewDSC),
    C(2, kCmdFileOpen), S(2), C(2, kCmdFileSave), C(2, kCmdFileSaveAs), S(2),
    C(2, kCmdLayoutInfo), S(2), C(2, kCmdFilePrint), S(2), C(2, kCmdAppExit),
    P(1),  // Edit
    C(2, kCmdUndo), S(2), C(2, kCmdCut), C(2, kCmdCopy), C(2, kCmdPaste), S(2),
    C(2, kCmdSelectAll), S(2), C(2, kCmdDelete), S(2),
    P(2), C(3, kCmdBringToFront), C(3, kCmdBringForward), C(3, kCmdSendBackward),
    C(3, kCmdSendToBack),
    P(2), C(3, kCmdCenterVertical), C(3, kCmdCenterHorizontal),
    P(2), C(3, kCmdRotateRight), C(3, kCmdRotateLeft),
    P(1),  // View
    C(2, kCmdModeBarWindow), C(2, kCmdToolBoxWindow), S(2),
    P(2), C(3, kCmdZoomIn), C(3, kCmdZoomOut), S(3), C(3, kCmdFitWidth), C(3, kCmdFitPage),
    S(2),
    P(2), C(3, kCmdPrintAreaFirst), C(3, kCmdPrintAreaFirst + 1), S(3),
    C(3, kCmdPrintAreaFirst + 2), C(3, kCmdPrintAreaFirst + 3), C(3, kCmdPrintAreaFirst + 4),
    C(3, kCmdPrintAreaFirst + 5), C(3, kCmdPrintAreaFirst + 6), C(3, kCmdPrintAreaFirst + 7),
    C(3, kCmdPrintAreaFirst + 8), C(3, kCmdPrintAreaLast),
    S(2), C(2, kCmdGrid),
    P(1),  // Item
    P(2),  // inserted-photo frame
    C(3, kCmdToolFrame), S(3), C(3, kCmdApplyPicture), C(3, kCmdRemovePicture),
    C(3, kCmdUsedRange), S(3), C(3, kCmdCover), C(3, kCmdInside), S(3), C(3, kCmdAutoRotation),
    S(3), C(3, kCmdImageInfo), S(3),
    P(3), C(4, kCmdAspect32), C(4, kCmdAspect43), C(4, kCmdAspectFree),
    P(2),  // background picture
    C(3, kCmdToolBackground), S(3), C(3, kCmdTransparency), S(3), C(3, kCmdAspectFixed),
    P(2),  // string
    C(3, kCmdToolString), S(3), C(3, kCmdEditString),
    P(2),  // line
    C(3, kCmdToolLine), S(3), C(3, kCmdLineWidth1), C(3, kCmdLineWidth1 + 1),
    C(3, kCmdLineWidth1 + 2), C(3, kCmdLineWidth1 + 3), C(3, kCmdLineWidth1 + 4),
    C(3, kCmdLineWidth1 + 5), C(3, kCmdLineWidth1 + 6), C(3, kCmdLineWidthLast),
    C(3, kCmdLineWidthOther), S(3), C(3, kCmdLineColor),
    P(1),  // Options
    C(2, kCmdRollPaper), S(2), C(2, kCmdEnvironment),
    P(1),  // Help
    C(2, kCmdManual), S(2), C(2, kCmdAppAbout),
};

}  // namespace

std::unique_ptr<Menu> LoadMainMenu() {
  auto bar = std::make_unique<Menu>();
  // open[d] is the menu that rows of depth d + 1 go into.
  std::vector<Menu*> open{bar.get()};
  for (const MenuRow& row : kMainMenuRows) {
    // Cuts the path back to the row's depth, which closes deeper popups: after a row of depth 3
    // open holds three menus, and a row of depth 2 leaves the bar and its popup. A depth must be
    // at least 1 and no greater than the number of menus open, since growing the vector here would
    // add null pointers.
    open.resize(static_cast<std::size_t>(row.depth));
    Menu* into = open.back();
    switch (row.kind) {
      case kCommand:
        into->AppendItem(row.command, {});
        break;
      case kSeparator:
        into->AppendSeparator();
        break;
      case kPopup:
        // The new popup becomes the last entry, so rows one level deeper that follow go into it.
        open.push_back(into->AppendPopup({}));
        break;
    }
  }
  return bar;
}

std::unique_ptr<Menu> LoadLocalizedMainMenu(const std::string& iniPath) {
  std::unique_ptr<Menu> bar = LoadMainMenu();
  LocalizeMenu(kMainMenuId, bar.get(), iniPath);
  return bar;
}

const std::vector<Accelerator>& MainAccelerators() {
  // Built at the first call and kept until the program ends, so the returned reference stays
  // valid. A command may have two rows, as undo has with Ctrl+Z and Alt+Backspace, so a search by
  // command can meet more than one.
  static const std::vector<Accelerator> table = [] {
    const Qt::KeyboardModifiers ctrl = Qt::ControlModifier;
    const Qt::KeyboardModifiers shift = Qt::ShiftModifier;
    const Qt::KeyboardModifiers alt = Qt::AltModifier;
    return std::vector<Accelerator>{
        {QKeyCombination(ctrl, Qt::Key_1), kCmdToolFrame},
        {QKeyCombination(ctrl, Qt::Key_2), kCmdToolBackground},
        {QKeyCombination(ctrl, Qt::Key_3), kCmdToolString},
        {QKeyCombination(ctrl, Qt::Key_4), kCmdToolLine},
        {QKeyCombination(ctrl, Qt::Key_N), kCmdFileNew},
        {QKeyCombination(ctrl | shift, Qt::Key_N), kCmdFileNewDSC},
        {QKeyCombination(ctrl, Qt::Key_O), kCmdFileOpen},
        {QKeyCombination(ctrl, Qt::Key_S), kCmdFileSave},
        {QKeyCombination(ctrl, Qt::Key_Z), kCmdUndo},
        {QKeyCombination(alt, Qt::Key_Backspace), kCmdUndo},
        {QKeyCombination(ctrl, Qt::Key_X), kCmdCut},
        {QKeyCombination(shift, Qt::Key_Delete), kCmdCut},
        {QKeyCombination(ctrl, Qt::Key_C), kCmdCopy},
        {QKeyCombination(ctrl, Qt::Key_Insert), kCmdCopy},
        {QKeyCombination(ctrl, Qt::Key_V), kCmdPaste},
        {QKeyCombination(shift, Qt::Key_Insert), kCmdPaste},
        {QKeyCombination(ctrl, Qt::Key_A), kCmdSelectAll},
        {QKeyCombination(ctrl, Qt::Key_Up), kCmdZoomIn},
        {QKeyCombination(ctrl, Qt::Key_Down), kCmdZoomOut},
    };
  }();
  return table;
}
