// A file double-clicked while the running editor shows its start's wizard: the wizard waits for
// the user as any modal window does, so it comes forward at once and the second start names the
// file with the words of a first that shows a dialog, never as a first that does not answer.
// The first runs in this test process; the second is the program in a process of its own.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <QApplication>
#include <QWidget>

#include "tests/flows/InstanceProcesses.h"

namespace {

class HandOverAtStartWizard : public InstancesFlow {
 protected:
  // What program says on standard output until it ends; ended tells whether it did.
  static QByteArray SaidUntilItEnds(QProcess* program, bool* ended) {
    QByteArray said;
    *ended = QTest::qWaitFor([&] {
      said += program->readAllStandardOutput();
      return program->state() == QProcess::NotRunning;
    }, 120000);
    return said + program->readAllStandardOutput();
  }
};

TEST_F(HandOverAtStartWizard, TheWizardComesForwardAndTheSecondStartNamesItsFileAsAtADialog) {
  const std::string document = zuftest::TempFolder() + "/at-wizard.zuk";
  SaveDocumentWithPictures(document, 1);
  if (HasFatalFailure()) return;
  QByteArray said;
  bool ended = false;
  bool cameForward = false;
  WhenModal([&](QWidget* wizard) {
    // Another window has come over the wizard meanwhile (one of its own: a window the wizard
    // blocks could not become active).
    QWidget elsewhere(wizard, Qt::Window);
    elsewhere.setWindowTitle("elsewhere");
    elsewhere.show();
    elsewhere.activateWindow();
    elsewhere.raise();
    const bool away = QTest::qWaitFor([&elsewhere] { return QApplication::activeWindow() == &elsewhere; }, 60000);
    EXPECT_TRUE(away) << "the other window never became active";
    QProcess* second = StartInstance(ZUF_CLOSE_BOX_EDITOR_EXE, zuftest::TempFolder() + "/runtime",
                                     {QString::fromStdString(document)});
    said = SaidUntilItEnds(second, &ended);
    if (ended) ExpectCleanEnd(second);
    cameForward = away && QTest::qWaitFor([wizard] { return QApplication::activeWindow() == wizard; }, 60000);
    elsewhere.hide();
    FinishWizard(wizard);
  });
  ASSERT_TRUE(Launch(false, true));
  ASSERT_TRUE(ended) << "the second start did not end while the wizard was up";
  EXPECT_TRUE(cameForward) << "the wizard did not come forward";
  const std::vector<std::string> messages = instances::MessagesSaid(said);
  ASSERT_EQ(messages.size(), 1u) << "the second start ended without a word";
  EXPECT_NE(messages[0].find(document), std::string::npos) << messages[0];
  EXPECT_NE(messages[0].find("\xE3\x83\x80\xE3\x82\xA4\xE3\x82\xA2\xE3\x83\xAD\xE3\x82\xB0"), std::string::npos)
      << "not the words of a first that shows a dialog: " << messages[0];  // ダイアログ
  EXPECT_EQ(messages[0].find("\xE5\xBF\x9C\xE7\xAD\x94"), std::string::npos)
      << "named as a first that does not answer: " << messages[0];  // 応答
  IdleOnce();
  EXPECT_NE(Doc()->GetPathName(), fs::FromNativePath(document)) << "a document said not taken opened";
  EXPECT_EQ(Frame()->GetPendingPath(), "");
  Leave();
}

}  // namespace
