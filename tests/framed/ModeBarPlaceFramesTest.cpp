// Where the print-area mode bar opens on a framed desktop, at every scale the suite runs at: at
// the place the user kept for it wherever the main window stands (maximized too), shifted into
// the work area; with none, whole beside the main window on the side with room; always above
// the main window, on the screen with all its buttons. A place the user drags it to stays for
// the run and the next; a place the program chose is never kept. A kept place and the main
// window's rectangle come back exactly, restart after restart.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>

#include <QGuiApplication>
#include <QImage>
#include <QPixmap>
#include <QScreen>
#include <QTest>
#include <QTimer>
#include <QWindow>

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

constexpr LONG kNo = CZUFEditorApp::kNotSaved;

bool Overlap(const RECT& a, const RECT& b) {
  return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
}

std::string Text(const RECT& r) {
  return "(" + std::to_string(r.left) + ", " + std::to_string(r.top) + ", " + std::to_string(r.right) +
         ", " + std::to_string(r.bottom) + ")";
}

std::string Text(const POINT& p) { return "(" + std::to_string(p.x) + ", " + std::to_string(p.y) + ")"; }

RECT WorkArea() {
  const QRect w = QGuiApplication::primaryScreen()->availableGeometry();
  return RECT{w.left(), w.top(), w.left() + w.width(), w.top() + w.height()};
}

// The share of own's pixels (of 1) that seen shows at (dx, dy).
double SameShare(const QImage& own, const QImage& seen, int dx, int dy) {
  qint64 same = 0;
  for (int y = 0; y < own.height(); ++y) {
    const int sy = y + dy;
    if (sy < 0 || sy >= seen.height()) continue;
    const auto* a = reinterpret_cast<const QRgb*>(own.constScanLine(y));
    const auto* b = reinterpret_cast<const QRgb*>(seen.constScanLine(sy));
    for (int x = 0; x < own.width(); ++x) {
      const int sx = x + dx;
      if (sx < 0 || sx >= seen.width()) continue;
      if (std::abs(qRed(a[x]) - qRed(b[sx])) <= 8 && std::abs(qGreen(a[x]) - qGreen(b[sx])) <= 8 &&
          std::abs(qBlue(a[x]) - qBlue(b[sx])) <= 8)
        ++same;
    }
  }
  return static_cast<double>(same) / (static_cast<double>(own.width()) * own.height());
}

// Whether the screen shows the bar's own pixels where its inside stands: no window lies over it.
// At a fractional scale the inside starts within a native pixel or two of where its logical
// place says, so the screen is looked at around it.
bool ShownOnTop(QWidget* bar) {
  const QImage own = bar->grab().toImage().convertToFormat(QImage::Format_RGB32);
  if (own.isNull()) return false;
  constexpr int kAround = 2;  // logical pixels
  const QPoint at = bar->mapToGlobal(QPoint(0, 0));
  const QImage seen = bar->screen()
                          ->grabWindow(0, at.x() - kAround, at.y() - kAround, bar->width() + 2 * kAround,
                                       bar->height() + 2 * kAround)
                          .toImage()
                          .convertToFormat(QImage::Format_RGB32);
  if (seen.isNull()) return false;
  const int native = qRound(kAround * seen.width() / static_cast<double>(bar->width() + 2 * kAround));
  for (int dy = native - 2; dy <= native + 2; ++dy)
    for (int dx = native - 2; dx <= native + 2; ++dx)
      if (SameShare(own, seen, dx, dy) >= 0.9) return true;
  return false;
}

// "" when the bar is shown and framed, whole inside the work area with all its buttons; else
// what is wrong.
std::string WholeProblem(QWidget* bar, const CChangeModeBar& modeBar, const RECT& work) {
  if (!bar->isVisible() || !IsFramed(bar)) return "the bar is not shown framed";
  const RECT place = OuterOf(*bar);
  if (place.left < work.left || place.top < work.top || place.right > work.right ||
      place.bottom > work.bottom)
    return "the bar " + Text(place) + " is not whole inside the work area " + Text(work);
  if (bar->width() < modeBar.GetBarWidth())
    return "the bar is " + std::to_string(bar->width()) + " wide, its buttons " +
           std::to_string(modeBar.GetBarWidth());
  return "";
}

// Waits until the bar's placing is over: a bar shown anew is placed once more by its whole size
// once framed (a timer of its frame's does it), and a user's drag comes after that.
void WaitForPlacing(QWidget* bar) {
  ASSERT_TRUE(QTest::qWaitFor([&] { return bar->findChildren<QTimer*>().isEmpty(); },
                              framedshell::kFramedLimitMs));
}

// Waits until problem() says nothing; what it last said when it never does.
std::string Settled(const std::function<std::string()>& problem) {
  std::string last;
  if (QTest::qWaitFor([&] { return (last = problem()).empty(); }, framedshell::kFramedLimitMs)) return "";
  return last;
}

class ModeBarPlaceFrames : public FramedShell {
 protected:
  void SetUp() override {
    FramedShell::SetUp();
    if (IsSkipped()) return;
    work_ = WorkArea();
    frame_ = std::make_unique<CMainFrame>();
    ASSERT_TRUE(frame_->Create(&doc_));
  }
  void TearDown() override {
    frame_.reset();
    FramedShell::TearDown();
  }

  QWidget* Bar() { return frame_->GetChangeModeBar()->GetDockingFrame(); }
  // Equal as far as the scale lets a place be told: a fractional one loses a pixel.
  bool Near(LONG a, LONG b) { return std::abs(a - b) <= PlacementSlack(frame_.get()); }
  POINT Kept() const { return app_->GetChangeModeWindowPos(); }

  // Shows the main window, framed and active, with its outer rectangle at r.
  void ShowMain(const RECT& r) {
    frame_->show();
    ASSERT_TRUE(QTest::qWaitFor([&] { return IsFramed(frame_.get()); }, framedshell::kFramedLimitMs));
    MoveMain(r);
  }
  void MoveMain(const RECT& r) {
    if (frame_->isMaximized()) frame_->showNormal();
    SetWindowOuterRect(frame_.get(), r);
    ASSERT_TRUE(QTest::qWaitFor([&] {
      const RECT now = OuterOf(*frame_);
      return !frame_->isMaximized() && Near(now.left, r.left) && Near(now.top, r.top) &&
             Near(now.right, r.right) && Near(now.bottom, r.bottom);
    }, framedshell::kFramedLimitMs)) << "the main window stands at " << Text(OuterOf(*frame_));
    Activate();
  }
  void Maximize() {
    frame_->showMaximized();
    ASSERT_TRUE(QTest::qWaitFor([&] {
      const RECT now = OuterOf(*frame_);
      return frame_->isMaximized() && IsFramed(frame_.get()) && now.right - now.left > (work_.right - work_.left) * 9 / 10;
    }, framedshell::kFramedLimitMs)) << "the main window is not maximized: " << Text(OuterOf(*frame_));
    Activate();
  }
  // The main window takes the focus, and with it the top of the stack.
  void Activate() {
    frame_->raise();
    frame_->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(frame_.get(), framedshell::kFramedLimitMs));
  }

  // Shows the bar as a camera set does, from hidden.
  void ShowBarAgain(BOOL delay = FALSE) {
    frame_->ShowChangeModeBar(FALSE, FALSE);
    ASSERT_FALSE(Bar()->isVisible());
    frame_->ShowChangeModeBar(TRUE, delay);
  }

  // The user drags the bar: a move the window system makes, not the program's placement.
  void Drag(POINT to) {
    WaitForPlacing(Bar());
    Bar()->windowHandle()->setFramePosition(QPoint(to.x, to.y));
    ASSERT_TRUE(QTest::qWaitFor([&] {
      const RECT now = OuterOf(*Bar());
      return std::abs(now.left - to.x) <= 1 && std::abs(now.top - to.y) <= 1;
    }, framedshell::kFramedLimitMs)) << "the bar stands at " << Text(OuterOf(*Bar()));
  }

  // What is wrong, "" when nothing is: the bar whole, above the main window, and where(place)
  // says nothing against its outer rectangle.
  std::string BarProblem(const std::function<std::string(const RECT&)>& where) {
    std::string whole = WholeProblem(Bar(), *frame_->GetChangeModeBar(), work_);
    if (!whole.empty()) return whole;
    std::string place = where(OuterOf(*Bar()));
    if (!place.empty()) return place;
    if (!ShownOnTop(Bar())) return "the bar " + Text(OuterOf(*Bar())) + " is hidden behind a window";
    return "";
  }
  static std::function<std::string(const RECT&)> At(POINT want) {
    return [want](const RECT& r) {
      return r.left == want.x && r.top == want.y ? std::string()
                                                 : "the bar stands at " + Text(r) + ", not at " + Text(want);
    };
  }

  RECT work_{};
  CZUFEditorDoc doc_;
  std::unique_ptr<CMainFrame> frame_;
};

// Nothing kept (a first start): whole beside the main window on the side with room, else at its
// edge; the place the program chose is not kept.
TEST_F(ModeBarPlaceFrames, WithNothingKeptTheBarOpensWholeOnTheSideWithRoom) {
  const RECT w = work_;
  const auto near = [this](LONG a, LONG b) { return Near(a, b); };
  const struct {
    const char* side;
    RECT main;  // empty: maximized
    std::function<bool(const RECT& bar, const RECT& main)> holds;  // where the bar stands
  } rows[] = {
      {"below", {w.left + 20, w.top + 20, w.left + 620, w.top + 420},
       [near](const RECT& b, const RECT& m) { return near(b.top, m.bottom) && near(b.left, m.left); }},
      {"above (the main window at the bottom-right corner)", {w.right - 620, w.bottom - 420, w.right, w.bottom},
       [near](const RECT& b, const RECT& m) { return near(b.bottom, m.top) && b.right <= m.right + 1; }},
      {"above (the main window low down, flush left)", {w.left, w.bottom - 500, w.left + 700, w.bottom - 20},
       [near](const RECT& b, const RECT& m) { return near(b.bottom, m.top) && near(b.left, m.left); }},
      {"right (the main window full height at the left)", {w.left, w.top, w.left + 700, w.bottom},
       [near](const RECT& b, const RECT& m) { return near(b.left, m.right) && near(b.bottom, m.bottom); }},
      {"left (the main window full height at the right)", {w.right - 700, w.top, w.right, w.bottom},
       [near](const RECT& b, const RECT& m) { return near(b.right, m.left) && near(b.bottom, m.bottom); }},
      {"nowhere (nearly full screen): at its bottom-left corner, over it",
       {w.left + 8, w.top + 8, w.right - 8, w.bottom - 8},
       [w, near](const RECT& b, const RECT& m) { return near(b.left, m.left) && b.bottom == w.bottom; }},
      {"nowhere (maximized): at its bottom-left corner, over it", {0, 0, 0, 0},
       [w](const RECT& b, const RECT&) { return b.left == w.left && b.bottom == w.bottom; }},
  };
  ShowMain(rows[0].main);
  for (const auto& row : rows) {
    SCOPED_TRACE(row.side);
    if (row.main.right == row.main.left) Maximize();
    else MoveMain(row.main);
    ShowBarAgain();
    EXPECT_EQ(Settled([&] {
      return BarProblem([&](const RECT& bar) {
        const RECT main = OuterOf(*frame_);
        return row.holds(bar, main) ? std::string()
                                    : "the bar " + Text(bar) + " is not " + row.side + " of " + Text(main);
      });
    }), "");
    EXPECT_EQ(Text(Kept()), Text(POINT{kNo, kNo})) << "the program's own choice was kept";
  }
}

// A kept place holds wherever the main window stands, maximized or over it, shifted into the
// work area; it is never overwritten by a place the program chose.
TEST_F(ModeBarPlaceFrames, AKeptPlaceHoldsWhereverTheMainWindowStands) {
  const RECT w = work_;
  const RECT normal{w.left + 40, w.top + 40, w.left + 840, w.top + 640};
  const struct {
    const char* why;
    RECT main;  // empty: maximized
    POINT kept;
    bool shifted;  // the kept place lies partly outside the work area
  } rows[] = {
      {"on the page of the main window", normal, {normal.left + 60, normal.top + 120}, false},
      {"over the main window's menu bar", normal, {normal.left + 10, normal.top + 12}, false},
      {"off the main window", normal, {normal.right + 30, normal.top + 300}, false},
      {"under a maximized main window", {0, 0, 0, 0}, {w.left + 300, w.top + 400}, false},
      {"at the corner of a maximized main window", {0, 0, 0, 0}, {w.left, w.top}, false},
      {"past the right and bottom edges", normal, {w.right - 100, w.bottom - 10}, true},
      {"before the left and top edges", {0, 0, 0, 0}, {w.left - 90, w.top - 30}, true},
  };
  ShowMain(normal);
  for (const auto& row : rows) {
    SCOPED_TRACE(row.why);
    if (row.main.right == row.main.left) Maximize();
    else MoveMain(row.main);
    ASSERT_TRUE(app_->SetChangeModeWindowPos(&row.kept));
    ShowBarAgain(TRUE);
    EXPECT_EQ(Settled([&] {
      return BarProblem([&](const RECT& bar) -> std::string {
        if (!row.shifted) return At(row.kept)(bar);
        // Shifted in, keeping its size: flush with the edges it was past.
        const bool flush = (row.kept.x > w.left ? bar.right == w.right : bar.left == w.left) &&
                           (row.kept.y > w.top ? bar.bottom == w.bottom : bar.top == w.top);
        return flush ? "" : "the bar " + Text(bar) + " is not shifted just inside " + Text(w);
      });
    }), "");
    EXPECT_EQ(Text(Kept()), Text(row.kept)) << "the kept place was overwritten";
    // The user clicks the main window: it comes to the top, and the bar stays over it.
    Activate();
    EXPECT_EQ(Settled([&] { return ShownOnTop(Bar()) ? "" : "the bar is hidden behind the active main window"; }), "");
  }
}

// Dragged by the user, the bar's place is kept for the run: it comes back there when a camera
// set shows it again, even after the main window moved over it, and a camera set made while it
// is shown leaves it there.
TEST_F(ModeBarPlaceFrames, ADraggedPlaceStaysForTheRun) {
  const RECT main{work_.left + 30, work_.top + 30, work_.left + 730, work_.top + 530};
  ShowMain(main);
  frame_->ShowChangeModeBar(TRUE, FALSE);
  ASSERT_EQ(Settled([&] { return WholeProblem(Bar(), *frame_->GetChangeModeBar(), work_); }), "");
  const POINT dragged{main.left + 250, main.top + 333};
  Drag(dragged);
  const RECT now = OuterOf(*Bar());
  const POINT landed{now.left, now.top};
  ASSERT_TRUE(QTest::qWaitFor([&] { return Kept() == landed; }, framedshell::kFramedLimitMs))
      << "kept " << Text(Kept()) << ", dragged to " << Text(landed);
  // A camera set made while this one is open.
  frame_->ShowChangeModeBar(TRUE, FALSE);
  EXPECT_EQ(Settled([&] { return BarProblem(At(landed)); }), "");
  // Another frame hides it; the user moves the main window; a camera set shows it again.
  MoveMain(RECT{main.left + 200, main.top + 120, main.left + 900, main.top + 620});
  ShowBarAgain(TRUE);
  EXPECT_EQ(Settled([&] { return BarProblem(At(landed)); }), "");
  Maximize();
  ShowBarAgain();
  EXPECT_EQ(Settled([&] { return BarProblem(At(landed)); }), "");
  EXPECT_EQ(Text(Kept()), Text(landed));
}

// Real starts on a camera set, the settings kept by the last run.
class ModeBarAtStartFrames : public StartupFixture {
 protected:
  void SetUp() override {
    ZUF_REQUIRE_FRAMED_DISPLAY();
    work_ = WorkArea();
    modal_.workArea = work_;
    set_ = zuftest::TempFolder() + "/frames/set.zuk";
    std::filesystem::create_directories(zuftest::TempFolder() + "/frames");
    CZUFEditorDoc maker;
    ASSERT_TRUE(maker.NewDSCFrame(0));
    ASSERT_TRUE(maker.OnSaveDocument(fs::FromNativePath(set_)));
    QuietStart(false);
    Store("ShowChangeModeWindow", 1);
  }
  static void StoreMain(const RECT& r, bool maximized) {
    Store("MainWindowX", r.left);
    Store("MainWindowY", r.top);
    Store("MainWindowW", r.right - r.left);
    Store("MainWindowH", r.bottom - r.top);
    Store("MainWindowMaximize", maximized ? 1 : 0);
  }
  static RECT StoredMain() {
    const LONG x = Stored("MainWindowX"), y = Stored("MainWindowY");
    return RECT{x, y, x + Stored("MainWindowW"), y + Stored("MainWindowH")};
  }
  static POINT StoredBar() { return POINT{Stored("ChangeModeWindowX"), Stored("ChangeModeWindowY")}; }

  // One run of the program on the camera set: started, its windows settled, during(frame) run,
  // ended as the user ends it.
  void Run(const std::function<void(CMainFrame*)>& during) {
    StartupApp app;
    app.programFolder = app_.programFolder;
    SetZUFEditorApp(&app);
    app.SetCommandLine({set_});
    ASSERT_TRUE(app.InitInstance());
    CMainFrame* frame = app.GetMainWindow();
    ASSERT_NE(frame, nullptr);
    ASSERT_TRUE(app.GetActiveDocument() && app.GetActiveDocument()->IsDSCFrame());
    QWidget* bar = frame->GetChangeModeBar()->GetDockingFrame();
    ASSERT_TRUE(QTest::qWaitFor([&] { return IsFramed(bar) && IsFramed(frame); }, framedshell::kFramedLimitMs));
    during(frame);
    app.ExitInstance();
    SetZUFEditorApp(&app_);
  }
  // "" once the bar stands at want, whole and above the main window.
  std::string BarAt(CMainFrame* frame, POINT want) {
    QWidget* bar = frame->GetChangeModeBar()->GetDockingFrame();
    return Settled([&]() -> std::string {
      std::string whole = WholeProblem(bar, *frame->GetChangeModeBar(), work_);
      if (!whole.empty()) return whole;
      const RECT place = OuterOf(*bar);
      if (place.left != want.x || place.top != want.y)
        return "the bar stands at " + Text(place) + ", not at " + Text(want);
      return ShownOnTop(bar) ? "" : "the bar is hidden behind a window";
    });
  }

  RECT work_{};
  std::string set_;
};

// The main window maximized, as many users edit: the bar opens at its kept place over it, and
// the place is kept as it was.
TEST_F(ModeBarAtStartFrames, AMaximizedMainWindowLeavesTheKeptPlace) {
  StoreMain(RECT{work_.left + 40, work_.top + 40, work_.left + 640, work_.top + 480}, true);
  const POINT kept{work_.left + 333, work_.top + 222};
  Store("ChangeModeWindowX", kept.x);
  Store("ChangeModeWindowY", kept.y);
  Run([&](CMainFrame* frame) {
    EXPECT_TRUE(frame->isMaximized());
    EXPECT_EQ(BarAt(frame, kept), "");
  });
  EXPECT_EQ(Text(StoredBar()), Text(kept));
  EXPECT_EQ(Stored("MainWindowMaximize"), 1);
}

// Restart after restart, the main window's rectangle and the bar's kept place come back exactly
// and are written back unchanged; a place the user drags the bar to is the next run's.
TEST_F(ModeBarAtStartFrames, KeptPlacesComeBackExactlyRestartAfterRestart) {
  const RECT main{work_.left + 4, work_.top + 620, work_.left + 604, work_.top + 1020};
  const POINT kept{work_.left + 700, work_.top + 90};
  StoreMain(main, false);
  Store("ChangeModeWindowX", kept.x);
  Store("ChangeModeWindowY", kept.y);
  for (int run = 1; run <= 3; ++run) {
    SCOPED_TRACE("run " + std::to_string(run));
    Run([&](CMainFrame* frame) {
      // On the screen as exactly as the scale lets it be told (a fractional one loses a
      // pixel); what is stored must be exact.
      const LONG slack = PlacementSlack(frame);
      const auto near = [slack](LONG a, LONG b) { return std::abs(a - b) <= slack; };
      EXPECT_TRUE(QTest::qWaitFor([&] {
        const RECT now = OuterOf(*frame);
        return near(now.left, main.left) && near(now.top, main.top) && near(now.right, main.right) &&
               near(now.bottom, main.bottom);
      }, framedshell::kFramedLimitMs)) << "the main window stands at " << Text(OuterOf(*frame));
      EXPECT_EQ(BarAt(frame, kept), "");
    });
    EXPECT_EQ(Text(StoredMain()), Text(main));
    EXPECT_EQ(Text(StoredBar()), Text(kept));
  }
  // The user drags the bar under the main window's top; the next run opens it there.
  POINT dragged{};
  Run([&](CMainFrame* frame) {
    QWidget* bar = frame->GetChangeModeBar()->GetDockingFrame();
    WaitForPlacing(bar);
    bar->windowHandle()->setFramePosition(QPoint(main.left + 101, main.top + 57));
    ASSERT_TRUE(QTest::qWaitFor([&] {
      const RECT now = OuterOf(*bar);
      dragged = POINT{now.left, now.top};
      return std::abs(now.left - (main.left + 101)) <= 1 && GetZUFEditorApp()->GetChangeModeWindowPos() == dragged;
    }, framedshell::kFramedLimitMs)) << "the bar stands at " << Text(OuterOf(*bar));
  });
  EXPECT_EQ(Text(StoredBar()), Text(dragged));
  Run([&](CMainFrame* frame) { EXPECT_EQ(BarAt(frame, dragged), ""); });
  EXPECT_EQ(Text(StoredBar()), Text(dragged));
  EXPECT_EQ(Text(StoredMain()), Text(main));
}

// A camera set made while one is open (the wizard's road ends in NewDSCFrame) places the shown
// bar by the same rule: with nothing kept, off a main window the user moved under it (over its
// menu bar), and still not kept; at a place the user dragged it to, left there.
TEST_F(ModeBarAtStartFrames, ACameraSetMadeFromACameraSetPlacesTheBarByTheSameRule) {
  StoreMain(RECT{work_.left + 30, work_.top + 30, work_.left + 730, work_.top + 530}, false);
  Run([&](CMainFrame* frame) {
    QWidget* bar = frame->GetChangeModeBar()->GetDockingFrame();
    const auto beside = [&]() -> std::string {
      std::string whole = WholeProblem(bar, *frame->GetChangeModeBar(), work_);
      if (!whole.empty()) return whole;
      const RECT place = OuterOf(*bar);
      const RECT main = OuterOf(*frame);
      // Below or above it: the start frames the main window while the bar is placed, so the
      // bar may stand a frame's height lower than the main window's final bottom.
      if (Overlap(place, main) || (place.top < main.bottom && place.bottom > main.top))
        return "the bar " + Text(place) + " is not beside the main window " + Text(main);
      return ShownOnTop(bar) ? "" : "the bar is hidden behind a window";
    };
    ASSERT_EQ(Settled(beside), "");
    const RECT first = OuterOf(*bar);
    // The user moves the main window down so that its menu bar lies under the bar.
    const RECT moved{first.left, first.top - 10, first.left + 700, first.top - 10 + 500};
    SetWindowOuterRect(frame, moved);
    ASSERT_TRUE(QTest::qWaitFor([&] { return Overlap(first, OuterOf(*frame)); }, framedshell::kFramedLimitMs));
    frame->activateWindow();
    CZUFEditorDoc* doc = GetZUFEditorApp()->GetActiveDocument();
    ASSERT_NE(doc, nullptr);
    ASSERT_TRUE(doc->NewDSCFrame(0));
    EXPECT_EQ(Settled(beside), "");
    EXPECT_EQ(Text(GetZUFEditorApp()->GetChangeModeWindowPos()), Text(POINT{kNo, kNo}));
    // Dragged by the user, the bar stays where it was put when the next camera set is made.
    const POINT to{moved.left + 120, moved.top + 40};
    WaitForPlacing(bar);
    bar->windowHandle()->setFramePosition(QPoint(to.x, to.y));
    POINT landed{};
    ASSERT_TRUE(QTest::qWaitFor([&] {
      const RECT now = OuterOf(*bar);
      landed = POINT{now.left, now.top};
      return std::abs(now.left - to.x) <= 1 && std::abs(now.top - to.y) <= 1 &&
             GetZUFEditorApp()->GetChangeModeWindowPos() == landed;
    }, framedshell::kFramedLimitMs)) << "the bar stands at " << Text(OuterOf(*bar));
    ASSERT_TRUE(doc->NewDSCFrame(1));
    EXPECT_EQ(BarAt(frame, landed), "");
  });
}

}  // namespace
