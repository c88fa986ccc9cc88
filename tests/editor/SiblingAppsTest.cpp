/*
 * Checks how the editor finds neighbouring programs on the machine: the path, folders and version
 * of one, and whether either of two is running. Each test writes a machine store into a temporary
 * folder, and the lookups read it anew, so a rewrite within a test takes effect at once. The
 * stored path leads to the folders and to a version file beside the program, while the stored
 * caption names the lock that marks a running instance. A lookup that finds nothing answers false,
 * or -1 for the version.
 */
#include "app/SiblingApps.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include <sys/wait.h>
#include <unistd.h>

#include "app/FrameFolders.h"
#include "platform/Codepage.h"
#include "platform/Fs.h"
#include "platform/NamedLock.h"
#include "tests/common/TempFolder.h"

namespace {

// Ends with a line break, so a test can append NAME=value lines directly.
const char* const kKey = "[SOFTWARE\\MORVA\\MORVA Vellomatic3.0]\r\n";

std::string MachineFile() { return zuftest::TempFolder() + "/etc-xdg/Morva/machine.ini"; }

// The store is kept in CP932 while the tests write UTF-8, so the text is converted first. A failed
// ASSERT here leaves only this helper, not the calling test.
void WriteMachine(const std::string& utf8) {
  std::string bytes;
  ASSERT_TRUE(cp932::FromUtf8(utf8, &bytes));
  zuftest::WriteNativeFile(MachineFile(), bytes);
}

// Installs a program path and returns the native path of its version file.
std::string InstallProgram() {
  const std::string native = zuftest::TempFolder() + "/prog/vello.exe";
  zuftest::WriteNativeFile(native, "program");
  // The store holds the path in the program's backslash form; the returned one stays native
  // because the tests open and remove that file directly.
  WriteMachine(std::string(kKey) + "PATH=" + fs::FromNativePath(native) + "\r\n");
  return native + ".version";
}

}  // namespace

TEST(SiblingApps, TheProgramPathComesFromTheMachineStore) {
  // A failed lookup must leave the caller's string alone; this text is checked after four failures
  // in a row.
  std::string path = "unchanged";
  EXPECT_FALSE(GetVellomaticPath(path));  // no store at all
  WriteMachine("[SOFTWARE\\MORVA]\r\nPATH=Z:\\x.exe\r\n");
  EXPECT_FALSE(GetVellomaticPath(path));  // the value lives one level lower
  EXPECT_FALSE(GetVellomaticFolder(path));
  EXPECT_FALSE(GetVellomaticFrameFolder(path));
  EXPECT_EQ(path, "unchanged");

  WriteMachine(std::string(kKey) + "PATH=Z:\\opt\\写真\\vello.exe\r\n");
  ASSERT_TRUE(GetVellomaticPath(path));
  EXPECT_EQ(path, "Z:\\opt\\写真\\vello.exe");
  ASSERT_TRUE(GetVellomaticFolder(path));
  EXPECT_EQ(path, "Z:\\opt\\写真");
  ASSERT_TRUE(GetVellomaticFrameFolder(path));
  EXPECT_EQ(path, "Z:\\opt\\写真\\Config\\UDL");

  // The value must fit a 260-byte buffer with its terminator (bytes counted in CP932).
  const std::string fits = "Z:\\" + std::string(128, 'a') + std::string(64, 'b') + "\\" +
                           std::string(54, 'c') + "\\写真.exe";  // 259 bytes
  // 3 + 128 + 64 + 1 + 54 + 1 + 8 makes 259, with the two kanji as two bytes each. In UTF-8 they
  // take three each, so a count of UTF-8 bytes would give 261 and wrongly refuse the path.
  ASSERT_EQ(cp932::ByteLength(fits), 259);
  WriteMachine(std::string(kKey) + "PATH=" + fits + "\r\n");
  EXPECT_TRUE(GetVellomaticPath(path));
  // One byte more makes 260 and leaves no room for the terminator; the value is refused, not cut
  // short.
  WriteMachine(std::string(kKey) + "PATH=" + fits + "x\r\n");
  EXPECT_FALSE(GetVellomaticPath(path));
}

TEST(SiblingApps, TheFileVersionIsReadLikeAtof) {
  struct Case {
    const char* why;
    std::string versionFile;  // "" writes no file
    float version;
  };
  // The two words of the translation, each as four hex digits, name the section that holds the
  // version: 0x0411 and 0x04B0 give 041104B0. In decimal they are 1041 and 1200.
  const std::string tr = "[VarFileInfo]\r\nTranslation=0x0411,0x04B0\r\n";
  const std::string sf = "[StringFileInfo\\041104B0]\r\n";
  const Case cases[] = {
      {"a trailing zero", tr + sf + "FileVersion=3.40\r\n", 3.4f},
      {"four dotted parts", tr + sf + "FileVersion=3.4.0.1\r\n", 3.4f},
      {"comma-separated parts read as the first number", tr + sf + "FileVersion=3,4,0,0\r\n", 3.0f},
      {"blanks before the number", tr + sf + "FileVersion=\" 3.2 (build 7)\"\r\n", 3.2f},
      {"a text without a number", tr + sf + "FileVersion=beta\r\n", 0.0f},
      {"decimal words name the same section",
       "[VarFileInfo]\r\nTranslation=1041,1200\r\n" + sf + "FileVersion=3.5\r\n", 3.5f},
      {"only the first pair counts",
       "[VarFileInfo]\r\nTranslation=0x0409,0x04E4,0x0411,0x04B0\r\n" + sf +
           "FileVersion=3.5\r\n[StringFileInfo\\040904E4]\r\nFileVersion=2.0\r\n",
       2.0f},
      {"no translation", sf + "FileVersion=3.4\r\n", -1.0f},
      {"a translation of one word", "[VarFileInfo]\r\nTranslation=0x0411\r\n" + sf +
                                        "FileVersion=3.4\r\n", -1.0f},
      {"a translation that is no number", "[VarFileInfo]\r\nTranslation=ja,utf\r\n", -1.0f},
      {"a translation word above 16 bits", "[VarFileInfo]\r\nTranslation=0x10411,0x04B0\r\n",
       -1.0f},
      {"no FileVersion value", tr + sf + "ProductVersion=3.4\r\n", -1.0f},
      {"FileVersion under another translation",
       tr + "[StringFileInfo\\040904B0]\r\nFileVersion=3.4\r\n", -1.0f},
      {"no version file", "", -1.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    const std::string versionFile = InstallProgram();
    // Clears the file of the row before, so that the row without a version file really has none;
    // removing a file that does not exist is no error.
    std::filesystem::remove(versionFile);
    if (!c.versionFile.empty()) zuftest::WriteNativeFile(versionFile, c.versionFile);
    EXPECT_FLOAT_EQ(GetVellomaticVersion(), c.version);
  }
  WriteMachine(std::string(kKey) + "PATH=\r\n");
  EXPECT_FLOAT_EQ(GetVellomaticVersion(), -1.0f);  // an empty path
  std::filesystem::remove(MachineFile());
  EXPECT_FLOAT_EQ(GetVellomaticVersion(), -1.0f);  // no path
}

TEST(SiblingApps, RunningIsTrueExactlyWhileTheLockIsHeld) {
  const std::string runtime = zuftest::TempFolder() + "/runtime";
  WriteMachine(std::string(kKey) + "CAPTION=Vellomatic Running\r\n");
  EXPECT_FALSE(IsVellomaticRunning());
  EXPECT_FALSE(IsDorrimelRunning());
  EXPECT_TRUE(std::filesystem::is_empty(runtime));  // looking creates nothing
  {
    // Both locks are released by their destructors at the end of the block, which the checks after
    // it rely on.
    namedlock::NamedLock vello, dorrimel;
    ASSERT_TRUE(vello.TryAcquire("Vellomatic Running"));
    EXPECT_TRUE(IsVellomaticRunning());
    EXPECT_FALSE(IsDorrimelRunning());
    // This program's lock has a fixed name and needs no entry in the store, unlike the caption
    // used for the other.
    ASSERT_TRUE(dorrimel.TryAcquire("Local\\MORVA Dorrimel-Dorrimel"));
    EXPECT_TRUE(IsDorrimelRunning());
  }
  // The lock files stay behind, free.
  EXPECT_FALSE(std::filesystem::is_empty(runtime));
  // The files still exist here, so a file alone must not count as a running program; only a held
  // lock does.
  EXPECT_FALSE(IsVellomaticRunning());
  EXPECT_FALSE(IsDorrimelRunning());

  // An empty or missing caption is never running, even with a lock of that name.
  WriteMachine(std::string(kKey) + "CAPTION=\r\n");
  EXPECT_FALSE(IsVellomaticRunning());
  WriteMachine(std::string(kKey) + "PATH=Z:\\x.exe\r\n");
  EXPECT_FALSE(IsVellomaticRunning());
}

TEST(SiblingApps, ALockWhoseHolderDiedCountsAsNotRunning) {
  WriteMachine(std::string(kKey) + "CAPTION=Vello\r\n");
  // The lock is taken in a child process, so that its holder can really end without releasing it.
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    namedlock::NamedLock lock;
    // _exit runs no destructors, so the lock is never released by the program's own code. It also
    // keeps the child from going on with the test run it was copied from.
    _exit(lock.TryAcquire("Vello") ? 0 : 1);  // ends holding the lock
  }
  int status = 0;
  // Waiting makes sure that the child has ended before the lock is looked at.
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  // Status 0 says that the child did get the lock; without this the last check would also pass if
  // nothing had ever been held.
  ASSERT_EQ(WEXITSTATUS(status), 0);
  EXPECT_TRUE(std::filesystem::exists(namedlock::LockFilePath("Vello")));
  EXPECT_FALSE(IsVellomaticRunning());
}

TEST(SiblingApps, ACaptionThatLooksLikeAPathStaysInTheRuntimeFolder) {
  const std::string runtime = zuftest::TempFolder() + "/runtime";
  // These hold separators of both kinds, parent folders, a line break and text outside ASCII; each
  // must become a single file name directly inside the runtime folder.
  const char* const captions[] = {"..\\x", "../../x", "/etc/passwd", "..", "a\nb", "名前"};
  for (const char* caption : captions) {
    SCOPED_TRACE(caption);
    const std::string file = namedlock::LockFilePath(caption);
    ASSERT_FALSE(file.empty());
    EXPECT_EQ(std::filesystem::path(file).parent_path(), std::filesystem::path(runtime));
    namedlock::NamedLock lock;
    ASSERT_TRUE(lock.TryAcquire(caption));
    // The same caption must lead the lock and the question to the same file, or a running program
    // would not be found.
    EXPECT_TRUE(namedlock::IsHeld(caption));
  }
  // This is where ../x, seen from the runtime folder, would have landed, with or without the
  // ending.
  EXPECT_FALSE(std::filesystem::exists(zuftest::TempFolder() + "/x.lock"));
  EXPECT_FALSE(std::filesystem::exists(zuftest::TempFolder() + "/x"));

  WriteMachine(std::string(kKey) + "CAPTION=..\\x\r\n");
  namedlock::NamedLock lock;
  ASSERT_TRUE(lock.TryAcquire("..\\x"));
  // The caption read from the store passes through the same naming as the one given to TryAcquire.
  EXPECT_TRUE(IsVellomaticRunning());

  // A name too long for a file name can be neither held nor found.
  const std::string longName(300, 'n');
  // File names are commonly limited to 255 bytes. The answer is an empty path and not a shortened
  // name, which two long captions could share.
  EXPECT_EQ(namedlock::LockFilePath(longName), "");
  namedlock::NamedLock tooLong;
  EXPECT_FALSE(tooLong.TryAcquire(longName));
  EXPECT_FALSE(namedlock::IsHeld(longName));
}
