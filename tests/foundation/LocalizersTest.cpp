/*
 * Localizes menus and dialogs from an ini text and compares the result with the objects as made.
 * The fixture writes the text to a file and names that file to the fake foundation services, so
 * the same path serves both as the application's file and as the argument of the calls. Menu tests
 * start from a fresh menu and look at texts, ids and count afterwards; dialog tests use a tree of
 * recording windows that keep rectangles, texts and fonts and count the changes made to them.
 */
#include "foundation/Localizers.h"

#include <gtest/gtest.h>

#include <cstring>

#include "platform/Codepage.h"
#include "platform/Fs.h"
#include "platform/gdi/Font.h"
#include "tests/common/TempFolder.h"
#include "tests/foundation/FakeFoundationServices.h"
#include "tests/foundation/RecordingControlWindow.h"

namespace {

// A dialog section's entry under its own id holds caption id, client width and height; the other
// entries hold text id, x, y, width and height of a control. Text ids point into [Caption], where
// 77 is left out on purpose of the 202 entry. In a menu section the keys count positions: 0 stands
// for a separator and -3 leads to the section PopupMenu_3.
const char kIni[] =
    "[Caption]\r\n"
    "161=エディタ\r\n"
    "200=ラベル\r\n"
    "201=None\r\n"
    "[300]\r\n"
    "300=161,300,60\r\n"
    "200=200,10,8,280,16\r\n"
    "201=201,1,2,3,4\r\n"
    "202=77,5,6,7,8\r\n"
    "[301]\r\n"
    "301=161,300\r\n"
    "200=200,10,8,280,16\r\n"
    "[Menu_128]\r\n"
    "0=32801,新規(&N)\\tCtrl+N\r\n"
    "1=0,\r\n"
    "2=32884,はがき 縁なし\r\n"
    "3=32885,はがき 縁あり\r\n"
    "4=32886,100x150 縁なし\r\n"
    "5=-3,表示(&V)\r\n"
    "6=5,\r\n"
    "7=32890,never read\r\n"
    "[PopupMenu_3]\r\n"
    "0=32803,幅に合わせる\r\n"
    "[DSCPaperFlag]\r\n"
    "HAGAKI=0\r\n"
    "100x150=1\r\n";

class LocalizersTest : public testing::Test {
 protected:
  void SetUp() override {
    std::string bytes;
    ASSERT_TRUE(cp932::FromUtf8(kIni, &bytes));
    zuftest::WriteNativeFile(zuftest::TempFolder() + "/Localize.ini", bytes);
    path_ = fs::FromNativePath(zuftest::TempFolder()) + "\\Localize.ini";
    shell_ = std::make_unique<FakeFoundationServices>(path_);
  }

  std::string path_;
  std::unique_ptr<FakeFoundationServices> shell_;
};

// The menu as the program makes it, before its texts are localized.
std::unique_ptr<Menu> MadeMenu() {
  // Eight entries at the top level, in the order of the keys in [Menu_128]; the popup sits at
  // position 5, and its one item is not counted among the eight.
  auto menu = std::make_unique<Menu>();
  menu->AppendItem(32801, "New");
  menu->AppendSeparator();
  menu->AppendItem(32884, "a");
  menu->AppendItem(32885, "b");
  menu->AppendItem(32886, "c");
  Menu* view = menu->AppendPopup("View");
  view->AppendItem(32803, "Fit");
  menu->AppendItem(5, "five");
  menu->AppendItem(32890, "last");
  return menu;
}

TEST_F(LocalizersTest, MenuDropsDisabledPaperModesAndStopsAtTheFirstBadEntry) {
  auto menu = MadeMenu();
  LocalizeMenu(128, menu.get(), path_);

  // Eight entries less the two switched off by HAGAKI=0 leave six, so 32886 moves from position 4
  // to 2 and the popup from 5 to 3.
  ASSERT_EQ(menu->GetMenuItemCount(), 6);
  EXPECT_EQ(menu->GetMenuString(0, MF_BYPOSITION), "新規(&N)\tCtrl+N");  // \t became a tab
  EXPECT_EQ(menu->GetMenuItemID(1), 0u);                                // the separator stays
  // "HAGAKI"=0: both of its modes are gone; the next entry got its own text, not a shifted one.
  EXPECT_EQ(menu->GetMenuState(32884, MF_BYCOMMAND), kMenuNoEntry);
  EXPECT_EQ(menu->GetMenuState(32885, MF_BYCOMMAND), kMenuNoEntry);
  EXPECT_EQ(menu->GetMenuItemID(2), 32886u);
  EXPECT_EQ(menu->GetMenuString(2, MF_BYPOSITION), "100x150 縁なし");
  // -3: the popup's text, and its sub-menu from "PopupMenu_3".
  EXPECT_EQ(menu->GetMenuString(3, MF_BYPOSITION), "表示(&V)");
  ASSERT_NE(menu->GetSubMenu(3), nullptr);
  EXPECT_EQ(menu->GetSubMenu(3)->GetMenuString(0, MF_BYPOSITION), "幅に合わせる");
  // "5," cannot be read: the localization ends there and later entries keep their texts.
  EXPECT_EQ(menu->GetMenuString(4, MF_BYPOSITION), "five");
  // Entry 7 is well formed, so this text would have changed if reading had gone on past entry 6.
  EXPECT_EQ(menu->GetMenuString(5, MF_BYPOSITION), "last");
}

TEST_F(LocalizersTest, PaperModesFollowTheApplicationsFileNotTheMenusFile) {
  // The same menu labelled from a file without any DSCPaperFlag section: the switches still
  // come from the application's file, where "HAGAKI" is 0.
  std::string other;
  ASSERT_TRUE(cp932::FromUtf8("[Menu_128]\r\n0=32884,x\r\n1=32886,y\r\n", &other));
  zuftest::WriteNativeFile(zuftest::TempFolder() + "/Other.ini", other);
  Menu menu;
  menu.AppendItem(32884, "a");
  menu.AppendItem(32886, "c");
  LocalizeMenu(128, &menu, fs::FromNativePath(zuftest::TempFolder()) + "\\Other.ini");
  // 32884 is removed and 32886 becomes the sole item; its text "y" comes from key 1, although it
  // now stands at position 0.
  ASSERT_EQ(menu.GetMenuItemCount(), 1);
  EXPECT_EQ(menu.GetMenuString(0, MF_BYPOSITION), "y");
}

TEST_F(LocalizersTest, NullMenuAndMissingSectionChangeNothing) {
  LocalizeMenu(128, nullptr, path_);
  auto menu = MadeMenu();
  LocalizeMenu(999, menu.get(), path_);
  EXPECT_EQ(menu->GetMenuItemCount(), 8);
  EXPECT_EQ(menu->GetMenuString(0, MF_BYPOSITION), "New");
}

TEST_F(LocalizersTest, DialogSizeCaptionFontAndEveryControl) {
  RecordingControlWindow dialog(0, "resource caption");
  // The outer size is 100 by 50 with a border of 3, so the client area starts at 94 by 44. A
  // client size of 300 by 60 needs an outer size of 306 by 66, which tells the two kinds of size
  // apart.
  dialog.rect = RECT{100, 100, 200, 150};
  dialog.frame = 3;
  RecordingControlWindow* label = dialog.AddChild(200, "label", RECT{0, 0, 10, 10});
  RecordingControlWindow* none = dialog.AddChild(201, "kept", RECT{0, 0, 10, 10});
  RecordingControlWindow* missingText = dialog.AddChild(202, "kept too", RECT{0, 0, 10, 10});
  RecordingControlWindow* noEntry = dialog.AddChild(203, "as made", RECT{1, 1, 9, 9});
  RecordingControlWindow* nested = noEntry->AddChild(200, "inner", RECT{0, 0, 1, 1});
  // This window drops its text in SetFont, so the text has to be read before the font is set and
  // written back afterwards.
  noEntry->fontClearsText = true;

  LOGFONT lf;
  std::strcpy(lf.lfFaceName, "IPAPGothic");
  Font font(lf);
  LocalizeDialog(300, &dialog, path_, &font);

  EXPECT_EQ(dialog.GetClientRect(), (RECT{0, 0, 300, 60}));
  EXPECT_EQ(dialog.GetWindowText(), "エディタ");
  EXPECT_EQ(dialog.fontFace, "IPAPGothic");

  // Entries give width and height while a RECT holds edges: 10,8,280,16 ends at right 10 + 280 =
  // 290 and bottom 8 + 16 = 24.
  EXPECT_EQ(label->rect, (RECT{10, 8, 290, 24}));
  EXPECT_EQ(label->GetWindowText(), "ラベル");
  EXPECT_EQ(none->rect, (RECT{1, 2, 4, 6}));
  EXPECT_EQ(none->GetWindowText(), "kept");  // "None" is no text for a control
  // Text id 77 has no line in [Caption]; the control is still placed, from 5,6,7,8 to the edges 12
  // and 14, and keeps its text.
  EXPECT_EQ(missingText->rect, (RECT{5, 6, 12, 14}));
  EXPECT_EQ(missingText->GetWindowText(), "kept too");

  // The move count also rules out a move to the same rectangle, which the comparison below could
  // not show.
  EXPECT_EQ(noEntry->moves, 0);
  EXPECT_EQ(noEntry->rect, (RECT{1, 1, 9, 9}));
  EXPECT_EQ(noEntry->GetWindowText(), "as made");  // the font change took it; it was put back
  // Descendants are localized too, by the same dialog section.
  EXPECT_EQ(nested->fontFace, "IPAPGothic");
  EXPECT_EQ(nested->GetWindowText(), "ラベル");
}

TEST_F(LocalizersTest, DialogEntryOfTwoFieldsKeepsSizeAndCaption) {
  RecordingControlWindow dialog(0, "resource caption");
  dialog.rect = RECT{0, 0, 120, 80};
  RecordingControlWindow* label = dialog.AddChild(200, "label", RECT{0, 0, 10, 10});
  // Entry 301 has a caption id and a width but no height. It is dropped as a whole, so the caption
  // stays too, although id 161 has a text.
  LocalizeDialog(301, &dialog, path_, nullptr);
  EXPECT_EQ(dialog.resizes, 0);
  EXPECT_EQ(dialog.rect, (RECT{0, 0, 120, 80}));
  EXPECT_EQ(dialog.GetWindowText(), "resource caption");
  // The recording window writes this name when SetFont gets null; an empty name would mean that no
  // font was set.
  EXPECT_EQ(dialog.fontFace, "<system>");
  // The controls are still placed from their own entries.
  EXPECT_EQ(label->rect, (RECT{10, 8, 290, 24}));
}

TEST_F(LocalizersTest, MissingFileLeavesEverythingAsMade) {
  RecordingControlWindow dialog(0, "caption");
  RecordingControlWindow* label = dialog.AddChild(200, "label", RECT{1, 2, 3, 4});
  LocalizeDialog(300, &dialog, "Z:\\no\\such\\Localize.ini", nullptr);
  // A null dialog with a readable file must be passed over as well, just as the missing file above
  // is.
  LocalizeDialog(300, nullptr, path_, nullptr);
  EXPECT_EQ(dialog.GetWindowText(), "caption");
  EXPECT_EQ(label->rect, (RECT{1, 2, 3, 4}));
  EXPECT_EQ(label->GetWindowText(), "label");
}

}  // namespace
