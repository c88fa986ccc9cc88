// The picture editors under a window manager that frames them with a title bar and borders,
// whose size the window system knows only once it has framed the window: opened and cancelled
// again and again, each comes back at the outer rectangle it stored, frame included, and stores
// that same rectangle again; a stored rectangle reaching past the work area, or smaller than
// the editor can be, is pulled inside once and then stays where it was pulled.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include <QTest>
#include <QTimer>
#include <QWindow>

#include "app/ActiveDocument.h"
#include "app/ZUFEditorApp.h"
#include "app/ZUFEditorAppInstance.h"
#include "app/ZUFEditorDoc.h"
#include "dialogs/WidgetWindow.h"
#include "layout/BackgroundImageFrameItem.h"
#include "layout/InsertImageFrameItem.h"
#include "picture/PictureRangeDialog.h"
#include "picture/PictureTransparencyDialog.h"
#include "platform/Fs.h"
#include "tests/framed/FramedShell.h"
#include "tests/layout/PictureTestSupport.h"

using picturetest::WriteJpeg;

namespace {

using framedshell::kFramedLimitMs;
using framedshell::OuterOf;

// This only ends a window that never reaches its place.
constexpr int kSettleLimitMs = 10000;

std::string Text(const RECT& r) {
  return "(" + std::to_string(r.left) + ", " + std::to_string(r.top) + ") " +
         std::to_string(r.right - r.left) + " x " + std::to_string(r.bottom - r.top);
}

// One open of an editor, cancelled once it is framed and has settled.
struct Seen {
  bool framed = false;
  bool settled = false;  // stood still where wanted, with the settings holding its rectangle
  RECT outer{};     // where it stood, frame included
  RECT stored{};    // what was stored after the close
  int result = 0;
};

// An editor's dialog and its stored window rectangle.
struct Editor {
  const char* name;
  std::function<Seen(const RECT* want)> open;
  std::function<RECT()> stored;
  std::function<void(const RECT&)> store;
};

// Opens the dialog on item and waits until the window manager has framed it and the settings
// hold the rectangle it stands at (at want, when given); then cancels it.
template <class Dialog>
Seen OpenAndCancel(CLayoutItem* item, const RECT* want, const std::function<RECT()>& stored) {
  Dialog dialog;
  Seen seen;
  QTimer::singleShot(0, &dialog, [&] {
    const QWindow* window = dialog.windowHandle();
    const auto framed = [window] {
      return window && window->isExposed() && !window->frameMargins().isNull();
    };
    seen.framed = QTest::qWaitFor(framed, kFramedLimitMs);
    if (seen.framed) {
      seen.settled = QTest::qWaitFor([&] {
        const RECT outer = OuterOf(dialog);
        return framed() && stored() == outer && (!want || outer == *want);
      }, kSettleLimitMs);
      seen.outer = OuterOf(dialog);
    }
    dialog.EndDialog(IDCANCEL);
  });
  seen.result = dialog.DoModal(item);
  seen.stored = stored();
  return seen;
}

// The shell of FramedShell, and a photo frame and a background picture to edit.
class PictureEditorFrames : public FramedShell {
 protected:
  void SetUp() override {
    FramedShell::SetUp();
    if (IsSkipped()) return;
    photo_ = std::make_unique<CInsertImageFrameItem>();
    ASSERT_EQ(photo_->LoadImageFile(WriteJpeg("photo.jpg", 800, 600)), 0);
    background_ = std::make_unique<CBackgroundImageFrameItem>();
    ASSERT_EQ(background_->LoadImageFile(WriteJpeg("background.jpg", 600, 400)), 0);
  }

  Editor RangeEditor() {
    CZUFEditorApp* app = app_.get();
    auto stored = [app] { return app->GetRangeWindowRect(); };
    return {"picture range editor",
            [this, stored](const RECT* want) {
              return OpenAndCancel<CPictureRangeDialog>(photo_.get(), want, stored);
            },
            stored, [app](const RECT& r) { app->SetRangeWindowRect(&r); }};
  }
  Editor TransparencyEditor() {
    CZUFEditorApp* app = app_.get();
    auto stored = [app] { return app->GetTransparentWindowRect(); };
    return {"transparency editor",
            [this, stored](const RECT* want) {
              return OpenAndCancel<CPictureTransparencyDialog>(background_.get(), want, stored);
            },
            stored, [app](const RECT& r) { app->SetTransparentWindowRect(&r); }};
  }

  // Opens and cancels the editor, first with nothing stored, then from stored rectangles
  // inside the work area, on its bottom-right corner, partly before its top-left corner and
  // too small: every open after the first stands at the same outer rectangle and stores it.
  void ExpectSamePlaceOnEveryOpen(const Editor& editor) {
    SCOPED_TRACE(editor.name);
    const RECT work = modal_->workArea;
    const Seen first = editor.open(nullptr);
    ASSERT_TRUE(first.framed) << "the window manager did not frame the editor";
    ASSERT_EQ(first.result, IDCANCEL);
    EXPECT_EQ(first.stored, first.outer) << "the first close stored " << Text(first.stored)
                                         << ", not " << Text(first.outer) << " where it stood";
    // The first open has the editor's smallest size.
    const LONG leastW = first.outer.right - first.outer.left;
    const LONG leastH = first.outer.bottom - first.outer.top;
    const LONG w = leastW + 40;
    const LONG h = leastH + 30;
    ASSERT_LE(w, work.right - work.left);
    ASSERT_LE(h, work.bottom - work.top);
    const struct {
      const char* why;
      RECT stored;
      RECT placed;
    } cases[] = {
        {"where the first close left it", first.stored, first.stored},
        {"inside the work area",
         {work.left + 100, work.top + 80, work.left + 100 + w, work.top + 80 + h},
         {work.left + 100, work.top + 80, work.left + 100 + w, work.top + 80 + h}},
        {"on the work area's bottom-right corner",
         {work.right - w, work.bottom - h, work.right, work.bottom},
         {work.right - w, work.bottom - h, work.right, work.bottom}},
        {"partly before the work area's top-left corner",
         {work.left - 30, work.top - 20, work.left - 30 + w, work.top - 20 + h},
         {work.left, work.top, work.left + w, work.top + h}},
        {"smaller than the editor can be, on the bottom-right corner",
         {work.right - 100, work.bottom - 80, work.right, work.bottom},
         {work.right - leastW, work.bottom - leastH, work.right, work.bottom}},
    };
    for (const auto& c : cases) {
      SCOPED_TRACE(c.why);
      editor.store(c.stored);
      for (int round = 1; round <= 3; ++round) {
        SCOPED_TRACE("open " + std::to_string(round));
        const Seen seen = editor.open(&c.placed);
        ASSERT_TRUE(seen.framed) << "the window manager did not frame the editor";
        EXPECT_EQ(seen.result, IDCANCEL);
        EXPECT_EQ(seen.outer, c.placed) << "stood at " << Text(seen.outer) << " instead of "
                                        << Text(c.placed);
        EXPECT_EQ(seen.stored, c.placed) << "stored " << Text(seen.stored) << " instead of "
                                         << Text(c.placed);
        // One wrong open makes the next ones wrong too.
        if (!seen.settled) break;
      }
    }
  }

 private:
  std::unique_ptr<CInsertImageFrameItem> photo_;
  std::unique_ptr<CBackgroundImageFrameItem> background_;
};

TEST_F(PictureEditorFrames, RangeEditorComesBackAtItsStoredRectangle) {
  ExpectSamePlaceOnEveryOpen(RangeEditor());
}

TEST_F(PictureEditorFrames, TransparencyEditorComesBackAtItsStoredRectangle) {
  ExpectSamePlaceOnEveryOpen(TransparencyEditor());
}

}  // namespace
