/*
 * Checks the list of exported picture files: entries keep their order, an index outside the list
 * reads as an empty string, and MoveTo brings a listed temporary file to its final name. The tests
 * work on real files and compare both ends after each move, so a failed move must leave source and
 * target untouched.
 */
#include "app/ExportedPictureList.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include "foundation/Folders.h"
#include "tests/editor/PictureFixtures.h"

using picturefixture::TestPath;

TEST(ExportedPictureList, KeepsTheOrderOfAdding) {
  ExportedPictureList list;
  EXPECT_TRUE(list.IsEmpty());
  list.Add("A");
  list.Add("B");
  list.Add("C");
  ASSERT_EQ(list.GetSize(), 3);
  EXPECT_EQ(list.GetAt(0), "A");
  EXPECT_EQ(list.GetAt(2), "C");
  EXPECT_EQ(list.GetAt(3), "");
  EXPECT_EQ(list.GetAt(-1), "");
  list.RemoveAll();
  EXPECT_TRUE(list.IsEmpty());
}

TEST(ExportedPictureList, MoveToCopiesThenDeletesOnlyOnSuccess) {
  const std::string temp = TestPath("zuk1.tmp");
  zuftest::WriteNativeFile(fs::ToNativePath(temp), "picture bytes");
  const std::string old = TestPath("Image000.jpg");
  zuftest::WriteNativeFile(fs::ToNativePath(old), "old picture");
  ExportedPictureList list;
  list.Add(temp);

  struct Case {
    const char* why;
    int index;
    std::string target;
    BOOL ok;
  };
  // The order matters: all cases share one temporary file and one old picture. The two refusals
  // must leave both intact, and the success comes last because it uses up the source.
  const Case cases[] = {
      {"outside the list", 1, old, FALSE},
      {"no such folder", 0, TestPath("missing\\Image000.jpg"), FALSE},
      {"replaces the old picture", 0, old, TRUE},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    EXPECT_EQ(list.MoveTo(c.index, c.target), c.ok);
    EXPECT_EQ(FileExists(temp) != FALSE, c.ok == FALSE);
    EXPECT_EQ(picturefixture::Bytes(old), c.ok ? "picture bytes" : "old picture");
  }
}

TEST(ExportedPictureList, MoveToAFreeNameTakesTheFileAndRefusesALinkStandingThere) {
  const std::string temp = TestPath("zuk2.tmp");
  zuftest::WriteNativeFile(fs::ToNativePath(temp), "fresh picture");
  ExportedPictureList list;
  list.Add(temp);
  // A dangling link under the name is not a free name and not a file to copy over.
  const std::string linked = TestPath("Image005.jpg");
  ASSERT_EQ(symlink("nowhere.jpg", fs::ToNativePath(linked).c_str()), 0);
  EXPECT_FALSE(list.MoveTo(0, linked));
  EXPECT_TRUE(FileExists(temp));

  // The refused move left entry 0 usable, so the same index can be moved again to another name.
  const std::string target = TestPath("Image004.jpg");
  EXPECT_TRUE(list.MoveTo(0, target));
  EXPECT_FALSE(FileExists(temp));
  EXPECT_EQ(picturefixture::Bytes(target), "fresh picture");
}
