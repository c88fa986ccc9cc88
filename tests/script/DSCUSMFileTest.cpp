/*
 * Saves complete sets through CDSCUSMFile and checks the files that result. The fixture fills the
 * temporary work area with a layout and a thumbnail, and SaveSet runs Init and Save on them with a
 * fake document that supplies the layout, title and previews. The tests then read the set back, or
 * compare a snapshot of the target folder from before a failing save with one from after it. A
 * save removes the work area whether it succeeds or fails in these tests, so each further save
 * needs the fixture's files built again.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>

#include "Script/DSCUSMFile.h"
#include "Script/UDLScript.h"
#include "foundation/Folders.h"
#include "foundation/MemoryBlock.h"
#include "foundation/TempFolders.h"
#include "platform/Profile.h"
#include "tests/script/FakeScriptServices.h"
#include "tests/script/ScriptTestUtil.h"

namespace stdfs = std::filesystem;
using scripttest::NativePath;
using scripttest::ReadFile;
using scripttest::WinPath;

namespace {

// The order in which the set lists its pages, not the sorted order: ABCDEF11 stands before
// ABCDEF10. Comparisons with a folder listing therefore sort first.
const char* const kPages[8] = {"ABCDEF00.usd", "ABCDEF01.usd", "ABCDEF11.usd", "ABCDEF10.usd",
                               "ABCDEF21.usd", "ABCDEF20.usd", "ABCDEF31.usd", "ABCDEF30.usd"};

// Every file below a native folder with its bytes; folders as "name/".
std::map<std::string, std::string> Snapshot(const std::string& folder) {
  std::map<std::string, std::string> tree;
  for (const auto& e : stdfs::recursive_directory_iterator(folder)) {
    const std::string name = stdfs::relative(e.path(), folder).string();
    // The trailing slash keeps an empty folder apart from an empty file of the same name, so
    // comparing two snapshots also notices a folder turned into a file.
    if (e.is_directory()) tree[name + "/"] = "";
    else tree[name] = zuftest::ReadNativeFile(e.path().string());
  }
  return tree;
}

class DSCUSMFileSave : public ::testing::Test {
 protected:
  // Also called again by hand to prepare another save, so it has to work when the out folder
  // already exists. It resets m_target, and a test that wants another target must set it
  // afterwards.
  void SetUp() override {
    std::string work;
    ASSERT_TRUE(GetTempSaveUSMFolder(&work, TRUE));
    // The work path already ends in a separator, so names are appended directly.
    m_layoutPath = work + "usmtemp.usd";
    ASSERT_TRUE(CreateFolderPath(work + "usmtemp"));
    ASSERT_TRUE(scripttest::WriteJpeg(work + "usmtemp\\THUMB.USF", 80, 60));
    WriteLayout();
    stdfs::create_directories(NativePath("out"));
    m_target = WinPath("out/ABCDEF.zuk");
  }

  // The whole layout as one single frame: the background picture and the inserted-photo frame.
  void WriteLayout() {
    CUDLScript layout;
    layout.SetPaperSize(17);
    layout.SetMarginType(2);
    layout.SetDirection(0);
    layout.SetTitle("T");
    layout.SetThumbnail(WinPath("usmtemp/THUMB.USF"));
    // Zeroed memory leaves every field not set below at 0. Nothing here frees the array after it
    // is handed to SetEntries.
    auto* entries = static_cast<UDLScriptEntry*>(HeapAllocZero(2 * sizeof(UDLScriptEntry), nullptr));
    entries[0].type = kEntryPicture;
    entries[0].picture = {{}, 0, 0, 0, 1332, 1914, 0, 0, 4};
    // This folder is not created by the fixture. The saved pages must name the picture in the
    // companion folder instead, so the path given here must not survive.
    std::snprintf(entries[0].picture.file, sizeof entries[0].picture.file, "%s",
                  WinPath("anywhere/ABCDEF.eff").c_str());
    entries[1].type = kEntryPicture;
    // The photo frame has the value 1 after an empty file name, which shows up in the pages as
    // DrawPicture("",1,...).
    entries[1].picture = {{}, 1, 100, 200, 600, 700, 0, 0, 0};
    layout.SetEntries(entries);
    layout.SetEntryCount(2);
    ASSERT_TRUE(layout.Write(m_layoutPath));
  }

  int SaveSet() {
    CDSCUSMFile set;
    // -99 keeps a failed Init apart from the results 1, 0 and -1 that the tests expect from Save.
    if (!set.Init(&m_document, m_layoutPath, m_target)) return -99;
    return set.Save();
  }

  std::string Out(const std::string& name) { return ReadFile("out/" + name); }
  static bool WorkAreaGone() {
    std::string work;
    // FALSE asks for the path without making the folder; otherwise this check would create the
    // very thing it looks for.
    return GetTempSaveUSMFolder(&work, FALSE) && !FolderExists(work) && !FileExists(work);
  }
  int Capability() {
    // A missing key gives -1, which cannot match a sum of file sizes.
    return static_cast<int>(GetPrivateProfileInt("HEADER", "HdCapability", -1,
                                                 WinPath("out/ABCDEF_0.usm").c_str()));
  }
  // The sum the set's capability stands for: set file, pages and companion files.
  std::uint64_t SetBytes() {
    std::uint64_t sum = 0;
    // Adds up everything under out, with folders as 0 bytes, so the sum is right only while that
    // folder holds a single set.
    for (const auto& [name, bytes] : Snapshot(NativePath("out"))) sum += bytes.size();
    return sum;
  }

  scripttest::FakeScriptServices m_document;
  std::string m_layoutPath;
  std::string m_target;
};

TEST_F(DSCUSMFileSave, WritesTheSetBesideTheTarget) {
  m_document.title = "Title";
  ASSERT_EQ(SaveSet(), 1);
  EXPECT_TRUE(WorkAreaGone());

  std::map<std::string, std::string> tree = Snapshot(NativePath("out"));
  std::vector<std::string> names;
  for (const auto& [name, bytes] : tree) names.push_back(name);
  std::vector<std::string> expected = {"ABCDEF_0.usm", "ABCDEF_0/", "ABCDEF_0/ABCDEF.eff",
                                       "ABCDEF_0/ABCDEF_0.ctf", "ABCDEF_0/THUMB.USF"};
  for (const char* page : kPages) expected.push_back(page);
  // The snapshot lists names in sorted order, and the pages sort before the set's own names
  // because a digit comes before '_'.
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(names, expected);  // no staging or backup folder left

  CUSMFile set;
  ASSERT_TRUE(set.Read(WinPath("out/ABCDEF_0.usm")));
  EXPECT_EQ(set.GetTitle(), "Title");
  EXPECT_EQ(set.GetComment(), "Comment");
  ASSERT_EQ(set.GetPageCount(), 8);
  for (int i = 0; i < 8; ++i) EXPECT_EQ(set.GetPageFileName(i), kPages[i]);
  EXPECT_EQ(set.GetDSCThumbnail(), ".\\ABCDEF_0\\ABCDEF_0.ctf");
  const std::string text = Out("ABCDEF_0.usm");
  EXPECT_NE(text.find("HdRevision=01.00\r\n"), std::string::npos);
  EXPECT_NE(text.find("HdClassification=00.01\r\n"), std::string::npos);
  // The set file is part of its own sum, so the number written into it must already fit the length
  // of the finished text.
  EXPECT_EQ(static_cast<std::uint64_t>(Capability()), SetBytes());

  // The preview was asked for once, without a size check, from quality 100.
  ASSERT_EQ(m_document.previews.size(), 1u);
  // An empty path means that no size check was asked for;
  // LargeSetIsCheckedAgainContinuingTheQuality shows the call that has one.
  EXPECT_EQ(m_document.previews[0].sizeCheckPath, "");
  EXPECT_EQ(m_document.previews[0].quality, 100);
  EXPECT_EQ(m_document.previews[0].sampling, 1);

  // Pages name their pictures in the companion folder; the layout's own area keeps the
  // geometry, the others get their printable rectangle.
  const std::string first = Out("ABCDEF00.usd");
  EXPECT_NE(first.find("DrawPicture(\".\\ABCDEF_0\\ABCDEF.eff\",0,0,0,1332,1914,0,0,4)"), std::string::npos);
  EXPECT_NE(first.find("DrawPicture(\"\",1,100,200,600,700,0,0,0)"), std::string::npos);
  EXPECT_NE(first.find("HdThumbnail=\".\\ABCDEF_0\\THUMB.USF\""), std::string::npos);
  const std::string bordered = Out("ABCDEF31.usd");
  EXPECT_NE(bordered.find("DrawPicture(\".\\ABCDEF_0\\ABCDEF.eff\",0,3,3,1326,2006,0,0,4)"), std::string::npos);
  // A page counts itself, the background picture and the set thumbnail.
  const std::uint64_t pageSum = first.size() + Out("ABCDEF_0/ABCDEF.eff").size() + Out("ABCDEF_0/THUMB.USF").size();
  // The page's own length is part of the number it contains. The .ctf file is not counted here,
  // though it is in the set's capability.
  EXPECT_NE(first.find("HdCapacity=" + std::to_string(pageSum) + "\r\n"), std::string::npos);
}

TEST_F(DSCUSMFileSave, FrameOnlyLayoutHasNoBackgroundPicture) {
  m_document.layout = scripttest::PortraitCameraLayout(false);
  ASSERT_EQ(SaveSet(), 1);
  // Without a background no preview is requested at all, yet the .ctf file and the thumbnail are
  // still part of the set.
  EXPECT_TRUE(m_document.previews.empty());
  EXPECT_FALSE(stdfs::exists(NativePath("out/ABCDEF_0/ABCDEF.eff")));
  EXPECT_TRUE(stdfs::exists(NativePath("out/ABCDEF_0/ABCDEF_0.ctf")));
  EXPECT_TRUE(stdfs::exists(NativePath("out/ABCDEF_0/THUMB.USF")));
  EXPECT_EQ(static_cast<std::uint64_t>(Capability()), SetBytes());
}

TEST_F(DSCUSMFileSave, PreviewThatDrewNothingIsNotNamed) {
  // A preview result of 1 is no failure: the save goes on, leaves the picture file out and drops
  // its DrawPicture line from every page, while the frame's line stays.
  m_document.previewResults = {1};
  ASSERT_EQ(SaveSet(), 1);
  EXPECT_FALSE(stdfs::exists(NativePath("out/ABCDEF_0/ABCDEF.eff")));
  for (const char* page : kPages) {
    SCOPED_TRACE(page);
    const std::string text = Out(page);
    EXPECT_EQ(text.find("ABCDEF.eff"), std::string::npos);
    EXPECT_NE(text.find("DrawPicture(\"\",1,"), std::string::npos);
  }
}

TEST_F(DSCUSMFileSave, LargeSetIsCheckedAgainContinuingTheQuality) {
  m_document.previewResults = {0, 0};
  // The first preview comes out too large for the set limit and the second does not, which forces
  // exactly one more round.
  m_document.largePreviews = {true, false};
  ASSERT_EQ(SaveSet(), 1);
  ASSERT_EQ(m_document.previews.size(), 2u);
  // The second request goes on one step below the first, from 100 to 90, rather than starting at
  // 100 again.
  EXPECT_EQ(m_document.previews[1].quality, 90);
  // The size is checked against the set file in the work area, so this happens before the target
  // folder is touched.
  EXPECT_NE(m_document.previews[1].sizeCheckPath.find("ZUFTempSaveUSM\\ABCDEF_0.usm"), std::string::npos);
  EXPECT_LE(Capability(), CDSCUSMFile::kSetSizeLimit);
  EXPECT_EQ(static_cast<std::uint64_t>(Capability()), SetBytes());
  // The pages count the background picture as it is now.
  const std::string first = Out("ABCDEF00.usd");
  const std::uint64_t pageSum = first.size() + Out("ABCDEF_0/ABCDEF.eff").size() + Out("ABCDEF_0/THUMB.USF").size();
  // A capacity worked out with the first, larger picture would be wrong here; the pages have to be
  // updated after the picture is replaced.
  EXPECT_NE(first.find("HdCapacity=" + std::to_string(pageSum) + "\r\n"), std::string::npos);
}

TEST_F(DSCUSMFileSave, SavingAgainReplacesTheCompanionFolder) {
  ASSERT_EQ(SaveSet(), 1);
  // A leftover that is not part of the new set. It must vanish, which shows that the companion
  // folder is replaced as a whole and not merged.
  zuftest::WriteNativeFile(NativePath("out/ABCDEF_0/old.eff"), "old");
  std::string work;
  // The first save took the work area with it, so the layout and the thumbnail are put back before
  // saving again.
  ASSERT_TRUE(GetTempSaveUSMFolder(&work, TRUE));
  ASSERT_TRUE(CreateFolderPath(work + "usmtemp"));
  ASSERT_TRUE(scripttest::WriteJpeg(work + "usmtemp\\THUMB.USF", 80, 60));
  WriteLayout();
  m_document.title = "Second";
  ASSERT_EQ(SaveSet(), 1);
  EXPECT_FALSE(stdfs::exists(NativePath("out/ABCDEF_0/old.eff")));
  CUSMFile set;
  ASSERT_TRUE(set.Read(WinPath("out/ABCDEF_0.usm")));
  EXPECT_EQ(set.GetTitle(), "Second");
}

class DSCUSMFileFailure : public DSCUSMFileSave {
 protected:
  // An older set beside the target, then a fresh layout to save over it.
  void SetUp() override {
    // The base set-up runs twice: once for the older set, and again because saving that set
    // removed the work area.
    DSCUSMFileSave::SetUp();
    ASSERT_EQ(SaveSet(), 1);
    DSCUSMFileSave::SetUp();
    // Forget the preview request of the older set, so that only the save under test is recorded.
    m_document.previews.clear();
  }
};

TEST_F(DSCUSMFileFailure, SizeLimitLeavesTheOldSet) {
  const auto before = Snapshot(NativePath("out"));
  // The first preview is too large, and the second reports -3 because it cannot get under the
  // limit. Save turns that into -1, unlike the 0 of the other failures here.
  m_document.previewResults = {0, -3};
  m_document.largePreviews = {true};
  EXPECT_EQ(SaveSet(), -1);
  EXPECT_EQ(Snapshot(NativePath("out")), before);
  EXPECT_TRUE(WorkAreaGone());
}

TEST_F(DSCUSMFileFailure, PageThatCannotBeReplacedUndoesTheSwap) {
  // A folder where the seventh page belongs: the set file and six pages are already swapped
  // when the save meets it.
  stdfs::remove(NativePath("out/ABCDEF31.usd"));
  // A folder with a file in it cannot simply be overwritten by a page, so the swap fails at this
  // point.
  zuftest::WriteNativeFile(NativePath("out/ABCDEF31.usd/keep.txt"), "keep");
  // Taken after the folder is planted, so keep.txt must survive as well.
  const auto before = Snapshot(NativePath("out"));
  // The new title makes the new set file differ from the old one. With equal bytes, a swap that
  // was not undone could pass the comparison.
  m_document.title = "Other";
  EXPECT_EQ(SaveSet(), 0);
  EXPECT_EQ(Snapshot(NativePath("out")), before);
  EXPECT_TRUE(WorkAreaGone());
}

TEST_F(DSCUSMFileFailure, MissingSetThumbnailFailsBeforeTheTarget) {
  std::string work;
  ASSERT_TRUE(GetTempSaveUSMFolder(&work, FALSE));
  // The layout still names this thumbnail, so the save fails while it gathers the set, before
  // anything in the target folder changes.
  ASSERT_TRUE(DeleteFileForce(work + "usmtemp\\THUMB.USF"));
  const auto before = Snapshot(NativePath("out"));
  EXPECT_EQ(SaveSet(), 0);
  EXPECT_EQ(Snapshot(NativePath("out")), before);
  EXPECT_TRUE(WorkAreaGone());
}

TEST_F(DSCUSMFileSave, WorkAreaDeleteDoesNotFollowLinks) {
  zuftest::WriteNativeFile(NativePath("victim/precious.txt"), "precious");
  std::string work;
  ASSERT_TRUE(GetTempSaveUSMFolder(&work, FALSE));
  // The link sits inside the work area, which the save deletes at its end. The link itself must
  // go, but the folder it points to must keep its file.
  stdfs::create_directory_symlink(NativePath("victim"), fs::ToNativePath(work + "link"));
  ASSERT_EQ(SaveSet(), 1);
  EXPECT_EQ(ReadFile("victim/precious.txt"), "precious");
  EXPECT_TRUE(WorkAreaGone());
}

}  // namespace

// A set is written under the camera name it is saved as; only a title that is no camera name
// takes the first suffix. Pages are named by the six-character base either way.
TEST_F(DSCUSMFileSave, TheSetKeepsTheCameraNameItIsSavedAs) {
  struct Case {
    const char* target;
    const char* set;
  };
  const Case cases[] = {
      {"out/ABCDEF_5.usm", "ABCDEF_5"},
      {"out/ABCDEF_z.fdp", "ABCDEF_z"},
      {"out/ABCDEF_0.usm", "ABCDEF_0"},
      {"out/ABCDEFGH.usm", "ABCDEF_0"},  // eight characters, but no camera name
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.target);
    // Each case compares the full listing of out, so the set of the previous case has to be
    // removed first.
    stdfs::remove_all(NativePath("out"));
    SetUp();  // the save took the work area with it
    // Set after SetUp, which would put the default target back.
    m_target = WinPath(c.target);
    ASSERT_EQ(SaveSet(), 1);
    std::vector<std::string> names;
    for (const auto& [name, bytes] : Snapshot(NativePath("out"))) names.push_back(name);
    const std::string set = c.set;
    // The folder, set file and .ctf follow the full name, while the background picture keeps the
    // six-character base: ABCDEF_5 holds ABCDEF.eff and ABCDEF_5.ctf.
    std::vector<std::string> expected = {set + ".usm", set + "/", set + "/ABCDEF.eff",
                                         set + "/" + set + ".ctf", set + "/THUMB.USF"};
    for (const char* page : kPages) expected.push_back(page);
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(names, expected);
    CUSMFile read;
    ASSERT_TRUE(read.Read(WinPath("out/" + set + ".usm")));
    EXPECT_EQ(read.GetDSCThumbnail(), ".\\" + set + "\\" + set + ".ctf");
    // The pages must point into the folder of this set; a fixed ABCDEF_0 would pass only in the
    // cases that end in that name.
    EXPECT_NE(Out("ABCDEF00.usd").find("\".\\" + set + "\\ABCDEF.eff\""), std::string::npos);
  }
}

// A fresh account has no frame folder yet: the set's folder is made with every missing level.
TEST_F(DSCUSMFileSave, AMissingTargetFolderIsMadeWithEveryLevel) {
  m_target = WinPath("out/data/UDL/ABCDEF_0.usm");
  // SetUp makes only out, so both data and UDL are missing. If data existed already, the test
  // would prove nothing about creating several levels.
  ASSERT_FALSE(stdfs::exists(NativePath("out/data")));
  ASSERT_EQ(SaveSet(), 1);
  EXPECT_FALSE(Out("data/UDL/ABCDEF_0.usm").empty());
  // The pages and the companion folder must land in the new folder too, not just the set file.
  for (const char* page : kPages) EXPECT_FALSE(Out(std::string("data/UDL/") + page).empty()) << page;
  EXPECT_FALSE(Out("data/UDL/ABCDEF_0/ABCDEF_0.ctf").empty());
  EXPECT_TRUE(WorkAreaGone());
}
