// Searching folders of layout scripts by paper and margin type, the cache that answers a second
// search of the same folder, and the folder walk.
#include "sdk/ZUFLayoutSearch.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "package/FileSystemUtil.h"
#include "package/ResultCodes.h"
#include "sdk/LayoutFolder.h"
#include "sdk/ZUFFileSearch.h"
#include "tests/sdk/SdkTestHelpers.h"

namespace {

using sdktest::Header;
using sdktest::Lines;
using sdktest::Native;
using sdktest::Path;
using sdktest::Win;
using sdktest::WriteScript;

// The numbers of these papers in the SDK's paper table.
constexpr int kA4 = 3, kHagaki = 0;

// Three scripts that a search can find and one of revision 1 that it must leave out, although its
// paper and margins would match. The two A4 scripts differ only in their second margin, 198
// against 42, which lets the margin type tell them apart. They are written in another order than
// the results are expected in.
void WriteFourScripts(const std::string& folder) {
  WriteScript(folder + "/a4wide.usd", Header("A4", "42,198,42,42"));
  WriteScript(folder + "/a4.usd", Header("A4", "42,42,42,42"));
  WriteScript(folder + "/hagaki.usd", Header("HAGAKI", "42,42,42,42"));
  WriteScript(folder + "/old.usd", Lines({"[HEADER]", "HdRevision=01.00", "HdDirection=Vertical",
                                          "HdMargines=42,42,42,42", "HdPhysicalPaperSize=A4"}));
}

// The file names of every match, in result order.
std::vector<std::string> Names(const ZUFLayoutSearch& search) {
  std::vector<std::string> names;
  for (int i = 0; i < search.GetCount(); ++i) {
    ZUFSearchResult r;
    EXPECT_EQ(search.GetResult(i, &r), SDKERR_OK);
    const std::string path(r.script.View());
    // Cuts after the last backslash, since result paths are in Windows form even though the files
    // lie in a native folder.
    names.push_back(path.substr(path.rfind('\\') + 1));
  }
  return names;
}

int Search(ZUFLayoutSearch* s, int paper, int margin, const std::string& folder, BYTE recursive = 0) {
  const PathBuffer f = Path(folder);
  int count = -1;
  const int code = s->Search(&count, paper, margin, &f, recursive);
  // Checked on every search: the count handed out equals GetCount on success and is 0 on failure.
  // Starting from -1 shows that it is written in both cases.
  EXPECT_EQ(count, code == SDKERR_OK ? s->GetCount() : 0);
  return code;
}

TEST(ZUFLayoutSearch, FindsByPaperAndMargin) {
  WriteFourScripts("frames");
  ZUFLayoutSearch s;
  // Before the first search, and again after Clear, the last result reads as busy and not as
  // success.
  EXPECT_EQ(s.GetLastResult(), SDKERR_BUSY);
  // Margin type 0 lets both A4 scripts through, whatever their margins.
  ASSERT_EQ(Search(&s, kA4, 0, Win("frames")), SDKERR_OK);
  EXPECT_EQ(Names(s), (std::vector<std::string>{"a4.usd", "a4wide.usd"}));
  EXPECT_STREQ(GetLayoutFolder().path, Win("frames").c_str());

  ZUFSearchResult r;
  ASSERT_EQ(s.GetResult(1, &r), SDKERR_OK);
  EXPECT_STREQ(r.title, "T A4");
  EXPECT_STREQ(r.paperName, "A4");
  EXPECT_EQ(r.direction, 0);
  EXPECT_EQ(std::vector<int>(r.margins, r.margins + 4), (std::vector<int>{42, 198, 42, 42}));
  EXPECT_EQ(s.GetResult(2, &r), SDKERR_FRAME_INDEX);
  EXPECT_EQ(s.GetResult(-1, &r), SDKERR_FRAME_INDEX);
  PathBuffer p;
  ASSERT_TRUE(s.GetResultPath(0, &p));
  EXPECT_STREQ(p.path, Win("frames/a4.usd").c_str());

  struct Case {
    int paper, margin;
    std::vector<std::string> names;
  };
  // The same object is searched again and again with other conditions. No match is a success with
  // a count of 0, not an error.
  for (const Case& c : {Case{kA4, 2, {"a4wide.usd"}}, Case{kA4, 1, {"a4.usd"}}, Case{kA4, 3, {}},
                        Case{kHagaki, 0, {"hagaki.usd"}}, Case{42, 0, {}}}) {
    SCOPED_TRACE(testing::Message() << "paper " << c.paper << " margin " << c.margin);
    ASSERT_EQ(Search(&s, c.paper, c.margin, Win("frames")), SDKERR_OK);
    EXPECT_EQ(Names(s), c.names);  // the revision-1 script never appears
  }
  int paper = 0, margin = 0;
  PathBuffer folder;
  // Starting from 9 shows that the 0 below is really written. The conditions are those of the last
  // search, paper 42 with margin type 0.
  BYTE recursive = 9;
  s.GetConditions(&paper, &margin, &folder, &recursive);
  EXPECT_EQ(paper, 42);
  EXPECT_EQ(margin, 0);
  EXPECT_STREQ(folder.path, Win("frames").c_str());
  EXPECT_EQ(recursive, 0);
}

TEST(ZUFLayoutSearch, SecondSearchOfTheSameFolderReadsNoFile) {
  WriteFourScripts("frames");
  ZUFLayoutSearch s;
  ASSERT_EQ(Search(&s, kA4, 0, Win("frames")), SDKERR_OK);
  ASSERT_EQ(s.GetCount(), 2);
  // The folder is emptied but put back, since a missing one would fail the search. Any match found
  // from here on can only come from what the first search read.
  std::filesystem::remove_all(Native("frames"));
  std::filesystem::create_directories(Native("frames"));

  // Same folder (spelled in another case), same walk: answered from what was read.
  std::string upper = Win("frames");
  // The last 6 characters of the path are the folder's name, "frames".
  upper.replace(upper.size() - 6, 6, "FRAMES");
  // The postcard script did not match the first search, so the cache must hold every script that
  // could be read and not only the matches.
  ASSERT_EQ(Search(&s, kHagaki, 0, upper), SDKERR_OK);
  EXPECT_EQ(Names(s), (std::vector<std::string>{"hagaki.usd"}));
  ASSERT_EQ(Search(&s, kA4, 2, Win("frames")), SDKERR_OK);
  EXPECT_EQ(Names(s), (std::vector<std::string>{"a4wide.usd"}));

  // A changed recursive flag reads the folder again.
  ASSERT_EQ(Search(&s, kA4, 0, Win("frames"), 1), SDKERR_OK);
  EXPECT_EQ(s.GetCount(), 0);
}

TEST(ZUFLayoutSearch, MissingFolderMakesResultsUnavailable) {
  WriteFourScripts("frames");
  ZUFLayoutSearch s;
  ASSERT_EQ(Search(&s, kA4, 0, Win("frames")), SDKERR_OK);
  EXPECT_EQ(Search(&s, kA4, 0, Win("gone")), SDKERR_NO_SEARCH_FOLDER);
  EXPECT_EQ(s.GetLastResult(), SDKERR_NO_SEARCH_FOLDER);
  EXPECT_EQ(s.GetCount(), 0);
  ZUFSearchResult r;
  EXPECT_EQ(s.GetResult(0, &r), SDKERR_FRAME_INDEX);
  // The index is refused without a buffer to fill.
  EXPECT_FALSE(s.GetResultPath(0, nullptr));
  // A file is not a folder to search.
  EXPECT_EQ(Search(&s, kA4, 0, Win("frames/a4.usd")), SDKERR_NO_SEARCH_FOLDER);
  // A failed search does not spoil the object: the next one works as usual.
  ASSERT_EQ(Search(&s, kA4, 0, Win("frames")), SDKERR_OK);
  EXPECT_EQ(s.GetCount(), 2);
  s.Clear();
  EXPECT_EQ(s.GetLastResult(), SDKERR_BUSY);
  EXPECT_EQ(s.GetResult(0, &r), SDKERR_FRAME_INDEX);
}

TEST(ZUFLayoutSearch, DefaultFolder) {
  PathBuffer folder;
  // The outcome depends on the machine, so the test runs only where no shared layout folder is
  // found.
  if (GetDefaultLayoutFolder(&folder) == SDKERR_OK) GTEST_SKIP() << "this machine has a shared layout folder";
  EXPECT_TRUE(folder.IsEmpty());
  ZUFLayoutSearch s;
  int count = -1;
  // A null folder asks for the default one. That it cannot be found has its own code, apart from
  // the one for a named folder that is missing.
  EXPECT_EQ(s.Search(&count, kA4, 0, nullptr, 0), SDKERR_NO_LAYOUT_FOLDER);
  EXPECT_EQ(count, 0);
  EXPECT_EQ(s.GetLastResult(), SDKERR_NO_LAYOUT_FOLDER);
}

TEST(ZUFLayoutSearch, RecursiveWalkIsDepthFirstAndNeverFollowsLinks) {
  const std::string thumb = "HdThumbnail=\".\\pics\\t.jpg\"\r\n";
  WriteScript("frames/top.usd", Header("A4", "42,42,42,42", thumb));
  // The extension is matched in any case, so .USD counts.
  WriteScript("frames/b/inner.USD", Header("A4", "42,42,42,42", thumb));
  WriteScript("frames/b/c/deep.usd", Header("A4", "42,42,42,42"));
  WriteScript("frames/a/first.usd", Header("A4", "42,42,42,42", "HdThumbnail=..\\up.jpg\r\n"));
  // The content is a valid layout; it is the extension that keeps this file out.
  WriteScript("frames/a/note.txt", Header("A4", "42,42,42,42"));
  WriteScript("elsewhere/linked.usd", Header("A4", "42,42,42,42"));
  // A save's staged copy, its set-aside pages and an earlier version's staging are no frames.
  WriteScript("frames/.zufsave-0123abcd/top.usd", Header("A4", "42,42,42,42"));
  WriteScript("frames/.zufsave-0123abcd.old/old.usd", Header("A4", "42,42,42,42"));
  WriteScript("frames/b/.zufsave-0123abcd.old/page.usd", Header("A4", "42,42,42,42"));
  WriteScript("frames/~save3.tmp/top.usd", Header("A4", "42,42,42,42"));
  // One link leads to a folder and one to a script, and neither may add a result. A followed
  // folder link could also lead the walk in circles.
  ASSERT_EQ(symlink(Native("elsewhere").c_str(), Native("frames/linkdir").c_str()), 0);
  ASSERT_EQ(symlink(Native("elsewhere/linked.usd").c_str(), Native("frames/linkfile.usd").c_str()), 0);

  ZUFLayoutSearch s;
  ASSERT_EQ(Search(&s, kA4, 0, Win("frames"), 1), SDKERR_OK);
  // Subfolders come before the files beside them, in name order: a, then b with its own subfolder
  // c first, and top.usd last.
  EXPECT_EQ(Names(s), (std::vector<std::string>{"first.usd", "deep.usd", "inner.USD", "top.usd"}));
  ZUFSearchResult r;
  // Thumbnails resolve against each script's own folder.
  ASSERT_EQ(s.GetResult(0, &r), SDKERR_OK);
  EXPECT_STREQ(r.thumbnail.path, Win("frames/up.jpg").c_str());
  ASSERT_EQ(s.GetResult(1, &r), SDKERR_OK);
  EXPECT_TRUE(r.thumbnail.IsEmpty());
  ASSERT_EQ(s.GetResult(2, &r), SDKERR_OK);
  EXPECT_STREQ(r.thumbnail.path, Win("frames/b/pics/t.jpg").c_str());
  ASSERT_EQ(s.GetResult(3, &r), SDKERR_OK);
  EXPECT_STREQ(r.thumbnail.path, Win("frames/pics/t.jpg").c_str());
  // The layout folder is the searched one.
  EXPECT_STREQ(GetLayoutFolder().path, Win("frames").c_str());

  ASSERT_EQ(Search(&s, kA4, 0, Win("frames"), 0), SDKERR_OK);
  EXPECT_EQ(Names(s), (std::vector<std::string>{"top.usd"}));

  // The file walk alone already gives 4, so links, other extensions and staging folders are
  // dropped there and not by the paper and margin test.
  ZUFFileSearch files;
  int count = 0;
  ASSERT_EQ(files.Collect(&count, Win("frames").c_str(), true), SDKERR_OK);
  EXPECT_EQ(count, 4);
  PathBuffer p;
  EXPECT_EQ(files.GetPath(3, &p), SDKERR_OK);
  EXPECT_EQ(files.GetPath(4, &p), SDKERR_FRAME_INDEX);
  EXPECT_EQ(files.GetPath(-1, &p), SDKERR_FRAME_INDEX);
  // A failed walk sets the count back to 0.
  EXPECT_EQ(files.Collect(&count, Win("none").c_str(), true), SDKERR_NO_SEARCH_FOLDER);
  EXPECT_EQ(count, 0);
}

TEST(ZUFLayoutSearch, UnreadableScriptsAreLeftOut) {
  struct Case {
    const char* why;
    std::string bytes;
  };
  const std::string good = Header("A4", "42,42,42,42");
  // A script that cannot be read is skipped and the search still succeeds. The broken section row
  // shows that reading goes on as far as the next section line. In the last row 0x81 opens a
  // two-byte CP932 character that 0x20 cannot complete.
  const Case cases[] = {
      {"no revision", Lines({"[HEADER]", "HdDirection=Vertical", "HdMargines=42,42,42,42", "HdPhysicalPaperSize=A4"})},
      {"revision 3", Lines({"[HEADER]", "HdRevision=03.00", "HdDirection=Vertical", "HdMargines=42,42,42,42",
                            "HdPhysicalPaperSize=A4"})},
      {"bad direction", Lines({"[HEADER]", "HdRevision=02.00", "HdDirection=Up", "HdMargines=42,42,42,42",
                               "HdPhysicalPaperSize=A4"})},
      {"bad margins", Lines({"[HEADER]", "HdRevision=02.00", "HdDirection=Vertical", "HdMargines=a",
                             "HdPhysicalPaperSize=A4"})},
      {"no paper", Lines({"[HEADER]", "HdRevision=02.00", "HdDirection=Vertical", "HdMargines=42,42,42,42"})},
      {"broken section header after HEADER", good + "[PAGE\r\n"},
      {"not CP932", good + "HdComment=\x81\x20\r\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    std::filesystem::remove_all(Native("f"));
    zuftest::WriteNativeFile(Native("f/bad.usd"), c.bytes);
    // A new object for each row, because one that had already searched this folder would answer
    // from its cache and never see the new file.
    ZUFLayoutSearch s;
    ASSERT_EQ(Search(&s, kA4, 0, Win("f")), SDKERR_OK);
    EXPECT_EQ(s.GetCount(), 0);
  }
  // What follows the section after HEADER is never read, broken or not.
  std::filesystem::remove_all(Native("f"));
  zuftest::WriteNativeFile(Native("f/ok.usd"), sdktest::Cp932(good) + "[PAGE]\r\n[X\r\n\x81\x20\r\n");
  ZUFLayoutSearch s;
  ASSERT_EQ(Search(&s, kA4, 0, Win("f")), SDKERR_OK);
  EXPECT_EQ(s.GetCount(), 1);
}

}  // namespace
