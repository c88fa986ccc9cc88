/*
 * Checks what is answered about the system and the user's folders: fixed values for the Windows
 * family and common files, the colour depth, and per-user folders that follow the test's temporary
 * folder. Expected paths are built natively and turned with Win before they are compared, while
 * checks on the disk itself use the native form.
 */
#include "foundation/SystemFolders.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>

#include <QGuiApplication>
#include <QScreen>

#include "foundation/Folders.h"
#include "platform/Fs.h"
#include "platform/gdi/Font.h"
#include "tests/common/TempFolder.h"
#include "tests/foundation/FakeScreenServices.h"

namespace {

std::string Win(const std::string& native) { return fs::FromNativePath(native); }

TEST(SystemFolders, AnswersAsTheNewestFamily) {
  EXPECT_FALSE(IsWin9x());
  EXPECT_TRUE(IsWin2000OrLater());
  EXPECT_FALSE(IsNTFSVolume("Z:\\"));
  std::string common;
  ASSERT_TRUE(GetCommonFilesFolder(&common));
  EXPECT_EQ(common, "Z:\\Program Files\\Common Files");
}

TEST(SystemFolders, ColourDepthComesFromTheServicesElseTheRealScreen) {
  {
    // The block ends the fake's life before the real screen is asked below.
    FakeScreenServices eightBit(8);
    EXPECT_EQ(GetScreenColorDepth(), 8);
    EXPECT_EQ(eightBit.depthCalls, 1);
  }
  EnsureFontSystem();  // makes the application object, and with it the (offscreen) screen
  const QScreen* screen = QGuiApplication::primaryScreen();
  ASSERT_NE(screen, nullptr);
  EXPECT_EQ(GetScreenColorDepth(), screen->depth());
  EXPECT_GT(GetScreenColorDepth(), 8);
}

TEST(SystemFolders, SharedLayoutFolderIsPerUserAndNotWorldWritable) {
  const std::string base = zuftest::TempFolder();
  std::string udl;
  ASSERT_TRUE(GetUDLDataFolder(&udl));
  EXPECT_EQ(udl, Win(base + "/data") + "\\UDL");
  // With no mask, the missing write bits for group and others must come from CreateFolderPath
  // itself. The mask belongs to the whole process, so it is put back before an assertion can leave
  // the test.
  const mode_t old = umask(0);
  const BOOL created = CreateFolderPath(udl);
  umask(old);
  ASSERT_TRUE(created);
  struct stat st;
  ASSERT_EQ(stat((base + "/data/UDL").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0022, 0u);
  EXPECT_NE(st.st_mode & S_IWUSR, 0u);
}

TEST(SystemFolders, DocumentsFolderEndsWithABackslash) {
  const std::string base = zuftest::TempFolder();
  zuftest::WriteNativeFile(base + "/config/user-dirs.dirs", "XDG_DOCUMENTS_DIR=\"" + base + "/Docs\"\n");
  std::string docs;
  ASSERT_TRUE(GetMyDocumentsFolder(&docs));
  EXPECT_EQ(docs, Win(base + "/Docs") + "\\");
}

}  // namespace
