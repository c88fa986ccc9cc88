#include "dialogs/SaveAsPackagedZUFDialog.h"

#include <sys/stat.h>

#include <QLineEdit>
#include <vector>

#include "app/FrameFolders.h"
#include "dialogs/FrameNameProposal.h"
#include "foundation/Folders.h"
#include "tests/editor/FakeDocument.h"
#include "tests/editor/SaveDialogsFixture.h"

namespace {

class SaveAsPackagedZUFDialogTest : public SaveDialogTest {};

TEST_F(SaveAsPackagedZUFDialogTest, ACameraSetProposesItsSixCharactersAndSavesWithTheSuffix) {
  FakeDocument doc;
  ASSERT_TRUE(doc.NewDSCFrame(0));
  const std::string folder = Folder("frames");
  doc.SetPathName(folder + "\\ABCDEF_0.usm", FALSE);
  CSaveAsPackagedZUFDialog d;
  Open(d);
  EXPECT_EQ(d.GetDlgItemText(CSaveAsPackagedZUFDialog::kNameId), "ABCDEF");
  EXPECT_EQ(d.GetFolder(), folder);
  EXPECT_EQ(d.GetDlgItemText(CSaveAsPackagedZUFDialog::kSuffixId), "_0");
  EXPECT_EQ(d.GetDlgItemAs<QLineEdit>(CSaveAsPackagedZUFDialog::kNameId)->maxLength(), 6);
  EXPECT_FALSE(d.GetDlgItemWidget(CSaveAsPackagedZUFDialog::kNameId)->testAttribute(Qt::WA_InputMethodEnabled));
  EXPECT_TRUE(Enabled(d, IDOK));
  for (const char* name : {"A", "AB", "ABC", "ABCD", "ABCDE"}) {
    SCOPED_TRACE(name);
    Type(d, CSaveAsPackagedZUFDialog::kNameId, name);
    EXPECT_FALSE(Enabled(d, IDOK));
  }
  Type(d, CSaveAsPackagedZUFDialog::kNameId, "ABCDEF");
  Click(d, IDOK);
  EXPECT_TRUE(modal_.boxes.empty());
  EXPECT_EQ(d.GetTargetPath(), folder + "\\ABCDEF_0.fdp");
  ASSERT_FALSE(doc.calls.empty());
  EXPECT_EQ(doc.calls.back(), "save " + folder + "\\ABCDEF_0.fdp");
  EXPECT_EQ(d.result(), IDOK);
}

TEST_F(SaveAsPackagedZUFDialogTest, PathsOf243BytesAreRefused) {
  // folder + "\" + "ABCDEFGH.fdp" is 242 bytes with a 229-byte folder.
  const std::string base = "Z:\\long\\";
  const std::string folder229 = base + std::string(229 - base.size(), 'f');
  ASSERT_EQ(folder229.size(), 229u);
  for (const bool tooLong : {false, true}) {
    SCOPED_TRACE(tooLong ? "243" : "242");
    modal_.boxes.clear();
    FakeDocument doc;
    doc.SetPathName((tooLong ? folder229 + "g" : folder229) + "\\ABCDEFGH.usd", FALSE);
    CSaveAsPackagedZUFDialog d;
    Open(d);
    ASSERT_EQ(d.GetDlgItemText(CSaveAsPackagedZUFDialog::kNameId), "ABCDEFGH");
    Click(d, IDOK);
    if (tooLong) {
      EXPECT_EQ(BoxIds(), std::vector<int>{21});
      EXPECT_EQ(d.GetDlgItemText(CSaveAsPackagedZUFDialog::kNameId), "");
      EXPECT_EQ(d.GetTargetPath(), "");
      EXPECT_TRUE(d.isVisible());
    } else {
      EXPECT_TRUE(modal_.boxes.empty());
      EXPECT_EQ(d.GetTargetPath().size(), 242u);
    }
  }
}

TEST_F(SaveAsPackagedZUFDialogTest, AnExistingTargetIsOverwrittenOnlyOnYesAndNeverWhenReadOnly) {
  const std::string folder = Folder("out");
  zuftest::WriteNativeFile(zuftest::TempFolder() + "/out/FRAME1.fdp", "old");
  FakeDocument doc;
  doc.SetPathName(folder + "\\FRAME1.usd", FALSE);
  {
    SCOPED_TRACE("No keeps the name");
    modal_.boxAnswer = IDNO;
    CSaveAsPackagedZUFDialog d;
    Open(d);
    Click(d, IDOK);
    ASSERT_EQ(BoxIds(), std::vector<int>{205});
    EXPECT_EQ(modal_.boxes[0].type, MB_YESNO | MB_ICONWARNING | MB_DEFBUTTON2);
    EXPECT_EQ(d.GetDlgItemText(CSaveAsPackagedZUFDialog::kNameId), "FRAME1");
    EXPECT_EQ(d.GetTargetPath(), "");
    EXPECT_TRUE(d.isVisible());
  }
  {
    SCOPED_TRACE("Yes onto a read-only file");
    modal_.boxes.clear();
    modal_.boxAnswer = IDYES;
    ASSERT_EQ(::chmod((zuftest::TempFolder() + "/out/FRAME1.fdp").c_str(), 0444), 0);
    CSaveAsPackagedZUFDialog d;
    Open(d);
    Click(d, IDOK);
    EXPECT_EQ(BoxIds(), (std::vector<int>{205, 180}));
    EXPECT_EQ(d.GetDlgItemText(CSaveAsPackagedZUFDialog::kNameId), "");
    EXPECT_EQ(d.GetTargetPath(), "");
  }
  EXPECT_EQ(zuftest::ReadNativeFile(zuftest::TempFolder() + "/out/FRAME1.fdp"), "old");
}

TEST_F(SaveAsPackagedZUFDialogTest, RefusedNamesEmptyTheEdit) {
  FakeDocument doc;
  doc.SetPathName(Folder("w") + "\\FRAME1.usd", FALSE);
  const struct {
    const char* name;
    int message;
  } cases[] = {{"MRVA0012", 244}, {"ABCDEF_1", 207}, {"AB-C", 13}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    modal_.boxes.clear();
    CSaveAsPackagedZUFDialog d;
    Open(d);
    Type(d, CSaveAsPackagedZUFDialog::kNameId, c.name);
    Click(d, IDOK);
    EXPECT_EQ(BoxIds(), std::vector<int>{c.message});
    EXPECT_EQ(d.GetDlgItemText(CSaveAsPackagedZUFDialog::kNameId), "");
    EXPECT_FALSE(Enabled(d, IDOK));
  }
}

TEST_F(SaveAsPackagedZUFDialogTest, SharedFrameFoldersAreNeverTheTarget) {
  std::string shared;
  ASSERT_TRUE(GetCurrentUDLFolder(shared));
  ASSERT_TRUE(CreateFolderPath(shared));
  FakeDocument doc;
  doc.SetPathName(shared + "\\FRAME1.usd", FALSE);
  CSaveAsPackagedZUFDialog d;
  Open(d);
  EXPECT_EQ(d.GetDlgItemText(CSaveAsPackagedZUFDialog::kNameId), "FRAME1");
  EXPECT_EQ(d.GetFolder(), DocumentsFolderWithoutSlash());
  EXPECT_NE(d.GetFolder(), shared);

  // Choosing the shared folder is refused; another folder is taken.
  modal_.folderAnswer = fs::ToNativePath(shared);
  Click(d, CSaveAsPackagedZUFDialog::kFolderButtonId);
  EXPECT_EQ(BoxIds(), std::vector<int>{167});
  EXPECT_EQ(d.GetFolder(), DocumentsFolderWithoutSlash());
  modal_.boxes.clear();
  const std::string other = Folder("elsewhere");
  modal_.folderAnswer = fs::ToNativePath(other);
  Click(d, CSaveAsPackagedZUFDialog::kFolderButtonId);
  EXPECT_TRUE(modal_.boxes.empty());
  EXPECT_EQ(d.GetFolder(), other);
}

}  // namespace
