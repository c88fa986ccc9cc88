// The context menus as shipped: the localization file labels every entry of every menu at the
// position the page greys and checks, without changing a command.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "foundation/Localizers.h"
#include "layout/ItemMenus.h"
#include "platform/Fs.h"
#include "tests/foundation/FakeFoundationServices.h"

namespace {

// One menu entry taken out of the tree, with its nesting depth, so two menus can be compared as
// plain lists.
struct Flat {
  int depth;
  UINT id;
  bool separator, popup;
  std::string text;
};

// Walks the menu depth first: a popup's own entry comes right before the entries inside it.
void Flatten(const Menu& menu, std::vector<Flat>* out, int depth = 0) {
  for (int i = 0; i < menu.GetMenuItemCount(); ++i) {
    const Menu::Entry* e = menu.GetEntry(i);
    out->push_back({depth, e->commandId, e->separator, e->subMenu != nullptr, e->text});
    if (e->subMenu) Flatten(*e->subMenu, out, depth + 1);
  }
}

TEST(ItemMenus, EveryEntryIsLabelledAndKeepsItsCommand) {
  const std::string ini = fs::FromNativePath(ZUF_SOURCE_ROOT "/res/Localize.ini");
  FakeFoundationServices shell(ini);
  for (int id = kMenuPage; id <= kMenuMixed; ++id) {
    SCOPED_TRACE(id);
    // The same menu is loaded twice; one stays untouched as the reference for the one that is
    // localized.
    std::unique_ptr<Menu> made = LoadItemMenu(id);
    std::unique_ptr<Menu> localized = LoadItemMenu(id);
    ASSERT_NE(made, nullptr);
    LocalizeMenu(id, localized.get(), ini);
    std::vector<Flat> before, after;
    Flatten(*made, &before);
    Flatten(*localized, &after);
    // The page menu's paper modes go in pairs when their paper is not enabled.
    if (id != kMenuPage) {
      ASSERT_EQ(before.size(), after.size());
    }
    // j moves through the localized list only when an entry is matched, while the loop moves
    // through the reference. If the reference holds A, a paper mode, B and the localized menu
    // holds A, B, the mode is skipped with j still at 1, and B then matches.
    size_t j = 0;
    for (const Flat& b : before) {
      // Only the eight commands from +2 to +9 may be absent, and only in the page menu; a gap
      // anywhere else fails the comparison.
      if (id == kMenuPage && b.id >= kCmdPrintAreaFirst + 2 && b.id <= kCmdPrintAreaFirst + 9 &&
          (j >= after.size() || after[j].id != b.id))
        continue;
      ASSERT_LT(j, after.size());
      const Flat& a = after[j++];
      EXPECT_EQ(a.id, b.id);
      EXPECT_EQ(a.separator, b.separator);
      EXPECT_EQ(a.popup, b.popup);
      if (!a.separator) {
        EXPECT_FALSE(a.text.empty()) << "command " << a.id;
      }
    }
  }
  EXPECT_EQ(LoadItemMenu(179), nullptr);
}

TEST(ItemMenus, PositionsGreyedByPositionHoldTheirEntries) {
  auto frames = LoadItemMenu(kMenuFrames);
  // The loaded menu is a shell whose first submenu holds the entries that are shown, so positions
  // count from there.
  Menu* m = frames->GetSubMenu(0);
  EXPECT_EQ(m->GetMenuItemID(kFramePosCut), kCmdCut);
  EXPECT_EQ(m->GetMenuItemID(kFramePosCopy), kCmdCopy);
  EXPECT_EQ(m->GetMenuItemID(kFramePosDelete), kCmdDelete);
  EXPECT_EQ(m->GetMenuItemID(kFramePosInside), kCmdInside);
  EXPECT_EQ(m->GetMenuItemID(kFramePosAutoRotation), kCmdAutoRotation);
  EXPECT_EQ(m->GetMenuItemID(kFramePosImageInfo), kCmdImageInfo);
  // Popups are recognised by their first command, since what matters is which submenu sits at the
  // position.
  EXPECT_EQ(m->GetSubMenu(kFramePosAspect)->GetMenuItemID(0), kCmdAspect32);
  EXPECT_EQ(m->GetSubMenu(kFramePosOrder)->GetMenuItemID(0), kCmdBringToFront);
  EXPECT_EQ(m->GetSubMenu(kFramePosAlign)->GetMenuItemID(0), kCmdCenterVertical);
  EXPECT_EQ(m->GetSubMenu(kFramePosRotate)->GetMenuItemID(0), kCmdRotateRight);
  // Pins the total, so an entry added or removed after the last checked position is noticed too.
  EXPECT_EQ(m->GetMenuItemCount(), 20);

  auto page = LoadItemMenu(kMenuPage);
  EXPECT_EQ(page->GetSubMenu(0)->GetMenuItemID(kPagePosSelectAll), kCmdSelectAll);
  EXPECT_EQ(page->GetSubMenu(0)->GetSubMenu(kPagePosPrintArea)->GetMenuItemID(0),
            kCmdPrintAreaFirst);
  auto mixed = LoadItemMenu(kMenuMixed);
  EXPECT_EQ(mixed->GetSubMenu(0)->GetSubMenu(kMixedPosRotate)->GetMenuItemID(1), kCmdRotateLeft);
  auto macros = LoadItemMenu(kMenuMacroTexts);
  EXPECT_EQ(macros->GetSubMenu(0)->GetSubMenu(kMacroPosRotate)->GetMenuItemID(0),
            kCmdRotateRight);
}

}  // namespace
