/*
 * Drives the packaged-save dialog from the proposed name and folder through OK to the path handed
 * to the document. Most tests use the fixture's fake modal services, which record message boxes
 * and folder requests and return prepared answers, so the recorded boxes are cleared between
 * steps. One test puts in the real Qt choosers instead and answers them from timers, since the
 * click that opens them does not return until they close. A refusal is recognised by its message
 * id, an unchanged folder or an empty target path.
 */
#include "dialogs/SaveAsPackagedZUFDialog.h"

#include <sys/stat.h>

#include <QApplication>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <functional>
#include <vector>

#include "Script/LocalizeScript.h"
#include "app/FrameFolders.h"
#include "dialogs/FrameNameProposal.h"
#include "dialogs/QtModalServices.h"
#include "foundation/Folders.h"
#include "foundation/Paths.h"
#include "tests/editor/FakeDocument.h"
#include "tests/editor/SaveDialogsFixture.h"
#include "tests/foundation/DeepFolderChain.h"
#include "tests/editor/InputMethodQuery.h"

namespace {

// The desktop's own choosers and boxes instead of the fake, for one test.
class RealModalServices {
 public:
  // Only the address of the member is handed over, so the object must outlive each modal call made
  // through it. The destructor puts the previous services back before the member is destroyed.
  RealModalServices() : previous_(GetModalServices()) { SetModalServices(&qt_); }
  ~RealModalServices() { SetModalServices(previous_); }
  RealModalServices(const RealModalServices&) = delete;
  RealModalServices& operator=(const RealModalServices&) = delete;

 private:
  QtModalServices qt_;
  ModalServices* previous_;
};

// Answers the next visible modal window of kind T once it is up (a timer looks every 10 ms).
// Each answer has a timer of its own, so an answer may wait for the window its click opens.
class ModalAnswers {
 public:
  ~ModalAnswers() {
    // A timer that has already answered and been deleted leaves a null QPointer here, and deleting
    // null does nothing. One still waiting is removed, so it cannot later call an answer whose
    // captured locals are gone.
    for (const QPointer<QTimer>& timer : timers_) delete timer.data();
  }
  template <class T>
  void When(std::function<void(T*)> answer) {
    auto* timer = new QTimer(qApp);
    timers_.emplace_back(timer);
    QObject::connect(timer, &QTimer::timeout, timer, [timer, answer] {
      auto* modal = qobject_cast<T*>(QApplication::activeModalWidget());
      // Another kind of window may still be on top, so the timer keeps looking. This lets an
      // answer be registered before its window exists.
      if (!modal || !modal->isVisible()) return;
      // Stopped before answering, because the answer can open another window whose event loop
      // would let this timer fire again. The deletion is deferred for a similar reason: the
      // running lambda and its copy of the answer belong to the timer's connection.
      timer->stop();
      timer->deleteLater();
      answer(modal);
    });
    timer->start(10);
  }

 private:
  std::vector<QPointer<QTimer>> timers_;
};

// An id without a caption gives an empty string, so a caller that compares texts has to check for
// that first.
QString Caption(int id) {
  std::string text;
  CLocalizeScript().GetCaption(id, &text);
  return QString::fromStdString(text);
}

// The message box's text, and the box closed with its button.
void Close(QMessageBox* box, QString* text) {
  *text = box->text();
  QTest::mouseClick(box->buttons().front(), Qt::LeftButton);
}

// The edit and the button box are found by the object names inside Qt's own file dialog; a native
// desktop dialog has no such children.
QLineEdit* NameEdit(QFileDialog* picker) { return picker->findChild<QLineEdit*>("fileNameEdit"); }

void Confirm(QFileDialog* picker) {
  auto* buttons = picker->findChild<QDialogButtonBox*>("buttonBox");
  ASSERT_NE(buttons, nullptr);
  QTest::mouseClick(buttons->button(QDialogButtonBox::Open), Qt::LeftButton);
}

class SaveAsPackagedZUFDialogTest : public SaveDialogTest {};

// The path ABCDEF_0.usm is split into a six-character name and the suffix _0, which has a control
// of its own. On saving they are joined again with the new extension. The name must have its full
// six characters: one to five keep OK disabled.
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
  // The base is 8 bytes, so 221 letters fill it up to 229. With the separator and the 12 bytes of
  // the file name that makes 242; the extra "g" below gives 243.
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
      // A refusal empties the name, sets no target and keeps the dialog open for another try.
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
    // The second button, No, is the default, so pressing Enter by habit does not overwrite.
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
    // The overwrite question comes first, and the read-only refusal follows only after Yes. Unlike
    // No, which keeps the name, this refusal empties the edit.
    ASSERT_EQ(BoxIds(), (std::vector<int>{205, 354}));
    // The read-only file is named.
    EXPECT_NE(modal_.boxes[1].text.find(zuftest::TempFolder() + "/out/FRAME1.fdp"), std::string::npos)
        << modal_.boxes[1].text;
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
  // Each name breaks a different rule and must bring its own message. Emptying the edit also
  // disables OK, so the same name cannot be confirmed twice.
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
  // The folder exists, so a refusal below cannot come from it being missing.
  ASSERT_TRUE(CreateFolderPath(shared));
  FakeDocument doc;
  doc.SetPathName(shared + "\\FRAME1.usd", FALSE);
  CSaveAsPackagedZUFDialog d;
  Open(d);
  EXPECT_EQ(d.GetDlgItemText(CSaveAsPackagedZUFDialog::kNameId), "FRAME1");
  // The document's name is still proposed, but its folder is replaced by the documents folder.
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

TEST_F(SaveAsPackagedZUFDialogTest, TheFolderPickerKeepsToThePathLimitAndItsCancelChangesNothing) {
  // The chain's folder is longer than the limit, while nearestFitting is a folder the picker may
  // start in.
  const DeepFolderChain chain = MakeDeepFolderChain("deep", 270);
  FakeDocument doc;
  doc.SetPathName(chain.folder + "\\FRAME1.usd", FALSE);
  CSaveAsPackagedZUFDialog d;
  Open(d);
  ASSERT_EQ(d.GetFolder(), chain.folder);
  {
    SCOPED_TRACE("cancelled on a start folder past the limit");
    Click(d, CSaveAsPackagedZUFDialog::kFolderButtonId);
    EXPECT_EQ(BoxIds(), std::vector<int>{kPathTooLongTextId});  // told before it opens
    ASSERT_EQ(modal_.folderRequests.size(), 1u);
    EXPECT_EQ(modal_.folderRequests[0].startFolder, fs::ToNativePath(chain.nearestFitting));
    EXPECT_EQ(d.GetFolder(), chain.folder);
  }
  const std::string other = Folder("other");
  {
    SCOPED_TRACE("a folder past the limit, refused, then one that fits");
    modal_.boxes.clear();
    // The fake offers the folders in folderTries first and then folderAnswer, as a user would who
    // picks again after a refusal.
    modal_.folderTries = {fs::ToNativePath(chain.folder)};
    modal_.folderAnswer = fs::ToNativePath(other);
    Click(d, CSaveAsPackagedZUFDialog::kFolderButtonId);
    // One message is for the start folder, before the picker opens, and one for the refused try.
    EXPECT_EQ(BoxIds(), (std::vector<int>{kPathTooLongTextId, kPathTooLongTextId}));
    EXPECT_EQ(modal_.refusedFolders, std::vector<std::string>{fs::ToNativePath(chain.folder)});
    EXPECT_EQ(d.GetFolder(), other);
  }
  {
    SCOPED_TRACE("a folder past the limit, refused, then cancelled");
    modal_.boxes.clear();
    modal_.folderAnswer = fs::ToNativePath(chain.folder);
    Click(d, CSaveAsPackagedZUFDialog::kFolderButtonId);
    // The dialog now holds a folder that fits, so there is no message before opening and the
    // single one is the refusal.
    EXPECT_EQ(BoxIds(), std::vector<int>{kPathTooLongTextId});
    EXPECT_EQ(d.GetFolder(), other);
  }
}

TEST_F(SaveAsPackagedZUFDialogTest, TheRealPickerRefusesATypedFolderPastTheLimitAndItsCancelChangesNothing) {
  const DeepFolderChain chain = MakeDeepFolderChain("real", 270);
  FakeDocument doc;
  doc.SetPathName(chain.folder + "\\FRAME1.usd", FALSE);
  CSaveAsPackagedZUFDialog d;
  Open(d);
  ASSERT_EQ(d.GetFolder(), chain.folder);
  // Put in after the dialog is open and before the click, so that the click below reaches the real
  // windows.
  RealModalServices real;
  ModalAnswers answers;
  const QString tooLong = Caption(kPathTooLongTextId);
  ASSERT_FALSE(tooLong.isEmpty());

  QString before, refusal, openedOn, nameShown;
  bool openAfterRefusal = false;
  // The answers are registered before the click, which blocks until the last window is closed.
  // They nest in the order of the windows: first the message about the start folder, then the
  // picker, then the refusal.
  answers.When<QMessageBox>([&](QMessageBox* box) {
    answers.When<QFileDialog>([&](QFileDialog* picker) {
      openedOn = picker->directory().absolutePath();
      nameShown = NameEdit(picker)->text();
      // The whole chain typed, and confirmed.
      NameEdit(picker)->setText(QString::fromStdString(fs::ToNativePath(chain.folder)));
      // Must be waiting before Confirm, because the refusal box opens inside that click and holds
      // it until the box is closed. After that the picker should still be open, which the next
      // lines record before cancelling it.
      answers.When<QMessageBox>([&](QMessageBox* second) { Close(second, &refusal); });
      Confirm(picker);
      openAfterRefusal = picker->isVisible();
      picker->reject();
    });
    Close(box, &before);
  });
  Click(d, CSaveAsPackagedZUFDialog::kFolderButtonId);
  EXPECT_EQ(before.toStdString(), tooLong.toStdString());
  EXPECT_EQ(openedOn.toStdString(), fs::ToNativePath(chain.nearestFitting));
  // The picker should start in the fitting folder with nothing in its name field, not with the
  // remainder of the longer path.
  EXPECT_EQ(nameShown.toStdString(), "") << "a cut name in the picker";
  EXPECT_EQ(refusal.toStdString(), tooLong.toStdString());
  EXPECT_TRUE(openAfterRefusal);
  EXPECT_EQ(d.GetFolder(), chain.folder);

  // A folder that fits is taken.
  bool shown = false;
  // The cancel left the long folder in place, so the message before opening comes again and has to
  // be answered again.
  answers.When<QMessageBox>([&](QMessageBox* box) {
    answers.When<QFileDialog>([&](QFileDialog* picker) {
      shown = true;
      NameEdit(picker)->setText(QString::fromStdString(fs::ToNativePath(chain.nearestFitting)));
      Confirm(picker);
      // If the folder were refused the picker would stay open and the click would never return;
      // rejecting it lets the test fail instead of hang.
      if (picker->isVisible()) picker->reject();
    });
    Close(box, &before);
  });
  Click(d, CSaveAsPackagedZUFDialog::kFolderButtonId);
  EXPECT_TRUE(shown);
  EXPECT_EQ(d.GetFolder(), chain.nearestFitting);
}

TEST_F(SaveAsPackagedZUFDialogTest, TheNameFieldGetsPlainKeys) {
  FakeDocument doc;
  CSaveAsPackagedZUFDialog d;
  Open(d);
  auto* edit = d.GetDlgItemAs<QLineEdit>(CSaveAsPackagedZUFDialog::kNameId);
  ASSERT_NE(edit, nullptr);
  // A fatal failure in the helper ends only the helper, so it is checked here to stop the test as
  // well.
  ASSERT_NO_FATAL_FAILURE(zuftest::TypeAsPlainKeys(edit, "frame1"));
  EXPECT_EQ(edit->text().toStdString(), "frame1");
}

}  // namespace
