// Every modal window the start shows that waits for the user, as any other modal window does,
// never holds a file double-clicked meanwhile behind it: the window comes forward, and each
// second start names its file at once with the words of a first that shows a dialog, never as a
// first that does not answer. Once the window is answered the start goes on as ever and opens a
// file handed over then. The logo waits for nobody: a file handed over while it shows ends it
// and opens once the start is done. The first runs in this test process; the second starts, one
// or two at once, are the program in processes of their own.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QMessageBox>
#include <QWidget>

#include "app/LogoDialog.h"
#include "foundation/LocalizedMessage.h"
#include "platform/NamedLock.h"
#include "tests/flows/InstanceProcesses.h"
#include "tests/flows/LongPathFolders.h"

namespace {

namespace stdfs = std::filesystem;

// Well below the minute a second start gives a first that said it is still starting, after
// which one kept waiting behind the window would end.
constexpr int kAnswerLimitMs = 30000;

const char* const kDialogWords = "\xE3\x83\x80\xE3\x82\xA4\xE3\x82\xA2\xE3\x83\xAD\xE3\x82\xB0";  // ダイアログ
const char* const kNotAnsweringWords = "\xE5\xBF\x9C\xE7\xAD\x94";                               // 応答

class HandOverAtStart : public InstancesFlow {
 protected:
  enum class Kind { kLogo, kWizard, kBox };
  // What a start needs to show its window: its command line, the box's words, and whatever
  // must stay held while it runs.
  struct Arranged {
    std::vector<std::string> arguments;
    std::vector<FormatArg> textArgs;
    std::shared_ptr<void> held;
  };
  struct StartWindow {
    const char* window;
    Kind kind;
    int textId;  // the box's text; 0 for the logo and the wizard
    std::function<Arranged()> arrange;
    // The start goes on once the window is answered, with this document open ("" a new one).
    bool goesOn;
    std::string opens;
  };

  // What program says on standard output until it ends, within kAnswerLimitMs; ended tells
  // whether it did.
  static QByteArray SaidUntilItEnds(QProcess* program, bool* ended) {
    QByteArray said;
    *ended = QTest::qWaitFor([&] {
      said += program->readAllStandardOutput();
      return program->state() == QProcess::NotRunning;
    }, kAnswerLimitMs);
    return said + program->readAllStandardOutput();
  }

  // The window the start shows is the one the row names.
  static bool IsTheWindow(const StartWindow& w, const Arranged& a, QWidget* modal) {
    switch (w.kind) {
      case Kind::kLogo: return dynamic_cast<CLogoDialog*>(modal) != nullptr;
      case Kind::kWizard: return dynamic_cast<CNewWizard*>(modal) != nullptr;
      case Kind::kBox: {
        const auto* box = qobject_cast<QMessageBox*>(modal);
        const std::string text = box ? box->text().toStdString() : "(not a message box)";
        EXPECT_EQ(text, LocalizedText(w.textId, a.textArgs));
        return text == LocalizedText(w.textId, a.textArgs);
      }
    }
    return false;
  }

  // The user's answer to the window.
  static void Answer(Kind kind, QWidget* modal) {
    switch (kind) {
      case Kind::kLogo: QTest::mouseClick(modal, Qt::LeftButton); break;
      case Kind::kWizard: FinishWizard(modal); break;
      case Kind::kBox: static_cast<QMessageBox*>(modal)->buttons().front()->click(); break;
    }
  }
};

TEST_F(HandOverAtStart, EveryWindowOfTheStartThatWaitsForTheUserComesForwardAndEachSecondStartNamesItsFileAtOnce) {
  const std::string folder = zuftest::TempFolder();
  const std::string mended = folder + "/mended.zuk";
  const std::string damaged = folder + "/damaged.zuk";
  const std::vector<std::string> handed{folder + "/handed-1.zuk", folder + "/handed-2.zuk"};
  for (const std::string& document : {mended, handed[0], handed[1]}) {
    SaveDocumentWithPictures(document, 1);
    if (HasFatalFailure()) return;
  }
  // A frame whose picture is gone opens mended, and says so.
  for (const auto& e : stdfs::directory_iterator(folder + "/mended"))
    if (e.path().filename() != "THUMB.USF") stdfs::remove(e.path());
  zuftest::WriteNativeFile(damaged, "[not a frame]\r\n");
  const auto openWith = [](const std::string& file) {
    return [file] { return Arranged{{file}, {}, nullptr}; };
  };
  const auto nothing = [] { return Arranged{}; };
  const StartWindow windows[] = {
      {"the new-layout wizard", Kind::kWizard, 0, nothing, true, ""},
      {"a frame that was mended", Kind::kBox, 169, openWith(mended), true, mended},
      {"a damaged frame", Kind::kBox, 25, openWith(damaged), true, ""},
      {"a path longer than the system takes", Kind::kBox, 370,
       [folder] {
         auto file = std::make_shared<longpaths::FileAtLength>(folder, longpaths::kLongestNativePath + 1);
         EXPECT_TRUE(file->Made());
         return Arranged{{file->Path()}, {file->Path()}, file};
       },
       true, ""},
      {"a sibling program that runs", Kind::kBox, 194,
       [] {
         auto lock = std::make_shared<namedlock::NamedLock>();
         EXPECT_TRUE(lock->TryAcquire("Local\\MORVA Dorrimel-Dorrimel"));
         return Arranged{{}, {}, lock};
       },
       false, ""},
  };
  const std::string runtime = folder + "/runtime";
  for (const StartWindow& w : windows) {
    for (const std::size_t seconds : {1u, 2u}) {
      SCOPED_TRACE(std::string(w.window) + ", " + std::to_string(seconds) + " second start(s)");
      const Arranged arranged = w.arrange();
      bool seen = false, cameForward = false;
      std::vector<bool> ended(seconds, false);
      std::vector<QByteArray> said(seconds);
      WhenModal([&](QWidget* modal) {
        seen = IsTheWindow(w, arranged, modal);
        // The logo would end by itself meanwhile, and ends when it first loses activation.
        if (auto* logo = dynamic_cast<CLogoDialog*>(modal)) logo->GetTimer()->stop();
        // Another window has come over it meanwhile (one of its own: a window it blocks could
        // not become active).
        std::unique_ptr<QWidget> elsewhere;
        if (w.kind != Kind::kLogo) {
          elsewhere = std::make_unique<QWidget>(modal, Qt::Window);
          elsewhere->show();
          elsewhere->activateWindow();
          elsewhere->raise();
          EXPECT_TRUE(QTest::qWaitFor([&] { return QApplication::activeWindow() == elsewhere.get(); }, 60000))
              << "the other window never became active";
        }
        std::vector<QProcess*> programs;
        for (std::size_t i = 0; i < seconds; ++i)
          programs.push_back(StartInstance(ZUF_CLOSE_BOX_EDITOR_EXE, runtime, {QString::fromStdString(handed[i])}));
        for (std::size_t i = 0; i < seconds; ++i) {
          bool end = false;
          said[i] = SaidUntilItEnds(programs[i], &end);
          ended[i] = end;
          if (end) ExpectCleanEnd(programs[i]);
        }
        cameForward = !elsewhere || QTest::qWaitFor([modal] { return QApplication::activeWindow() == modal; }, 60000);
        elsewhere.reset();
        Answer(w.kind, modal);
      });
      const bool ran = Launch(w.kind == Kind::kLogo, w.kind == Kind::kWizard, arranged.arguments) != FALSE;
      EXPECT_TRUE(seen) << "the start did not show the window";
      if (!seen) {
        End();
        continue;
      }
      EXPECT_EQ(ran, w.goesOn);
      EXPECT_TRUE(cameForward) << "the window did not come forward";
      for (std::size_t i = 0; i < seconds; ++i) {
        SCOPED_TRACE("second start " + std::to_string(i + 1));
        EXPECT_TRUE(ended[i]) << "the second start waited behind the window";
        const std::vector<std::string> messages = instances::MessagesSaid(said[i]);
        EXPECT_EQ(messages.size(), 1u) << "the second start did not end with one message";
        if (messages.size() != 1) continue;
        EXPECT_NE(messages[0].find(handed[i]), std::string::npos) << messages[0];
        EXPECT_NE(messages[0].find(kDialogWords), std::string::npos)
            << "not the words of a first that shows a dialog: " << messages[0];
        EXPECT_EQ(messages[0].find(kNotAnsweringWords), std::string::npos)
            << "named as a first that does not answer: " << messages[0];
      }
      if (!ran) {
        End();
        continue;
      }
      // Nothing said not taken opens, and the start's own document is as ever.
      IdleOnce();
      EXPECT_EQ(Doc()->GetPathName(), w.opens.empty() ? std::string() : fs::FromNativePath(w.opens));
      EXPECT_EQ(Frame()->GetPendingPath(), "");
      // The file the user opens again now opens.
      QProcess* again = StartInstance(ZUF_CLOSE_BOX_EDITOR_EXE, runtime, {QString::fromStdString(handed[0])});
      bool end = false;
      const QByteArray saidAgain = SaidUntilItEnds(again, &end);
      EXPECT_TRUE(end) << "the start that came after the window did not end";
      if (end) ExpectCleanEnd(again);
      EXPECT_EQ(instances::MessagesSaid(saidAgain), std::vector<std::string>{});
      EXPECT_EQ(Doc()->GetPathName(), fs::FromNativePath(handed[0])) << "the file did not open";
      EXPECT_EQ(instances::WorkingCopies(Layout()).size(), 1u);
      Leave();
    }
  }
}

// Left to itself the logo here stays up: a file handed over while it shows ends it, and opens
// once the start is done, in the start's window; a start that opens a handed-over file shows no
// wizard, as one that opens its own file.
TEST_F(HandOverAtStart, AFileHandedOverAtTheLogoEndsItAndOpensOnceTheStartIsDone) {
  const std::string folder = zuftest::TempFolder();
  const std::string handed = folder + "/handed.zuk";
  SaveDocumentWithPictures(handed, 1);
  if (HasFatalFailure()) return;
  const std::string runtime = folder + "/runtime";
  for (const bool wizard : {false, true}) {
    SCOPED_TRACE(wizard ? "the wizard on at start" : "the wizard off at start");
    bool sawLogo = false, logoEnded = false;
    std::vector<std::string> shownAfter;
    QProcess* second = nullptr;
    WhenModal([&](QWidget* modal) {
      sawLogo = dynamic_cast<CLogoDialog*>(modal) != nullptr;
      if (!sawLogo) {
        static_cast<QDialog*>(modal)->reject();
        return;
      }
      static_cast<CLogoDialog*>(modal)->GetTimer()->stop();
      second = StartInstance(ZUF_CLOSE_BOX_EDITOR_EXE, runtime, {QString::fromStdString(handed)});
      const bool settled = QTest::qWaitFor(
          [&] { return !modal->isVisible() || second->state() == QProcess::NotRunning; }, kAnswerLimitMs);
      EXPECT_TRUE(settled) << "the logo stayed up and the second start waited behind it";
      logoEnded = !modal->isVisible();
      // A window after the logo is noted and answered, so that the start goes on.
      WhenModal([&shownAfter](QWidget* next) {
        shownAfter.push_back(next->metaObject()->className());
        if (dynamic_cast<CNewWizard*>(next)) FinishWizard(next);
        else static_cast<QDialog*>(next)->reject();
      });
      if (!logoEnded) Answer(Kind::kLogo, modal);
    });
    ASSERT_TRUE(Launch(true, wizard));
    ASSERT_TRUE(sawLogo) << "the start did not show the logo";
    ASSERT_NE(second, nullptr);
    EXPECT_TRUE(logoEnded) << "the logo stayed up after the hand-over";
    bool ended = false;
    const QByteArray said = SaidUntilItEnds(second, &ended);
    ASSERT_TRUE(ended) << "the second start did not end";
    ExpectCleanEnd(second);
    EXPECT_EQ(instances::MessagesSaid(said), std::vector<std::string>{}) << "the second start named its file";
    EXPECT_EQ(shownAfter, std::vector<std::string>{}) << "a window came up after the logo";
    EXPECT_EQ(Doc()->GetPathName(), fs::FromNativePath(handed)) << "the file did not open";
    EXPECT_EQ(instances::WorkingCopies(Layout()).size(), 1u);
    Leave();
  }
}

}  // namespace
