// The editor's commands: menu 128 and its accelerators, the routing with its update rules, and
// the view's command table (zoom, aspect ratios, line widths, roll paper, grid, manual, ...).
#include <gtest/gtest.h>

#include <QAction>
#include <QDesktopServices>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QTest>
#include <QUrl>
#include <algorithm>
#include <memory>

#include "app/EditorCommandIds.h"
#include "app/EditorCommands.h"
#include "app/MainMenu.h"
#include "app/VirtualKeys.h"
#include "app/ZUFEditorView.h"
#include "layout/BackgroundImageFrameItem.h"
#include "layout/InsertImageFrameItem.h"
#include "layout/LayoutMessages.h"
#include "layout/LineItem.h"
#include "layout/MacroStringItem.h"
#include "platform/Fs.h"
#include "platform/Geometry.h"
#include "tests/editor/FakeDialogService.h"
#include "tests/editor/ViewTestSupport.h"
#include "tests/editor/DocumentFixture.h"

namespace {

using viewtest::RecordingDocument;
using viewtest::ViewFrame;
using viewtest::ViewLayoutServices;

// Built from the same ZUF_SOURCE_ROOT path as DocumentFixture uses, so the plain TEST cases, which
// have no fixture, read the same shipped file.
std::string SourceLocalize() {
  return fs::FromNativePath(std::string(ZUF_SOURCE_ROOT) + "/res/Localize.ini");
}

// ---- menu 128 and the accelerators -------------------------------------------------------------

TEST(MainMenuTest, PopupsHoldTheirCommandsAtTheirPositions) {
  const std::unique_ptr<Menu> bar = LoadMainMenu();
  ASSERT_EQ(bar->GetMenuItemCount(), 6);
  struct Case {
    const char* why;
    std::vector<int> path;  // popup positions from the bar
    int position;
    UINT id;  // 0 separator, kMenuNoEntry popup
  };
  // Positions start at 0 and count separators too: File has a separator at 7, so print is at 8.
  // The path {3, 0, 13} with position 2 goes from the bar to its fourth popup, then to that one's
  // first entry, then to the entry at 13, and reads the third entry there.
  const Case cases[] = {
      {"File: new popup", {0}, 0, kMenuNoEntry},
      {"File: new single frame", {0, 0}, 0, 57600},
      {"File: new camera set", {0, 0}, 1, 32872},
      {"File: print", {0}, 8, 57607},
      {"File: separator before print", {0}, 7, 0},
      {"File: exit", {0}, 10, 57665},
      {"Edit: undo", {1}, 0, 57643},
      {"Edit: delete", {1}, 8, 32781},
      {"Edit: order popup", {1}, 10, kMenuNoEntry},
      {"Edit: rotate left", {1, 12}, 1, 32789},
      {"View: mode bar", {2}, 0, 32877},
      {"View: zoom out", {2, 3}, 1, 32802},
      {"View: fit page", {2, 3}, 4, 32804},
      {"View: print-area popup", {2}, 5, kMenuNoEntry},
      {"View: last print-area mode", {2, 5}, 10, 32889},
      {"View: grid", {2}, 7, 32800},
      {"Item: aspect popup", {3, 0}, 13, kMenuNoEntry},
      {"Item: free aspect", {3, 0, 13}, 2, 32875},
      {"Item: photo information", {3, 0}, 11, 32856},
      {"Item: keep aspect", {3, 1}, 4, 32842},
      {"Item: edit string", {3, 2}, 2, 32831},
      {"Item: other width", {3, 3}, 10, 32819},
      {"Item: line colour", {3, 3}, 12, 32820},
      {"Options: environment", {4}, 2, 32861},
      {"Help: about", {5}, 2, 57664},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    const Menu* m = bar.get();
    // Once a step finds no popup, m stays null for the rest of the path, so a wrong path fails the
    // assertion below under its SCOPED_TRACE name instead of being dereferenced.
    for (int p : c.path) {
      m = m ? m->GetSubMenu(p) : nullptr;
    }
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->GetMenuItemID(c.position), c.id);
  }
  // With the rows above, the counts pin the ends of both popups: exit at position 10 is the last
  // of 11 entries, and the line colour at 12 the last of 13.
  EXPECT_EQ(bar->GetSubMenu(0)->GetMenuItemCount(), 11);
  EXPECT_EQ(bar->GetSubMenu(3)->GetSubMenu(3)->GetMenuItemCount(), 13);
}

// Every entry of the menu, the popups' too, gets its text from the localization file.
void ExpectLabelled(const Menu& m, const std::string& where) {
  // Recurses into each popup and lengthens where by the position on the way, so a failure reads
  // like "bar/3/0 11". Separators are skipped because they carry no text.
  for (int i = 0; i < m.GetMenuItemCount(); ++i) {
    const Menu::Entry* e = m.GetEntry(i);
    if (e->separator) continue;
    EXPECT_FALSE(e->text.empty()) << where << " " << i;
    if (e->subMenu) ExpectLabelled(*e->subMenu, where + "/" + std::to_string(i));
  }
}

TEST(MainMenuTest, TheLocalizationFileLabelsEveryEntry) {
  // The fake stands in for the foundation services while it lives, so it is made before the menu
  // is loaded and stays until the end of the test.
  FakeFoundationServices shell(SourceLocalize());
  const std::unique_ptr<Menu> bar = LoadLocalizedMainMenu(SourceLocalize());
  ExpectLabelled(*bar, "bar");
  // In a menu text a tab parts the label from the shortcut shown beside it, so finding one shows
  // that the label from the file kept its shortcut part.
  EXPECT_EQ(bar->GetSubMenu(1)->GetMenuString(kCmdUndo, MF_BYCOMMAND).find('\t') != std::string::npos,
            true);
}

TEST(MainMenuTest, AcceleratorsNameTheirCommands) {
  struct Case {
    const char* keys;
    UINT id;
  };
  const Case cases[] = {
      {"Ctrl+1", 32850}, {"Ctrl+2", 32840},      {"Ctrl+3", 32830},       {"Ctrl+4", 32810},
      {"Ctrl+N", 57600}, {"Ctrl+Shift+N", 32872}, {"Ctrl+O", 57601},      {"Ctrl+S", 57603},
      {"Ctrl+Z", 57643}, {"Alt+Backspace", 57643}, {"Ctrl+X", 57635},     {"Shift+Del", 57635},
      {"Ctrl+C", 57634}, {"Ctrl+Ins", 57634},     {"Ctrl+V", 57637},      {"Shift+Ins", 57637},
      {"Ctrl+A", 57642}, {"Ctrl+Up", 32801},      {"Ctrl+Down", 32802},
  };
  const std::vector<Accelerator>& table = MainAccelerators();
  // The 19 key sequences are all different, so an equal size together with a hit for each one
  // leaves no room in the table for an extra or doubled accelerator.
  EXPECT_EQ(table.size(), std::size(cases));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.keys);
    // Both sides are compared as QKeySequence rather than as text, so the way a key is spelled in
    // the table does not matter.
    const QKeySequence wanted(QString::fromLatin1(c.keys));
    const auto found = std::find_if(table.begin(), table.end(), [&](const Accelerator& a) {
      return QKeySequence(a.keys) == wanted;
    });
    ASSERT_NE(found, table.end());
    EXPECT_EQ(found->command, c.id);
  }
}

// The modifier matters as well as the key: Qt::Key_7 gives 0x37 from the main keyboard and 0x67
// with KeypadModifier, and minus gives 0xBD or 0x6D in the same way. A key without a mapping gives
// 0.
TEST(VirtualKeysTest, QtKeysBecomeVirtualKeyCodes) {
  struct Case {
    const char* why;
    int key;
    Qt::KeyboardModifiers modifiers;
    UINT vk;
  };
  const Case cases[] = {
      {"left", Qt::Key_Left, Qt::NoModifier, 0x25},     {"up", Qt::Key_Up, Qt::NoModifier, 0x26},
      {"right", Qt::Key_Right, Qt::NoModifier, 0x27},   {"down", Qt::Key_Down, Qt::NoModifier, 0x28},
      {"delete", Qt::Key_Delete, Qt::NoModifier, 0x2E}, {"shift", Qt::Key_Shift, Qt::NoModifier, 0x10},
      {"control", Qt::Key_Control, Qt::NoModifier, 0x11}, {"letter", Qt::Key_Q, Qt::NoModifier, 0x51},
      {"digit", Qt::Key_7, Qt::NoModifier, 0x37},       {"keypad digit", Qt::Key_7, Qt::KeypadModifier, 0x67},
      {"keypad minus", Qt::Key_Minus, Qt::KeypadModifier, 0x6D},
      {"minus", Qt::Key_Minus, Qt::NoModifier, 0xBD},   {"F12", Qt::Key_F12, Qt::NoModifier, 0x7B},
      {"return", Qt::Key_Return, Qt::NoModifier, 0x0D}, {"no code", Qt::Key_VolumeUp, Qt::NoModifier, 0},
  };
  for (const Case& c : cases) EXPECT_EQ(VirtualKeyFromQt(c.key, c.modifiers), c.vk) << c.why;
}

TEST(VirtualKeysTest, ButtonsAndModifiersBecomeMouseKeyFlags) {
  EXPECT_EQ(MouseKeyFlags(Qt::LeftButton, Qt::NoModifier), MK_LBUTTON);
  EXPECT_EQ(MouseKeyFlags(Qt::LeftButton | Qt::RightButton, Qt::ShiftModifier | Qt::ControlModifier),
            MK_LBUTTON | MK_RBUTTON | MK_SHIFT | MK_CONTROL);
  // The middle button and Alt have no flag here, so together they give 0 rather than some stray
  // bit.
  EXPECT_EQ(MouseKeyFlags(Qt::MiddleButton, Qt::AltModifier), 0u);
  InputState s;
  s.rightButton = s.control = true;
  EXPECT_EQ(MouseKeyFlags(s), MK_RBUTTON | MK_CONTROL);
}

// ---- routing ----------------------------------------------------------------------------------

// A target with one command of each kind, recording the runs.
class ProbeTarget : public CommandTarget {
 public:
  static constexpr UINT kPlain = 40001, kGreyed = 40002, kChecked = 40003;
  // Runs a greyed command as readily as a plain one. If kGreyed does not run through Execute, it
  // is therefore the routing that held it back and not this target.
  BOOL OnCmdMsg(UINT id) override {
    if (id != kPlain && id != kGreyed && id != kChecked) return FALSE;
    runs.push_back(id);
    return TRUE;
  }
  // TRUE means that this target has a rule for the id, even when it changes nothing: kPlain leaves
  // ui as it came. FALSE passes an unknown id on to the next target.
  BOOL OnUpdateCmdUI(CCmdUI* ui) override {
    if (ui->m_nID == kGreyed) ui->Enable(FALSE);
    else if (ui->m_nID == kChecked) ui->SetCheck(checked);
    else if (ui->m_nID != kPlain) return FALSE;
    return TRUE;
  }
  std::vector<UINT> runs;
  int checked = 1;
};

TEST(EditorCommandsTest, CommandsRunOnlyWhenTheirRuleEnablesThem) {
  QWidget window;
  EditorCommands commands(&window, LoadMainMenu());
  ProbeTarget first, second;
  // Both targets would accept the same ids, so only the order in this list decides which of them
  // gets the command.
  commands.SetTargets({&first, &second});
  struct Case {
    const char* why;
    UINT id;
    BOOL ran;
    BOOL enabled;
  };
  const Case cases[] = {
      {"handled", ProbeTarget::kPlain, TRUE, TRUE},
      {"greyed by its rule", ProbeTarget::kGreyed, FALSE, FALSE},
      {"nobody handles it", 49999, FALSE, FALSE},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    // Execute has to agree with Query in each row: an id that no target knows counts as disabled,
    // just like one greyed by its rule.
    EXPECT_EQ(commands.Execute(c.id), c.ran);
    EXPECT_EQ(commands.Query(c.id).m_bEnabled, c.enabled);
  }
  // The first target that handles a command takes it.
  EXPECT_EQ(first.runs, std::vector<UINT>{ProbeTarget::kPlain});
  EXPECT_TRUE(second.runs.empty());
  // A popup's command is routed whatever its rule says.
  EXPECT_TRUE(commands.Route(ProbeTarget::kGreyed));
  EXPECT_EQ(first.runs.back(), ProbeTarget::kGreyed);
}

TEST(EditorCommandsTest, PopupsAndBarButtonsFollowTheRules) {
  QWidget window;
  auto menu = std::make_unique<Menu>();
  Menu* popup = menu->AppendPopup("P");
  popup->AppendItem(ProbeTarget::kPlain, "plain");
  popup->AppendItem(ProbeTarget::kGreyed, "greyed");
  popup->AppendSeparator();
  popup->AppendItem(ProbeTarget::kChecked, "checked");
  // The separator takes a position too: plain 0, greyed 1, separator 2, checked 3, and this popup
  // 4, which is the position greyed further down.
  Menu* sub = popup->AppendPopup("sub");
  sub->AppendItem(49998, "nobody");
  // Moving the unique_ptr hands over the menu without moving its entries, so popup and sub still
  // point at the right objects while commands lives.
  EditorCommands commands(&window, std::move(menu));
  ProbeTarget target;
  commands.SetTargets({&target});
  QMenuBar bar;
  commands.BuildMenuBar(&bar);
  QMenu* shown = commands.GetPopup(popup);
  ASSERT_NE(shown, nullptr);
  // Brings the popup's actions up to date with the rules, as is needed before it is shown. The
  // enabled and checked states below come from this call.
  commands.UpdatePopup(shown);
  EXPECT_TRUE(commands.Action(ProbeTarget::kPlain)->isEnabled());
  EXPECT_FALSE(commands.Action(ProbeTarget::kGreyed)->isEnabled());
  EXPECT_TRUE(commands.Action(ProbeTarget::kChecked)->isChecked());
  EXPECT_EQ(commands.Action(ProbeTarget::kPlain)->text(), QStringLiteral("plain"));
  // Greying a popup by position shows on the bar.
  popup->EnableMenuItem(4, MF_BYPOSITION | MF_GRAYED);
  commands.DrawMenuBar();
  EXPECT_FALSE(commands.GetPopup(sub)->menuAction()->isEnabled());
  // A bar's command follows on idle.
  target.checked = 0;
  commands.AddIdleCommand(ProbeTarget::kChecked);
  // The action was left checked by UpdatePopup above. That it is now unchecked shows that OnIdle
  // asks the rule again for a registered command without any popup being opened.
  commands.OnIdle();
  EXPECT_FALSE(commands.Action(ProbeTarget::kChecked)->isChecked());
  // Triggering the action runs the command.
  commands.Action(ProbeTarget::kPlain)->trigger();
  // One run in total: the updates, queries and the idle pass before it asked for rules but ran no
  // command.
  EXPECT_EQ(target.runs, std::vector<UINT>{ProbeTarget::kPlain});
}

// ---- the view's command table -----------------------------------------------------------------

class ViewCommandsTest : public DocumentFixture {
 protected:
  // services_ takes the addresses of view_ and doc_ and is declared after them, so it is built
  // last and destroyed first. Keep that order of the members. Paper 3 is not a roll paper, which
  // the roll paper test relies on when it returns to it.
  ViewCommandsTest() : services_(&view_, &doc_) {
    lm()->SetupPaper(3, 0, 0, 0, FALSE);
    view_.SetDocument(&doc_);
    frame_.commands.SetTargets({&view_});
  }
  CLayoutManager* lm() { return doc_.GetLayoutManager(); }
  template <typename T>
  T* Add(std::unique_ptr<T> item, RECT rect, BOOL selected = TRUE) {
    // The raw pointer is kept because release() gives the item to the layout manager. It is good
    // only while that item stays on the page: DeleteAllItems ends it, and Undo puts another object
    // in its place.
    T* raw = item.get();
    item->SetRect(&rect);
    item->SetSelected(selected);
    lm()->AddItem(lm()->CountItems(-1, -1, nullptr) + 1, item.release());
    return raw;
  }
  // Asks the update rules for the state of a command without running it, so it can be called
  // between steps without changing what is tested.
  CCmdUI State(UINT id) { return frame_.commands.Query(id); }

  FakeDialogService dialogs_;
  ViewFrame frame_;
  RecordingDocument doc_;
  CZUFEditorView view_;
  ViewLayoutServices services_;
};

TEST_F(ViewCommandsTest, ZoomEntriesGreyAtTheEndsOfTheSteps) {
  struct Case {
    const char* why;
    float zoom;
    BOOL in, out;
  };
  const Case cases[] = {
      {"least zoom", 1.0f / 15, TRUE, FALSE},
      {"full size", 1.0f, FALSE, TRUE},
      {"between", 0.45f, TRUE, TRUE},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    lm()->SetZoomAll(c.zoom, FALSE);
    EXPECT_EQ(State(kCmdZoomIn).m_bEnabled, c.in);
    EXPECT_EQ(State(kCmdZoomOut).m_bEnabled, c.out);
    // A greyed zoom command does not run from its shortcut.
    for (UINT id : {kCmdZoomIn, kCmdZoomOut}) {
      // Only the greyed direction is tried: zooming out at 1/15, zooming in at 1.0, and neither at
      // 0.45. There the command must be refused and the zoom left as it was.
      if (State(id).m_bEnabled) continue;
      EXPECT_FALSE(frame_.commands.Execute(id)) << id;
      EXPECT_FLOAT_EQ(lm()->GetZoom(), c.zoom);
    }
  }
  // Zooming leaves both fit modes.
  view_.m_bFitPage = TRUE;
  lm()->SetZoomAll(0.2f, FALSE);
  ASSERT_TRUE(frame_.commands.Execute(kCmdZoomIn));
  // 0.2 is 3/15, so one step up from there is 1/15 and ends at 4/15.
  EXPECT_FLOAT_EQ(lm()->GetZoom(), 4.0f / 15);
  EXPECT_FALSE(view_.m_bFitPage);
  EXPECT_FALSE(view_.m_bFitWidth);
  EXPECT_EQ(State(kCmdFitPage).m_nCheck, 0);
  ASSERT_TRUE(frame_.commands.Execute(kCmdFitWidth));
  EXPECT_EQ(State(kCmdFitWidth).m_nCheck, 1);
  EXPECT_EQ(State(kCmdFitPage).m_nCheck, 0);
}

TEST_F(ViewCommandsTest, AspectCommandsSetTheCodeOfTheFrameShape) {
  struct Case {
    const char* why;
    RECT rect;
    UINT id;
    int code;
  };
  // The code depends on the ratio and on the shape of the frame: 3:2 becomes 0 on the square and 1
  // on the 900 by 600 frame, 4:3 becomes 3 and 2. Free is -1 whatever the frame had before.
  const Case cases[] = {
      {"3:2 on a square", {0, 0, 600, 600}, kCmdAspect32, 0},
      {"4:3 on a square", {0, 0, 600, 600}, kCmdAspect43, 3},
      {"3:2 on a wide frame", {0, 0, 900, 600}, kCmdAspect32, 1},
      {"4:3 on a wide frame", {0, 0, 900, 600}, kCmdAspect43, 2},
      {"free", {0, 0, 900, 600}, kCmdAspectFree, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    lm()->DeleteAllItems();
    doc_.SetModifiedFlag(FALSE);
    auto* frame = Add(std::make_unique<CInsertImageFrameItem>(), c.rect);
    // Starts from a code that differs from the expected one, 1 for the free row and -1 for the
    // others, so the command itself must have set the result.
    frame->SetAspectRatio(c.id == kCmdAspectFree ? 1 : -1);
    ASSERT_TRUE(frame_.commands.Execute(c.id));
    EXPECT_EQ(frame->GetAspectRatio(), c.code);
    EXPECT_NE(lm()->m_pUndoInfo, nullptr);
    EXPECT_TRUE(doc_.IsModified());
    // The entry of the command's family is checked now, the others not.
    for (UINT id : {kCmdAspect32, kCmdAspect43, kCmdAspectFree})
      EXPECT_EQ(State(id).m_nCheck, id == c.id ? 1 : 0) << id;
  }
  // Undo gives the frame its rectangle and code back.
  ASSERT_TRUE(frame_.commands.Execute(kCmdUndo));
  // With no items every aspect entry is checked.
  lm()->DeleteAllItems();
  for (UINT id : {kCmdAspect32, kCmdAspect43, kCmdAspectFree}) EXPECT_EQ(State(id).m_nCheck, 1) << id;
}

TEST_F(ViewCommandsTest, LineWidthEntriesSetTheirWidthsAndRefuseOneThatCannotBe) {
  auto* line = Add(std::make_unique<CLineItem>(), RECT{100, 100, 100, 1000});
  line->SetWidth(5);
  // Indexed by the distance of the command id from kCmdLineWidth1, so the entries must keep the
  // order of the ids and there must be one for each id up to kCmdLineWidthLast.
  const int widths[] = {1, 5, 10, 15, 20, 25, 30, 40};
  for (UINT id = kCmdLineWidth1; id <= kCmdLineWidthLast; ++id) {
    const int w = widths[id - kCmdLineWidth1];
    SCOPED_TRACE(w);
    EXPECT_TRUE(State(id).m_bEnabled);
    ASSERT_TRUE(frame_.commands.Execute(id));
    // One command sets two things: the width that new lines will get and the width of the selected
    // line. The refused width below must leave both alone.
    EXPECT_EQ(lm()->m_nLineWidth, w);
    EXPECT_EQ(line->GetWidth(FALSE), w);
    for (UINT other = kCmdLineWidth1; other <= kCmdLineWidthLast; ++other)
      EXPECT_EQ(State(other).m_nCheck, other == id ? 1 : 0);
    EXPECT_EQ(State(kCmdLineWidthOther).m_nCheck, 0);
  }
  // 1281 is more than the line can take. The loop ended at 40, so both widths must still be 40
  // after the error box.
  view_.ApplyLineWidth(1281);
  ASSERT_EQ(modal_.boxes.size(), 1u);
  EXPECT_EQ(modal_.boxes[0].textId, 160);
  EXPECT_EQ(modal_.boxes[0].type, MB_ICONERROR);
  EXPECT_EQ(lm()->m_nLineWidth, 40);
  EXPECT_EQ(line->GetWidth(FALSE), 40);
  // The colour chooser starts from the lines' colour; its choice goes to them and to new lines.
  line->SetColor(RGB(10, 20, 30));
  // The fake is given only a pointer to the answer, so this variable has to live until the colour
  // command has run.
  const COLORREF chosen = RGB(200, 100, 50);
  modal_.colourAnswer = &chosen;
  ASSERT_TRUE(frame_.commands.Execute(kCmdLineColor));
  EXPECT_EQ(modal_.colourRequests, std::vector<COLORREF>{RGB(10, 20, 30)});
  EXPECT_EQ(lm()->m_crLineColor, chosen);
  EXPECT_EQ(line->GetColor(), chosen);
  // Not only lines selected: the width entries are greyed.
  Add(std::make_unique<CInsertImageFrameItem>(), RECT{500, 500, 900, 900});
  // The frame just added is selected along with the line, as Add selects by default, and one item
  // of another kind is enough to grey the entries.
  EXPECT_FALSE(State(kCmdLineWidth1).m_bEnabled);
  EXPECT_FALSE(State(kCmdLineColor).m_bEnabled);
}

TEST_F(ViewCommandsTest, OtherWidthOfTwoDifferentLinesStartsAtTheWidthOfNewLines) {
  auto* a = Add(std::make_unique<CLineItem>(), RECT{100, 100, 100, 1000});
  auto* b = Add(std::make_unique<CLineItem>(), RECT{300, 100, 300, 1000});
  a->SetWidth(5);
  b->SetWidth(10);
  lm()->m_nLineWidth = 35;
  // 5 and 10 are both listed widths, but the two lines do not agree on one, so no entry is
  // checked, not even the one for other widths.
  for (UINT id = kCmdLineWidth1; id <= kCmdLineWidthLast; ++id) EXPECT_EQ(State(id).m_nCheck, 0);
  EXPECT_EQ(State(kCmdLineWidthOther).m_nCheck, 0);
  dialogs_.pointsAnswer = 9;
  ASSERT_TRUE(frame_.commands.Execute(kCmdLineWidthOther));
  ASSERT_EQ(dialogs_.calls.size(), 1u);
  EXPECT_EQ(dialogs_.calls[0].dialog, "line");
  // The dialog works in points and the lines in units, 5 to a point: 35 is offered as 7, and the
  // answer 9 becomes 45.
  EXPECT_EQ(dialogs_.calls[0].points, 7);
  EXPECT_EQ(lm()->m_nLineWidth, 45);
  EXPECT_EQ(a->GetWidth(FALSE), 45);
  EXPECT_EQ(b->GetWidth(FALSE), 45);
  // 45 is not among the listed widths and both lines now share it, so the entry for other widths
  // takes the check mark.
  EXPECT_EQ(State(kCmdLineWidthOther).m_nCheck, 1);
  // A width the lines cannot take is refused as a listed one is.
  dialogs_.pointsAnswer = 300;
  // 300 points would be 1500 units. Execute still returns TRUE, because it tells that the command
  // was run and not that the width was accepted.
  ASSERT_TRUE(frame_.commands.Execute(kCmdLineWidthOther));
  // Now that the lines agree, the dialog starts at their own width: 45 units are 9 points.
  EXPECT_EQ(dialogs_.calls[1].points, 9);
  EXPECT_EQ(lm()->m_nLineWidth, 45);
  ASSERT_EQ(modal_.boxes.size(), 1u);
  EXPECT_EQ(modal_.boxes[0].textId, 160);
}

TEST_F(ViewCommandsTest, RollPaperOffersTheRangeTheItemsLeave) {
  ASSERT_TRUE(lm()->SetupPaper(8, 0, 0, 6000, FALSE));
  lm()->m_margins.top = -10;
  Add(std::make_unique<CInsertImageFrameItem>(), RECT{100, 2000, 900, 3000}, FALSE);
  // The item is not selected, yet it counts: the shortest roll is set by what lies on the page and
  // not by the selection.
  ASSERT_EQ(lm()->GetItemsBottom(), 3000);
  EXPECT_TRUE(State(kCmdRollPaper).m_bEnabled);
  dialogs_.lengthAnswer = 7000;
  ASSERT_TRUE(frame_.commands.Execute(kCmdRollPaper));
  ASSERT_EQ(dialogs_.calls.size(), 1u);
  // The lowest item edge is 3000 and the top margin -10, and the shortest length offered is 3000 -
  // 10 + 1 = 2991.
  EXPECT_EQ(dialogs_.calls[0].roll.minLength, 2991);
  EXPECT_EQ(dialogs_.calls[0].roll.maxLength, 15840);
  EXPECT_EQ(dialogs_.calls[0].roll.length, 6000);
  ASSERT_EQ(doc_.paperCalls.size(), 1u);
  EXPECT_EQ(doc_.paperCalls[0].paper, 8);
  EXPECT_EQ(doc_.paperCalls[0].roll, 7000);
  EXPECT_EQ(doc_.paperCalls[0].notify, FALSE);
  EXPECT_EQ(doc_.refreshCalls, std::vector<BOOL>{FALSE});
  const std::vector<WPARAM> codes = frame_.window.Codes(WM_LAYOUT_CHANGED);
  ASSERT_GE(codes.size(), 2u);
  // Only the last two notifications are compared, since earlier steps may have sent their own. The
  // order counts: code 5 comes before code 2.
  EXPECT_EQ(std::vector<WPARAM>(codes.end() - 2, codes.end()), (std::vector<WPARAM>{5, 2}));
  // A length below what the items need starts at the shortest allowed one; a cancelled dialog
  // changes nothing.
  lm()->m_margins.top = -10;
  lm()->m_nRollPaperLength = 2500;
  dialogs_.result = IDCANCEL;
  frame_.commands.Execute(kCmdRollPaper);
  EXPECT_EQ(dialogs_.calls[1].roll.length, 2991);
  EXPECT_EQ(doc_.paperCalls.size(), 1u);
  // Not a roll paper: greyed.
  lm()->SetupPaper(3, 0, 0, 0, FALSE);
  EXPECT_FALSE(State(kCmdRollPaper).m_bEnabled);
}

TEST_F(ViewCommandsTest, SharedRuleGreysEditingWithoutAnEditableSelection) {
  struct Case {
    const char* why;
    bool select;
    bool macroOnly;
    BOOL enabled;
  };
  // In the last row something is selected, but only a text linked to a frame that is not selected.
  // The entries must stay greyed, so a rule that merely counts selected items would fail here.
  const Case cases[] = {
      {"nothing selected", false, false, FALSE},
      {"a frame selected", true, false, TRUE},
      {"only a shooting-data text", false, true, FALSE},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    lm()->DeleteAllItems();
    auto* frame = Add(std::make_unique<CInsertImageFrameItem>(), RECT{0, 0, 500, 500}, c.select);
    if (c.macroOnly) {
      auto* text = Add(std::make_unique<CMacroStringItem>(), RECT{0, 600, 300, 700}, TRUE);
      text->SetLinkedFrame(frame);
    }
    for (UINT id : {kCmdCut, kCmdCopy, kCmdDelete, kCmdBringToFront, kCmdBringForward,
                    kCmdSendBackward, kCmdSendToBack})
      EXPECT_EQ(State(id).m_bEnabled, c.enabled) << id;
  }
  // The items of the last row are still on the page. Selecting all needs items but no selection,
  // and it is greyed as soon as the page is empty.
  EXPECT_TRUE(State(kCmdSelectAll).m_bEnabled);
  lm()->DeleteAllItems();
  EXPECT_FALSE(State(kCmdSelectAll).m_bEnabled);
  EXPECT_FALSE(State(kCmdUndo).m_bEnabled);
}

TEST_F(ViewCommandsTest, MenuGreyingFollowsTheSelection) {
  Menu* menu = frame_.commands.GetMenu();
  // Walks popup positions from the bar and reads the greyed bit of one entry. These entries are
  // popups without a command id, so their state lies in the menu itself and cannot be asked for
  // through State.
  const auto greyed = [&](std::vector<int> path, int position) {
    Menu* m = menu;
    for (int p : path) m = m->GetSubMenu(p);
    return (m->GetMenuState(static_cast<UINT>(position), MF_BYPOSITION) & MF_GRAYED) != 0;
  };
  // The greying of popups is stored in the menu, so it has to be worked out anew after each change
  // made directly to an item or the document.
  view_.UpdateMenus();
  EXPECT_TRUE(greyed({1}, 10));
  EXPECT_TRUE(greyed({1}, 11));
  EXPECT_TRUE(greyed({1}, 12));
  EXPECT_TRUE(greyed({2}, 5));      // not a camera frame set
  EXPECT_TRUE(greyed({3, 0}, 13));  // no frames selected
  auto* frame = Add(std::make_unique<CInsertImageFrameItem>(), RECT{0, 0, 500, 500});
  // Here the menus are brought up to date through the notification, not by a direct call, so this
  // also shows that the view reacts to the message.
  view_.SendMessage(WM_LAYOUT_CHANGED, kLayoutStateChanged, 0);
  EXPECT_FALSE(greyed({1}, 10));
  EXPECT_FALSE(greyed({1}, 11));
  EXPECT_FALSE(greyed({1}, 12));
  EXPECT_FALSE(greyed({3, 0}, 13));
  frame->SetRotation(4);
  view_.UpdateMenus();
  EXPECT_TRUE(greyed({1}, 12));  // turns by itself
  EXPECT_FALSE(greyed({1}, 11));
  // In a camera frame set its photo frame cannot be ordered, aligned or turned, and the
  // print-area modes are offered.
  frame->SetRotation(0);
  doc_.SetDSCFrame(TRUE);
  view_.UpdateMenus();
  EXPECT_TRUE(greyed({1}, 10));
  EXPECT_TRUE(greyed({1}, 11));
  EXPECT_TRUE(greyed({1}, 12));
  EXPECT_FALSE(greyed({2}, 5));
  EXPECT_TRUE(greyed({3, 0}, 13));
  // The frame is still selected, so it is the kind of document that greys these commands now.
  for (UINT id : {kCmdCut, kCmdCopy, kCmdDelete}) EXPECT_FALSE(State(id).m_bEnabled) << id;
  EXPECT_FALSE(State(kCmdGrid).m_bEnabled);
  EXPECT_FALSE(State(kCmdInside).m_bEnabled);
  EXPECT_TRUE(State(kCmdCover).m_bEnabled);
}

TEST_F(ViewCommandsTest, GridDialogGetsAndSetsThePageGrid) {
  lm()->m_nGridWidth = 100;
  lm()->m_nGridHeight = 200;
  lm()->m_bShowGrid = TRUE;
  // Width and height differ, both in what goes in (100, 200) and in what comes back (36, 72), so
  // swapping the two would be noticed.
  dialogs_.gridAnswer = GridDialogValues{FALSE, TRUE, 36, 72};
  ASSERT_TRUE(frame_.commands.Execute(kCmdGrid));
  ASSERT_EQ(dialogs_.calls.size(), 1u);
  EXPECT_EQ(dialogs_.calls[0].grid.width, 100);
  EXPECT_EQ(dialogs_.calls[0].grid.height, 200);
  EXPECT_EQ(dialogs_.calls[0].grid.showGrid, TRUE);
  EXPECT_EQ(dialogs_.calls[0].parent, &view_);
  EXPECT_EQ(lm()->m_nGridWidth, 36);
  EXPECT_EQ(lm()->m_nGridHeight, 72);
  EXPECT_EQ(lm()->m_bShowGrid, FALSE);
  EXPECT_EQ(lm()->m_bSnapGrid, TRUE);
  // The accepted dialog ends with notification 5, the same code that the roll paper command sends
  // before its code 2.
  EXPECT_EQ(frame_.window.Codes(WM_LAYOUT_CHANGED).back(), 5u);
}

TEST_F(ViewCommandsTest, ReleasePictureShowsTheSamplesAgainWithAnUndoRecord) {
  auto* frame = Add(std::make_unique<CInsertImageFrameItem>(), RECT{0, 0, 500, 500});
  // The frame is selected, so it is the empty picture path alone that greys the command.
  EXPECT_FALSE(State(kCmdRemovePicture).m_bEnabled);  // no picture
  frame->SetImagePath("C:\\pictures\\a.jpg");
  const RECT used{1, 2, 30, 40};
  frame->SetUsedRange(&used);
  ASSERT_TRUE(State(kCmdRemovePicture).m_bEnabled);
  doc_.SetModifiedFlag(FALSE);
  ASSERT_TRUE(frame_.commands.Execute(kCmdRemovePicture));
  EXPECT_TRUE(frame->GetImagePath().empty());
  const RECT after = frame->GetUsedRange();
  // The used range belongs to the picture that was released, so it must go with it and come back
  // with it: the right edge is 30 again after Undo.
  EXPECT_TRUE(IsRectEmpty(&after));
  ASSERT_NE(lm()->m_pUndoInfo, nullptr);
  EXPECT_TRUE(doc_.IsModified());
  ASSERT_TRUE(lm()->Undo());
  // Undo puts the frame as it was in place of the changed one.
  const auto* restored = dynamic_cast<CInsertImageFrameItem*>(lm()->GetItemAt(0));
  ASSERT_NE(restored, nullptr);
  EXPECT_EQ(restored->GetImagePath(), "C:\\pictures\\a.jpg");
  const RECT back = restored->GetUsedRange();
  EXPECT_EQ(back.right, 30);
}

TEST_F(ViewCommandsTest, ManualMissingShowsText174AndOpensNothing) {
  // An opened file would reach the handler, which deletes itself when called.
  QPointer<QObject> handler(new QObject);
  QDesktopServices::setUrlHandler(QStringLiteral("file"), handler, "deleteLater");
  ASSERT_TRUE(frame_.commands.Execute(kCmdManual));
  // deleteLater only posts an event. Without sending it here, a handler that had been called would
  // still exist and the check below would pass wrongly.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  // The handler is registered for the whole process, so it is removed before the object is deleted
  // and before other tests run.
  QDesktopServices::unsetUrlHandler(QStringLiteral("file"));
  ASSERT_EQ(modal_.boxes.size(), 1u);
  EXPECT_EQ(modal_.boxes[0].textId, 174);
  EXPECT_EQ(modal_.boxes[0].type, MB_ICONERROR);
  EXPECT_FALSE(handler.isNull());
  delete handler.data();
}

TEST_F(ViewCommandsTest, EnvironmentRefreshesTheToolBoxOnOk) {
  dialogs_.result = IDCANCEL;
  // The command counts as run although the dialog is cancelled. Only the answer OK leads to calls
  // to the tool box.
  ASSERT_TRUE(frame_.commands.Execute(kCmdEnvironment));
  EXPECT_TRUE(frame_.link.CallsOf("InvalidateToolBoxPositionInfo").empty());
  dialogs_.result = IDOK;
  ASSERT_TRUE(frame_.commands.Execute(kCmdEnvironment));
  // The whole list is compared, so the order is fixed too: the position information is invalidated
  // first and the layout information updated after it.
  EXPECT_EQ(frame_.link.calls, (std::vector<std::string>{"InvalidateToolBoxPositionInfo",
                                                         "UpdateToolBoxLayoutInfo"}));
  ASSERT_TRUE(frame_.commands.Execute(kCmdLayoutInfo));
  EXPECT_EQ(dialogs_.calls.back().dialog, "header");
}


TEST_F(ViewCommandsTest, ShortcutsOfTheWindowRunTheirCommandsWhenEnabled) {
  auto* frame = Add(std::make_unique<CInsertImageFrameItem>(), RECT{0, 0, 500, 500}, FALSE);
  frame_.window.show();
  // Qt gives a shortcut only to the active window, so the key clicks below would do nothing if
  // they came before the window is active.
  ASSERT_TRUE(QTest::qWaitForWindowActive(&frame_.window));
  QTest::keyClick(&frame_.window, Qt::Key_A, Qt::ControlModifier);
  EXPECT_TRUE(frame->IsSelected());
  // Ctrl+Up at full size is greyed: nothing runs; Ctrl+Down zooms out one step.
  lm()->SetZoomAll(1.0f, FALSE);
  QTest::keyClick(&frame_.window, Qt::Key_Up, Qt::ControlModifier);
  EXPECT_FLOAT_EQ(lm()->GetZoom(), 1.0f);
  QTest::keyClick(&frame_.window, Qt::Key_Down, Qt::ControlModifier);
  // From full size one step goes down to about 0.817, a larger step than the 1/15 taken between
  // 0.2 and 4/15, so the steps are not evenly spaced.
  EXPECT_FLOAT_EQ(lm()->GetZoom(), 0.81666666f);
}

TEST_F(ViewCommandsTest, ToolModeAndBarCommandsGoToTheMainWindowsBars) {
  struct Case {
    UINT id;
    const char* call;
  } cases[] = {
      {32857, "SetToolBoxTool 3"}, {32810, "SetToolBoxTool 4"}, {32830, "SetToolBoxTool 5"},
      {32850, "SetToolBoxTool 6"}, {32840, "SetToolBoxTool 7"}, {32880, "SelectChangeMode 0"},
      {32889, "SelectChangeMode 9"}, {32876, "ShowToolBox 0"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.id);
    // Cleared for each row, so the single call found belongs to this command and not to an earlier
    // one.
    frame_.link.calls.clear();
    EXPECT_TRUE(frame_.commands.Execute(c.id));
    EXPECT_EQ(frame_.link.CallsOf(c.call).size(), 1u);
  }
  EXPECT_FALSE(app_.GetShowToolBoxWindow()) << "the hidden tool box is remembered";
  // The check mark follows what the main window reports and not the remembered setting. The fake
  // only records the call to hide the tool box, so the mark stays until toolBoxVisible is changed.
  EXPECT_EQ(State(32876).m_nCheck, 1);
  frame_.link.toolBoxVisible = FALSE;
  EXPECT_EQ(State(32876).m_nCheck, 0);

  // The photo-frame tool and the mode bar command follow the kind of document.
  EXPECT_TRUE(State(32850).m_bEnabled);
  EXPECT_FALSE(State(32877).m_bEnabled);
  doc_.SetDSCFrame(TRUE);
  EXPECT_FALSE(State(32850).m_bEnabled);
  EXPECT_TRUE(State(32877).m_bEnabled);
  frame_.link.calls.clear();
  EXPECT_TRUE(frame_.commands.Execute(32877));
  EXPECT_EQ(frame_.link.CallsOf("ShowChangeModeBar 1 0").size(), 1u);
  EXPECT_TRUE(app_.GetShowChangeModeWindow());
  // A mode entry is checked while the document is in its mode.
  doc_.SetPrintAreaMode(4);
  // Mode 4 belongs to 32880 + 4 = 32884, so the entry after it must stay unchecked.
  EXPECT_EQ(State(32884).m_nCheck, 1);
  EXPECT_EQ(State(32885).m_nCheck, 0);
}

}  // namespace
