// Where the print-area mode bar opens on a framed desktop: whole on the screen with all its
// buttons, and neither over nor under the main window, when it comes back after the main
// window was moved over its place, and when the place it kept lies under the main window (shown
// by the main window, and at a real start on a camera set).
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include <QGuiApplication>
#include <QScreen>
#include <QTest>

#include "app/ChangeModeBar.h"
#include "app/MainFrame.h"
#include "app/MiniDockFrameWndEx.h"
#include "app/ZUFEditorDoc.h"
#include "dialogs/WidgetWindow.h"
#include "platform/Fs.h"
#include "tests/common/TempFolder.h"
#include "tests/editor/StartupFixture.h"
#include "tests/framed/FramedShell.h"

namespace {

using framedshell::IsFramed;
using framedshell::OuterOf;

bool Overlap(const RECT& a, const RECT& b) {
  return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
}

std::string Text(const RECT& r) {
  return "(" + std::to_string(r.left) + ", " + std::to_string(r.top) + ", " + std::to_string(r.right) +
         ", " + std::to_string(r.bottom) + ")";
}

class ModeBarPlaceFrames : public FramedShell {
 protected:
  void SetUp() override {
    FramedShell::SetUp();
    if (IsSkipped()) return;
    const QRect w = QGuiApplication::primaryScreen()->availableGeometry();
    work_ = RECT{w.left(), w.top(), w.left() + w.width(), w.top() + w.height()};
    frame_ = std::make_unique<CMainFrame>();
    ASSERT_TRUE(frame_->Create(&doc_));
  }
  void TearDown() override {
    frame_.reset();
    FramedShell::TearDown();
  }

  QWidget* Bar() { return frame_->GetChangeModeBar()->GetDockingFrame(); }

  // Shows the main window with its outer rectangle at r, framed and active.
  void ShowMain(const RECT& r) {
    frame_->show();
    ASSERT_TRUE(QTest::qWaitFor([&] { return IsFramed(frame_.get()); }, framedshell::kFramedLimitMs));
    MoveMain(r);
    frame_->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(frame_.get(), framedshell::kFramedLimitMs));
  }
  void MoveMain(const RECT& r) {
    SetWindowOuterRect(frame_.get(), r);
    ASSERT_TRUE(QTest::qWaitFor([&] {
      const RECT now = OuterOf(*frame_);
      return now.left == r.left && now.top == r.top;
    }, framedshell::kFramedLimitMs)) << "the main window stands at " << Text(OuterOf(*frame_));
  }

  // "" when the bar is shown and framed, whole inside the work area with all its buttons, and
  // off the main window; else what is wrong.
  std::string BarProblem() {
    QWidget* bar = Bar();
    if (!bar->isVisible() || !IsFramed(bar)) return "the bar is not shown framed";
    const RECT place = OuterOf(*bar);
    const RECT main = OuterOf(*frame_);
    if (place.left < work_.left || place.top < work_.top || place.right > work_.right ||
        place.bottom > work_.bottom)
      return "the bar " + Text(place) + " is not whole inside the work area " + Text(work_);
    if (Overlap(place, main)) return "the bar " + Text(place) + " lies on the main window " + Text(main);
    if (bar->width() < frame_->GetChangeModeBar()->GetBarWidth())
      return "the bar is " + std::to_string(bar->width()) + " wide, its buttons " +
             std::to_string(frame_->GetChangeModeBar()->GetBarWidth());
    return "";
  }
  // Waits for the bar to settle where it is right; what is wrong when it does not.
  std::string SettledProblem() {
    std::string problem;
    if (QTest::qWaitFor([&] { return (problem = BarProblem()).empty(); }, 5000)) return "";
    return problem;
  }

  RECT work_{};
  CZUFEditorDoc doc_;
  std::unique_ptr<CMainFrame> frame_;
};

TEST_F(ModeBarPlaceFrames, TheBarComesBackOffAMainWindowMovedOverItsPlace) {
  const LONG w = 600, h = 400;
  const RECT main{work_.left + 20, work_.top + 20, work_.left + 20 + w, work_.top + 20 + h};
  ShowMain(main);
  // The start put it under the main window.
  MoveWindowFrameTo(Bar(), RECT{main.left, main.bottom, main.left + 1, main.bottom + 1});
  frame_->ShowChangeModeBar(TRUE, FALSE);
  ASSERT_EQ(SettledProblem(), "");
  const RECT first = OuterOf(*Bar());
  // A single frame hides it; the user moves the main window down over its place; a camera set
  // shows it again.
  frame_->ShowChangeModeBar(FALSE, FALSE);
  const LONG top = std::min(first.top - h / 2, work_.bottom - h);
  MoveMain(RECT{first.left, top, first.left + w, top + h});
  ASSERT_TRUE(Overlap(first, OuterOf(*frame_))) << "the main window does not cover the bar's place";
  frame_->ShowChangeModeBar(TRUE, TRUE);
  EXPECT_EQ(SettledProblem(), "");
}

TEST_F(ModeBarPlaceFrames, APlaceKeptUnderTheMainWindowIsLeftForOneBesideIt) {
  const RECT main{work_.left + 40, work_.top + 40, work_.left + 640, work_.top + 440};
  // The last run kept the bar where this run's main window stands.
  const POINT kept{main.left + 60, main.top + 120};
  ASSERT_TRUE(app_->SetChangeModeWindowPos(&kept));
  MoveWindowFrameTo(Bar(), RECT{kept.x, kept.y, kept.x + 1, kept.y + 1});
  ShowMain(main);
  frame_->ShowChangeModeBar(TRUE, FALSE);
  EXPECT_EQ(SettledProblem(), "");
}


// A real start on a camera set, its settings kept by a last run: the main window's rectangle
// and the bar's place inside it.
class ModeBarAtStartFrames : public StartupFixture {
 protected:
  void SetUp() override {
    ZUF_REQUIRE_FRAMED_DISPLAY();
    const QRect w = QGuiApplication::primaryScreen()->availableGeometry();
    work_ = RECT{w.left(), w.top(), w.left() + w.width(), w.top() + w.height()};
    modal_.workArea = work_;
  }
  RECT work_{};
};

TEST_F(ModeBarAtStartFrames, ABarKeptUnderTheMainWindowOpensWholeOffIt) {
  const std::string set = zuftest::TempFolder() + "/frames/set.zuk";
  std::filesystem::create_directories(zuftest::TempFolder() + "/frames");
  {
    CZUFEditorDoc maker;
    ASSERT_TRUE(maker.NewDSCFrame(0));
    ASSERT_TRUE(maker.OnSaveDocument(fs::FromNativePath(set)));
  }
  const RECT main{work_.left + 40, work_.top + 40, work_.left + 640, work_.top + 480};
  Store("MainWindowX", main.left);
  Store("MainWindowY", main.top);
  Store("MainWindowW", main.right - main.left);
  Store("MainWindowH", main.bottom - main.top);
  Store("ShowChangeModeWindow", 1);
  Store("ChangeModeWindowX", main.left + 60);
  Store("ChangeModeWindowY", main.top + 120);
  QuietStart(false);
  app_.SetCommandLine({set});
  ASSERT_TRUE(app_.InitInstance());
  CMainFrame* frame = app_.GetMainWindow();
  ASSERT_NE(frame, nullptr);
  ASSERT_TRUE(app_.GetActiveDocument()->IsDSCFrame()) << modal_.boxes.size() << " boxes";
  QWidget* bar = frame->GetChangeModeBar()->GetDockingFrame();
  std::string problem;
  const auto check = [&] {
    if (!bar->isVisible() || !IsFramed(bar) || !IsFramed(frame)) return problem = "the windows are not shown framed";
    const RECT place = OuterOf(*bar);
    const RECT mainNow = OuterOf(*frame);
    if (place.left < work_.left || place.top < work_.top || place.right > work_.right ||
        place.bottom > work_.bottom)
      return problem = "the bar " + Text(place) + " is not whole inside the work area " + Text(work_);
    if (Overlap(place, mainNow))
      return problem = "the bar " + Text(place) + " lies on the main window " + Text(mainNow);
    if (bar->width() < frame->GetChangeModeBar()->GetBarWidth()) return problem = "the bar is cut";
    return problem = "";
  };
  if (!QTest::qWaitFor([&] { return check().empty(); }, 5000)) ADD_FAILURE() << problem;
}

}  // namespace
