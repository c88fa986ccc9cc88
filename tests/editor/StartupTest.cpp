// The start-up's checks, its first window and its end, in this process.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <QApplication>
#include <QTest>

#include "ImageProcessing/JpegFile.h"
#include "app/ChangeModeBar.h"
#include "app/MainFrame.h"
#include "app/SingleInstance.h"
#include "app/ToolBoxBar.h"
#include "app/ZUFEditorDoc.h"
#include "foundation/Folders.h"
#include "foundation/TempFolders.h"
#include "platform/Codepage.h"
#include "platform/FsSystem.h"
#include "platform/NamedLock.h"
#include "tests/editor/HandOverPeers.h"
#include "tests/editor/StartupFixture.h"
#include "tests/foundation/FakeScreenServices.h"

namespace {

// Takes UTF-8 and writes code page 932 bytes. A failed conversion ends this function alone: the
// calling test goes on, marked as failed, without the file.
void WriteMachine(const std::string& utf8) {
  std::string bytes;
  ASSERT_TRUE(cp932::FromUtf8(utf8, &bytes));
  zuftest::WriteNativeFile(zuftest::TempFolder() + "/etc-xdg/Morva/machine.ini", bytes);
}

RECT Outer(const QWidget* w) {
  // QRect::right() is left + width - 1, so the edges are built from the sizes: a frame at 0 that
  // is 400 wide gives right 400, not 399.
  const QRect r = w->frameGeometry();
  return RECT{r.left(), r.top(), r.left() + r.width(), r.top() + r.height()};
}

}  // namespace

using Startup = StartupFixture;

TEST_F(Startup, EveryRefusedStartEndsWithoutWritingSettings) {
  const std::string fixedText = "Application error.\nPlease reinstall application.";
  const struct {
    const char* why;
    // Sets the obstacle up and returns what keeps it there. A shared_ptr<void> still destroys the
    // real type, so a thread, a lock or a fake screen all fit in one column.
    std::function<std::shared_ptr<void>(StartupApp*)> arrange;
    bool started;
    int textId;  // -1: no box
    // Null leaves the words unchecked; the id then identifies the box.
    const char* text;
  } cases[] = {
      {"another instance holds the lock",
       [](StartupApp*) {
         // It runs: the activation is handed to it, and answered, at once.
         auto other = std::make_shared<zuftest::FirstInAThread>(true);
         EXPECT_TRUE(other->IsUp());
         return std::shared_ptr<void>(other);
       },
       false, -1, ""},
      {"no localization file beside the program",
       [](StartupApp* app) {
         std::filesystem::create_directories(zuftest::TempFolder() + "/empty");
         // The folder exists but is empty, so no text can be loaded and the box has to use the
         // fixed words, with id 0.
         app->programFolder = fs::FromNativePath(zuftest::TempFolder() + "/empty/");
         return std::shared_ptr<void>();
       },
       true, 0, fixedText.c_str()},
      {"a display of 256 colours",
       [](StartupApp*) { return std::shared_ptr<void>(std::make_shared<FakeScreenServices>(8)); },
       true, 166, nullptr},
      {"the photo-printing program runs",
       [](StartupApp*) {
         WriteMachine("[SOFTWARE\\MORVA\\MORVA Vellomatic3.0]\r\nPATH=Z:\\opt\\v.exe\r\nCAPTION=VelloRun\r\n");
         auto lock = std::make_shared<namedlock::NamedLock>();
         // The lock's name is the CAPTION written to machine.ini just above, so the two must
         // change together.
         EXPECT_TRUE(lock->TryAcquire("VelloRun"));
         return std::shared_ptr<void>(lock);
       },
       true, 194, nullptr},
      {"the other sibling runs",
       [](StartupApp*) {
         auto lock = std::make_shared<namedlock::NamedLock>();
         EXPECT_TRUE(lock->TryAcquire("Local\\MORVA Dorrimel-Dorrimel"));
         return std::shared_ptr<void>(lock);
       },
       true, 194, nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.why);
    modal_.boxes.clear();
    StartupApp app;
    app.programFolder = app_.programFolder;
    // The global pointer names the row's own app while it runs; it goes back to app_ below, before
    // app is destroyed at the end of the row.
    SetZUFEditorApp(&app);
    std::string tempImages;
    // Made before the start, so that its absence at the end shows a removal and not a folder that
    // never was.
    ASSERT_TRUE(GetTempImageFolder(&tempImages, TRUE));
    {
      // Held through InitInstance and ExitInstance and let go at the brace, before the lock is
      // tried again below. In the first row the other instance has to be gone by then.
      std::shared_ptr<void> held = c.arrange(&app);
      EXPECT_FALSE(app.InitInstance());
      EXPECT_EQ(app.m_bStarted, c.started ? TRUE : FALSE);
      EXPECT_EQ(app.ExitInstance(), 0);
    }
    SetZUFEditorApp(&app_);
    if (c.textId < 0) {
      EXPECT_TRUE(modal_.boxes.empty());
    } else {
      ASSERT_EQ(modal_.boxes.size(), 1u);
      EXPECT_EQ(modal_.boxes[0].textId, c.textId);
      EXPECT_EQ(modal_.boxes[0].type & MB_ICONMASK, MB_ICONHAND);
      EXPECT_EQ(modal_.boxes[0].owner, nullptr);
      if (c.text) {
        EXPECT_EQ(modal_.boxes[0].text, c.text);
      }
    }
    EXPECT_FALSE(std::filesystem::exists(StoreFile()));
    // A started instance takes the temporary pictures away; a second instance leaves them.
    EXPECT_EQ(FolderExists(tempImages), c.started ? FALSE : TRUE);
    // The lock went with the instance.
    SingleInstance next;
    EXPECT_EQ(next.TryLock(), SingleInstance::kLocked);
    // Later rows must not find the entry of the photo-printing row. Where no file was written,
    // remove just returns false.
    std::filesystem::remove(zuftest::TempFolder() + "/etc-xdg/Morva/machine.ini");
  }
}

TEST_F(Startup, ANewLayoutWithTheWizardThenTheWindowClosesAndTheSettingsAreWritten) {
  QuietStart(true);
  ASSERT_TRUE(app_.InitInstance());
  CMainFrame* frame = app_.GetMainWindow();
  ASSERT_NE(frame, nullptr);
  EXPECT_EQ(app_.GetActiveView(), frame->GetActiveView());
  ASSERT_NE(app_.GetActiveDocument(), nullptr);
  EXPECT_FALSE(app_.GetActiveDocument()->IsDSCFrame());
  ASSERT_EQ(dialogs_.calls.size(), 1u);
  EXPECT_EQ(dialogs_.calls[0].dialog, "wizard");
  EXPECT_EQ(dialogs_.calls[0].mode, 0);
  EXPECT_EQ(dialogs_.calls[0].parent, frame);
  EXPECT_TRUE(frame->isVisible());
  EXPECT_TRUE(frame->acceptDrops());
  EXPECT_EQ(frame->property(CMainFrame::kMarkerProperty).toInt(), 255);
  EXPECT_TRUE(frame->windowTitle().endsWith(QString::fromUtf8("フレームエディタ")));

  // Nothing saved: 400 x 500; the tool box at its top-right, the mode bar hidden.
  const RECT main = Outer(frame);
  EXPECT_EQ(main.right - main.left, 400);
  EXPECT_EQ(main.bottom - main.top, 500);
  QWidget* toolBox = frame->GetToolBox()->GetDockingFrame();
  ASSERT_TRUE(toolBox->isVisible());
  // Outer's right edge is exclusive, so equal values mean that the tool box touches the window
  // without overlapping it.
  EXPECT_EQ(Outer(toolBox).left, main.right);
  EXPECT_EQ(Outer(toolBox).top, main.top);
  EXPECT_FALSE(frame->GetChangeModeBar()->GetDockingFrame()->isVisible());

  frame->close();
  QApplication::processEvents();
  EXPECT_FALSE(frame->isVisible());
  // The fixture's Exit runs ExitInstance once; its destructor calls Exit again and then gets 0
  // without a second end.
  EXPECT_EQ(Exit(), 0);
  EXPECT_EQ(Stored("MainWindowW"), 400);
  EXPECT_EQ(Stored("MainWindowH"), 500);
  EXPECT_EQ(Stored("MainWindowMaximize"), 0);
}

// The stored rectangle is 1600 wide from -100, more than the 1280 of the work area, so it is cut
// to 0..1280. The height of 600 fits into 1024 and stays.
TEST_F(Startup, ASavedRectangleIsKeptInsideTheWorkArea) {
  QuietStart(false);
  Store("MainWindowX", -100);
  Store("MainWindowY", 0);
  Store("MainWindowW", 1600);
  Store("MainWindowH", 600);
  ASSERT_TRUE(app_.InitInstance());
  EXPECT_TRUE(dialogs_.calls.empty());
  const RECT main = Outer(app_.GetMainWindow());
  EXPECT_EQ(main.left, 0);
  EXPECT_EQ(main.right, 1280);
  EXPECT_EQ(main.top, 0);
  EXPECT_EQ(main.bottom, 600);
}

TEST_F(Startup, MaximizingIsStoredAndKeepsTheNormalRectangle) {
  QuietStart(false);
  ASSERT_TRUE(app_.InitInstance());
  CMainFrame* frame = app_.GetMainWindow();
  frame->showMaximized();
  // Lets the window's change of state arrive before the application is asked about it.
  QApplication::processEvents();
  ASSERT_TRUE(frame->isMaximized());
  EXPECT_EQ(app_.GetMainWindowMaximize(), 1);
  EXPECT_EQ(Exit(), 0);
  EXPECT_EQ(Stored("MainWindowMaximize"), 1);
  // The width stored is the 400 from before maximizing, not that of the maximized window.
  EXPECT_EQ(Stored("MainWindowW"), 400);
}

TEST_F(Startup, NoWizardWhenAFileWasNamed) {
  const std::string saved = zuftest::TempFolder() + "/frames/first.zuk";
  std::filesystem::create_directories(zuftest::TempFolder() + "/frames");
  {
    // The maker lives in a block of its own, so it is gone before an application opens the file.
    CZUFEditorDoc maker;
    maker.NewSingleFrame(3, 0, 0);
    ASSERT_TRUE(maker.OnSaveDocument(fs::FromNativePath(saved)));
  }
  const struct {
    const char* why;
    // Given as a native path, while the document names its file in the Windows form; hence
    // FromNativePath in the first row's pathAfter.
    std::string argument;
    std::string pathAfter;  // the document's path name after the start
    std::size_t boxes;
  } cases[] = {
      {"a file that opens", saved, fs::FromNativePath(saved), 0},
      {"a file that does not open starts a new layout", zuftest::TempFolder() + "/frames/none.zuk",
       "", 1},
  };
  // The wizard is switched on in the store, so an empty dialogs_.calls below comes from the named
  // file, even one that fails to open.
  QuietStart(true);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.why);
    dialogs_.calls.clear();
    modal_.boxes.clear();
    StartupApp app;
    app.programFolder = app_.programFolder;
    SetZUFEditorApp(&app);
    app.SetCommandLine({c.argument});
    ASSERT_TRUE(app.InitInstance());
    ASSERT_NE(app.GetActiveDocument(), nullptr);
    EXPECT_EQ(app.GetActiveDocument()->GetPathName(), c.pathAfter);
    EXPECT_TRUE(dialogs_.calls.empty());
    EXPECT_EQ(modal_.boxes.size(), c.boxes);
    EXPECT_TRUE(app.GetMainWindow()->isVisible());
    app.ExitInstance();
    SetZUFEditorApp(&app_);
  }
}

TEST_F(Startup, TheEmptyFrameChoiceOutlivesARestartUnlessItsPictureIsGone) {
  std::string pictures;
  ASSERT_TRUE(GetTempInsertFrameImageFolder(&pictures, FALSE));
  const std::string nativePictures = fs::ToNativePath(pictures);
  // What a restart of the machine empties: the temporary folder's shared entries.
  std::string temp;
  ASSERT_TRUE(fs::GetTempPath(&temp));
  const auto emptyTemporaryFolder = [&temp] {
    for (const auto& entry : std::filesystem::directory_iterator(fs::ToNativePath(temp))) {
      // rfind with position 0 tests the start of the name: entries beginning with "instance" stay,
      // the others go.
      if (entry.path().filename().string().rfind("instance", 0) != 0) std::filesystem::remove_all(entry.path());
    }
  };
  const struct {
    const char* why;
    int stored;
    bool pictureKept;  // the user's picture lies in the template picture folder
    int after;         // the choice after the start and after the next one
    bool rebooted = false;  // the temporary folder is emptied before each start
  } cases[] = {
      {"the default picture", 0, false, 0},
      {"the user's picture", 1, true, 1},
      {"the user's picture, the machine restarted", 1, true, 1, true},
      {"the user's picture, gone", 1, false, 0},
      {"grey frames", 2, false, 2},
      {"empty frames", 3, false, 3},
  };
  QuietStart(false);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.why);
    // Each row starts with no picture folder, so a picture saved by an earlier row cannot keep the
    // choice at 1.
    std::filesystem::remove_all(nativePictures);
    if (c.pictureKept) {
      // TRUE makes the folder that was just removed; SaveRaw needs it.
      ASSERT_TRUE(GetTempInsertFrameImageFolder(&pictures, TRUE));
      std::vector<BYTE> grey(200 * 200 * 4, 0x80);
      CJpegFile jpeg;
      ASSERT_EQ(jpeg.SaveRaw(pictures + "mine.jpg", grey.data(), nullptr, 200, 200), IMG_OK);
    }
    // Stored once for both starts: the restart reads what the first start's exit wrote. With the
    // picture gone, 1 becomes 0 in the first and has to stay 0 in the second.
    Store("InsertFrameImage", c.stored);
    for (const char* start : {"first start", "restart"}) {
      SCOPED_TRACE(start);
      if (c.rebooted) emptyTemporaryFolder();
      StartupApp app;
      app.programFolder = app_.programFolder;
      SetZUFEditorApp(&app);
      ASSERT_TRUE(app.InitInstance());
      EXPECT_EQ(app.GetInsertFrameImage(), c.after);
      app.ExitInstance();
      SetZUFEditorApp(&app_);
      EXPECT_EQ(Stored("InsertFrameImage"), c.after);
    }
  }
}
