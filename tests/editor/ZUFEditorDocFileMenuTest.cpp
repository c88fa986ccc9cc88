// The document's File-menu roads: Save by the path name, the save-changes question, the new and
// open commands into the wizard, the Save dialog's name and the routing of the four commands.
#include <gtest/gtest.h>

#include <QWidget>

#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "app/DocumentCommands.h"
#include "app/EditorCommandIds.h"
#include "app/FrameFolders.h"
#include "dialogs/WizardMode.h"
#include "layout/LayoutManager.h"
#include "layout/LineItem.h"
#include "platform/Fs.h"
#include "tests/common/TempFolder.h"
#include "tests/editor/DocumentFixture.h"
#include "tests/editor/FakeDialogService.h"
#include "tests/editor/FakeDocument.h"
#include "tests/editor/FakeMainFrameLink.h"
#include "tests/editor/PictureDocumentFixture.h"
#include "tests/editor/ViewTestSupport.h"
#include "app/EditorCommands.h"
#include "app/ZUFEditorView.h"
#include "Script/LocalizeScript.h"
#include "foundation/Folders.h"

namespace {

// The dialog service answering the save chooser from a list, one answer a call.
class ScriptedDialogs : public FakeDialogService {
 public:
  // The base call runs first so that the question is recorded even when a scripted answer replaces
  // its result. Once the answers are used up, the base's own result counts again.
  int RunSelectSave(QWidget* parent, int mode) override {
    const int recorded = FakeDialogService::RunSelectSave(parent, mode);
    if (saveAnswers.empty()) return recorded;
    const int answer = saveAnswers.front();
    saveAnswers.pop_front();
    return answer;
  }
  std::deque<int> saveAnswers;
};

// Members are destroyed in reverse order, so the document goes before the dialogs, the link and
// the window. The link holds a bare pointer to the window, which therefore has to be declared
// ahead of it.
class FileMenuTest : public DocumentFixture {
 protected:
  FileMenuTest() {
    doc_ = std::make_unique<FakeDocument>();
    EXPECT_TRUE(doc_->SetPaper(3, 0, 0, 500, FALSE));
    link_.mainWindow = &window_;
  }

  // The line is horizontal, with top equal to bottom. Its visible flag is what the save looks at
  // when it decides whether there is anything to save.
  void AddLine(BOOL visible) {
    auto line = std::make_unique<CLineItem>();
    RECT r{100, 100, 1000, 100};
    line->SetRect(&r);
    line->SetWidth(5);
    line->SetVisible(visible);
    ASSERT_TRUE(doc_->GetLayoutManager()->AddItem(0, line.release()));
  }

  // The dialogs asked for, as "save 0" or "wizard 3".
  std::vector<std::string> Asked() const {
    std::vector<std::string> out;
    for (const FakeDialogService::Call& c : dialogs_.calls) out.push_back(c.dialog + " " + std::to_string(c.mode));
    return out;
  }

  // Only camera sets (1) or only single frames (2) are edited.
  void EditOnly(int kind) {
    UseLocalizeFile("[UISetting]\r\nEditableFrameType=" + std::to_string(kind) + "\r\n", false);
    app_.LoadUISettings(fs::FromNativePath(zuftest::TempFolder() + "/Localize.ini"));
    ASSERT_EQ(app_.GetEditableFrameType(), kind);
  }

  QWidget window_;
  FakeMainFrameLink link_;
  ScriptedDialogs dialogs_;
  std::unique_ptr<FakeDocument> doc_;
};

using Strings = std::vector<std::string>;

TEST_F(FileMenuTest, SaveFollowsThePathNameAndTheVisibleItems) {
  std::string legacy;
  // The folder is asked for at run time, because the table needs real paths inside it.
  ASSERT_TRUE(GetLegacyUDLFolder(legacy));
  struct Case {
    const char* why;
    std::string path;
    bool visibleItem;
    BOOL check, save;
    int validate;
    BOOL result;
    Strings calls;
    Strings dialogs;
  };
  // The cases show the order of the gates. Frames and packages need a visible item, then pass the
  // content check, then the folder test, then the path check, and only then are saved. That is why
  // a frame in the legacy folder logs "check 1" before the chooser opens. A document script skips
  // the visible items and the content check. The check gets 1 for .usd and .usm and 0 for .fdp.
  const Case cases[] = {
      {"never saved: the chooser", "", true, TRUE, TRUE, 0, IDCANCEL, {}, {"save 0"}},
      {"a single frame without visible items: the chooser", "Z:\\f\\a.usd", false, TRUE, TRUE, 0,
       IDCANCEL, {}, {"save 0"}},
      {"a package without visible items: the chooser", "Z:\\f\\a.fdp", false, TRUE, TRUE, 0,
       IDCANCEL, {}, {"save 0"}},
      {"another extension: the chooser", "Z:\\f\\a.bmp", true, TRUE, TRUE, 0, IDCANCEL, {}, {"save 0"}},
      {"a single frame: checks, then its own save", "Z:\\f\\a.usd", true, TRUE, TRUE, 0, TRUE,
       {"check 1", "validate .usd Z:\\f\\a.usd 1", "save Z:\\f\\a.usd"}, {}},
      {"a camera set in capitals is one", "Z:\\f\\A.USM", true, TRUE, TRUE, 0, TRUE,
       {"check 1", "validate .usm Z:\\f\\A.USM 1", "save Z:\\f\\A.USM"}, {}},
      {"a package checks as a package", "Z:\\f\\a.fdp", true, TRUE, FALSE, 0, FALSE,
       {"check 0", "validate .fdp Z:\\f\\a.fdp 1", "save Z:\\f\\a.fdp"}, {}},
      {"a refused content check saves nothing", "Z:\\f\\a.fdp", true, FALSE, TRUE, 0, FALSE,
       {"check 0"}, {}},
      {"a refused path saves nothing", "Z:\\f\\a.usd", true, TRUE, TRUE, 2, FALSE,
       {"check 1", "validate .usd Z:\\f\\a.usd 1"}, {}},
      {"a document script: checked, then saved as one", "Z:\\f\\a.zuk", false, TRUE, TRUE, 0, TRUE,
       {"validate .zuk Z:\\f\\a.zuk 1", "save as .zuk Z:\\f\\a.zuk 1"}, {}},
      {"a document script on a refused path", "Z:\\f\\a.zuk", true, TRUE, TRUE, 5, FALSE,
       {"validate .zuk Z:\\f\\a.zuk 1"}, {}},
      {"a document script in the legacy shared folder: the chooser", legacy + "\\a.zuk", true, TRUE,
       TRUE, 0, IDCANCEL, {}, {"save 0"}},
      {"a frame in the legacy shared folder: checked, then the chooser", legacy + "\\a.usd", true,
       TRUE, TRUE, 0, IDCANCEL, {"check 1"}, {"save 0"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    doc_ = std::make_unique<FakeDocument>();
    ASSERT_TRUE(doc_->SetPaper(3, 0, 0, 500, FALSE));
    AddLine(c.visibleItem);
    doc_->SetPathName(c.path, FALSE);
    doc_->checkAnswer = c.check;
    doc_->saveAnswer = c.save;
    doc_->validateAnswer = c.validate;
    dialogs_.calls.clear();
    // DoSave hands back the chooser's own result, so the cases that end in the chooser expect
    // IDCANCEL and not FALSE.
    dialogs_.result = IDCANCEL;
    // Cleared after the setup, so the log holds only what DoSave itself causes.
    doc_->calls.clear();
    // The name passed in differs from every path in the table. If DoSave used it, it would turn up
    // in the logged calls.
    const std::string ignored = "Z:\\elsewhere.usd";
    EXPECT_EQ(doc_->DoSave(&ignored, TRUE), c.result);
    EXPECT_EQ(doc_->calls, c.calls);
    EXPECT_EQ(Asked(), c.dialogs);
  }
}

TEST_F(FileMenuTest, TheChoosersResultIsTheSavesAndOnlyASaveCountsForFileSave) {
  struct Case {
    const char* why;
    int chooser;
    BOOL fileSave;
  };
  const Case cases[] = {
      {"saved", IDOK, TRUE},
      {"cancelled: nothing was saved", IDCANCEL, FALSE},
      {"a dialog that could not be made", -1, FALSE},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    dialogs_.result = c.chooser;
    dialogs_.calls.clear();
    // DoSave passes the raw chooser value on, and IDCANCEL is 2 and the failed dialog -1, both
    // nonzero. DoFileSave has to turn them into FALSE, or a cancelled save would look like a
    // finished one to a caller that tests for truth.
    EXPECT_EQ(doc_->DoSave(nullptr, TRUE), c.chooser);
    EXPECT_EQ(doc_->DoFileSave(), c.fileSave);
    // Each of the two calls opens the chooser once, since the document has no path name.
    EXPECT_EQ(Asked(), (Strings{"save 0", "save 0"}));
  }
}

TEST_F(FileMenuTest, SaveChangesAsksOnlyAChangedDocumentAndKeepsItUnlessSavedOrGivenUp) {
  struct Case {
    const char* why;
    BOOL modified;
    int answer;
    BOOL save;  // the save Yes leads to
    BOOL result;
    Strings dialogs;
    Strings calls;
  };
  // The question is the save dialog in mode 1, while mode 0 is the plain chooser. IDOK means the
  // dialog has already saved, so no further call follows. IDYES runs the save by path name and
  // takes over its outcome. IDNO lets the document go without saving, and any failure keeps it.
  const Case cases[] = {
      {"a clean document asks nothing", FALSE, IDCANCEL, TRUE, TRUE, {}, {}},
      {"cancel keeps the document", TRUE, IDCANCEL, TRUE, FALSE, {"save 1"}, {}},
      {"the chooser saved", TRUE, IDOK, TRUE, TRUE, {"save 1"}, {}},
      {"no gives the changes up", TRUE, IDNO, TRUE, TRUE, {"save 1"}, {}},
      {"yes saves under the path name", TRUE, IDYES, TRUE, TRUE, {"save 1"},
       {"check 1", "validate .usd Z:\\f\\a.usd 1", "save Z:\\f\\a.usd"}},
      {"yes with a failing save keeps the document", TRUE, IDYES, FALSE, FALSE, {"save 1"},
       {"check 1", "validate .usd Z:\\f\\a.usd 1", "save Z:\\f\\a.usd"}},
      {"a question that could not be asked keeps the document", TRUE, -1, TRUE, FALSE,
       {"save 1"}, {}},
  };
  // A visible item and a .usd path let the answer Yes reach the document's own save. Without
  // either of them it would open the chooser a second time.
  AddLine(TRUE);
  doc_->SetPathName("Z:\\f\\a.usd", FALSE);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    // Naming the base class calls its version directly, so no override in FakeDocument can step in
    // and the real flag is set.
    doc_->CZUFEditorDoc::SetModifiedFlag(c.modified);
    doc_->saveAnswer = c.save;
    doc_->calls.clear();
    dialogs_.calls.clear();
    dialogs_.saveAnswers = {c.answer};
    EXPECT_EQ(doc_->SaveModified(), c.result);
    EXPECT_EQ(Asked(), c.dialogs);
    EXPECT_EQ(doc_->calls, c.calls);
  }
}

TEST_F(FileMenuTest, NewAndOpenRunTheWizardWhenTheChangesMayGo) {
  struct Case {
    const char* why;
    UINT command;
    int editableOnly;  // 0 both kinds
    int answer;        // of the save-changes question; 0: not modified
    Strings dialogs;
  };
  // The wizard mode is 1 for a new single frame, 2 for a new camera set and 3 for open. In the two
  // cases of a kind that may not be edited the document is modified, yet no dialog appears: the
  // restriction is tested before the question about changes. Open is not restricted.
  const Case cases[] = {
      {"new single frame", kCmdFileNew, 0, 0, {"wizard 1"}},
      {"open", kCmdFileOpen, 0, 0, {"wizard 3"}},
      {"new camera set", kCmdFileNewDSC, 0, 0, {"wizard 2"}},
      {"new after the changes were given up", kCmdFileNew, 0, IDNO, {"save 1", "wizard 1"}},
      {"open cancelled at the question", kCmdFileOpen, 0, IDCANCEL, {"save 1"}},
      {"new camera set cancelled at the question", kCmdFileNewDSC, 0, IDCANCEL, {"save 1"}},
      {"no single frames where only camera sets are edited", kCmdFileNew, 1, IDNO, {}},
      {"open where only camera sets are edited", kCmdFileOpen, 1, 0, {"wizard 3"}},
      {"no camera sets where only single frames are edited", kCmdFileNewDSC, 2, IDNO, {}},
      {"a camera set where only camera sets are edited", kCmdFileNewDSC, 1, 0, {"wizard 2"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    if (c.editableOnly) {
      EditOnly(c.editableOnly);
    } else {
      // Loads the regular settings again, or a restriction from an earlier case would still be in
      // force.
      app_.LoadUISettings(fs::FromNativePath(std::string(ZUF_SOURCE_ROOT) + "/res/Localize.ini"));
    }
    // An answer of 0 stands for an unmodified document, which works because the dialog ids in the
    // table are nonzero.
    doc_->CZUFEditorDoc::SetModifiedFlag(c.answer != 0);
    dialogs_.calls.clear();
    dialogs_.saveAnswers = {c.answer};
    DocumentCommands commands(doc_.get());
    // The command counts as handled even when it was cancelled or not permitted, so the return
    // value says nothing about whether the wizard ran.
    EXPECT_TRUE(commands.OnCmdMsg(c.command));
    EXPECT_EQ(Asked(), c.dialogs);
    // The dialogs must hang on the main window that the link supplies.
    for (const FakeDialogService::Call& call : dialogs_.calls) EXPECT_EQ(call.parent, &window_);
  }
}

TEST_F(FileMenuTest, TheDocumentHandlesItsFourCommandsAlwaysEnabled) {
  doc_->SetPathName("", FALSE);
  dialogs_.result = IDCANCEL;
  DocumentCommands commands(doc_.get());
  for (UINT id : {kCmdFileNew, kCmdFileOpen, kCmdFileNewDSC, kCmdFileSave}) {
    SCOPED_TRACE(id);
    CCmdUI ui(id);
    // Disabled beforehand, so an enabled state afterwards can only come from the update handler.
    ui.Enable(FALSE);
    EXPECT_TRUE(commands.OnUpdateCmdUI(&ui));
    EXPECT_TRUE(ui.m_bEnabled);
    EXPECT_EQ(ui.m_nCheck, -1);
  }
  // Save of a never-saved document reaches the chooser.
  dialogs_.calls.clear();
  EXPECT_TRUE(commands.OnCmdMsg(kCmdFileSave));
  EXPECT_EQ(Asked(), Strings{"save 0"});

  // The view's commands are not the document's; without a document nothing is handled.
  DocumentCommands none(nullptr);
  for (UINT id : {UINT(kCmdFileSaveAs), UINT(kCmdFilePrint), UINT(kCmdAppExit)}) {
    CCmdUI ui(id);
    // Returning FALSE tells the caller that the command was not taken, which leaves it to another
    // target.
    EXPECT_FALSE(commands.OnCmdMsg(id));
    EXPECT_FALSE(commands.OnUpdateCmdUI(&ui));
  }
  CCmdUI save(kCmdFileSave);
  // Save is a command the target does handle when it has a document, so this refusal is due to the
  // null document and not to the id.
  EXPECT_FALSE(none.OnCmdMsg(kCmdFileSave));
  EXPECT_FALSE(none.OnUpdateCmdUI(&save));
}

// The main window asks the view first, then the document: Save is the document's, Save As the
// view's, and both reach the chooser.
class FileMenuRoutingTest : public DocumentFixture {
 protected:
  // Members are built in the order they are declared. The services and the command target take the
  // addresses of document and view and so come after both. The view is named first in the targets
  // and is therefore asked first.
  FileMenuRoutingTest() : services_(&view_, &doc_), documentCommands_(&doc_) {
    EXPECT_TRUE(doc_.SetPaper(3, 0, 0, 500, FALSE));
    view_.SetDocument(&doc_);
    frame_.commands.SetTargets({&view_, &documentCommands_});
  }
  viewtest::ViewFrame frame_;
  FakeDialogService dialogs_;
  FakeDocument doc_;
  CZUFEditorView view_;
  viewtest::ViewLayoutServices services_;
  DocumentCommands documentCommands_;
};

TEST_F(FileMenuRoutingTest, SaveIsTheDocumentsAndSaveAsTheViews) {
  struct Case {
    const char* why;
    UINT id;
    QWidget* parent;  // of the chooser
  };
  // Both commands open the same dialog in the same mode. Only the parent shows who handled the
  // command: the main window for the document, the view for itself.
  const Case cases[] = {
      {"save of a never-saved layout: the document's chooser", kCmdFileSave, &frame_.window},
      {"save as: the view's chooser", kCmdFileSaveAs, &view_},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    dialogs_.calls.clear();
    dialogs_.result = IDCANCEL;
    EXPECT_TRUE(frame_.commands.Query(c.id).m_bEnabled);
    EXPECT_TRUE(frame_.commands.Execute(c.id));
    ASSERT_EQ(dialogs_.calls.size(), 1u);
    EXPECT_EQ(dialogs_.calls[0].dialog, "save");
    EXPECT_EQ(dialogs_.calls[0].mode, 0);
    EXPECT_EQ(dialogs_.calls[0].parent, c.parent);
  }
  // Without the document's target nothing handles Save: it is greyed.
  frame_.commands.SetTargets({&view_});
  EXPECT_FALSE(frame_.commands.Query(kCmdFileSave).m_bEnabled);
}

// The Save dialog answering from a list of native paths, then cancelling.
class ScriptedChooser : public FakeModalServices {
 public:
  // The request is stored before the list is looked at, so the cancelled round counts too. One
  // refused path thus gives two requests.
  bool ChooseFile(const FileChooserRequest& request, FileChooserAnswer* answer) override {
    fileRequests.push_back(request);
    if (paths.empty()) return false;
    answer->path = paths.front();
    paths.pop_front();
    return true;
  }
  std::deque<std::string> paths;
};

// Unlike the menu tests above, these run a real save into the temporary folder. The chooser stands
// in for the system's file dialog and also collects the message boxes.
class SaveDialogTest : public PictureDocumentFixture {
 protected:
  // Fetches the text by its id, so the expectations follow the caption file instead of repeating
  // its wording.
  static std::string Caption(int id) {
    std::string text;
    CLocalizeScript localize;
    EXPECT_TRUE(localize.GetCaption(id, &text));
    return text;
  }
  FakeMainFrameLink link_;
  ScriptedChooser chooser_;
};

TEST_F(SaveDialogTest, DotsAndBlanksBeforeTheExtensionAreDroppedFromTheChosenName) {
  const std::string folder = zuftest::TempFolder() + "/saved";
  // Written for the sake of its folder, in which the chosen name is to be saved.
  zuftest::WriteNativeFile(folder + "/keep", "");
  // With the extension set aside, "abc . ." loses its dots and blanks from the end until "abc" is
  // left, and ".zuk" is put back.
  chooser_.paths = {folder + "/abc . .zuk"};
  ASSERT_TRUE(Doc()->DoSaveAs(".zuk", nullptr, TRUE));
  const std::string saved = fs::FromNativePath(folder + "/abc.zuk");
  EXPECT_TRUE(FileExists(saved));
  EXPECT_FALSE(FileExists(fs::FromNativePath(folder + "/abc . .zuk")));
  // The document must remember the shortened name, not the one typed, or the next save would go to
  // a different file.
  EXPECT_EQ(Doc()->GetPathName(), saved);
  EXPECT_TRUE(chooser_.boxes.empty());

  ASSERT_EQ(chooser_.fileRequests.size(), 1u);
  // There is exactly one request, so the name was put right without asking again.
  const FileChooserRequest& r = chooser_.fileRequests[0];
  EXPECT_TRUE(r.save);
  EXPECT_EQ(r.title, Caption(215));
  ASSERT_EQ(r.filters.size(), 1u);
  EXPECT_EQ(r.filters[0].text, Caption(163));
  EXPECT_EQ(r.filters[0].patterns, Strings{"*.zuk"});
  // A document never saved proposes the untitled name in the documents folder.
  EXPECT_EQ(r.initialName, Caption(173) + ".zuk");
}

TEST_F(SaveDialogTest, ANameTheFilesOrTheDialogsBufferCannotHoldIsRefusedAndAskedAgain) {
  const std::string folder = zuftest::TempFolder() + "/saved";
  zuftest::WriteNativeFile(folder + "/keep", "");
  struct Case {
    const char* why;
    std::string name;
    int textId;  // the name holds a character the files cannot, or is too long
  };
  // The yen sign is written in two pieces because a hex escape takes in every hex digit that
  // follows, and the 1 would become part of it. The last name is sized so that folder, separator
  // and name make exactly 260 bytes: a folder of 40 bytes gets 260 - 40 - 1 = 219 letters. The
  // folder is measured after conversion, as that form is what the limit applies to.
  const Case cases[] = {
      {"a character without a CP932 form", "ab\xF0\x9F\x98\x80.zuk", 330},
      {"a yen sign, read back as a separator", "x\xC2\xA5" "1.zuk", 330},
      {"260 CP932 bytes", std::string(260 - fs::FromNativePath(folder).size() - 1, 'a'), 21},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    chooser_.boxes.clear();
    chooser_.fileRequests.clear();
    chooser_.paths = {folder + "/" + c.name};
    EXPECT_FALSE(Doc()->DoSaveAs(".zuk", nullptr, TRUE));
    ASSERT_EQ(chooser_.boxes.size(), 1u);
    EXPECT_EQ(chooser_.boxes[0].textId, c.textId);
    EXPECT_EQ(chooser_.fileRequests.size(), 2u);  // asked again, then cancelled
    // A refused name must not become the document's path, which is still empty here.
    EXPECT_EQ(Doc()->GetPathName(), "");
  }
}

// A name refused for what is in its way comes back in the chooser as it was typed, in its
// folder, not as the document's old name, which the next Return would take.
TEST_F(SaveDialogTest, ARefusedNameComesBackInTheChooserAsTyped) {
  const std::string old = zuftest::TempFolder() + "/old";
  const std::string other = zuftest::TempFolder() + "/other";
  zuftest::WriteNativeFile(old + "/keep", "");
  zuftest::WriteNativeFile(other + "/inway/keep", "");  // a folder where the companion goes
  zuftest::WriteNativeFile(other + "/named", "");       // a file where the companion goes
  // This first save gives the document a name and folder of its own, so the later requests can
  // tell the old name from the refused one.
  chooser_.paths = {old + "/frame.zuk"};
  ASSERT_TRUE(Doc()->DoSaveAs(".zuk", nullptr, TRUE));
  ASSERT_EQ(Doc()->GetPathName(), fs::FromNativePath(old + "/frame.zuk"));
  struct Case {
    const char* why;
    std::string name;
    int textId;
  };
  // The companion goes by the chosen name without its extension, so "inway.zuk" meets the folder
  // "inway" and "named.zuk" the file "named". Each kind of obstacle has its own message.
  const Case cases[] = {
      {"a folder in the companion's way", "inway.zuk", 383},
      {"a file in the companion's way", "named.zuk", 384},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    chooser_.boxes.clear();
    chooser_.fileRequests.clear();
    chooser_.paths = {other + "/" + c.name};
    EXPECT_FALSE(Doc()->DoSaveAs(".zuk", nullptr, TRUE));
    ASSERT_EQ(chooser_.boxes.size(), 1u);
    EXPECT_EQ(chooser_.boxes[0].textId, c.textId);
    ASSERT_EQ(chooser_.fileRequests.size(), 2u);  // asked again, then cancelled
    // The first request still proposes the document's current name. Only the second, after the
    // refusal, carries the typed name together with the folder it was typed in.
    EXPECT_EQ(chooser_.fileRequests[0].initialName, "frame.zuk");
    EXPECT_EQ(chooser_.fileRequests[1].initialName, c.name);
    EXPECT_EQ(chooser_.fileRequests[1].initialFolder, other);
    // The refusal and the cancel after it leave the document under its old path, so the next case
    // starts from the same state.
    EXPECT_EQ(Doc()->GetPathName(), fs::FromNativePath(old + "/frame.zuk"));
  }
}

}  // namespace
