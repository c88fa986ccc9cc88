// Starting the program with and without its logo and wizard, and every road out of it: the
// program must end, and its settings must be written and read back by the next start.
#include <gtest/gtest.h>

#include <filesystem>

#include <QComboBox>
#include <QFileDialog>
#include <QDialogButtonBox>
#include <QLineEdit>
#include <QPushButton>
#include <QWindow>

#include "app/ChangeModeBar.h"
#include "app/LogoDialog.h"
#include "app/MiniDockFrameWndEx.h"
#include "dialogs/SelectSaveDialog.h"
#include "platform/Fs.h"
#include "tests/flows/FlowFixture.h"
#include "tests/flows/InstanceProcesses.h"

namespace {

// Runs the whole program from start to end and checks what it leaves behind: its exit code, its
// stored settings and an empty runtime folder. A test sets its handlers for modal windows before
// the action that opens them, notes window geometry while the windows are still up, ends the
// program through RunUntilQuit, and reads the store after End. The later tests also save a
// document, then look for its name in the recent files, in the window title or in a new run.
class StartAndExit : public FlowFixture {
 protected:
  // Empty at the start: every end must leave it so.
  static std::string Runtime() { return zuftest::TempFolder() + "/runtime"; }
  QWidget* ToolBoxFrame() { return ToolBox()->GetDockingFrame(); }
  QWidget* ModeBarFrame() { return Frame()->GetChangeModeBar()->GetDockingFrame(); }

  // File > Save As, a document script, under path.
  void SaveAsDocumentScript(const std::string& nativePath) {
    // Two modal windows follow one command, so the handlers are nested: the one for the save
    // chooser sets the one for the file dialog. A failed ASSERT in either leaves only that
    // handler, which is why callers check afterwards that the file exists.
    WhenModal([this, nativePath](QWidget* modal) {
      auto* chooser = dynamic_cast<CSelectSaveDialog*>(modal);
      ASSERT_NE(chooser, nullptr) << "the save chooser did not open";
      const std::vector<int>& choices = chooser->GetChoices();
      const auto at = std::find(choices.begin(), choices.end(), 215);
      ASSERT_NE(at, choices.end()) << "no document-script choice";
      auto* list = chooser->GetDlgItemAs<QComboBox>(CSelectSaveDialog::kListId);
      ASSERT_NE(list, nullptr);
      // The list row is the position of 215 among the choices, so if 215 stands third, row 2 is
      // selected. This relies on the list and the choices having the same order.
      list->setCurrentIndex(static_cast<int>(at - choices.begin()));
      // Set before the chooser is confirmed, because that click leads to the file dialog.
      WhenModal([nativePath](QWidget* fileModal) {
        auto* files = qobject_cast<QFileDialog*>(fileModal);
        ASSERT_NE(files, nullptr) << "the file chooser did not open";
        // Typed into the name field and confirmed with the dialog's button, as the user does.
        auto* name = files->findChild<QLineEdit*>("fileNameEdit");
        // These object names belong to Qt's own file dialog; a native platform dialog would have
        // no such children and would stop at the next check.
        auto* box = files->findChild<QDialogButtonBox*>("buttonBox");
        ASSERT_TRUE(name && box);
        name->setText(QString::fromStdString(nativePath));
        QTest::mouseClick(box->button(QDialogButtonBox::Save), Qt::LeftButton);
      });
      ClickDialogButton(chooser, IDYES);
    });
    ChooseMenuCommand(kCmdFileSaveAs);
  }
};

TEST_F(StartAndExit, EachStartShowsItsWindowsAndExitEndsTheProgramWithItsSettingsWritten) {
  const struct {
    bool logo, wizard;
  } starts[] = {{false, false}, {true, false}, {false, true}, {true, true}};
  for (const auto& s : starts) {
    SCOPED_TRACE(testing::Message() << "logo " << s.logo << ", wizard " << s.wizard);
    // Without a stored file each start begins from the defaults, so values written by the previous
    // combination cannot satisfy the checks below.
    std::filesystem::remove(StoreFile());
    bool logoSeen = false, wizardSeen = false;
    if (s.logo) {
      WhenModal([&, wizard = s.wizard](QWidget* modal) {
        logoSeen = dynamic_cast<CLogoDialog*>(modal) != nullptr;
        QTest::mouseClick(modal, Qt::LeftButton);  // a click closes the logo
        // With both windows wanted, the wizard's handler is set only once the logo has been met,
        // so each window is answered by its own handler in the order they appear.
        if (wizard) WhenModal([&](QWidget* next) { wizardSeen = true; FinishWizard(next); });
      });
    } else if (s.wizard) {
      WhenModal([&](QWidget* modal) { wizardSeen = true; FinishWizard(modal); });
    }
    ASSERT_TRUE(Launch(s.logo, s.wizard));
    EXPECT_EQ(logoSeen, s.logo);
    EXPECT_EQ(wizardSeen, s.wizard);
    ASSERT_NE(Frame(), nullptr);
    EXPECT_TRUE(Frame()->isVisible());
    EXPECT_TRUE(ToolBoxFrame()->isVisible());
    EXPECT_GT(Layout()->GetRect(FALSE).right, 0) << "no page";
    // A single frame has no mode bar, and a bar that stays hidden is never put on screen.
    EXPECT_FALSE(ModeBarFrame()->isVisible());
    EXPECT_FALSE(ModeBarFrame()->testAttribute(Qt::WA_WState_Created));

    Frame()->move(40, 30);
    // The move has to be processed before the geometry is read, or the expected values could be
    // those from before it.
    QCoreApplication::processEvents();
    const QRect main = Frame()->frameGeometry();
    const QRect tools = ToolBoxFrame()->frameGeometry();
    EXPECT_TRUE(RunUntilQuit([this] { ChooseMenuCommand(kCmdAppExit); })) << "Exit did not end the program";
    EXPECT_FALSE(ToolBoxFrame()->isVisible()) << "the tool box stayed";
    // The exit code is taken first and the store read afterwards, so the values compared are the
    // ones left once the program has ended.
    EXPECT_EQ(End(), 0);
    EXPECT_EQ(Stored("MainWindowX"), main.x());
    EXPECT_EQ(Stored("MainWindowY"), main.y());
    EXPECT_EQ(Stored("MainWindowW"), main.width());
    EXPECT_EQ(Stored("ToolBoxWindowX"), tools.x());
    EXPECT_EQ(Stored("ToolBoxWindowH"), tools.height());
    EXPECT_EQ(Stored("ShowToolBoxWindow"), 1);
    EXPECT_TRUE(instances::IsEmptyFolder(Runtime())) << "left in the runtime folder: " << instances::Listing(Runtime());
  }
}

TEST_F(StartAndExit, TheCloseBoxEndsTheProgramToo) {
  ASSERT_TRUE(Launch(false, false));
  Frame()->move(70, 60);
  QCoreApplication::processEvents();
  const QRect main = Frame()->frameGeometry();
  // Closing the platform window takes the road of the title bar's close box, not that of the menu
  // command.
  EXPECT_TRUE(RunUntilQuit([this] { Frame()->windowHandle()->close(); })) << "the close box did not end the program";
  End();
  EXPECT_EQ(Stored("MainWindowX"), main.x());
  EXPECT_EQ(Stored("MainWindowY"), main.y());
  EXPECT_TRUE(instances::IsEmptyFolder(Runtime())) << "left in the runtime folder: " << instances::Listing(Runtime());
}

TEST_F(StartAndExit, TheSessionsEndAsksAboutChangesAndCancelKeepsTheProgram) {
  ASSERT_TRUE(Launch(false, false));
  // The flag alone makes the document count as changed, which is enough to bring up the save
  // question without drawing anything.
  Doc()->SetModifiedFlag(TRUE);
  // Cancel in the save question: the session must not end.
  bool asked = false;
  WhenModal([&](QWidget* question) {
    asked = true;
    ClickDialogButton(question, IDCANCEL);
  });
  EXPECT_FALSE(App().QueryEndSession());
  EXPECT_TRUE(asked);
  EXPECT_TRUE(Doc()->IsModified());
  // No (give the changes up): the quit that follows asks nothing more and ends the program.
  WhenModal([](QWidget* question) { ClickDialogButton(question, IDNO); });
  // The same call now succeeds, since the question is answered with No. No further handler is set
  // for the quit after it.
  EXPECT_TRUE(App().QueryEndSession());
  EXPECT_TRUE(RunUntilQuit([] { QCoreApplication::quit(); })) << "the session's quit did not end the program";
  End();
  // One stored value is enough to show that a plain application quit, without the Exit command,
  // also writes the settings.
  EXPECT_EQ(Stored("ShowToolBoxWindow"), 1) << "the settings were not written";
  EXPECT_TRUE(instances::IsEmptyFolder(Runtime())) << "left in the runtime folder: " << instances::Listing(Runtime());
}

TEST_F(StartAndExit, ASecondStartPlacesItsWindowsListsTheFileSavedInTheFirstAndReopensIt) {
  const std::string saved = zuftest::TempFolder() + "/first.zuk";
  ASSERT_TRUE(Launch(false, false));
  Frame()->move(90, 80);
  QCoreApplication::processEvents();
  const QRect main = Frame()->frameGeometry();
  ClickToolButton(kCmdToolFrame);
  Drag(PagePoint(0.2, 0.2), PagePoint(0.5, 0.45));
  ClickToolButton(kCmdToolLine);
  // The line is drawn level at 0.7 of the page height, below the frame that ends at 0.45, so the
  // drag does not start on the frame.
  Drag(PagePoint(0.2, 0.7), PagePoint(0.7, 0.7));
  ASSERT_EQ(ItemCount(), 2);
  // Kept from the first run for comparison with the page that the third run opens from the file.
  const RECT page = Layout()->GetRect(FALSE);
  SaveAsDocumentScript(saved);
  ASSERT_TRUE(std::filesystem::exists(saved)) << "the save wrote nothing";
  EXPECT_TRUE(RunUntilQuit([this] { ChooseMenuCommand(kCmdAppExit); }));
  End();
  EXPECT_EQ(StoredText("RecentUsedFile", "RecentUsedFile1"), fs::FromNativePath(saved));

  ASSERT_TRUE(Launch(false, false));
  // The store is not removed between these runs, so the second start must restore both position
  // and size from what the first one wrote.
  EXPECT_EQ(Frame()->frameGeometry(), main);
  ASSERT_FALSE(App().GetRecentFileList().empty());
  EXPECT_EQ(App().GetRecentFileList().front(), fs::FromNativePath(saved));
  EXPECT_TRUE(RunUntilQuit([this] { ChooseMenuCommand(kCmdAppExit); }));
  End();

  // Named on the command line, the file opens with the page it was saved with.
  ASSERT_TRUE(Launch(false, false, {saved}));
  EXPECT_EQ(Doc()->GetPathName(), fs::FromNativePath(saved));
  EXPECT_EQ(ItemCount(), 2);
  const RECT reopened = Layout()->GetRect(FALSE);
  // Width and height are compared, not corners: pages (0,0)-(200,300) and (10,10)-(210,310) count
  // as equal.
  EXPECT_EQ(reopened.right - reopened.left, page.right - page.left);
  EXPECT_EQ(reopened.bottom - reopened.top, page.bottom - page.top);
  EXPECT_TRUE(RunUntilQuit([this] { ChooseMenuCommand(kCmdAppExit); }));
}

TEST_F(StartAndExit, NewAfterASavedFileShowsTheNewTitle) {
  const std::string saved = zuftest::TempFolder() + "/named.zuk";
  ASSERT_TRUE(Launch(false, false));
  SaveAsDocumentScript(saved);
  ASSERT_TRUE(std::filesystem::exists(saved)) << "the save wrote nothing";
  // The old name must be in the title first, otherwise its absence after New would prove nothing.
  ASSERT_TRUE(Frame()->windowTitle().contains("named")) << Frame()->windowTitle().toStdString();
  WhenModal([](QWidget* modal) { FinishWizard(modal); });
  ChooseMenuCommand(kCmdFileNew);
  EXPECT_FALSE(Frame()->windowTitle().contains("named")) << Frame()->windowTitle().toStdString();
  // Only the start of the title is fixed: the new document's own title followed by " - ". What
  // comes after that is left open.
  EXPECT_TRUE(Frame()->windowTitle().startsWith(QString::fromStdString(Doc()->GetTitle() + " - ")))
      << Frame()->windowTitle().toStdString();
}

}  // namespace
