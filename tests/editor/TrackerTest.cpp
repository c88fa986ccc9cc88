// The rectangle tracker: its drag rules fed directly (a table of named cases), its handles, and
// the modal loop driven by real mouse and key events.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include <QApplication>
#include <QTest>
#include <QTimer>
#include <QWidget>

#include "dialogs/WidgetWindow.h"
#include "picture/Tracker.h"
#include "picture/TrackerCore.h"
#include "platform/Geometry.h"

namespace {

// An owner that records what the tracker tells it, answering the drawing message as told.
class RecordingOwner : public Window {
 public:
  // Both messages carry pointers squeezed into the integer parameters, readable only during the
  // call. For a drawing, wParam is the draw record. For a change, wParam is the previous rectangle
  // and lParam the tracker. The texts built here are compared letter by letter with the tables
  // below, so a changed format breaks those expectations.
  LRESULT SendMessage(UINT message, WPARAM wParam, LPARAM lParam) override {
    if (message == WM_TRACKER_DRAW) {
      const auto* record = reinterpret_cast<const TrackerDrawRecord*>(wParam);
      // The record itself is not asked whether this is an erase. The flag is read from the tracker
      // while the message runs, so an owner whose tracker field is null logs plain "draw".
      log.push_back("draw" + std::string(tracker && tracker->m_bErase ? "-erase" : "") +
                    Rect(*record->rect));
      // Zero tells the tracker that the owner drew the rectangle itself; a nonzero answer makes it
      // use its default drawing, which then shows up on the canvas.
      return drawAnswer;
    }
    if (message == WM_TRACKER_CHANGED) {
      auto* t = reinterpret_cast<CTracker*>(lParam);
      // Logged before the callback runs, because the callback may empty this very rectangle and
      // the log should hold what the tracker sent.
      log.push_back("changed" + Rect(*reinterpret_cast<RECT*>(wParam)));
      if (onChanged) onChanged(t, reinterpret_cast<RECT*>(wParam));
    }
    return 0;
  }
  // Static, so that RecordingCanvas can write its rectangles in the same form without having an
  // owner.
  static std::string Rect(const RECT& r) {
    return "(" + std::to_string(r.left) + "," + std::to_string(r.top) + "," +
           std::to_string(r.right) + "," + std::to_string(r.bottom) + ")";
  }
  CTracker* tracker = nullptr;
  LRESULT drawAnswer = 0;
  // Called in the middle of a change message with pointers to live data: what it writes to the
  // tracker or to the previous rectangle affects the drawing that follows.
  std::function<void(CTracker*, RECT*)> onChanged;
  std::vector<std::string> log;
};

// The default drawing surface: what was shown, in order ("none" when removed).
class RecordingCanvas : public TrackerCanvas {
 public:
  void ShowDragRect(const RECT* rect) override {
    shown.push_back(rect ? RecordingOwner::Rect(*rect) : "none");
  }
  std::vector<std::string> shown;
};

// An owner of the tracker as Track and TrackRubberBand make it.
class OwnedTracker : public CTracker {
 public:
  // Needed because the tests build a CTrackerCore directly, without going through Track or
  // TrackRubberBand.
  void SetOwner(Window* owner) { m_pOwner = owner; }
};

// Right and Esc stay separate names so that a table row says which input it means, although
// RunDrag sends both to OnCancel. Force is no input event: it sets the tracker's flag between two
// moves.
enum class Step { Move, Up, Right, Esc, Force };
struct Input {
  Step step;
  // Used by Move and Up; the other steps leave it at (0,0) and RunDrag does not read it for them.
  POINT at{};
};

struct Outcome {
  BOOL changed;
  RECT rect;
  std::vector<std::string> log;
  std::vector<std::string> shown;
};

// One drag of the bottom-right handle of (10,10,50,50) pressed at (50,50).
Outcome RunDrag(const std::vector<Input>& inputs, LRESULT drawAnswer, int handle = CTracker::hitBottomRight,
                POINT press = {50, 50}, bool honourForce = true) {
  // The canvas, owner and tracker are declared before the core that points to them, so they
  // outlive it. The rectangle is set before the core is made, since the drag starts from it.
  OwnedTracker tracker;
  RecordingOwner owner;
  RecordingCanvas canvas;
  owner.tracker = &tracker;
  owner.drawAnswer = drawAnswer;
  tracker.SetOwner(&owner);
  tracker.m_rect = RECT{10, 10, 50, 50};
  CTrackerCore core(&tracker, handle, press, &owner, nullptr, &canvas, honourForce);
  for (const Input& in : inputs) {
    // A release or a cancel ends the drag, and steps listed after it are not fed in.
    if (core.Ended()) break;
    switch (in.step) {
      case Step::Move: core.OnMouse(in.at, false); break;
      case Step::Up: core.OnMouse(in.at, true); break;
      case Step::Right:
      case Step::Esc: core.OnCancel(); break;
      case Step::Force: tracker.SetForceRedraw(TRUE); break;
    }
  }
  // Finish comes before the outcome is put together, so the rectangle and both logs are those of
  // the completed drag.
  const BOOL changed = core.Finish();
  return Outcome{changed, tracker.m_rect, owner.log, canvas.shown};
}

// A change message carries the rectangle before the step, the drawing after it the new one. Moving
// from (50,50) to (70,80) thus logs "changed(10,10,50,50)" and then "draw(10,10,70,80)". A second
// move first erases what was drawn, reports (10,10,70,80) as the previous rectangle and draws the
// next.
TEST(TrackerTest, DragRulesTable) {
  const struct {
    const char* why;
    std::vector<Input> inputs;
    LRESULT drawAnswer;
    BOOL changed;
    RECT rect;
    std::vector<std::string> log;
  } cases[] = {
      {"Esc during a drag restores the rectangle",
       {{Step::Move, {70, 80}}, {Step::Esc}},
       0,
       FALSE,
       {10, 10, 50, 50},
       {"changed(10,10,50,50)", "draw(10,10,70,80)", "draw-erase(10,10,70,80)"}},
      {"the right button restores it too",
       {{Step::Move, {70, 80}}, {Step::Move, {90, 90}}, {Step::Right}},
       0,
       FALSE,
       {10, 10, 50, 50},
       {"changed(10,10,50,50)", "draw(10,10,70,80)", "draw-erase(10,10,70,80)",
        "changed(10,10,70,80)", "draw(10,10,90,90)", "draw-erase(10,10,90,90)"}},
      {"a release at the press sends one change and nothing is drawn",
       {{Step::Up, {50, 50}}},
       0,
       FALSE,
       {10, 10, 50, 50},
       {"changed(10,10,50,50)"}},
      {"a move that changes nothing is not reported; a release never drawn keeps the rectangle",
       {{Step::Move, {50, 50}}, {Step::Up, {60, 60}}},
       0,
       FALSE,
       {10, 10, 50, 50},
       {"changed(10,10,50,50)"}},
      {"move then release: erase, change, no redraw after the release",
       {{Step::Move, {70, 80}}, {Step::Up, {70, 80}}},
       0,
       TRUE,
       {10, 10, 70, 80},
       {"changed(10,10,50,50)", "draw(10,10,70,80)", "draw-erase(10,10,70,80)",
        "changed(10,10,70,80)"}},
      {"the force flag redraws an unchanged move",
       {{Step::Move, {70, 80}}, {Step::Force}, {Step::Move, {70, 80}}, {Step::Esc}},
       0,
       FALSE,
       {10, 10, 50, 50},
       {"changed(10,10,50,50)", "draw(10,10,70,80)", "draw-erase(10,10,70,80)",
        "changed(10,10,70,80)", "draw(10,10,70,80)", "draw-erase(10,10,70,80)"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.why);
    // With the default handle and press, the press lies exactly on the corner (50,50), so the
    // dragged corner equals the pointer position in each row.
    const Outcome out = RunDrag(c.inputs, c.drawAnswer);
    EXPECT_EQ(out.changed, c.changed);
    EXPECT_EQ(out.rect, c.rect);
    EXPECT_EQ(out.log, c.log);
    // The owner drew everything itself: the tracker drew nothing of its own.
    EXPECT_TRUE(out.shown.empty());
  }
}

// The same steps as the last row of the table above, but with honourForce false: the second move
// to (70,80) adds no change and no drawing, and only the erase of the cancel follows.
TEST(TrackerTest, PlainDragOfTrackDoesNotLookAtTheForceFlag) {
  const Outcome out = RunDrag({{Step::Move, {70, 80}}, {Step::Force}, {Step::Move, {70, 80}}, {Step::Esc}},
                              0, CTracker::hitBottomRight, POINT{50, 50}, false);
  EXPECT_EQ(out.log, (std::vector<std::string>{"changed(10,10,50,50)", "draw(10,10,70,80)",
                                               "draw-erase(10,10,70,80)"}));
}

// With the answer 1 the owner still gets its messages, but the canvas does the showing. Two moves
// give two rectangles with no "none" between them; the release adds the single "none".
TEST(TrackerTest, OwnerAnsweringNonzeroGetsTheDefaultDragRectangle) {
  const Outcome out = RunDrag({{Step::Move, {70, 80}}, {Step::Move, {90, 95}}, {Step::Up, {90, 95}}}, 1);
  // Shown at each position; the erase before a move is left to the next drawing; the final
  // erase takes it away.
  EXPECT_EQ(out.shown, (std::vector<std::string>{"(10,10,70,80)", "(10,10,90,95)", "none"}));
  EXPECT_EQ(out.rect, (RECT{10, 10, 90, 95}));
  EXPECT_TRUE(out.changed);
}

// The left edge stays at 10 and the right one goes to 0, the bottom to 5, so the raw rectangle is
// (10,10,0,5). The canvas receives it with its sides swapped into order: (0,5,10,10).
TEST(TrackerTest, WithoutOwnerTheDefaultIsDrawnNormalized) {
  CTracker tracker;
  RecordingCanvas canvas;
  tracker.m_rect = RECT{10, 10, 50, 50};
  tracker.m_bAllowInvert = TRUE;
  CTrackerCore core(&tracker, CTracker::hitBottomRight, POINT{50, 50}, nullptr, nullptr, &canvas);
  core.OnMouse(POINT{0, 5}, false);  // the corner passes the opposite one: inverted
  core.OnCancel();
  EXPECT_EQ(canvas.shown, (std::vector<std::string>{"(0,5,10,10)", "none"}));
  EXPECT_FALSE(core.Finish());
}

TEST(TrackerTest, OwnerMayMoveTheRectangleAndEmptyThePreviousOne) {
  // An autoscrolling owner moves the anchor and empties the previous rectangle: the tracker
  // draws the moved rectangle although the mouse step alone was drawn already.
  OwnedTracker tracker;
  RecordingOwner owner;
  owner.tracker = &tracker;
  // The left side goes from 10 to 13 inside the message, so the drawing after it must show
  // (13,10,60,60) and not the (10,10,60,60) of the mouse step.
  owner.onChanged = [](CTracker* t, RECT* previous) {
    t->m_rect.left += 3;
    SetRectEmpty(previous);
  };
  tracker.SetOwner(&owner);
  tracker.m_rect = RECT{10, 10, 50, 50};
  CTrackerCore core(&tracker, CTracker::hitBottomRight, POINT{50, 50}, &owner, nullptr, nullptr);
  core.OnMouse(POINT{60, 60}, false);
  EXPECT_EQ(owner.log, (std::vector<std::string>{"changed(10,10,50,50)", "draw(13,10,60,60)"}));
  // The callback wrote through the pointer into the stored previous rectangle itself, so the
  // emptying is still visible after the move.
  EXPECT_EQ(tracker.GetPreviousRect(), RECT{});
}

// The pointer goes from (30,30) to (40,25), a shift of +10 and -5. Both corners take it, so
// (10,10,50,50) becomes (20,5,60,45) and keeps its 40 by 40 size.
TEST(TrackerTest, MiddleHandleMovesTheWholeRectangle) {
  const Outcome out = RunDrag({{Step::Move, {40, 25}}, {Step::Up, {40, 25}}}, 0, CTracker::hitMiddle,
                              POINT{30, 30});
  EXPECT_EQ(out.rect, (RECT{20, 5, 60, 45}));
  EXPECT_TRUE(out.changed);
}

TEST(TrackerTest, ConstructionAndHandles) {
  CTracker tracker;
  EXPECT_EQ(tracker.m_nStyle, static_cast<UINT>(CTracker::solidLine));
  EXPECT_EQ(tracker.GetHandleSize(), 10);
  EXPECT_EQ(tracker.m_sizeMin, (SIZE{0, 0}));
  EXPECT_EQ(tracker.m_rect, RECT{});
  EXPECT_EQ(tracker.GetOwner(), nullptr);
  EXPECT_FALSE(tracker.GetForceRedraw());

  // With a handle size of 10 the corner handles lie inside the rectangle: the right ones cover x
  // 190 to 199. The right and bottom sides are exclusive, so x 199 is still a hit and x 200 is
  // outside.
  tracker.m_rect = RECT{100, 100, 200, 200};
  const struct {
    const char* why;
    POINT at;
    int hit;
  } cases[] = {
      {"top-left corner", {100, 100}, CTracker::hitTopLeft},
      {"top-right corner", {199, 105}, CTracker::hitTopRight},
      {"bottom-right corner", {195, 195}, CTracker::hitBottomRight},
      {"bottom-left corner", {100, 199}, CTracker::hitBottomLeft},
      {"top edge", {150, 102}, CTracker::hitTop},
      {"right edge", {198, 150}, CTracker::hitRight},
      {"bottom edge", {150, 199}, CTracker::hitBottom},
      {"left edge", {101, 150}, CTracker::hitLeft},
      {"inside", {150, 150}, CTracker::hitMiddle},
      {"outside", {99, 150}, CTracker::hitNothing},
      {"right edge is outside", {200, 150}, CTracker::hitNothing},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.why);
    EXPECT_EQ(tracker.HitTestHandles(c.at), c.hit);
  }
  // A side shorter than three handles offers no edge handle on it.
  tracker.m_rect = RECT{0, 0, 25, 100};
  // The width 25 is below 3 * 10, so a press at the middle of the top edge counts as the inside.
  // The height 100 is enough, so the left edge keeps its handle.
  EXPECT_EQ(tracker.HitTestHandles(POINT{12, 2}), CTracker::hitMiddle);
  EXPECT_EQ(tracker.HitTestHandles(POINT{2, 50}), CTracker::hitLeft);
}

TEST(TrackerTest, AdjustRectStopsAtTheMinimumWithoutInvert) {
  CTracker tracker;
  tracker.m_sizeMin = SIZE{5, 5};
  RECT r{10, 10, 2, 60};
  // The right side 2 lies left of the left side 10, as after dragging the corner past the opposite
  // one. Without inverting, the right side is put at 10 + 5 = 15; the height of 50 needs no
  // correction.
  tracker.m_rect = r;
  tracker.AdjustRect(CTracker::hitBottomRight, &r);
  EXPECT_EQ(r, (RECT{10, 10, 15, 60}));
  tracker.m_bAllowInvert = TRUE;
  // A fresh copy, since the first call has already changed r. With inverting allowed, the same
  // rectangle must come back untouched.
  RECT inverted{10, 10, 2, 60};
  tracker.AdjustRect(CTracker::hitBottomRight, &inverted);
  EXPECT_EQ(inverted, (RECT{10, 10, 2, 60}));
}

// A widget that is the tracker's window and its owner.
class TrackedWidget : public QWidget, public Window {
 public:
  // Answering 0 to the drawing message makes the widget the one that draws. Erases arrive as
  // drawing messages too and count in draws.
  LRESULT SendMessage(UINT message, WPARAM wParam, LPARAM) override {
    if (message == WM_TRACKER_CHANGED) ++changes;
    if (message == WM_TRACKER_DRAW) {
      ++draws;
      last = *reinterpret_cast<const TrackerDrawRecord*>(wParam)->rect;
    }
    return 0;
  }
  RECT GetClientRect() const override { return WidgetClientRect(this); }
  POINT GetClientOrigin() const override { return WidgetClientOrigin(this); }
  int changes = 0;
  int draws = 0;
  RECT last{};
};

TEST(TrackerTest, NestedLoopFollowsTheMouseUntilTheRelease) {
  TrackedWidget widget;
  widget.resize(300, 300);
  widget.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&widget));
  CTracker tracker;
  bool grabbedDuringLoop = false;
  // The tracking call below blocks in its own event loop, so the input is queued first and runs
  // once that loop turns. Without the final release the call would not come back.
  QTimer::singleShot(0, &widget, [&] {
    grabbedDuringLoop = QWidget::mouseGrabber() == &widget;
    QTest::mouseMove(&widget, QPoint(80, 60));
    QTest::mouseMove(&widget, QPoint(120, 90));
    QTest::mouseRelease(&widget, Qt::LeftButton, Qt::NoModifier, QPoint(120, 90));
  });
  const BOOL changed = tracker.TrackRubberBand(&widget, POINT{20, 30}, TRUE);
  EXPECT_TRUE(grabbedDuringLoop);
  EXPECT_TRUE(changed);
  EXPECT_EQ(tracker.m_rect, (RECT{20, 30, 120, 90}));
  EXPECT_EQ(tracker.GetOwner(), &widget);
  EXPECT_EQ(widget.changes, 3);  // two moves and the release
  // A lower bound only: each of the two moves is drawn, and the erases between them raise the
  // count further.
  EXPECT_GE(widget.draws, 2);
  EXPECT_EQ(QWidget::mouseGrabber(), nullptr);  // the grab ends with the loop

  // Esc ends the next drag with the rectangle as it was.
  QTimer::singleShot(0, &widget, [&] {
    // Moves the corner away first, so that the unchanged rectangle after Esc proves a restore and
    // not merely a drag that did nothing.
    QTest::mouseMove(&widget, QPoint(200, 200));
    QTest::keyClick(&widget, Qt::Key_Escape);
  });
  EXPECT_FALSE(tracker.TrackHandle(CTracker::hitBottomRight, &widget, POINT{120, 90}, nullptr));
  EXPECT_EQ(tracker.m_rect, (RECT{20, 30, 120, 90}));

  // Track moves what lies under the press: here the inside, the whole rectangle.
  QTimer::singleShot(0, &widget, [&] {
    QTest::mouseMove(&widget, QPoint(70, 60));
    QTest::mouseMove(&widget, QPoint(80, 50));
    QTest::mouseRelease(&widget, Qt::LeftButton, Qt::NoModifier, QPoint(80, 50));
  });
  // The press (60,50) is inside (20,30,120,90) and the release is at (80,50), so the whole
  // rectangle moves by +20 and 0. The detour over (70,60) leaves no trace in the result.
  EXPECT_TRUE(tracker.Track(&widget, POINT{60, 50}));
  EXPECT_EQ(tracker.m_rect, (RECT{40, 30, 140, 90}));
  // No input is queued for this call: it has to return without entering the loop, or the test
  // would hang.
  EXPECT_FALSE(tracker.Track(&widget, POINT{250, 250}));  // nothing under the press
}

TEST(TrackerTest, HeldGrabGivesFalseAtOnce) {
  TrackedWidget widget;
  QWidget other;
  widget.resize(100, 100);
  other.resize(100, 100);
  widget.show();
  other.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&other));
  // A widget must be visible to grab the mouse, hence the show and the wait above.
  other.grabMouse();
  ASSERT_EQ(QWidget::mouseGrabber(), &other);
  CTracker tracker;
  tracker.m_rect = RECT{10, 10, 50, 50};
  // With the grab held elsewhere the drag is refused before it starts: no event is queued here to
  // end a loop, the rectangle stays and the owner hears nothing.
  EXPECT_FALSE(tracker.TrackHandle(CTracker::hitBottomRight, &widget, POINT{50, 50}, nullptr));
  EXPECT_EQ(tracker.m_rect, (RECT{10, 10, 50, 50}));
  EXPECT_EQ(widget.changes + widget.draws, 0);
  // The grab belongs to the whole application, so it is given back before the next test.
  other.releaseMouse();
}

}  // namespace
