/*
 * Checks lookups, state changes and edits on a small menu that each test builds afresh with
 * Sample(). An entry is addressed by position, which counts from zero within one menu and includes
 * separators and popups, or by command id, which is also searched for in sub-menus. Calls that
 * find no entry answer kMenuNoEntry or false.
 */
#include "platform/Menu.h"

#include <gtest/gtest.h>

namespace {

// File (New 1, separator, Open 2), Paper popup (A 10, B 11), Close 3.
std::unique_ptr<Menu> Sample() {
  auto m = std::make_unique<Menu>();
  m->AppendItem(1, "New");
  m->AppendSeparator();
  m->AppendItem(2, "Open");
  // The popup itself takes position 3, which puts Close at 4.
  Menu* paper = m->AppendPopup("Paper");
  paper->AppendItem(10, "A");
  paper->AppendItem(11, "B");
  m->AppendItem(3, "Close");
  return m;
}

TEST(MenuTest, PositionsAndCommandsAddressEntries) {
  auto m = Sample();
  // Counts the top level only; A and B belong to the sub-menu.
  EXPECT_EQ(m->GetMenuItemCount(), 5);
  EXPECT_EQ(m->GetMenuItemID(0), 1u);
  EXPECT_EQ(m->GetMenuItemID(1), 0u);            // separator
  EXPECT_EQ(m->GetMenuItemID(3), kMenuNoEntry);  // popup
  EXPECT_EQ(m->GetMenuItemID(9), kMenuNoEntry);
  EXPECT_EQ(m->GetMenuString(11, MF_BYCOMMAND), "B");  // found inside the sub-menu
  EXPECT_EQ(m->GetMenuString(3, MF_BYPOSITION), "Paper");
  EXPECT_EQ(m->GetMenuState(3, MF_BYPOSITION), MF_POPUP);
  EXPECT_EQ(m->GetMenuState(1, MF_BYPOSITION), MF_SEPARATOR);
  EXPECT_EQ(m->GetMenuState(99, MF_BYCOMMAND), kMenuNoEntry);
  // A command id is never matched by a separator (id 0) or a popup.
  EXPECT_EQ(m->GetMenuState(0, MF_BYCOMMAND), kMenuNoEntry);
}

TEST(MenuTest, GreyCheckAndAnswerThePreviousState) {
  auto m = Sample();
  // The answer is the state before the call, so the next line's MF_GRAYED proves that this call
  // took effect.
  EXPECT_EQ(m->EnableMenuItem(10, MF_BYCOMMAND | MF_GRAYED), MF_ENABLED);
  EXPECT_EQ(m->EnableMenuItem(10, MF_BYCOMMAND | MF_ENABLED), MF_GRAYED);
  EXPECT_EQ(m->EnableMenuItem(4, MF_BYPOSITION | MF_DISABLED), MF_ENABLED);
  // MF_DISABLED ends up in the same grayed flag as MF_GRAYED.
  EXPECT_TRUE(m->GetEntry(4)->grayed);
  EXPECT_EQ(m->CheckMenuItem(2, MF_BYCOMMAND | MF_CHECKED), MF_UNCHECKED);
  EXPECT_EQ(m->CheckMenuItem(2, MF_BYCOMMAND | MF_CHECKED), MF_CHECKED);
  EXPECT_EQ(m->GetMenuState(2, MF_BYCOMMAND), MF_CHECKED);
  EXPECT_EQ(m->CheckMenuItem(42, MF_BYCOMMAND | MF_CHECKED), kMenuNoEntry);
  // Positions run from 0 to 4, so 5 is the first one past the end.
  EXPECT_EQ(m->EnableMenuItem(5, MF_BYPOSITION | MF_GRAYED), kMenuNoEntry);
}

TEST(MenuTest, ModifyAndDelete) {
  auto m = Sample();
  // A popup keeps its sub-menu when only its text changes.
  EXPECT_TRUE(m->ModifyMenu(3, MF_BYPOSITION | MF_POPUP, 0, "用紙"));
  ASSERT_NE(m->GetSubMenu(3), nullptr);
  EXPECT_EQ(m->GetMenuString(3, MF_BYPOSITION), "用紙");
  EXPECT_FALSE(m->ModifyMenu(0, MF_BYPOSITION | MF_POPUP, 0, "x"));  // not a popup

  // Checked first, so that the plain state after the replacement below means something.
  m->CheckMenuItem(0, MF_BYPOSITION | MF_CHECKED);
  EXPECT_TRUE(m->ModifyMenu(0, MF_BYPOSITION | MF_STRING, 7, "新規"));
  EXPECT_EQ(m->GetMenuItemID(0), 7u);
  EXPECT_EQ(m->GetMenuState(0, MF_BYPOSITION), 0u);  // a replaced entry starts plain

  EXPECT_TRUE(m->DeleteMenu(10, MF_BYCOMMAND));  // from inside the sub-menu
  EXPECT_EQ(m->GetSubMenu(3)->GetMenuItemCount(), 1);
  // Removing the separator moves Open from position 2 to 1 and leaves four entries, so position 4
  // is out of range below.
  EXPECT_TRUE(m->DeleteMenu(1, MF_BYPOSITION));
  EXPECT_EQ(m->GetMenuItemCount(), 4);
  EXPECT_EQ(m->GetMenuString(1, MF_BYPOSITION), "Open");
  EXPECT_FALSE(m->DeleteMenu(4, MF_BYPOSITION));
  EXPECT_FALSE(m->ModifyMenu(99, MF_BYCOMMAND, 1, "x"));
}

}  // namespace
