/*
 * Checks what the document verifies before it writes a frame: first the path, then the content.
 * ValidateSavePath takes an extension, a Windows path and a flag for generic wording, and answers
 * 0 when the save may go on or a code from 1 to 6 for the kind of refusal, with a message box
 * telling the user why. Its answer depends on whether the document is a camera set, on what
 * already lies in the target folder, on a sibling program's lock and on the references a memory
 * card holds. CheckBeforeSave looks at the title and the items instead, and may open the header
 * dialog. The fixtures build real folders under the temporary folder, and the boxes shown are
 * recorded in modal_.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <list>

#include "app/FrameFolders.h"
#include "app/ZUFEditorDoc.h"
#include "foundation/Folders.h"
#include "layout/BackgroundImageFrameItem.h"
#include "layout/LayoutManager.h"
#include "platform/Fs.h"
#include "platform/NamedLock.h"
#include "tests/editor/DocumentFixture.h"
#include "tests/editor/FakeDialogService.h"

namespace {

// Provides an existing frame folder in two spellings: Native() for preparing files on disk and
// folder_ for the paths handed to the document.
class SavePathTest : public DocumentFixture {
 protected:
  SavePathTest() {
    std::filesystem::create_directories(Native());
    // Has no trailing backslash, so the tests join names to it with one.
    folder_ = fs::FromNativePath(Native());
  }

  static std::string Native() { return zuftest::TempFolder() + "/frames"; }

  // Every entry below the frame folder, to show that a refusal wrote nothing.
  static std::vector<std::string> Listing() {
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::recursive_directory_iterator(Native())) names.push_back(e.path());
    // Directory iteration has no defined order; without sorting, two listings of the same folder
    // could differ.
    std::sort(names.begin(), names.end());
    return names;
  }

  std::string folder_;
};

TEST_F(SavePathTest, NamesFollowTheSingleFrameAndCameraRules) {
  struct Case {
    const char* name;
    // 0 accepted, 1 empty, 2 longer than eight bytes, 3 a character that is not allowed, -1 the
    // reserved MRVA form, -2 a name shaped like a camera frame's.
    int single;
    // 0 accepted, 1 empty, 2 not eight bytes long, 3 characters or pattern wrong, -1 the reserved
    // MRVA form. The accepted shape is six characters, an underscore and one more.
    int camera;
  };
  // Lengths count code page bytes: \"写真写_1\" is 3 * 2 + 2 = 8 bytes, so it passes the length check
  // and fails on its characters with 3. Length goes before characters for a camera name, so the
  // four bytes of \"写真\" give 2 there but 3 as a single frame. \"MRVA001\" has only three digits
  // and is not reserved.
  const Case cases[] = {
      {"ABCDEF_1", -2, 0},  {"abcdef_z", -2, 0},  {"MRVA0012", -1, -1}, {"mrva0012", -1, -1},
      {"MRVA001", 0, 2},    {"", 1, 1},           {"ABCDEFGHI", 2, 2},   {"写真", 3, 2},
      {"AB-D", 3, 2},       {"ABCDEF-1", 3, 3},   {"ABCDEFG1", 0, 3},    {"AB DEF_1", 3, 3},
      {"ABCDEF_-", 3, 3},   {"写真写_1", 3, 3},   {"a\xC2\xA9", 3, 3},   {"Ab_9", 0, 2},
  };
  CZUFEditorDoc doc;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(doc.CheckSingleFrameName(c.name), c.single);
    EXPECT_EQ(doc.CheckDSCFrameName(c.name), c.camera);
  }
}

TEST_F(SavePathTest, WithoutTheAllowedCharactersEveryNameIsRefused) {
  // Replaces the localized texts with a file that holds one unrelated caption. The set of allowed
  // characters comes from those texts, so no character is allowed any more, while an empty name is
  // still reported as empty.
  UseLocalizeFile("[Caption]\r\n161=x\r\n", false);
  CZUFEditorDoc doc;
  EXPECT_EQ(doc.CheckSingleFrameName("ABC"), 3);
  EXPECT_EQ(doc.CheckDSCFrameName("ABCDEF_1"), 3);
  EXPECT_EQ(doc.CheckSingleFrameName(""), 1);
}

TEST_F(SavePathTest, EachRefusalShowsItsMessageOnceAndWritesNothing) {
  struct Case {
    const char* why;
    bool dsc;
    const char* ext;
    std::string name;  // joined to the frame folder
    // TRUE swaps the specific message about a name for the general one, 21; the result code stays
    // the same.
    BOOL generic;
    int result;
    int textId;  // 0: no message
  };
  const std::string longName = std::string(200, 'a');
  // Extension and trailing dots and blanks come off before the name is judged: \"abc . .zuk\"
  // becomes \"abc\", whereas \"...zuk\" is \"..\" plus the extension and nothing remains. Document
  // names are not held to eight bytes, as the 20-character one shows. For a camera set, seven
  // characters and a broken pattern have different messages, 243 and 181.
  const Case cases[] = {
      {"a 20-character document name", false, ".zuk", "abcdefghijklmnopqrst.zuk", TRUE, 0, 0},
      {"a document name with the reserved prefix", false, ".zuk", "MRVA0012.zuk", FALSE, 2, 244},
      {"the same, generic", false, ".zuk", "MRVA0012.zuk", TRUE, 2, 21},
      {"a document name of a camera frame", false, ".zuk", "ABCDEF_1.zuk", FALSE, 2, 207},
      {"a document name of dots", false, ".zuk", "...zuk", TRUE, 2, 21},
      {"a document name beginning with a dot", false, ".zuk", ".abc.zuk", TRUE, 2, 21},
      {"dots and blanks before the extension are trimmed", false, ".zuk", "abc . .zuk", TRUE, 0, 0},
      {"a single frame", false, ".usd", "ABCDEFG1.usd", TRUE, 0, 0},
      {"a single frame without the extension", false, ".usd", "ABCDEFG1", TRUE, 0, 0},
      {"a single frame named like a camera frame", false, ".usd", "ABCDEF_1.usd", FALSE, 2, 207},
      {"a single frame name too long", false, ".usd", "ABCDEFGHI.usd", FALSE, 2, 181},
      {"the same, generic", false, ".usd", "ABCDEFGHI.usd", TRUE, 2, 21},
      {"a single frame with the reserved prefix", false, ".fdp", "MRVA0099.fdp", FALSE, 2, 244},
      {"a camera set", true, ".usm", "ABCDEF_0.usm", TRUE, 0, 0},
      {"a camera set name of seven", true, ".usm", "ABCDEF0.usm", FALSE, 2, 243},
      {"a camera set name out of pattern", true, ".usm", "ABCDEFG0.usm", FALSE, 2, 181},
      {"a camera set with the reserved prefix", true, ".usd", "MRVA00_0.usd", FALSE, 2, 181},
      {"a camera set, generic", true, ".usm", "ABCDEF0.usm", TRUE, 2, 21},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    CZUFEditorDoc doc;
    // The camera rules follow this flag and not the extension: .usd is used here with both
    // settings.
    doc.SetDSCFrame(c.dsc ? TRUE : FALSE);
    modal_.boxes.clear();
    const std::vector<std::string> before = Listing();
    EXPECT_EQ(doc.ValidateSavePath(c.ext, (folder_ + "\\" + c.name).c_str(), c.generic), c.result);
    EXPECT_EQ(BoxIds(), c.textId ? std::vector<int>{c.textId} : std::vector<int>{});
    // Applies to accepted paths too: validation alone must not create the frame or its companion
    // folder.
    EXPECT_EQ(Listing(), before);
  }
}

TEST_F(SavePathTest, TheCameraPatternMessageNamesTheEighthCharacter) {
  CZUFEditorDoc doc;
  ASSERT_EQ(doc.ValidateSavePath(".usd", (folder_ + "\\ABCDEF_7.usd").c_str(), FALSE), 2);
  ASSERT_EQ(modal_.boxes.size(), 1u);
  EXPECT_EQ(modal_.boxes[0].textId, 207);
  // The message is filled in from the refused name: ABCDEF_7 has _ as its seventh character and 7
  // as its eighth.
  EXPECT_NE(modal_.boxes[0].text.find("7 文字目が _ で 8 文字目が 7 の"), std::string::npos);
  EXPECT_EQ(modal_.boxes[0].type, MB_ICONHAND);
}

TEST_F(SavePathTest, TheWrittenPathMayHoldAtMost242Bytes) {
  CZUFEditorDoc doc;
  const std::string prefix = folder_ + "\\";
  for (std::size_t length : {241u, 242u, 243u, 250u}) {
    SCOPED_TRACE(length);
    modal_.boxes.clear();
    // Pads the name so the whole path has exactly the wanted length, wherever the temporary folder
    // lies; the 4 stands for \".zuk\".
    const std::string path = prefix + std::string(length - prefix.size() - 4, 'n') + ".zuk";
    ASSERT_EQ(path.size(), length);
    const int result = doc.ValidateSavePath(".zuk", path.c_str(), TRUE);
    EXPECT_EQ(result, length <= 242 ? 0 : 2);
    EXPECT_EQ(BoxIds(), length <= 242 ? std::vector<int>{} : std::vector<int>{21});
  }
  // Double-byte characters count two bytes each.
  const std::size_t room = 242 - prefix.size() - 4;
  // Fills the room exactly, with one single-byte n first when the room is odd. A room of 181 gives
  // one n and 90 double-byte characters, 181 bytes in the code page but 271 in UTF-8, so counting
  // the string's own bytes would refuse a path that must pass. One more n then makes 243.
  const std::string wide = prefix + std::string(room % 2, 'n') + [&] {
    std::string s;
    for (std::size_t i = 0; i < room / 2; ++i) s += "写";
    return s;
  }();
  EXPECT_EQ(doc.ValidateSavePath(".zuk", (wide + ".zuk").c_str(), TRUE), 0);
  EXPECT_EQ(doc.ValidateSavePath(".zuk", (wide + "n.zuk").c_str(), TRUE), 2);
}

TEST_F(SavePathTest, AGivenPathOf260BytesMustEndWithTheExtension) {
  CZUFEditorDoc doc;
  const std::string prefix = folder_ + "\\";
  // All 260 bytes are used up without an extension. A short name such as ABCDEFG1 is accepted
  // without one, but here the path is refused.
  const std::string path = prefix + std::string(260 - prefix.size(), 'n');
  EXPECT_EQ(doc.ValidateSavePath(".zuk", path.c_str(), TRUE), 2);
  EXPECT_EQ(BoxIds(), std::vector<int>{21});
}

// The entry in the way is named, so the user knows what to move or rename.
TEST_F(SavePathTest, FilesAndFoldersOfTheSameNameAreInTheWayAndNamed) {
  struct Case {
    const char* why;
    bool dsc;
    const char* ext;
    const char* target;
    const char* existing;  // a file, or a folder when it ends with '/'
    int result;
    int textId;  // naming the entry in the way: 383 a folder, 384 a file
  };
  // For a camera set the names in the way are its pages, the first six characters plus two digits,
  // and its companion folder: ABCDEF_0 collides with ABCDEF00.usd or a folder ABCDEF30.usd, but
  // not with ABCDEF99.usd. For a document or single frame it is the entry named like the target
  // without its extension. A package has no such companion, so a folder PACK does not matter.
  const Case cases[] = {
      {"a new camera set whose first page exists", true, ".usm", "ABCDEF_0.usm", "ABCDEF00.usd", 5, 384},
      {"a new camera set whose last page exists", true, ".usm", "ABCDEF_0.usm", "ABCDEF11.usd", 5, 384},
      {"a page name as a folder", true, ".usm", "ABCDEF_0.usm", "ABCDEF30.usd/", 5, 383},
      {"a new camera set's companion folder", true, ".usm", "ABCDEF_0.usm", "ABCDEF_0/", 5, 383},
      {"a new document's companion file", false, ".zuk", "doc.zuk", "doc", 5, 384},
      {"a new single frame's companion folder", false, ".usd", "SINGLE.usd", "SINGLE/", 5, 383},
      {"a package has no companion folder", false, ".fdp", "PACK.fdp", "PACK/", 0, 0},
      {"an existing single frame may be replaced", false, ".usd", "SINGLE.usd", "SINGLE.usd", 0, 0},
      {"another page name is not in the way", true, ".usm", "ABCDEF_0.usm", "ABCDEF99.usd", 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    // Starts each case from an empty folder, because an entry left by the one before could itself
    // be in the way.
    std::filesystem::remove_all(Native());
    std::filesystem::create_directories(Native());
    std::string existing = c.existing;
    if (existing.back() == '/') std::filesystem::create_directories(Native() + "/" + existing);
    else zuftest::WriteNativeFile(Native() + "/" + existing, "x");
    // The replaced frame gets its companion folder as well: once the target exists, that folder
    // belongs to it and no longer blocks the save.
    if (std::string(c.existing) == "SINGLE.usd") std::filesystem::create_directories(Native() + "/SINGLE");
    CZUFEditorDoc doc;
    doc.SetDSCFrame(c.dsc ? TRUE : FALSE);
    modal_.boxes.clear();
    EXPECT_EQ(doc.ValidateSavePath(c.ext, (folder_ + "\\" + c.target).c_str(), TRUE), c.result);
    ASSERT_EQ(BoxIds(), c.textId ? std::vector<int>{c.textId} : std::vector<int>{});
    if (c.textId) {
      // The slash only marks a folder in the table; the message names the entry without it.
      if (existing.back() == '/') existing.pop_back();
      EXPECT_NE(modal_.boxes[0].text.find("「" + Native() + "/" + existing + "」"), std::string::npos)
          << modal_.boxes[0].text;
    }
  }
}

// A read-only file in the way is named, so the user knows which to mend; the helpers of a save
// (one cut off, or another user's) are none of the frame's files and never stand in the way.
TEST_F(SavePathTest, ReadOnlyFilesInTheWayAreRefusedByName) {
  struct Case {
    const char* why;
    bool dsc;
    const char* ext;
    const char* target;
    const char* readOnly;
    int textId;  // 0: the save goes on
  };
  // Message 354 is for the target file and the pictures of its companion folder, 355 for a page of
  // a camera set. The helper names give 0 although they lie inside the companion folder, so the
  // search must skip them and what is below them.
  const Case cases[] = {
      {"the document itself", false, ".zuk", "doc.zuk", "doc.zuk", 354},
      {"a picture of the document's companion folder", false, ".zuk", "doc.zuk", "doc/Image001.jpg", 354},
      {"the single frame itself", false, ".usd", "SINGLE.usd", "SINGLE.usd", 354},
      {"a page of the camera set", true, ".usm", "ABCDEF_0.usm", "ABCDEF21.usd", 355},
      {"a cut-off save's staged picture", false, ".zuk", "doc.zuk", "doc/.zufsave-0123abcd.old/Image001.jpg", 0},
      {"a cut-off save's aside folder", false, ".zuk", "doc.zuk", "doc/.zufsave-0123abcd.old", 0},
      {"an earlier version's helper", false, ".zuk", "doc.zuk", "doc/~save12.tmp", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    std::filesystem::remove_all(Native());
    std::filesystem::create_directories(Native());
    // The target exists, so nothing of its name counts as in the way.
    zuftest::WriteNativeFile(Native() + "/" + c.target, "x");
    const std::string readOnly = Native() + "/" + c.readOnly;
    std::filesystem::create_directories(std::filesystem::path(readOnly).parent_path());
    // When the read-only entry is the target itself, it has already been written above.
    if (!std::filesystem::exists(readOnly)) zuftest::WriteNativeFile(readOnly, "x");
    ASSERT_TRUE(fs::SetReadOnly(fs::FromNativePath(readOnly), true));
    CZUFEditorDoc doc;
    doc.SetDSCFrame(c.dsc ? TRUE : FALSE);
    modal_.boxes.clear();
    EXPECT_EQ(doc.ValidateSavePath(c.ext, (folder_ + "\\" + c.target).c_str(), TRUE), c.textId ? 6 : 0);
    EXPECT_EQ(BoxIds(), c.textId ? std::vector<int>{c.textId} : std::vector<int>{});
    // The check above does not stop the test, so an absent box must not be indexed here.
    if (c.textId && !modal_.boxes.empty()) {
      EXPECT_NE(modal_.boxes[0].text.find(readOnly), std::string::npos) << modal_.boxes[0].text;
    }
    fs::SetReadOnly(fs::FromNativePath(readOnly), false);
  }
}

TEST_F(SavePathTest, TheSharedFrameFolderTakesFramesOnlyWhileNoSiblingRuns) {
  std::string shared;
  ASSERT_TRUE(GetCurrentUDLFolder(shared));
  std::filesystem::create_directories(fs::ToNativePath(shared));
  struct Case {
    const char* why;
    const char* ext;
    const char* name;
    bool siblingRuns;
    int result;
    int textId;
  };
  // The kind of file is judged before the sibling: a document gives 3 whether or not the sibling
  // runs, and only a single frame, which may live there, gets as far as result 1.
  const Case cases[] = {
      {"a single frame while the sibling runs", ".usd", "SINGLE.usd", true, 1, 194},
      {"a single frame while none runs", ".usd", "SINGLE.usd", false, 0, 0},
      {"a document never goes there", ".zuk", "doc.zuk", false, 3, 167},
      {"nor a package", ".fdp", "PACK.fdp", false, 3, 167},
      {"a document while the sibling runs is only misplaced", ".zuk", "doc.zuk", true, 3, 167},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    // Declared inside the loop so the lock is released at the end of the case; held any longer, it
    // would make the next case see a running sibling.
    namedlock::NamedLock sibling;
    if (c.siblingRuns) {
      // Holding the sibling's named lock is enough to make it count as running; no second process
      // is started.
      ASSERT_TRUE(sibling.TryAcquire("Local\\MORVA Dorrimel-Dorrimel"));
    }
    CZUFEditorDoc doc;
    modal_.boxes.clear();
    EXPECT_EQ(doc.ValidateSavePath(c.ext, (shared + "\\" + c.name).c_str(), TRUE), c.result);
    EXPECT_EQ(BoxIds(), c.textId ? std::vector<int>{c.textId} : std::vector<int>{});
  }
}

// Makes a temporary folder look like a mounted memory card with a frame folder MVUDL, reached as
// drive D: in the tests.
class MemoryCardTest : public SavePathTest {
 protected:
  MemoryCardTest() {
    card_ = zuftest::TempFolder() + "/media/u/CARD";
    std::filesystem::create_directories(card_ + "/MVUDL");
    // One line in mount table form, a writable vfat device on the card folder, together with the
    // folder below which mounts count as removable media.
    const fs::MountTableSeam seam{"/dev/sdb1 " + card_ + " vfat rw 0 0\n",
                                  {zuftest::TempFolder() + "/media"}};
    fs::SetMountTableSeam(&seam);
  }
  // Restores the real mount table, so later tests do not see a card that is gone.
  ~MemoryCardTest() override { fs::SetMountTableSeam(nullptr); }

  // Writes a camera's reference: ini text whose Hdusm entry under [HEADER] names the camera set in
  // use.
  void WriteReference(const std::string& relative, const std::string& setName) {
    zuftest::WriteNativeFile(card_ + "/" + relative, "[HEADER]\r\nHdusm=" + setName + "\r\n");
  }

  std::string card_;
};

TEST_F(MemoryCardTest, TheCardsCameraReferencesAreListedInLowerCase) {
  WriteReference("DCIM/100ABC/a.ust", "ABCDEF_0.usm");
  WriteReference("DCIM/101XYZ/B.UST", "Other_0.usm");
  WriteReference("DCIM/c.ust", "NOTINFOLDER.usm");          // not in a sub-folder
  WriteReference("DCIM/100ABC/d.txt", "NOTUST.usm");        // not a reference
  std::filesystem::create_directories(card_ + "/DCIM/100ABC/e.ust");  // a folder
  CZUFEditorDoc doc;
  // A name already in the list must survive, since the call adds to the list and does not replace
  // it.
  std::list<std::string> names{"kept"};
  doc.GetMemoryCardFrameNames("D:", names);
  // The order in which the card's folders are read is not fixed, so the names are sorted before
  // comparing.
  names.sort();
  EXPECT_EQ(names, (std::list<std::string>{"d:\\mvudl\\abcdef_0.usm", "d:\\mvudl\\other_0.usm", "kept"}));
}

TEST_F(MemoryCardTest, ACameraSetACameraOnTheCardUsesIsNotReplaced) {
  WriteReference("DCIM/100ABC/a.ust", "ABCDEF_0.usm");
  CZUFEditorDoc doc;
  doc.SetDSCFrame(TRUE);
  // No such set file exists on the card: the reference alone causes the refusal. The listed names
  // are lower case while this path is upper case, so the match has to ignore case.
  EXPECT_EQ(doc.ValidateSavePath(".usm", "D:\\MVUDL\\ABCDEF_0.usm", TRUE), 4);
  EXPECT_EQ(BoxIds(), std::vector<int>{263});
  modal_.boxes.clear();
  // Another set on the card, or the same name outside the card's frame folder, may be saved.
  EXPECT_EQ(doc.ValidateSavePath(".usm", "D:\\MVUDL\\GHIJKL_0.usm", TRUE), 0);
  EXPECT_EQ(doc.ValidateSavePath(".usm", (folder_ + "\\ABCDEF_0.usm").c_str(), TRUE), 0);
  EXPECT_TRUE(modal_.boxes.empty());
}

TEST_F(MemoryCardTest, OnlyARemovableMediumIsACard) {
  // The native root's "MVUDL" is no card's frame folder, whatever references it holds.
  CZUFEditorDoc doc;
  doc.SetDSCFrame(TRUE);
  // Without the substituted mount table the same folder is an ordinary one on the native root,
  // which the drive check below confirms as Z:.
  fs::SetMountTableSeam(nullptr);
  WriteReference("DCIM/100ABC/a.ust", "ABCDEF_0.usm");
  const std::string onRoot = fs::FromNativePath(card_ + "/MVUDL/ABCDEF_0.usm");
  ASSERT_EQ(onRoot.substr(0, 2), "Z:");
  EXPECT_EQ(doc.ValidateSavePath(".usm", onRoot.c_str(), TRUE), 0);
}

class CheckBeforeSaveTest : public DocumentFixture {};

TEST_F(CheckBeforeSaveTest, ACameraSetNeedsItsPhotoFrameAndEveryLayoutATitle) {
  struct Case {
    const char* why;
    bool dsc;
    bool removeFrame;
    const char* title;
    // What the header dialog returns if it is opened; it has no effect in the cases that have a
    // title.
    int headerAnswer;
    BOOL result;
    int textId;
    bool headerShown;
  };
  // Only a camera set is refused for having no photo frame; a single frame with no items passes
  // once it has a title. An empty title opens the header dialog, and cancelling it stops the save
  // without a message box.
  const Case cases[] = {
      {"a camera set without its frame", true, true, "t", IDOK, FALSE, 10, false},
      {"a camera set with a title", true, false, "t", IDOK, TRUE, 0, false},
      {"no title: the header dialog asks", true, false, "", IDOK, TRUE, 0, true},
      {"no title and the dialog cancelled", false, false, "", IDCANCEL, FALSE, 0, true},
      {"an empty single frame with a title", false, false, "t", IDOK, TRUE, 0, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    // Created anew for each case, so the recorded calls start empty and their count tells whether
    // this case opened the dialog.
    FakeDialogService dialogs;
    dialogs.result = c.headerAnswer;
    CZUFEditorDoc doc;
    if (c.dsc) doc.NewDSCFrame(1);
    // Must come after NewDSCFrame, which puts the photo frame into the layout; deleting first
    // would leave the set complete.
    if (c.removeFrame) doc.GetLayoutManager()->DeleteAllItems();
    doc.SetLayoutTitle(c.title);
    modal_.boxes.clear();
    EXPECT_EQ(doc.CheckBeforeSave(0), c.result);
    EXPECT_EQ(BoxIds(), c.textId ? std::vector<int>{c.textId} : std::vector<int>{});
    EXPECT_EQ(dialogs.calls.size(), c.headerShown ? 1u : 0u);
    if (!dialogs.calls.empty()) {
      EXPECT_EQ(dialogs.calls[0].dialog, "header");
    }
  }
}

TEST_F(CheckBeforeSaveTest, ASingleFrameNeedsPrintableTexts) {
  CZUFEditorDoc doc;
  // With a title set, the header dialog is not needed and the result depends on the items alone.
  doc.SetLayoutTitle("t");
  // A background picture alone passes; the string and row checks are the page's own.
  auto* background = new CBackgroundImageFrameItem;
  const RECT r{10, 10, 200, 200};
  background->SetRect(&r);
  // The layout takes over the picture allocated above, so it is not deleted here.
  ASSERT_TRUE(doc.GetLayoutManager()->AddItem(0, background));
  EXPECT_TRUE(doc.CheckBeforeSave(1));
  EXPECT_TRUE(modal_.boxes.empty());
}

}  // namespace
