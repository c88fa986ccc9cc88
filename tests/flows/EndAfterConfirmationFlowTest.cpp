// A running editor asked to end (a logout's SIGTERM, a closed terminal's SIGHUP, Ctrl+C) after a
// second start has confirmed its hand-over: the file would open only in a window about to go,
// so the editor answers nothing more, and the second start, left waiting, runs as the first once
// the editor has gone and opens the file itself. The first runs in this test process, which
// takes the signals while it runs; the second is the program in a process of its own.
#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include <QAbstractButton>
#include <QEvent>
#include <QMessageBox>
#include <QObject>

#include <signal.h>

#include "app/MainFrame.h"
#include "tests/common/SignalDisposition.h"
#include "tests/flows/InstanceProcesses.h"

namespace {

namespace stdfs = std::filesystem;

// Raises the signal once, as the main window is told to open the file of a confirmed
// hand-over: just after the confirmation, before the open.
class RaiseBeforeTheOpen : public QObject {
 public:
  explicit RaiseBeforeTheOpen(int signal) : m_signal(signal) {}
  bool Raised() const { return m_raised; }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (!m_raised && event->type() == FrameMessageEvent::EventType() &&
        static_cast<FrameMessageEvent*>(event)->m_message == WM_OPEN_PENDING_FILE) {
      m_raised = true;
      raise(m_signal);
    }
    return QObject::eventFilter(watched, event);
  }

 private:
  int m_signal;
  bool m_raised = false;
};

class EndAfterConfirmation : public InstancesFlow {
 private:
  // The program in this process takes the signals only where the run did not ignore them.
  zuftest::SessionSignalsAtDefault m_signals;
};

TEST_F(EndAfterConfirmation, AnEndAskedForOnceTheSecondStartConfirmedLeavesTheFileToIt) {
  const std::string folder = zuftest::TempFolder();
  const std::string whole = folder + "/whole.zuk";
  // A frame whose picture is gone: its open stops at the message that says so, a slow open.
  const std::string mended = folder + "/mended.zuk";
  for (const std::string& frame : {whole, mended}) {
    SaveDocumentWithPictures(frame, 1);
    if (HasFatalFailure()) return;
  }
  for (const auto& e : stdfs::directory_iterator(folder + "/mended"))
    if (e.path().filename() != "THUMB.USF") stdfs::remove(e.path());
  const struct {
    const char* when;
    bool duringTheOpen;
  } moments[] = {{"just after the confirmation", false}, {"during the open", true}};
  // The runtime folder of the program in this process.
  const std::string runtime = folder + "/runtime";
  for (const auto& m : moments) {
    for (const int signal : {SIGTERM, SIGHUP, SIGINT}) {
      SCOPED_TRACE(testing::Message() << m.when << ", signal " << signal);
      const std::string file = m.duringTheOpen ? mended : whole;
      ASSERT_TRUE(Launch(false, false));
      ASSERT_TRUE(instances::SignalTaken(signal)) << "the program does not take the signal";
      RaiseBeforeTheOpen beforeTheOpen(signal);
      std::string told;  // what the first's open said
      if (m.duringTheOpen) {
        WhenModal([&told, signal](QWidget* modal) {
          auto* box = qobject_cast<QMessageBox*>(modal);
          ASSERT_NE(box, nullptr) << "the open did not stop at a message";
          told = box->text().toStdString();
          raise(signal);
          box->buttons().front()->click();
        });
      } else {
        Frame()->installEventFilter(&beforeTheOpen);
      }
      QProcess* second = StartInstance(ZUF_CLOSE_BOX_EDITOR_EXE, runtime, {QString::fromStdString(file)});
      EXPECT_TRUE(RunUntilQuit([] {})) << "the first did not end";
      EXPECT_TRUE(m.duringTheOpen ? !told.empty() : beforeTheOpen.Raised()) << "the signal was not raised";
      if (Frame()) Frame()->removeEventFilter(&beforeTheOpen);
      End();
      const std::set<std::string> before = instances::WorkingCopiesThere();

      // The second runs as the first now, with the file it was given.
      QByteArray said;
      ASSERT_TRUE(QTest::qWaitFor([&] {
        said += second->readAllStandardOutput();
        return said.contains("ready\n") || second->state() == QProcess::NotRunning;
      }, 60000)) << "the second start neither ran nor ended";
      EXPECT_TRUE(said.contains("ready\n")) << "the second start ended: the file opened nowhere";
      if (second->state() == QProcess::Running) {
        if (m.duringTheOpen) {
          EXPECT_EQ(instances::MessagesSaid(said), std::vector<std::string>{told}) << "not the frame's open";
        } else {
          EXPECT_EQ(instances::MessagesSaid(said), std::vector<std::string>{});
          std::set<std::string> copies;
          EXPECT_TRUE(QTest::qWaitFor([&] {
            copies = instances::WorkingCopiesBesides(before);
            return !copies.empty() || second->state() == QProcess::NotRunning;
          }, 60000));
          EXPECT_EQ(copies.size(), 1u) << "the frame did not open with its picture";
        }
        second->write("close\n");
      }
      ExpectCleanEnd(second);
      said += second->readAllStandardOutput();
      EXPECT_EQ(StoredText("RecentUsedFile", "RecentUsedFile1"), fs::FromNativePath(file));
    }
  }
}

}  // namespace
