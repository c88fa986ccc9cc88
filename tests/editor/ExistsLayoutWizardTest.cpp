// The existing-layout page inside the wizard: the sources the "EnableRegisterTo" switch offers
// and their spacing, Finish opening the chosen file, and Browse refusing a file of another
// program's frame folder.
#include <gtest/gtest.h>

#include <QApplication>
#include <QFileDialog>
#include <filesystem>

#include "dialogs/SelectExistsLayoutDialog.h"
#include "dialogs/UDLOpenFileDialog.h"
#include "platform/Codepage.h"
#include "tests/common/TempFolder.h"
#include "tests/editor/WizardFixture.h"

namespace {

using Page = CSelectExistsLayoutDialog;

class ExistsLayoutWizard : public WizardTest {
 protected:
  ExistsLayoutWizard() { InstallExistsLayoutPage(); }
  void SetUp() override {
    // The three sources 40 pixels apart.
    WriteIni((WizardIni() +
              "[133]\r\n1091=0,130,60,300,22\r\n1090=0,130,100,300,22\r\n1092=0,130,140,200,22\r\n"
              "1525=0,336,139,150,24\r\n1301=0,130,170,356,100\r\n")
                 .c_str());
  }
  // A file in the test's folder, in Windows form.
  static std::string File(const std::string& relative, const std::string& bytes = "x") {
    const std::string native = zuftest::TempFolder() + "/" + relative;
    zuftest::WriteNativeFile(native, bytes);
    return fs::FromNativePath(native);
  }
  // Text ids of the message boxes recorded so far, in recorded order. Comparing the whole vector
  // also catches an extra or repeated box.
  std::vector<int> BoxIds() const {
    std::vector<int> ids;
    for (const RecordedBox& box : modal_.boxes) ids.push_back(box.textId);
    return ids;
  }
};

TEST_F(ExistsLayoutWizard, TheRegistrationSwitchHidesSourcesAndRespacesTheRest) {
  struct Case {
    const char* why;
    int enableRegisterTo;
    bool folderShown, cardShown;
    int recentTop, folderTop;
  };
  // 6 has the lowest bit clear and the frame folder goes; 1 has only that bit and the memory card
  // goes. With two sources left the recent list moves from 60 to 80. Without the card the folder
  // moves from 100 to 140, so the two end up 60 pixels apart instead of 40. A hidden folder keeps
  // its top at 100.
  const Case cases[] = {
      {"every source", 7, true, true, 60, 100},
      {"no frame folder", 6, false, true, 80, 100},
      {"no memory card", 1, true, false, 80, 140},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    app_.enableRegisterTo = c.enableRegisterTo;
    Run(WIZARD_OPEN_FRAME, [&] {
      auto* page = Active<Page>();
      // A failed ASSERT returns from this callback only; Run still finishes and the next case
      // follows.
      ASSERT_NE(page, nullptr);
      EXPECT_EQ(Shown(*page, Page::kFrameFolderId), c.folderShown);
      EXPECT_EQ(Shown(*page, Page::kMemoryCardId), c.cardShown);
      // The drive list has no column of its own in the table: it must show and hide together with
      // the memory card.
      EXPECT_EQ(Shown(*page, Page::kDriveListId), c.cardShown);
      EXPECT_EQ(Top(*page, Page::kRecentId), c.recentTop);
      EXPECT_EQ(Top(*page, Page::kFrameFolderId), c.folderTop);
      // Nothing listed: Finish stays off.
      EXPECT_FALSE(Enabled(wizard_, ID_WIZFINISH));
    });
  }
}

TEST_F(ExistsLayoutWizard, FinishOpensTheSelectedFileAndClosesTheWizard) {
  const std::string path = File("recent/ONE.usd");
  app_.AddRecentFile(path);
  struct Case {
    const char* why;
    BOOL opens;
    Log log;
  };
  // Opening is tried once in both cases. Only after a refusal is the modified flag cleared, and
  // that must come after the attempt.
  const Case cases[] = {
      {"opened", TRUE, {"OnOpenDocument(" + path + ")"}},
      {"refused by the document", FALSE, {"OnOpenDocument(" + path + ")", "SetModifiedFlag(FALSE)"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    // The log and the document are shared by the cases, so lines left from the first would make
    // the second comparison fail.
    log_.clear();
    doc_.openResult = c.opens;
    bool finishEnabled = false;
    const int result = Run(WIZARD_OPEN_FRAME, [&] {
      finishEnabled = Enabled(wizard_, ID_WIZFINISH);
      Press(ID_WIZFINISH);
    });
    EXPECT_TRUE(finishEnabled);
    // The result is the same whether or not the document opened, so only the log tells the two
    // cases apart.
    EXPECT_EQ(result, IDCANCEL);
    EXPECT_EQ(log_, c.log);
  }
}

TEST_F(ExistsLayoutWizard, BrowsingIntoTheSiblingFrameFolderIsRefusedAndTheWizardStays) {
  // The other program is registered as V\vello.exe under the test's folder, and the chosen frame
  // lies in V/Config/UDL beside it. That is what ties SIB.usd to the sibling program.
  const std::string program = fs::FromNativePath(zuftest::TempFolder()) + "\\V\\vello.exe";
  std::string machine;
  ASSERT_TRUE(cp932::FromUtf8("[SOFTWARE\\MORVA\\MORVA Vellomatic3.0]\r\nPATH=" + program + "\r\n",
                              &machine));
  zuftest::WriteNativeFile(zuftest::TempFolder() + "/etc-xdg/Morva/machine.ini", machine);
  const std::string frame = File("V/Config/UDL/SIB.usd");

  bool stayed = false;
  Run(WIZARD_OPEN_FRAME, [&] {
    // Queued before the click, because Browse runs its dialog modally and mouseClick does not
    // return until that dialog closes. The timer then fires inside the dialog's own event loop.
    QTimer::singleShot(0, &wizard_, [frame] {
      auto* dialog = dynamic_cast<CUDLOpenFileDialog*>(QApplication::activeModalWidget());
      ASSERT_NE(dialog, nullptr);
      dialog->GetChooser()->selectFile(QString::fromStdString(fs::ToNativePath(frame)));
      // QFileDialog declares its accept protected; the call through QDialog is allowed and still
      // reaches the override.
      static_cast<QDialog*>(dialog->GetChooser())->accept();  // the chooser's OK
    });
    QWidget* browse = Active<Page>()->GetDlgItemWidget(Page::kBrowseId);
    ASSERT_NE(browse, nullptr);
    QTest::mouseClick(browse, Qt::LeftButton);
    // Read while the wizard is still running; after Run returns it could no longer show that the
    // refusal left the page up.
    stayed = wizard_.isVisible() && Active<Page>() != nullptr;
  });
  EXPECT_EQ(BoxIds(), std::vector<int>{Page::kSiblingFolderTextId});
  EXPECT_EQ(modal_.boxes.at(0).type & MB_ICONMASK, MB_ICONERROR);
  EXPECT_TRUE(stayed);
  EXPECT_EQ(log_, Log{});  // nothing opened
}

}  // namespace
