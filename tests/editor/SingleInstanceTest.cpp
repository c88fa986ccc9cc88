#include "app/SingleInstance.h"

#include <gtest/gtest.h>

#include <future>
#include <optional>
#include <string>
#include <vector>

#include <QCoreApplication>
#include <QLocalSocket>
#include <QLockFile>
#include <QTest>

#include <sys/stat.h>

#include "tests/common/TempFolder.h"

namespace {

// A second start's hand-over from a thread of its own, so that this thread's events, the
// receiver's, run meanwhile.
std::future<SingleInstance::HandOverResult> HandOverFromAThread(const std::string& bytes, int answerMs = 30000,
                                                                int startingMs = 30000) {
  return std::async(std::launch::async,
                    [bytes, answerMs, startingMs] { return SingleInstance::HandOver(bytes, answerMs, startingMs); });
}

// Its result, this thread's events running until it comes.
SingleInstance::HandOverResult ResultOf(std::future<SingleInstance::HandOverResult>& sent) {
  EXPECT_TRUE(QTest::qWaitFor([&sent] { return sent.wait_for(std::chrono::seconds(0)) == std::future_status::ready; },
                              60000))
      << "the hand-over never returned";
  return sent.get();
}

}  // namespace

// A path goes whole or not at all: a cut one would name another file.
TEST(SingleInstance, AMessageCarriesItsPathWholeOrNotAtAll) {
  const std::string kanji = "\x8E\xCA";  // one double-byte character
  const struct {
    const char* why;
    std::string bytes;
    bool carried;
  } cases[] = {
      {"short", "Z:\\a.zuk", true},
      {"none (an activation)", "", true},
      {"300 single bytes", std::string(300, 'a'), true},
      {"a character across the old 259-byte end", std::string(258, 'a') + kanji, true},
      {"the longest", std::string(SingleInstance::kMaxPathBytes, 'a'), true},
      {"one byte longer", std::string(SingleInstance::kMaxPathBytes + 1, 'a'), false},
      {"a zero byte inside", std::string("Z:\\a\0b", 6), false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.why);
    const QByteArray message = SingleInstance::MakeMessage(c.bytes);
    EXPECT_EQ(message.isEmpty(), !c.carried);
    if (!c.carried) continue;
    EXPECT_TRUE(SingleInstance::IsWholeMessage(message));
    std::string path = "unchanged";
    ASSERT_TRUE(SingleInstance::ParseMessage(message, &path));
    EXPECT_EQ(path, c.bytes);
  }
}

TEST(SingleInstance, OnlyAnActivationMessageCarriesAPath) {
  std::string path = "unchanged";
  EXPECT_FALSE(SingleInstance::ParseMessage(QByteArray("open\n/etc/passwd\0", 17), &path));
  EXPECT_FALSE(SingleInstance::ParseMessage("activat", &path));
  // Without its zero byte a message is never taken, not even cut.
  EXPECT_FALSE(SingleInstance::ParseMessage("activate\n", &path));
  EXPECT_FALSE(SingleInstance::ParseMessage(QByteArray("activate\n") + QByteArray(5000, 'y'), &path));
  EXPECT_EQ(path, "unchanged");
  ASSERT_TRUE(SingleInstance::ParseMessage(QByteArray("activate\n\0", 10), &path));
  EXPECT_EQ(path, "");
  // The zero byte ends the message: what follows is no part of the path.
  ASSERT_TRUE(SingleInstance::ParseMessage(QByteArray("activate\nab\0cd", 14), &path));
  EXPECT_EQ(path, "ab");
}

TEST(SingleInstance, AMessageIsWholeAtItsZeroByteOrAtTheLongestLength) {
  const qsizetype longest = static_cast<qsizetype>(SingleInstance::kMaxPathBytes);
  EXPECT_FALSE(SingleInstance::IsWholeMessage("activate\nZ:\\a"));
  EXPECT_TRUE(SingleInstance::IsWholeMessage(SingleInstance::MakeMessage("Z:\\a")));
  EXPECT_TRUE(SingleInstance::IsWholeMessage(SingleInstance::MakeMessage("")));
  EXPECT_FALSE(SingleInstance::IsWholeMessage(QByteArray("activate\n") + QByteArray(longest, 'y')));
  EXPECT_TRUE(SingleInstance::IsWholeMessage(QByteArray("activate\n") + QByteArray(longest + 1, 'y')));
}

TEST(SingleInstance, TheFirstHoldsTheLockAndServesAPrivateSocket) {
  SingleInstance first;
  ASSERT_EQ(first.TryLock(), SingleInstance::kLocked);
  EXPECT_EQ(SingleInstance::LockPath(), zuftest::TempFolder() + "/runtime/TORVANEX");
  SingleInstance second;
  EXPECT_EQ(second.TryLock(), SingleInstance::kHeld);
  EXPECT_EQ(SingleInstance::HandOver("Z:\\a.zuk", 200, 200), SingleInstance::kNotServed);  // nobody serves yet

  std::vector<std::string> received;
  ASSERT_TRUE(first.Listen(
      [&](HandOverRequest request) {
        received.push_back(request.PathBytes());
        request.Answer(HandOverRequest::kTaken);
      },
      30000));
  struct stat st;
  ASSERT_EQ(lstat((zuftest::TempFolder() + "/runtime/TORVANEX_OpenFile").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0700u);

  auto sent = HandOverFromAThread(std::string(300, 'p'));
  EXPECT_EQ(ResultOf(sent), SingleInstance::kTaken);
  sent = HandOverFromAThread("");
  EXPECT_EQ(ResultOf(sent), SingleInstance::kTaken);
  ASSERT_EQ(received.size(), 2u);
  EXPECT_EQ(received[0], std::string(300, 'p'));
  EXPECT_EQ(received[1], "");

  first.Unlock();
  EXPECT_EQ(second.TryLock(), SingleInstance::kLocked);
}

// The sender returns with what the receiver did: answered either way, asked it to wait and then
// answered, asked it to confirm and then answered how the open went, dropped the request
// unanswered (its end, its death), or never answered in time.
TEST(SingleInstance, TheSecondStartLearnsWhatTheFirstDidWithItsHandOver) {
  enum Does {
    kTakes, kRefuses, kWaitsThenTakes, kOpensThenTakes, kOpensThenNamesTheFailure, kDrops, kKeepsSilent,
    kWaitsThenKeepsSilent
  };
  const struct {
    const char* why;
    Does does;
    SingleInstance::HandOverResult want;
  } cases[] = {
      {"taken", kTakes, SingleInstance::kTaken},
      {"not taken", kRefuses, SingleInstance::kNotTaken},
      {"taken after a wait", kWaitsThenTakes, SingleInstance::kTaken},
      {"confirmed, opened and taken", kOpensThenTakes, SingleInstance::kTaken},
      {"confirmed, and the open failed", kOpensThenNamesTheFailure, SingleInstance::kNamedFailure},
      {"dropped unanswered", kDrops, SingleInstance::kNoAnswer},
      {"never answered", kKeepsSilent, SingleInstance::kNoAnswerInTime},
      {"never answered after a wait", kWaitsThenKeepsSilent, SingleInstance::kNoAnswerInTime},
  };
  SingleInstance first;
  ASSERT_EQ(first.TryLock(), SingleInstance::kLocked);
  std::optional<HandOverRequest> kept;
  std::vector<bool> confirmations;
  Does does = kTakes;
  ASSERT_TRUE(first.Listen(
      [&](HandOverRequest request) {
        switch (does) {
          case kTakes: request.Answer(HandOverRequest::kTaken); break;
          case kRefuses: request.Answer(HandOverRequest::kNotTaken); break;
          case kDrops: break;
          case kOpensThenTakes:
          case kOpensThenNamesTheFailure:
            kept = request;
            request.Confirm([&, request](bool confirmed) mutable {
              confirmations.push_back(confirmed);
              request.Answer(does == kOpensThenTakes ? HandOverRequest::kTaken : HandOverRequest::kNamedFailure);
            }, 30000);
            break;
          case kWaitsThenTakes:
          case kWaitsThenKeepsSilent: request.AskToWait(); [[fallthrough]];
          case kKeepsSilent: kept = request; break;
        }
      },
      30000));
  for (const auto& c : cases) {
    SCOPED_TRACE(c.why);
    does = c.does;
    kept.reset();
    confirmations.clear();
    // Without an answer the short limit passes; after a wait the long one.
    const bool silent = c.does == kKeepsSilent || c.does == kWaitsThenKeepsSilent;
    auto sent = HandOverFromAThread("Z:\\a.zuk", c.does == kKeepsSilent ? 300 : 30000,
                                    c.does == kWaitsThenKeepsSilent ? 300 : 30000);
    if (c.does == kWaitsThenTakes) {
      ASSERT_TRUE(QTest::qWaitFor([&kept] { return kept.has_value(); }, 60000));
      EXPECT_TRUE(kept->SenderWaits());
      EXPECT_EQ(sent.wait_for(std::chrono::seconds(0)), std::future_status::timeout) << "it did not wait";
      kept->Answer(HandOverRequest::kTaken);
    }
    EXPECT_EQ(ResultOf(sent), c.want);
    if (silent) {
      ASSERT_TRUE(kept.has_value());
      EXPECT_FALSE(kept->SenderWaits()) << "a sender that gave up still counts as waiting";
    }
    if (c.does == kOpensThenTakes || c.does == kOpensThenNamesTheFailure) {
      EXPECT_EQ(confirmations, std::vector<bool>{true});
    }
  }
}

// A sender past its limit has named the file as not opened: asked to confirm afterwards, it
// never does, so the receiver never opens what the user was told did not open.
TEST(SingleInstance, ASenderPastItsLimitNeverConfirmsTheOpen) {
  SingleInstance first;
  ASSERT_EQ(first.TryLock(), SingleInstance::kLocked);
  std::optional<HandOverRequest> kept;
  ASSERT_TRUE(first.Listen([&kept](HandOverRequest request) { kept = request; }, 30000));
  auto sent = HandOverFromAThread("Z:\\a.zuk", 300, 300);
  EXPECT_EQ(ResultOf(sent), SingleInstance::kNoAnswerInTime);
  ASSERT_TRUE(kept.has_value());
  std::vector<bool> confirmations;
  kept->Confirm([&confirmations](bool confirmed) { confirmations.push_back(confirmed); }, 30000);
  EXPECT_TRUE(QTest::qWaitFor([&confirmations] { return !confirmations.empty(); }, 60000));
  EXPECT_EQ(confirmations, std::vector<bool>{false});
}

// A client that connects and never finishes a message is dropped once the limit has passed; one
// that finishes it in time is answered.
TEST(SingleInstance, AConnectionWithoutAWholeMessageIsDropped) {
  SingleInstance first;
  ASSERT_EQ(first.TryLock(), SingleInstance::kLocked);
  std::vector<std::string> received;
  ASSERT_TRUE(first.Listen(
      [&received](HandOverRequest request) {
        received.push_back(request.PathBytes());
        request.Answer(HandOverRequest::kTaken);
      },
      300));
  const struct {
    const char* why;
    QByteArray sent;
  } cases[] = {{"nothing sent", ""}, {"half a message", "activate\nZ:\\a"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.why);
    QLocalSocket silent;
    silent.connectToServer(QString::fromStdString(SingleInstance::SocketPath()));
    ASSERT_TRUE(silent.waitForConnected(5000));
    silent.write(c.sent);
    silent.flush();
    EXPECT_TRUE(QTest::qWaitFor([&silent] { return silent.state() != QLocalSocket::ConnectedState; }, 60000))
        << "the connection was held";
  }
  auto sent = HandOverFromAThread("Z:\\b.zuk");
  EXPECT_EQ(ResultOf(sent), SingleInstance::kTaken);
  EXPECT_EQ(received, std::vector<std::string>{"Z:\\b.zuk"});
}

// An ending first instance stops serving before it gives the lock up: a second start then finds
// nobody to hand its file to (and waits for the lock) instead of handing it to an instance that
// will never read it; one whose hand-over it holds unanswered learns that it got none.
TEST(SingleInstance, AnEndingFirstStopsServingWhileItStillHoldsTheLock) {
  SingleInstance first;
  ASSERT_EQ(first.TryLock(), SingleInstance::kLocked);
  std::optional<HandOverRequest> held;
  ASSERT_TRUE(first.Listen(
      [&held](HandOverRequest request) {
        request.AskToWait();
        held = request;
      },
      30000));
  auto sent = HandOverFromAThread("Z:\\a.zuk");
  ASSERT_TRUE(QTest::qWaitFor([&held] { return held.has_value(); }, 60000));
  first.StopListening();
  EXPECT_FALSE(first.IsListening());
  EXPECT_EQ(ResultOf(sent), SingleInstance::kNoAnswer);
  EXPECT_FALSE(held->SenderWaits());
  held.reset();
  EXPECT_EQ(SingleInstance::HandOver("Z:\\a.zuk", 200, 200), SingleInstance::kNotServed)
      << "a hand-over nobody reads was taken";
  SingleInstance second;
  EXPECT_EQ(second.TryLock(), SingleInstance::kHeld);
  first.Unlock();
  EXPECT_EQ(second.TryLock(), SingleInstance::kLocked);
}

TEST(SingleInstance, ASocketFolderOthersCanEnterIsNotUsed) {
  const std::string folder = zuftest::TempFolder() + "/runtime/TORVANEX_OpenFile";
  ASSERT_EQ(mkdir(folder.c_str(), 0777), 0);
  chmod(folder.c_str(), 0777);
  SingleInstance first;
  ASSERT_EQ(first.TryLock(), SingleInstance::kLocked);
  EXPECT_FALSE(first.Listen([](HandOverRequest) {}, 30000));
  EXPECT_EQ(SingleInstance::HandOver("Z:\\a.zuk", 200, 200), SingleInstance::kNotServed);
}

// The end takes the socket's folder away with the socket when this instance made it, and
// leaves one it found there.
TEST(SingleInstance, TheEndLeavesTheRuntimeFolderAsItWasFound) {
  const std::string runtime = zuftest::TempFolder() + "/runtime";
  const std::string folder = runtime + "/TORVANEX_OpenFile";
  const struct {
    const char* why;
    bool foundThere;
  } cases[] = {{"made by this instance", false}, {"found there", true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.why);
    if (c.foundThere) {
      ASSERT_EQ(mkdir(folder.c_str(), 0700), 0);
    }
    {
      SingleInstance first;
      ASSERT_EQ(first.TryLock(), SingleInstance::kLocked);
      ASSERT_TRUE(first.Listen([](HandOverRequest) {}, 30000));
      first.Unlock();
    }
    struct stat st;
    EXPECT_EQ(lstat(SingleInstance::LockPath().c_str(), &st), -1) << "the lock file stayed";
    EXPECT_EQ(lstat(SingleInstance::SocketPath().c_str(), &st), -1) << "the socket stayed";
    EXPECT_EQ(lstat(folder.c_str(), &st) == 0, c.foundThere);
    if (c.foundThere) {
      EXPECT_EQ(rmdir(folder.c_str()), 0) << "the folder found there is no longer empty";
    }
  }
}
