// The watcher of the signals that end a session: each is taken while it lives and reaches the
// event loop as a call, a signal started ignored stays ignored, and the old dispositions return.
#include <gtest/gtest.h>

#include <csignal>
#include <vector>

#include <QTest>

#include "app/SessionEndSignals.h"
#include "platform/EndRequest.h"
#include "tests/common/SignalDisposition.h"

namespace {

void (*Disposition(int signal))(int) {
  struct sigaction now = {};
  sigaction(signal, nullptr, &now);
  return now.sa_handler;
}

using zuftest::DispositionScope;

// Stands in for the dispositions the test process had before.
void Earlier(int) {}

// The signals a test raises raise the process's end request too: it is that test's, and is
// cleared when it ends, so that a later test's waits in this process do not take it as theirs.
class EndRequestOfThisTest {
 public:
  EndRequestOfThisTest() = default;
  ~EndRequestOfThisTest() { endrequest::Clear(); }
  EndRequestOfThisTest(const EndRequestOfThisTest&) = delete;
  EndRequestOfThisTest& operator=(const EndRequestOfThisTest&) = delete;
};

TEST(SessionEndSignals, EachSignalReachesTheLoopOnceAndTheOldDispositionsReturn) {
  const EndRequestOfThisTest clearedAfter;
  for (const int signal : SessionEndSignals::kSignals) {
    SCOPED_TRACE(testing::Message() << "signal " << signal);
    const DispositionScope earlier(signal, Earlier);
    std::vector<int> seen;
    {
      SessionEndSignals watcher([&seen](int s) { seen.push_back(s); });
      ASSERT_TRUE(watcher.IsInstalled());
      ASSERT_NE(Disposition(signal), Earlier) << "the signal was not taken";
      ASSERT_NE(Disposition(signal), SIG_DFL);
      // Two at once are answered by one call.
      raise(signal);
      raise(signal);
      ASSERT_TRUE(QTest::qWaitFor([&] { return !seen.empty(); }, 60000));
      EXPECT_EQ(seen[0], signal);
      EXPECT_TRUE(endrequest::Raised()) << "the waits outside the loop were not told";
      QCoreApplication::processEvents();
      EXPECT_EQ(seen.size(), 1u) << "two signals at once made two calls";
    }
    EXPECT_EQ(Disposition(signal), Earlier) << "the old disposition did not come back";
  }
}

TEST(SessionEndSignals, ASignalStartedIgnoredStaysIgnored) {
  const EndRequestOfThisTest clearedAfter;
  const DispositionScope ignored(SIGHUP, SIG_IGN);
  const DispositionScope earlier(SIGTERM, Earlier);
  std::vector<int> seen;
  SessionEndSignals watcher([&seen](int s) { seen.push_back(s); });
  ASSERT_TRUE(watcher.IsInstalled());
  EXPECT_EQ(Disposition(SIGHUP), SIG_IGN);
  raise(SIGHUP);
  // The ignored one never reached the pipe, so the next call is SIGTERM's.
  raise(SIGTERM);
  ASSERT_TRUE(QTest::qWaitFor([&] { return !seen.empty(); }, 60000));
  EXPECT_EQ(seen, std::vector<int>{SIGTERM});
}

TEST(SessionEndSignals, OnlyOneWatcherHoldsTheSignals) {
  const EndRequestOfThisTest clearedAfter;
  const DispositionScope earlier(SIGTERM, Earlier);
  int first = 0, second = 0;
  SessionEndSignals holder([&first](int) { ++first; });
  ASSERT_TRUE(holder.IsInstalled());
  {
    SessionEndSignals late([&second](int) { ++second; });
    EXPECT_FALSE(late.IsInstalled());
  }
  // The late one's going left the holder's handlers and pipe as they were.
  raise(SIGTERM);
  ASSERT_TRUE(QTest::qWaitFor([&] { return first > 0; }, 60000));
  EXPECT_EQ(first, 1);
  EXPECT_EQ(second, 0);
}

}  // namespace
