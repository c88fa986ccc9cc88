/*
 * Checks how the application object keeps its list of recent paths, both in memory and through the
 * settings store. The tests write numbered values straight into the store and load them through
 * the application, or save from the application and read the values back. The store outlives the
 * application objects, so what one step leaves there is seen by the next. Numbering in the store
 * starts at 1, and loading reads up to the first empty value, so saving has to write the paths
 * without gaps.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/ZUFEditorApp.h"
#include "platform/Settings.h"

namespace {

using List = std::vector<std::string>;

settings::UserSettings Store() { return settings::UserSettings("Morva", "TORVANEX2.2"); }

// Writes just the given positions; higher numbers from an earlier call stay, so clearing needs a
// list of empty strings as long as the longest one stored.
void StoreRecent(const List& values) {
  settings::UserSettings store = Store();
  for (std::size_t i = 0; i < values.size(); ++i)
    ASSERT_TRUE(store.SetString("RecentUsedFile", "RecentUsedFile" + std::to_string(i + 1), values[i]));
}

}  // namespace

TEST(RecentFiles, LoadingStopsAtTheFirstEmptyValueOrAfterTen) {
  struct Case {
    const char* why;
    List stored;
    List loaded;
  };
  List eleven;
  for (int i = 1; i <= 11; ++i) eleven.push_back("f" + std::to_string(i) + ".zuk");
  const Case cases[] = {
      {"a gap ends the list", {"a.zuk", "", "c.zuk"}, {"a.zuk"}},
      {"an empty first value", {"", "b.zuk"}, {}},
      {"at most ten", eleven, List(eleven.begin(), eleven.begin() + 10)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    StoreRecent(c.stored);
    CZUFEditorApp app;
    app.AddRecentFile("stale.zuk");  // loading empties the list first
    app.LoadRecentFileList();
    EXPECT_EQ(app.GetRecentFileList(), c.loaded);
    // Eleven empty values cover the longest row, so no path is left behind for the next one.
    StoreRecent(List(11, ""));
  }
}

TEST(RecentFiles, AddingPutsThePathFirstOnceAndKeepsTen) {
  CZUFEditorApp app;
  app.AddRecentFile("a.zuk");
  app.AddRecentFile("b.zuk");
  app.AddRecentFile("a.zuk");
  EXPECT_EQ(app.GetRecentFileList(), (List{"a.zuk", "b.zuk"}));

  // Paths are spelled as on disk, where names that differ in case are two files.
  app.AddRecentFile("A.ZUK");
  app.AddRecentFile("Ａ.zuk");
  app.AddRecentFile("ａ.zuk");
  EXPECT_EQ(app.GetRecentFileList(), (List{"ａ.zuk", "Ａ.zuk", "A.ZUK", "a.zuk", "b.zuk"}));

  // Eleven additions push out f1 as well as the five entries from before, leaving f11 down to f2.
  for (int i = 1; i <= 11; ++i) app.AddRecentFile("f" + std::to_string(i) + ".zuk");
  ASSERT_EQ(app.GetRecentFileList().size(), 10u);
  EXPECT_EQ(app.GetRecentFileList().front(), "f11.zuk");
  EXPECT_EQ(app.GetRecentFileList().back(), "f2.zuk");
}

TEST(RecentFiles, RemovingTakesTheFirstEqualEntry) {
  CZUFEditorApp app;
  app.AddRecentFile("b.zuk");
  app.AddRecentFile("a.zuk");
  // The comparison is case-sensitive, and a path that is not found leaves the list as it was.
  EXPECT_EQ(app.RemoveRecentFile("B.zuk"), FALSE);
  EXPECT_EQ(app.RemoveRecentFile("b.zuk"), TRUE);
  EXPECT_EQ(app.GetRecentFileList(), (List{"a.zuk"}));
  EXPECT_EQ(app.RemoveRecentFile("b.zuk"), FALSE);
  EXPECT_EQ(app.GetRecentFileList(), (List{"a.zuk"}));
}

TEST(RecentFiles, SavingWritesTenValuesAndEmptiesTheRest) {
  StoreRecent({"old1", "old2", "old3"});
  CZUFEditorApp app;
  app.AddRecentFile("Z:\\b.zuk");
  app.AddRecentFile("Z:\\写真\\a.zuk");
  app.SaveRecentFileList();
  const settings::UserSettings store = Store();
  EXPECT_EQ(store.GetString("RecentUsedFile", "RecentUsedFile1", "?"), "Z:\\写真\\a.zuk");
  EXPECT_EQ(store.GetString("RecentUsedFile", "RecentUsedFile2", "?"), "Z:\\b.zuk");
  // The old third value must be overwritten with an empty one, or the next load would run on into
  // it. The default "?" tells a value that is absent from one stored empty.
  for (int n = 3; n <= 10; ++n) {
    SCOPED_TRACE(n);
    EXPECT_EQ(store.GetString("RecentUsedFile", "RecentUsedFile" + std::to_string(n), "?"), "");
  }
  EXPECT_EQ(store.GetString("RecentUsedFile", "RecentUsedFile11", "?"), "?");

  for (int i = 1; i <= 11; ++i) app.AddRecentFile("f" + std::to_string(i) + ".zuk");
  app.SaveRecentFileList();
  EXPECT_EQ(Store().GetString("RecentUsedFile", "RecentUsedFile10", "?"), "f2.zuk");
  EXPECT_EQ(Store().GetString("RecentUsedFile", "RecentUsedFile11", "?"), "?");
}

TEST(RecentFiles, APathTheStoreCannotHoldIsLeftOutWithoutLosingTheOthers) {
  CZUFEditorApp app;
  app.AddRecentFile("Z:\\c.zuk");
  app.AddRecentFile("Z:\\line\nbreak.zuk");
  app.AddRecentFile("Z:\\café.zuk");
  app.AddRecentFile("");
  app.AddRecentFile("Z:\\a.zuk");
  app.SaveRecentFileList();
  CZUFEditorApp back;
  back.LoadRecentFileList();
  // The two good paths were added with three others between them. They must be saved next to each
  // other, because an empty value between them would end the loading before c.zuk.
  EXPECT_EQ(back.GetRecentFileList(), (List{"Z:\\a.zuk", "Z:\\c.zuk"}));
}
