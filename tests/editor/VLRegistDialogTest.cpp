/*
 * Drives the registration dialog against a recording document, a temporary folder mounted as card
 * D:, and message boxes that are captured instead of shown. A test prepares the document, opens
 * the dialog in mode 0 (shared folder), 1 or 2 (card), clicks OK and then reads three results: the
 * box ids, the target path, and whether the name field and dialog survive. The refusals differ in
 * just that last point: some end the dialog, some clear the name, and some keep it for another
 * try.
 */
#include "dialogs/VLRegistDialog.h"

#include <sys/stat.h>

#include <QAbstractItemView>
#include <QComboBox>
#include <QLineEdit>
#include <algorithm>
#include <filesystem>
#include <vector>

#include "app/FrameFolders.h"
#include "foundation/Folders.h"
#include "platform/NamedLock.h"
#include "tests/editor/ComboEntriesShown.h"
#include "tests/editor/FakeDocument.h"
#include "tests/editor/SaveDialogsFixture.h"
#include "tests/editor/InputMethodQuery.h"

namespace {

// One fixture object serves a whole test, so boxes and card files left by one case of a loop are
// still there for the next unless the loop clears them.
class VLRegistDialogTest : public SaveDialogTest {
 protected:
  // A single frame named FRAME1, or a camera set named ABCDEF, last saved in folder "w".
  void Prepare(FakeDocument& doc, bool camera) {
    if (camera) {
      // A failed ASSERT here leaves only this helper; the calling test goes on.
      ASSERT_TRUE(doc.NewDSCFrame(0));
      doc.SetPathName(Folder("w") + "\\ABCDEF_0.usm", FALSE);
    } else {
      doc.SetPathName(Folder("w") + "\\FRAME1.usd", FALSE);
    }
    // Drops what the setup itself recorded, so that later checks see only the calls the dialog
    // causes.
    doc.calls.clear();
  }
};

// The limit is 100 entries, checked with what is about to be added. A camera set registered in
// mode 1 counts as eight frames: 92 + 8 = 100 still fits, 93 + 8 = 101 does not. In mode 2 the
// same set counts as one, so 99 takes it and 100 refuses.
TEST_F(VLRegistDialogTest, TheCardTakesFramesUpToItsLimit) {
  const struct {
    const char* why;
    int mode;
    bool camera;
    int count;
    const char* ext;
    bool accepted;
  } cases[] = {
      {"99 single frames take one more", 1, false, 99, ".usd", true},
      {"100 single frames are full", 1, false, 100, ".usd", false},
      {"a camera set as pages onto 92", 1, true, 92, ".usd", true},
      {"a camera set as pages onto 93", 1, true, 93, ".usd", false},
      {"99 camera sets take one more", 2, true, 99, ".usm", true},
      {"100 camera sets are full", 2, true, 100, ".usm", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.why);
    // FillCard adds files to the folder, so leftovers from the previous case would falsify the
    // count.
    std::filesystem::remove_all(CardNative() + "/MVUDL");
    std::filesystem::create_directories(CardNative() + "/MVUDL");
    FillCard(c.count, c.ext);
    modal_.boxes.clear();
    FakeDocument doc;
    Prepare(doc, c.camera);
    doc.calls.clear();
    CVLRegistDialog d(c.mode);
    Open(d);
    ASSERT_EQ(d.GetDrives(), std::vector<std::string>{"D:\\"});
    Click(d, IDOK);
    const std::string expected = c.camera ? "D:\\MVUDL\\ABCDEF_0.usm" : "D:\\MVUDL\\FRAME1.usd";
    const bool saved = std::find(doc.calls.begin(), doc.calls.end(), "save " + expected) !=
                       doc.calls.end();
    if (c.accepted) {
      EXPECT_TRUE(modal_.boxes.empty());
      EXPECT_EQ(d.GetTargetPath(), expected);
      EXPECT_TRUE(saved);
      EXPECT_EQ(d.result(), IDOK);
    } else {
      // A full card ends the dialog with IDCANCEL after the box, because no other name would help;
      // a name in the way leaves it open instead.
      EXPECT_EQ(BoxIds(), std::vector<int>{176});
      EXPECT_EQ(d.GetTargetPath(), "");
      EXPECT_FALSE(saved);
      EXPECT_EQ(d.result(), IDCANCEL);
    }
    // Holds for accepted cases too: the document only records the save, and the dialog must not
    // create the frame file by itself.
    EXPECT_FALSE(FileExists(expected));
  }
}

TEST_F(VLRegistDialogTest, NamesInTheWayAreRefusedAndCleared) {
  const struct {
    const char* why;
    bool camera;
    const char* nativeEntry;  // made below the card before OK; a trailing '/' makes a folder
    // The id of the expected box; 265 and 262 also select what is written into the entry below.
    int message;
  } cases[] = {
      {"companion folder", false, "MVUDL/FRAME1/", 12},
      {"companion file", false, "MVUDL/FRAME1", 12},
      {"a page of the set", true, "MVUDL/ABCDEF31.usd", 12},
      {"a page of a set on the card", false, "MVUDL/SET_0.usm", 265},
      {"a camera uses the set", true, "DCIM/100ABC/a.ust", 262},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.why);
    // The whole card is emptied, not just MVUDL, since one case puts its file under DCIM.
    std::filesystem::remove_all(CardNative());
    std::filesystem::create_directories(CardNative() + "/MVUDL");
    const std::string entry = CardNative() + "/" + c.nativeEntry;
    // The 262 case stores the set name in lower case, abcdef_0.usm against the document's ABCDEF,
    // so the match has to ignore case.
    if (entry.back() == '/')
      std::filesystem::create_directories(entry);
    else if (c.message == 265) {
      // The set names an existing frame, which a registration would replace under it.
      zuftest::WriteNativeFile(entry, "[HEADER]\r\nHdFilename=FRAME1.usd\r\n");
      zuftest::WriteNativeFile(CardNative() + "/MVUDL/FRAME1.usd", "page");
    }
    else if (c.message == 262)
      zuftest::WriteNativeFile(entry, "[HEADER]\r\nHdusm=abcdef_0.usm\r\n");
    else
      zuftest::WriteNativeFile(entry, "x");
    modal_.boxes.clear();
    FakeDocument doc;
    Prepare(doc, c.camera);
    CVLRegistDialog d(1);
    Open(d);
    Click(d, IDOK);
    EXPECT_EQ(BoxIds(), std::vector<int>{c.message});
    // The name is cleared, which disables OK, and the dialog stays open for another name.
    EXPECT_EQ(d.GetDlgItemText(CVLRegistDialog::kNameId), "");
    EXPECT_FALSE(Enabled(d, IDOK));
    EXPECT_EQ(d.GetTargetPath(), "");
    EXPECT_TRUE(d.isVisible());
  }
}

TEST_F(VLRegistDialogTest, AnExistingFrameIsReplacedOnlyOnYesAndNeverWhenReadOnly) {
  zuftest::WriteNativeFile(CardNative() + "/MVUDL/FRAME1.usd", "old");
  FakeDocument doc;
  Prepare(doc, false);
  {
    SCOPED_TRACE("No keeps the name");
    modal_.boxAnswer = IDNO;
    CVLRegistDialog d(1);
    Open(d);
    Click(d, IDOK);
    ASSERT_EQ(BoxIds(), std::vector<int>{196});
    // No is the default button, so a stray Enter does not replace the frame.
    EXPECT_EQ(modal_.boxes[0].type, MB_YESNO | MB_ICONWARNING | MB_DEFBUTTON2);
    EXPECT_EQ(d.GetDlgItemText(CVLRegistDialog::kNameId), "FRAME1");
    EXPECT_EQ(d.GetTargetPath(), "");
  }
  {
    SCOPED_TRACE("Yes onto a frame whose companion holds a read-only file");
    modal_.boxes.clear();
    modal_.boxAnswer = IDYES;
    // With FRAME1.usd present, the companion folder belongs to the frame being replaced, so the
    // question 196 comes first; without the frame, the same folder gives box 12.
    zuftest::WriteNativeFile(CardNative() + "/MVUDL/FRAME1/pic.jpg", "x");
    // On POSIX, deleting a file depends on the permissions of its folder, not its own, so mode
    // 0444 would not stop the removal; the dialog has to look for it before touching anything.
    ASSERT_EQ(::chmod((CardNative() + "/MVUDL/FRAME1/pic.jpg").c_str(), 0444), 0);
    CVLRegistDialog d(1);
    Open(d);
    Click(d, IDOK);
    ASSERT_EQ(BoxIds(), (std::vector<int>{196, 355}));
    // The read-only file is named.
    EXPECT_NE(modal_.boxes[1].text.find(CardNative() + "/MVUDL/FRAME1/pic.jpg"), std::string::npos)
        << modal_.boxes[1].text;
    EXPECT_EQ(d.GetDlgItemText(CVLRegistDialog::kNameId), "");
  }
  // Neither the No nor the refused Yes may have altered the old frame.
  EXPECT_EQ(zuftest::ReadNativeFile(CardNative() + "/MVUDL/FRAME1.usd"), "old");
}

TEST_F(VLRegistDialogTest, TheSharedFolderWaitsWhileASiblingRuns) {
  FakeDocument doc;
  Prepare(doc, false);
  std::string shared;
  ASSERT_TRUE(GetCurrentUDLFolder(shared));
  ASSERT_TRUE(CreateFolderPath(shared));
  namedlock::NamedLock sibling;
  // A second lock object plays the sibling; while it holds this name, the dialog cannot register
  // into the shared folder.
  ASSERT_TRUE(sibling.TryAcquire("Local\\MORVA Dorrimel-Dorrimel"));
  CVLRegistDialog d(0);
  Open(d);
  EXPECT_FALSE(d.GetDlgItemWidget(CVLRegistDialog::kDriveListId)->isVisible());
  Click(d, IDOK);
  EXPECT_EQ(BoxIds(), std::vector<int>{195});
  EXPECT_EQ(d.GetDlgItemText(CVLRegistDialog::kNameId), "FRAME1");
  EXPECT_EQ(d.GetTargetPath(), "");
  EXPECT_TRUE(d.isVisible());
  // The same dialog succeeds on the next click, so the lock must be tried at each OK and not once
  // at opening.
  sibling.Release();
  modal_.boxes.clear();
  Click(d, IDOK);
  EXPECT_TRUE(modal_.boxes.empty());
  EXPECT_EQ(d.GetTargetPath(), shared + "\\FRAME1.usd");
}

TEST_F(VLRegistDialogTest, CardModesEndAtOnceWhileCardDrivesAreOff) {
  registerApp_.cardDrive = 0;
  FakeDocument doc;
  Prepare(doc, false);
  for (const int mode : {1, 2}) {
    SCOPED_TRACE(mode);
    CVLRegistDialog d(mode);
    // The dialog gives up with -1 and shows no box.
    EXPECT_EQ(d.DoModal(), -1);
  }
  EXPECT_TRUE(modal_.boxes.empty());
}

TEST_F(VLRegistDialogTest, DrivesAreTheFixedAndRemovableOnesFromC) {
  // A: is removable but lies before C:, E: is a CD-ROM and F: is remote, which leaves D: and Z:.
  modal_.drives = {{"A:\\", DRIVE_REMOVABLE}, {"D:\\", DRIVE_REMOVABLE}, {"E:\\", DRIVE_CDROM},
                   {"F:\\", DRIVE_REMOTE},    {"Z:\\", DRIVE_FIXED}};
  FakeDocument doc;
  Prepare(doc, true);
  CVLRegistDialog d(2);
  Open(d);
  EXPECT_EQ(d.GetDrives(), (std::vector<std::string>{"D:\\", "Z:\\"}));
  auto* list = d.GetDlgItemAs<QComboBox>(CVLRegistDialog::kDriveListId);
  EXPECT_EQ(list->currentIndex(), 0);
  // Each is shown as the folder it stands for: D: is the mounted card, Z: the root.
  ASSERT_EQ(list->count(), 2);
  EXPECT_EQ(list->itemText(0).toStdString(), CardNative() + "/");
  EXPECT_EQ(list->itemText(1).toStdString(), "/");
  EXPECT_EQ(d.GetDlgItemText(CVLRegistDialog::kNameId), "ABCDEF");
  EXPECT_EQ(d.GetDlgItemText(CVLRegistDialog::kSuffixId), "_0");
  EXPECT_EQ(d.GetDlgItemAs<QLineEdit>(CVLRegistDialog::kNameId)->maxLength(), 6);
  // Five characters are one short of the six a camera set's name needs, so OK is disabled while
  // typing.
  Type(d, CVLRegistDialog::kNameId, "ABCDE");
  EXPECT_FALSE(Enabled(d, IDOK));
}

TEST_F(VLRegistDialogTest, TheNameFieldGetsPlainKeysInEveryMode) {
  for (const int mode : {0, 1, 2}) {
    SCOPED_TRACE(mode);
    FakeDocument doc;
    Prepare(doc, false);
    CVLRegistDialog d(mode);
    Open(d);
    auto* edit = d.GetDlgItemAs<QLineEdit>(CVLRegistDialog::kNameId);
    ASSERT_NE(edit, nullptr);
    // A fatal failure inside the helper would only return from the helper; this wrapper stops the
    // test as well.
    ASSERT_NO_FATAL_FAILURE(zuftest::TypeAsPlainKeys(edit, "frame1"));
    EXPECT_EQ(edit->text().toStdString(), "frame1");
  }
}

// A name the check refuses says what the name must be (its length and the characters it may
// hold, from the localization file) and stays in the field, selected, to be mended.
TEST_F(VLRegistDialogTest, ARefusedNameSaysWhatItMustBeAndStaysToBeMended) {
  // Both names have a permitted length, so the hyphen alone causes the refusal, and it is reported
  // on OK rather than by disabling the button.
  const struct {
    const char* why;
    bool camera;
    const char* typed;
    int textId;
    std::string shown;
  } cases[] = {
      {"a single frame", false, "FR-ME1", 385,
       "名前「FR-ME1」は登録できません。\n名前は 8 文字以内で、次の半角の文字だけを使ってください。\n"
       "A\uFF5EZ\u3001a\uFF5Ez\u30010\uFF5E9\u3001_"},
      {"a camera frame set", true, "AB-DEF", 386,
       "名前「AB-DEF」は登録できません。\n名前はちょうど 6 文字で、次の半角の文字だけを使ってください。\n"
       "A\uFF5EZ\u3001a\uFF5Ez\u30010\uFF5E9\u3001_"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.why);
    modal_.boxes.clear();
    FakeDocument doc;
    Prepare(doc, c.camera);
    CVLRegistDialog d(c.camera ? 2 : 1);
    Open(d);
    Type(d, CVLRegistDialog::kNameId, c.typed);
    Click(d, IDOK);
    ASSERT_EQ(BoxIds(), std::vector<int>{c.textId});
    EXPECT_EQ(modal_.boxes[0].text, c.shown);
    auto* edit = d.GetDlgItemAs<QLineEdit>(CVLRegistDialog::kNameId);
    EXPECT_EQ(edit->text().toStdString(), c.typed);
    // The whole name is selected, so typing replaces it at once.
    EXPECT_EQ(edit->selectedText().toStdString(), c.typed);
    EXPECT_TRUE(Enabled(d, IDOK));
    EXPECT_EQ(d.GetTargetPath(), "");
    EXPECT_TRUE(d.isVisible());
  }
}

// The drive box shows the folder each drive is mounted on whole, however much longer it is than
// the drive letter the box was made for, within the dialog's right edge: the folders the desktop
// mounts a card on (the mount table is the test's, so none need exist; a folder under this
// test's temporary folder would be as long as TMPDIR makes it).
TEST_F(VLRegistDialogTest, TheDriveBoxShowsTheWholeMountFolder) {
  for (const std::string& mount : {std::string("/media/CARD"), std::string("/run/media/taro/EOS_DIGITAL"),
                                   std::string("/media/hanako/NIKON_D7500")}) {
    SCOPED_TRACE(mount);
    fs::MountTableSeam seam;
    seam.table = "/dev/sdz1 " + mount + " vfat rw 0 0\n";
    // The base is the parent of the mount folder, for example /run/media/taro for
    // /run/media/taro/EOS_DIGITAL.
    seam.removableBases = {mount.substr(0, mount.rfind('/'))};
    fs::SetMountTableSeam(&seam);
    FakeDocument doc;
    Prepare(doc, false);
    CVLRegistDialog d(1);
    Open(d);
    const auto* box = d.GetDlgItemAs<QComboBox>(CVLRegistDialog::kDriveListId);
    ASSERT_EQ(box->count(), 1);
    EXPECT_EQ(box->itemText(0).toStdString(), mount + "/");
    EXPECT_EQ(EntriesCutInTheirBox(*box), std::vector<std::string>{});
    // The right edge of the Cancel button serves as the limit for the widened box.
    EXPECT_LE(box->geometry().right(), d.GetDlgItemWidget(IDCANCEL)->geometry().right());
    // The drop-down list must be at least as wide as the box, or the folder would be cut there.
    EXPECT_GE(box->view()->minimumWidth(), box->width());
  }
}

}  // namespace
