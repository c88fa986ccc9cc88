// File > Print: the hand-over files, the print command's checks and its start of the
// photo-printing program, the rule that enables the command, and the event queue emptied
// without the user's input.
#include <gtest/gtest.h>

#include <QApplication>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QWheelEvent>
#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <sys/stat.h>
#include <vector>

#include "app/EditorCommandIds.h"
#include "app/PrintHandOff.h"
#include "app/ZUFEditorView.h"
#include "dialogs/ArtworkResources.h"
#include "foundation/TempFolders.h"
#include "layout/InsertImageFrameItem.h"
#include "layout/LineItem.h"
#include "layout/StringItem.h"
#include "platform/Codepage.h"
#include "platform/Fs.h"
#include "platform/NamedLock.h"
#include "tests/common/TempFolder.h"
#include "tests/editor/DocumentFixture.h"
#include "tests/editor/PictureFixtures.h"
#include "tests/editor/ViewTestSupport.h"

namespace {

using viewtest::ViewFrame;
using viewtest::ViewLayoutServices;

// The same text is written as CAPTION to the machine store and taken as the name of the running
// lock.
constexpr const char* kCaption = "VelloRunning";

// A stand-in for the photo-printing program: a small program registered as it in the test's
// machine store, with a version file, that writes each argument it gets on a line of its own
// into a file beside it. It can hold the program's running lock.
class StandInReceiver {
 public:
  // version: the FileVersion text, "" for no version file.
  explicit StandInReceiver(const std::string& version) {
    const std::string folder = zuftest::TempFolder() + "/sibling app";
    program_ = folder + "/vello";
    // The script collects the arguments in a .part file and renames it at the end, so the .args
    // file appears only when it is complete and Started() can rely on its mere existence.
    zuftest::WriteNativeFile(program_,
                             "#!/bin/sh\n"
                             "out=\"$0.args\"\n"
                             ": > \"$out.part\"\n"
                             "for a in \"$@\"; do printf '%s\\n' \"$a\" >> \"$out.part\"; done\n"
                             "mv \"$out.part\" \"$out\"\n");
    EXPECT_EQ(chmod(program_.c_str(), 0700), 0);
    Register(fs::FromNativePath(program_));
    std::filesystem::remove(program_ + ".version");
    if (!version.empty()) {
      zuftest::WriteNativeFile(program_ + ".version",
                               "[VarFileInfo]\r\nTranslation=0x0411,0x04B0\r\n"
                               "[StringFileInfo\\041104B0]\r\nFileVersion=" + version + "\r\n");
    }
  }

  // The machine store names path as the program.
  static void Register(const std::string& path) {
    // The store file is written whole each time, so a later call replaces the earlier
    // registration. Its text is converted to code page 932 first.
    std::string bytes;
    ASSERT_TRUE(cp932::FromUtf8("[SOFTWARE\\MORVA\\MORVA Vellomatic3.0]\r\nPATH=" + path +
                                    "\r\nCAPTION=" + kCaption + "\r\n",
                                &bytes));
    zuftest::WriteNativeFile(zuftest::TempFolder() + "/etc-xdg/Morva/machine.ini", bytes);
  }

  void HoldRunningLock() { ASSERT_TRUE(lock_.TryAcquire(kCaption)); }

  bool Started() const { return std::filesystem::exists(program_ + ".args"); }

  // The arguments of its start, waited for; empty when it did not write them in time.
  std::vector<std::string> Arguments() const {
    // Up to 500 waits of 20 ms, about ten seconds, with the event loop running in between.
    for (int i = 0; i < 500 && !Started(); ++i) QTest::qWait(20);
    std::vector<std::string> lines;
    const std::string text = zuftest::ReadNativeFile(program_ + ".args");
    std::size_t from = 0;
    for (std::size_t nl; (nl = text.find('\n', from)) != std::string::npos; from = nl + 1)
      lines.push_back(text.substr(from, nl - from));
    return lines;
  }

 private:
  std::string program_;
  namedlock::NamedLock lock_;
};

// The document, whose hand-over can be made to fail.
class PrintDocument : public CZUFEditorDoc {
 public:
  // The call is counted before the failure is decided, so prepares also includes attempts that
  // were made to fail.
  BOOL PrepareHandOver(std::string& udoPath) override {
    ++prepares;
    return failPrepare ? FALSE : CZUFEditorDoc::PrepareHandOver(udoPath);
  }
  int prepares = 0;
  bool failPrepare = false;
};

// Joins a document, a view and the layout services, with the source tree's artwork as resources.
// services_ is given the addresses of view_ and doc_, so it is declared after them and destroyed
// before them. The public helpers are there for the case tables, whose captureless lambdas reach
// them through a PrintTest pointer.
class PrintTest : public DocumentFixture {
 protected:
  PrintTest()
      : artwork_(fs::FromNativePath(std::string(ZUF_SOURCE_ROOT) + "/res")),
        previousResources_(GetResourceProvider()),
        services_(&view_, &doc_) {
    SetResourceProvider(&artwork_);
    EXPECT_TRUE(doc_.SetPaper(3, 0, 0, 500, FALSE));
    view_.SetDocument(&doc_);
  }
  // Runs before artwork_ is destroyed, so the global provider is not left pointing at it.
  ~PrintTest() override { SetResourceProvider(previousResources_); }

 public:
  CLayoutManager* lm() { return doc_.GetLayoutManager(); }

  void AddLine(RECT r) {
    auto* line = new CLineItem;
    line->SetRect(&r);
    line->SetWidth(5);
    ASSERT_TRUE(lm()->AddItem(0, line));
  }
  // No image is loaded into the frame, which is what makes it count as empty in the print check.
  void AddEmptyFrame() {
    auto* frame = new CInsertImageFrameItem;
    const RECT r{200, 200, 1200, 1200};
    frame->SetRect(&r);
    frame->SetFrameNumber(1);
    ASSERT_TRUE(lm()->AddItem(0, frame));
  }

 protected:
  // The native path of a hand-over file in the private temporary folder.
  static std::string TempFile(const char* name) {
    // Hand-over paths come in two forms: the editor's own with backslashes, and this native one
    // for looking at the disk.
    return fs::ToNativePath(GetTempFolder()) + "/" + name;
  }
  static bool Exists(const char* name) { return std::filesystem::exists(TempFile(name)); }

  ArtworkResourceProvider artwork_;
  ResourceProvider* previousResources_;
  ViewFrame frame_;
  PrintDocument doc_;
  CZUFEditorView view_;
  ViewLayoutServices services_;
};

// The lines of a text file, CR LF ended.
std::vector<std::string> Lines(const std::string& native) {
  std::vector<std::string> lines;
  const std::string text = zuftest::ReadNativeFile(native);
  std::size_t from = 0;
  // Text after the last CR LF is dropped, so a final line without its ending would not be found by
  // Holds().
  for (std::size_t end; (end = text.find("\r\n", from)) != std::string::npos; from = end + 2)
    lines.push_back(text.substr(from, end - from));
  return lines;
}

// Compares whole lines, so "PhotoCount=1" is not satisfied by "PhotoCount=10".
bool Holds(const std::vector<std::string>& lines, const std::string& line) {
  return std::find(lines.begin(), lines.end(), line) != lines.end();
}

TEST_F(PrintTest, TheHandOverWritesThreeFilesAndItsVersionFollowsTheProgram) {
  AddLine(RECT{100, 100, 2000, 100});
  struct Case {
    const char* why;
    std::string version;
    const char* versionLine;
    bool appClose;
  };
  const Case cases[] = {
      {"3.3 keeps the default version and no close", "3.30", "Version=1.10", false},
      {"3.4 asks for version 1.20 and a close", "3.40", "Version=1.20", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    StandInReceiver program(c.version);
    std::string udo;
    ASSERT_TRUE(doc_.PrepareHandOver(udo));
    EXPECT_EQ(udo, GetTempFolder() + "\\zuftemp.udo");
    EXPECT_TRUE(Exists("zuftemp.usd"));
    EXPECT_TRUE(std::filesystem::is_directory(TempFile("zuftemp")));
    const std::vector<std::string> lines = Lines(TempFile("zuftemp.udo"));
    EXPECT_TRUE(Holds(lines, c.versionLine));
    EXPECT_EQ(Holds(lines, "AppClose=TRUE"), c.appClose);
    EXPECT_TRUE(Holds(lines, "ActivePanel=Print"));
    EXPECT_TRUE(Holds(lines, "LayoutID=" + GetTempFolder() + "\\zuftemp.usd"));
    EXPECT_TRUE(Holds(lines, "File1=" + GetTempFolder() + "\\zuftemp.jpg"));
    EXPECT_TRUE(Holds(lines, "PhotoCount=1"));
    // The folder is the user's own: no one else can read, plant or replace these names.
    struct stat st {};
    // lstat does not follow a symbolic link, so a link in place of the folder fails the directory
    // check. The mask 077 keeps the group and other bits, which must all be clear.
    ASSERT_EQ(lstat(fs::ToNativePath(GetTempFolder()).c_str(), &st), 0);
    EXPECT_TRUE(S_ISDIR(st.st_mode));
    EXPECT_EQ(st.st_mode & 077, 0u);
  }
  // The program may read them after the editor has ended (it can close the editor): they are
  // not the instance's own files.
  DeleteInstanceWorkFolders();
  for (const char* name : {"zuftemp.udo", "zuftemp.usd", "zuftemp.jpg", "zuftemp"}) {
    EXPECT_TRUE(Exists(name)) << name << " went with the editor's end";
  }
  const outsidereader::Rgb photo = picturefixture::Decode(GetTempFolder() + "\\zuftemp.jpg");
  ASSERT_EQ(photo.width, 601);
  ASSERT_EQ(photo.height, 601);
  // Starting from white, the loop keeps the smallest sample, so a single dark pixel fails the
  // test. Accepting 254 leaves room for JPEG rounding.
  int darkest = 255;
  for (std::uint8_t v : photo.pixels) darkest = std::min<int>(darkest, v);
  EXPECT_GE(darkest, 254);
}

// The camera set brings its own frame, found at index 0 once the print area mode is set, and the
// photo is loaded into that one; LoadImageFile answers 0 on success. The layout file must then
// hold a DrawPicture entry.
TEST_F(PrintTest, ACameraSetIsHandedOverAsThePrintAreasSingleFrame) {
  StandInReceiver program("3.40");
  ASSERT_TRUE(doc_.NewDSCFrame(0));
  ASSERT_TRUE(doc_.SetPrintAreaMode(2));
  auto* frame = dynamic_cast<CInsertImageFrameItem*>(lm()->GetItemAt(0));
  ASSERT_NE(frame, nullptr);
  ASSERT_EQ(frame->LoadImageFile(picturefixture::WriteGradientJpeg("photo.jpg", 640, 480)), 0);
  std::string udo;
  ASSERT_TRUE(doc_.PrepareHandOver(udo));
  const std::string usd = zuftest::ReadNativeFile(TempFile("zuftemp.usd"));
  EXPECT_NE(usd.find("DrawPicture"), std::string::npos);
  EXPECT_TRUE(Holds(Lines(TempFile("zuftemp.udo")), "LayoutID=" + GetTempFolder() + "\\zuftemp.usd"));
}

// Each row lists the message box ids expected, in order. The command counts as handled even when
// printing is refused, and a prepares count of 0 shows that the refusal came before the hand-over
// was begun.
TEST_F(PrintTest, PrintChecksTheLayoutFirstAndWritesNothingWhenOneFails) {
  struct Case {
    const char* why;
    void (*fill)(PrintTest* t);
    bool registered;
    std::vector<int> boxes;
  };
  const Case cases[] = {
      {"21 items on one dot row", [](PrintTest* t) {
         // Vertical lines at x = 100, 150 and so on up to 1100, all running from y = 100 to 1000,
         // so one dot row crosses all 21.
         for (int i = 0; i < 21; ++i) t->AddLine(RECT{100 + 50 * i, 100, 100 + 50 * i, 1000});
       }, true, {165}},
      {"a text that cannot be printed at its size", [](PrintTest* t) {
         auto* text = new CStringItem;
         const RECT r{100, 100, 5100, 200};
         text->SetRect(&r);
         ASSERT_TRUE(t->lm()->AddItem(0, text));
       }, true, {8}},
      {"only an empty photo frame", [](PrintTest* t) { t->AddEmptyFrame(); }, true, {9}},
      {"no registered program: nothing is said", [](PrintTest* t) {
         t->AddLine(RECT{100, 100, 2000, 100});
       }, false, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    // Items and registration from the row before are removed, since the document and the temporary
    // folder outlive a row; otherwise the last row would still find a program.
    lm()->DeleteAllItems();
    std::filesystem::remove(zuftest::TempFolder() + "/etc-xdg/Morva/machine.ini");
    std::unique_ptr<StandInReceiver> program;
    if (c.registered) program = std::make_unique<StandInReceiver>("3.40");
    c.fill(this);
    modal_.boxes.clear();
    EXPECT_TRUE(view_.OnCmdMsg(kCmdFilePrint));
    EXPECT_EQ(BoxIds(), c.boxes);
    EXPECT_EQ(doc_.prepares, 0);
    EXPECT_FALSE(Exists("zuftemp.usd"));
    EXPECT_FALSE(Exists("zuftemp.udo"));
    if (program) {
      EXPECT_FALSE(program->Started());
    }
  }
}

TEST_F(PrintTest, PrintStartsTheProgramWithTheScriptsPathWhole) {
  // A temporary folder with a blank in its path: the path still arrives as one argument.
  const std::string tmp = zuftest::TempFolder() + "/tmp with blank";
  std::filesystem::create_directories(tmp);
  setenv("TMPDIR", tmp.c_str(), 1);
  // Shows that the folder followed TMPDIR; without the blank, the argument check below would pass
  // without testing anything.
  ASSERT_NE(GetTempFolder().find(' '), std::string::npos);
  StandInReceiver program("3.40");
  AddLine(RECT{100, 100, 2000, 100});
  EXPECT_TRUE(view_.OnCmdMsg(kCmdFilePrint));
  EXPECT_EQ(BoxIds(), std::vector<int>{});
  // Arguments() waits for the start, which runs beside the test. Exactly two are expected: -f and
  // the script's native path, not the backslash form that PrepareHandOver gives back.
  EXPECT_EQ(program.Arguments(), (std::vector<std::string>{"-f", TempFile("zuftemp.udo")}));
  EXPECT_TRUE(Exists("zuftemp.usd"));
  EXPECT_TRUE(Exists("zuftemp.jpg"));
}

TEST_F(PrintTest, AFailedHandOverOrStartIsReportedOnce) {
  struct Case {
    const char* why;
    bool failPrepare;
    bool programThere;
    std::vector<int> boxes;
  };
  const Case cases[] = {
      {"the files could not be written", true, true, {23}},
      {"the program could not be started", false, false, {290}},
  };
  AddLine(RECT{100, 100, 2000, 100});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    StandInReceiver program("3.40");
    if (!c.programThere) {
      // Overwrites the registration the constructor has just made with a path where no program was
      // put. The hand-over is not made to fail in this row, so the box comes from the start alone.
      StandInReceiver::Register(fs::FromNativePath(zuftest::TempFolder() + "/gone/vello"));
    }
    doc_.failPrepare = c.failPrepare;
    modal_.boxes.clear();
    EXPECT_TRUE(view_.OnCmdMsg(kCmdFilePrint));
    // Comparing the whole list catches a second report as well as a missing one.
    EXPECT_EQ(BoxIds(), c.boxes);
    EXPECT_FALSE(program.Started());
  }
}

// The rows sit on both sides of the limits: 3.20 passes and 3.10 does not, mode 2 passes and mode
// 1 does not. A null version leaves the store without a program, while "" registers one that has
// no version file.
TEST_F(PrintTest, PrintIsEnabledForAPrintableLayoutAndAProgramThatCanTakeIt) {
  struct Case {
    const char* why;
    bool dsc;
    int mode;          // camera sets only
    bool item;         // a visible line (single frames only)
    const char* version;  // nullptr: not registered
    bool running;
    BOOL enabled;
  };
  const Case cases[] = {
      {"a single frame, version 3.2", false, 0, true, "3.20", false, TRUE},
      {"version 3.1 is too old", false, 0, true, "3.10", false, FALSE},
      {"the program is running", false, 0, true, "3.40", true, FALSE},
      {"no version file", false, 0, true, "", false, FALSE},
      {"not registered", false, 0, true, nullptr, false, FALSE},
      {"a single frame without visible items", false, 0, false, "3.40", false, FALSE},
      {"a camera set in the common area (mode 1)", true, 1, false, "3.40", false, FALSE},
      {"a camera set on a print area (mode 2)", true, 2, false, "3.40", false, TRUE},
      {"a camera set on a print area, program running", true, 2, false, "3.40", true, FALSE},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    std::filesystem::remove(zuftest::TempFolder() + "/etc-xdg/Morva/machine.ini");
    std::unique_ptr<StandInReceiver> program;
    if (c.version) program = std::make_unique<StandInReceiver>(c.version);
    if (c.running) program->HoldRunningLock();
    if (c.dsc) {
      ASSERT_TRUE(doc_.NewDSCFrame(0));
      ASSERT_TRUE(doc_.SetPrintAreaMode(c.mode));
    } else {
      // A new single frame starts the row, so a line added by an earlier row must not count as a
      // visible item here.
      ASSERT_TRUE(doc_.NewSingleFrame(3, 0, 0));
      if (c.item) AddLine(RECT{100, 100, 2000, 100});
    }
    EXPECT_EQ(IsPrintAvailable(&doc_), c.enabled);
    CCmdUI ui(kCmdFilePrint);
    ASSERT_TRUE(view_.OnUpdateCmdUI(&ui));
    EXPECT_EQ(ui.m_bEnabled, c.enabled);
  }
}

// ---- the queue emptied while the wait box is up ---------------------------------------------

class Recorder : public QWidget {
 public:
  std::vector<QEvent::Type> seen;

 protected:
  bool event(QEvent* e) override {
    // Only these two types are noted, because showing the widget brings events of its own that
    // would make the expected list unpredictable.
    if (e->type() == QEvent::User || e->type() == QEvent::Wheel) seen.push_back(e->type());
    return QWidget::event(e);
  }
};

// postEvent only queues, so the events wait for DispatchPendingDroppingInput. Of the mouse press
// and release, key press, user event and wheel turn, the first three vanish and the last two
// arrive in the order posted. The wheel is therefore not among the input that is dropped.
TEST(PrintDrain, InputWaitingIsDroppedAndEverythingElseDelivered) {
  QPushButton button("b");
  QLineEdit edit;
  Recorder recorder;
  button.show();
  edit.show();
  recorder.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&button));
  int clicks = 0;
  QObject::connect(&button, &QPushButton::clicked, [&] { ++clicks; });
  const QPointF at(5, 5);
  const QPointF global = button.mapToGlobal(QPoint(5, 5));
  // Together the pair would make one click if delivered. The release carries no held buttons, as
  // Qt reports the state after the event. Posted events must be on the heap, because the queue
  // takes ownership and deletes them.
  for (QEvent::Type t : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
    QCoreApplication::postEvent(&button, new QMouseEvent(t, at, global, Qt::LeftButton,
                                                         t == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton,
                                                         Qt::NoModifier));
  }
  QCoreApplication::postEvent(&edit, new QKeyEvent(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, "a"));
  QCoreApplication::postEvent(&recorder, new QEvent(QEvent::User));
  QCoreApplication::postEvent(&recorder, new QWheelEvent(at, global, QPoint(), QPoint(0, 120), Qt::NoButton,
                                                         Qt::NoModifier, Qt::NoScrollPhase, false));
  DispatchPendingDroppingInput();
  EXPECT_EQ(clicks, 0);
  EXPECT_EQ(edit.text(), "");
  EXPECT_EQ(recorder.seen, (std::vector<QEvent::Type>{QEvent::User, QEvent::Wheel}));

  // Afterwards input is delivered again.
  QTest::mouseClick(&button, Qt::LeftButton);
  EXPECT_EQ(clicks, 1);
}

}  // namespace
