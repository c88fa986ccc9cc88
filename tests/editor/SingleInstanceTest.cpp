#include "app/SingleInstance.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <QCoreApplication>
#include <QLockFile>
#include <QTest>

#include <sys/stat.h>

#include "tests/common/TempFolder.h"

TEST(SingleInstance, PathBytesAreCutBetweenWholeCharacters) {
  const std::string kanji = "\x8E\xCA";  // one double-byte character
  const struct {
    const char* why;
    std::string bytes;
    std::size_t max;
    std::size_t want;
  } cases[] = {
      {"short stays", "Z:\\a.zuk", 259, 8},
      {"300 single bytes give 259", std::string(300, 'a'), 259, 259},
      {"a character across the limit goes whole", std::string(258, 'a') + kanji, 259, 258},
      {"a character ending at the limit stays", std::string(257, 'a') + kanji + "b", 259, 259},
      {"a lone lead byte at the end goes", "ab\x8E", 259, 2},
      {"half-width kana are single bytes", std::string(10, '\xB1'), 4, 4},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.why);
    EXPECT_EQ(SingleInstance::CutCp932Bytes(c.bytes, c.max).size(), c.want);
  }
}

TEST(SingleInstance, OnlyAnActivationMessageCarriesAPath) {
  std::string path = "unchanged";
  EXPECT_FALSE(SingleInstance::ParseMessage("open\n/etc/passwd", &path));
  EXPECT_FALSE(SingleInstance::ParseMessage("activat", &path));
  EXPECT_EQ(path, "unchanged");
  ASSERT_TRUE(SingleInstance::ParseMessage("activate\n", &path));
  EXPECT_EQ(path, "");
  const QByteArray message = SingleInstance::MakeMessage(std::string(300, 'x'));
  ASSERT_TRUE(SingleInstance::ParseMessage(message, &path));
  EXPECT_EQ(path, std::string(259, 'x'));
  // A longer message from elsewhere is cut the same way.
  ASSERT_TRUE(SingleInstance::ParseMessage(QByteArray("activate\n") + QByteArray(400, 'y'), &path));
  EXPECT_EQ(path.size(), 259u);
}

TEST(SingleInstance, TheFirstHoldsTheLockAndServesAPrivateSocket) {
  SingleInstance first;
  ASSERT_EQ(first.TryLock(), SingleInstance::kLocked);
  EXPECT_EQ(SingleInstance::LockPath(), zuftest::TempFolder() + "/runtime/TORVANEX");
  SingleInstance second;
  EXPECT_EQ(second.TryLock(), SingleInstance::kHeld);
  EXPECT_FALSE(SingleInstance::HandOver("Z:\\a.zuk", 200));  // nobody serves yet

  std::vector<std::string> received;
  ASSERT_TRUE(first.Listen([&](const std::string& bytes) { received.push_back(bytes); }));
  struct stat st;
  ASSERT_EQ(lstat((zuftest::TempFolder() + "/runtime/TORVANEX_OpenFile").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0700u);

  ASSERT_TRUE(SingleInstance::HandOver(std::string(300, 'p'), 1000));
  ASSERT_TRUE(SingleInstance::HandOver("", 1000));
  ASSERT_TRUE(QTest::qWaitFor([&received] { return received.size() >= 2; }, 30000));
  ASSERT_EQ(received.size(), 2u);
  EXPECT_EQ(received[0], std::string(259, 'p'));
  EXPECT_EQ(received[1], "");

  first.Unlock();
  EXPECT_EQ(second.TryLock(), SingleInstance::kLocked);
}

// An ending first instance stops serving before it gives the lock up: a second start then finds
// nobody to hand its file to (and waits for the lock) instead of handing it to an instance that
// will never read it.
TEST(SingleInstance, AnEndingFirstStopsServingWhileItStillHoldsTheLock) {
  SingleInstance first;
  ASSERT_EQ(first.TryLock(), SingleInstance::kLocked);
  ASSERT_TRUE(first.Listen([](const std::string&) {}));
  ASSERT_TRUE(SingleInstance::HandOver("", 1000));
  first.StopListening();
  EXPECT_FALSE(first.IsListening());
  EXPECT_FALSE(SingleInstance::HandOver("Z:\\a.zuk", 200)) << "a hand-over nobody reads was taken";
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
  EXPECT_FALSE(first.Listen([](const std::string&) {}));
  EXPECT_FALSE(SingleInstance::HandOver("Z:\\a.zuk", 200));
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
      ASSERT_TRUE(first.Listen([](const std::string&) {}));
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
