/*
 * Drives the save-choice dialog against a fake document and checks what its list offers, what it
 * asks of the document and how it ends. A choice is a text id: GetChoices gives the ids, and the
 * list shows the caption of each in the same order. A test prepares the document, and the
 * registration state where it matters, before Open; it then picks with Select, presses a button
 * with Click, and reads d.result() and doc.calls. The recorded calls are compared whole and in
 * order, so an extra call fails a test as much as a lacking one.
 */
#include "dialogs/SelectSaveDialog.h"

#include <QComboBox>
#include <QInputMethodEvent>
#include <QPlainTextEdit>
#include <QTextBlock>
#include <QTextLayout>
#include <vector>

#include "Script/LocalizeScript.h"
#include "tests/editor/FakeDocument.h"
#include "tests/editor/InputMethodQuery.h"
#include "tests/editor/SaveDialogsFixture.h"

namespace {

class SelectSaveDialogTest : public SaveDialogTest {
 protected:
  static std::string Text(int id) {
    std::string text;
    CLocalizeScript().GetCaption(id, &text);
    return text;
  }
  // A dialog without the list gives an empty result, which then fails the caller's comparison
  // instead of crashing.
  static std::vector<std::string> Entries(CSelectSaveDialog& d) {
    std::vector<std::string> out;
    auto* list = d.GetDlgItemAs<QComboBox>(CSelectSaveDialog::kListId);
    for (int i = 0; list && i < list->count(); ++i) out.push_back(list->itemText(i).toStdString());
    return out;
  }
  // Finds the entry by its caption, so a test need not know its position. The ASSERTs leave only
  // this helper: when the choice is not offered the failure is recorded, but the calling test goes
  // on with the earlier selection.
  static void Select(CSelectSaveDialog& d, int choice) {
    auto* list = d.GetDlgItemAs<QComboBox>(CSelectSaveDialog::kListId);
    ASSERT_NE(list, nullptr);
    const int index = list->findText(QString::fromStdString(Text(choice)));
    ASSERT_GE(index, 0) << choice;
    list->setCurrentIndex(index);
    // The selection change is delivered explicitly, as the list's notification would be.
    d.OnCommand(CSelectSaveDialog::kListId, CBN_SELCHANGE);
  }
};

TEST_F(SelectSaveDialogTest, ANewDocumentOffersOnlyTheDocumentScriptInBothModes) {
  FakeDocument doc;
  for (const int mode : {0, 1}) {
    SCOPED_TRACE(mode);
    CSelectSaveDialog d(mode);
    Open(d);
    EXPECT_EQ(d.GetChoices(), std::vector<int>{215});
    EXPECT_EQ(Entries(d), std::vector<std::string>{Text(215)});
    // The No button belongs to mode 1, the question; mode 0 hides it.
    EXPECT_EQ(d.GetDlgItemWidget(IDNO)->isVisible(), mode == 1);
    std::string description = Text(221);
    // The caption holds a backslash and an "n" as two characters, while the box shows a real line
    // break. Each round removes one such pair, so the loop ends.
    for (std::size_t at; (at = description.find("\\n")) != std::string::npos;) description.replace(at, 2, "\n");
    EXPECT_EQ(d.GetDlgItemText(CSelectSaveDialog::kDescriptionId), description);
  }
  // A mode outside the two, here 5, is taken as 0.
  EXPECT_EQ(CSelectSaveDialog(5).GetMode(), 0);
}

TEST_F(SelectSaveDialogTest, ACameraSetWithItsFrameAndOnlyTheCameraBit) {
  // With 4 alone, 218 is offered while 217 and 219 are left out.
  registerApp_.registerTo = 4;
  FakeDocument doc;
  ASSERT_TRUE(doc.NewDSCFrame(0));
  CSelectSaveDialog d(0);
  Open(d);
  EXPECT_EQ(d.GetChoices(), (std::vector<int>{215, 216, 218}));
  Select(d, 216);
  // The description has a text id of its own, not derived from the choice: 216 shows 248, and 218
  // shows 224.
  EXPECT_EQ(d.GetDlgItemText(CSelectSaveDialog::kDescriptionId), Text(248));
  Select(d, 218);
  EXPECT_EQ(d.GetDlgItemText(CSelectSaveDialog::kDescriptionId), Text(224));
}

TEST_F(SelectSaveDialogTest, RefusedChecksEndWithCancel) {
  const struct {
    const char* why;
    int choice;
    BOOL checkAnswer;
    std::vector<std::string> calls;
  } cases[] = {
      {"packaged save refused by the checks", 216, FALSE, {"check 0"}},
      {"shared-folder registration refused by the checks", 217, FALSE, {"check 1"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.why);
    FakeDocument doc;
    ASSERT_TRUE(doc.NewDSCFrame(0));
    doc.SetModifiedFlag(TRUE);
    doc.checkAnswer = c.checkAnswer;
    // Setting up may record calls too; cleared here, the list holds only what the dialog causes.
    doc.calls.clear();
    CSelectSaveDialog d(1);
    Open(d);
    Select(d, c.choice);
    Click(d, IDYES);
    EXPECT_EQ(d.result(), IDCANCEL);
    // The refused check is the last call: nothing is saved or registered after it, and the
    // document stays modified.
    EXPECT_EQ(doc.calls, c.calls);
    EXPECT_TRUE(doc.IsModified());
  }
}

// A card registration with card drives off could save nothing: it is not offered, in either
// mode.
TEST_F(SelectSaveDialogTest, TheCardChoicesFollowTheCardDriveSwitch) {
  for (const int cardDrive : {0, 1}) {
    for (const int mode : {0, 1}) {
      SCOPED_TRACE(testing::Message() << "card drives " << cardDrive << ", mode " << mode);
      registerApp_.cardDrive = cardDrive;
      FakeDocument doc;
      ASSERT_TRUE(doc.NewDSCFrame(0));
      CSelectSaveDialog d(mode);
      Open(d);
      // The order counts: 218 stands before 217. Without card drives 218 and 219 drop out and the
      // rest keep their order.
      const std::vector<int> offered =
          cardDrive ? std::vector<int>{215, 216, 218, 217, 219} : std::vector<int>{215, 216, 217};
      EXPECT_EQ(d.GetChoices(), offered);
      std::vector<std::string> texts;
      for (int choice : offered) texts.push_back(Text(choice));
      EXPECT_EQ(Entries(d), texts);
    }
  }
}

TEST_F(SelectSaveDialogTest, TheCurrentNameIsCheckedByItsKind) {
  // The extension picks the road: .fdp runs check 0 and .usd check 1, each followed by validate
  // and save, while .zuk goes straight to "save as" with no check.
  const struct {
    const char* path;
    BOOL saves;
    std::vector<std::string> calls;
    int result;
  } cases[] = {
      {"Z:\\w\\FRAME1.fdp", TRUE,
       {"check 0", "validate .fdp Z:\\w\\FRAME1.fdp 1", "save Z:\\w\\FRAME1.fdp"}, IDOK},
      {"Z:\\w\\FRAME1.usd", TRUE,
       {"check 1", "validate .usd Z:\\w\\FRAME1.usd 1", "save Z:\\w\\FRAME1.usd"}, IDOK},
      {"Z:\\w\\FRAME1.usd", FALSE,
       {"check 1", "validate .usd Z:\\w\\FRAME1.usd 1", "save Z:\\w\\FRAME1.usd"}, IDCANCEL},
      {"Z:\\w\\FRAME1.zuk", TRUE, {"save as .zuk Z:\\w\\FRAME1.zuk 0"}, IDOK},
      {"Z:\\w\\FRAME1.zuk", FALSE, {"save as .zuk Z:\\w\\FRAME1.zuk 0"}, IDCANCEL},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.path) + (c.saves ? " saved" : " failing"));
    FakeDocument doc;
    ASSERT_TRUE(doc.NewDSCFrame(0));  // one visible item
    doc.SetDSCFrame(FALSE);
    doc.SetPathName(c.path, FALSE);
    doc.SetModifiedFlag(TRUE);
    doc.saveAnswer = c.saves;
    doc.calls.clear();
    CSelectSaveDialog d(1);
    Open(d);
    // A document with a path offers 214 first. Nothing is selected here, so Yes acts on the choice
    // the dialog opened with.
    ASSERT_EQ(d.GetChoices().front(), 214);
    Click(d, IDYES);
    // Only a save that happened is reported as done.
    EXPECT_EQ(d.result(), c.result);
    EXPECT_EQ(doc.calls, c.calls);
  }
}

TEST_F(SelectSaveDialogTest, SavingAsADocumentAsksForTheName) {
  for (BOOL saves : {TRUE, FALSE}) {
    SCOPED_TRACE(saves);
    FakeDocument doc;
    ASSERT_TRUE(doc.NewDSCFrame(0));
    doc.SetDSCFrame(FALSE);
    doc.saveAnswer = saves;
    doc.calls.clear();
    CSelectSaveDialog d(0);
    Open(d);
    Select(d, 215);
    Click(d, IDYES);
    EXPECT_EQ(d.result(), saves ? IDOK : IDCANCEL);
    // "(ask)" stands where the current-name case has the path, and a failing save makes the same
    // single call.
    EXPECT_EQ(doc.calls, std::vector<std::string>{"save as .zuk (ask) 1"});
  }
}

TEST_F(SelectSaveDialogTest, NoInTheQuestionEndsWithNo) {
  FakeDocument doc;
  CSelectSaveDialog d(1);
  Open(d);
  Click(d, IDNO);
  EXPECT_EQ(d.result(), IDNO);
}

}  // namespace

namespace {

// The description is read-only for whatever the user types: a key, and what an input method
// composes and commits (it is told, on both of the roads it asks, that the box takes none).
TEST_F(SelectSaveDialogTest, TheDescriptionTakesNoKeyNoCompositionAndNoCommit) {
  FakeDocument doc;
  CSelectSaveDialog d(0);
  Open(d);
  auto* box = d.GetDlgItemAs<QPlainTextEdit>(CSelectSaveDialog::kDescriptionId);
  ASSERT_NE(box, nullptr);
  const std::string description = d.GetDlgItemText(CSelectSaveDialog::kDescriptionId);
  // An empty description would make the comparison at the end prove little.
  ASSERT_FALSE(description.empty());
  const zuftest::InputMethodAnswer answer = zuftest::AskFocusedField(box);
  // The events below go to whatever holds the focus, so they test the box only if it has it.
  ASSERT_TRUE(answer.focused);
  EXPECT_FALSE(answer.enabled);
  EXPECT_FALSE(answer.attribute);
  QInputMethodEvent composing(QString::fromUtf8("しゃしん"), {});
  QApplication::sendEvent(QGuiApplication::focusObject(), &composing);
  QInputMethodEvent commit;
  commit.setCommitString(QString::fromUtf8("写真"));
  QApplication::sendEvent(QGuiApplication::focusObject(), &commit);
  QTest::keyClicks(box, QStringLiteral("ab"));
  EXPECT_EQ(d.GetDlgItemText(CSelectSaveDialog::kDescriptionId), description);
  // Text being composed lives in the block's layout, not in the document's text, so it needs a
  // look of its own.
  EXPECT_TRUE(box->textCursor().block().layout()->preeditAreaText().isEmpty());
}

}  // namespace
