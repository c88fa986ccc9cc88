// The built program itself, started as a second and as a first instance.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include <QElapsedTimer>
#include <QLockFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTest>

#include "app/SingleInstance.h"
#include "platform/Fs.h"
#include "tests/common/TempFolder.h"
#include "tests/editor/HandOverPeers.h"

#ifdef ZUF_EDITOR_EXE

namespace {

// The test's own XDG folders (set by the test main) and the offscreen platform.
void Start(QProcess* process, const QStringList& arguments) {
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert("QT_QPA_PLATFORM", "offscreen");
  process->setProcessEnvironment(env);
  process->start(ZUF_EDITOR_EXE, arguments);
}

// Waits while the events of this process keep running; the milliseconds it took, -1 when the
// process did not end within limitMs.
qint64 WaitForEnd(QProcess* process, int limitMs) {
  QElapsedTimer clock;
  clock.start();
  while (process->state() != QProcess::NotRunning) {
    if (clock.elapsed() > limitMs) return -1;
    QTest::qWait(10);
  }
  return clock.elapsed();
}

// True once somebody serves the hand-over socket within limitMs.
bool WaitForServer(int limitMs) {
  QElapsedTimer clock;
  clock.start();
  while (clock.elapsed() < limitMs) {
    if (zuftest::IsServed(SingleInstance::SocketPath())) return true;
    QTest::qWait(50);
  }
  return false;
}

std::string StoreFile() { return zuftest::TempFolder() + "/config/Morva/TORVANEX2.2.ini"; }

}  // namespace

// A path longer than the old 259-byte block goes whole: a cut one would name another file.
TEST(ZUFEditorProcess, ASecondStartHandsOverItsWholePathAndEnds) {
  SingleInstance first;
  ASSERT_EQ(first.TryLock(), SingleInstance::kLocked);
  std::vector<std::string> received;
  ASSERT_TRUE(first.Listen(
      [&](HandOverRequest request) {
        received.push_back(request.PathBytes());
        request.Answer(HandOverRequest::kTaken);
      },
      30000));

  const std::string native = "/" + std::string(299, 'p');  // 300 bytes
  QProcess second;
  Start(&second, {QString::fromStdString(native)});
  ASSERT_TRUE(second.waitForStarted(5000));
  const qint64 took = WaitForEnd(&second, 60000);
  ASSERT_GE(took, 0) << "the second start did not end";
  EXPECT_EQ(second.exitStatus(), QProcess::NormalExit);
  EXPECT_EQ(second.exitCode(), 0);
  ASSERT_TRUE(QTest::qWaitFor([&received] { return !received.empty(); }, 30000));
  ASSERT_EQ(received.size(), 1u);
  EXPECT_EQ(received[0], fs::FromNativePath(native));
  EXPECT_FALSE(std::filesystem::exists(StoreFile()));
}

// Only an activation: nothing is lost, so nothing is said (a file that cannot be handed over is
// named, see the flows' TwoInstances).
TEST(ZUFEditorProcess, ASecondStartWithoutAFileThatNobodyServesEndsSilently) {
  QLockFile held(QString::fromStdString(SingleInstance::LockPath()));
  ASSERT_TRUE(held.tryLock(0));
  QProcess second;
  Start(&second, {});
  ASSERT_TRUE(second.waitForStarted(5000));
  ASSERT_GE(WaitForEnd(&second, 60000), 0);
  EXPECT_EQ(second.exitStatus(), QProcess::NormalExit);
  EXPECT_EQ(second.exitCode(), 0);
  EXPECT_FALSE(std::filesystem::exists(StoreFile()));
}

TEST(ZUFEditorProcess, AfterAFirstInstanceWasKilledTheNextStartIsTheFirst) {
  QProcess killed;
  Start(&killed, {});
  ASSERT_TRUE(killed.waitForStarted(5000));
  ASSERT_TRUE(WaitForServer(10000)) << "the first start never served the hand-over";
  killed.kill();
  ASSERT_TRUE(killed.waitForFinished(5000));
  EXPECT_FALSE(zuftest::IsServed(SingleInstance::SocketPath()));  // its socket is left, unserved

  QProcess next;
  Start(&next, {});
  ASSERT_TRUE(next.waitForStarted(5000));
  EXPECT_TRUE(WaitForServer(10000)) << "the next start did not become the first";
  EXPECT_EQ(next.state(), QProcess::Running);
  next.kill();
  next.waitForFinished(5000);
}

#endif
