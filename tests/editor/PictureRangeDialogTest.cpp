// The range editor on real widgets, headless: the modal entry and its refusals, the picture
// turned for display, the scroll bars and the strip render, the mouse tools with their cursors,
// the square rule and autoscroll through the tracker's loop, OK's size rule, the saved window
// rectangle and the zoom remembered for the same picture.
#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include <QAbstractButton>
#include <QApplication>
#include <QScrollBar>
#include <QTest>
#include <QTimer>

#include "app/ZUFEditorApp.h"
#include "app/ZUFEditorAppInstance.h"
#include "dialogs/ArtworkResources.h"
#include "dialogs/WidgetWindow.h"
#include "layout/LineItem.h"
#include "picture/PictureRangeDialog.h"
#include "picture/RangePictureView.h"
#include "platform/gdi/Bitmap.h"
#include "platform/Fs.h"
#include "tests/editor/ArtworkFixture.h"
#include "tests/editor/FakeDesktopServices.h"
#include "tests/foundation/FakeModalServices.h"
#include "tests/foundation/FakeFoundationServices.h"
#include "tests/layout/PictureTestSupport.h"

using picturetest::WriteJpeg;

namespace {

// The program's artwork, its localization file, an application object and a desktop whose work
// area the test sets, all installed for the test's lifetime.
class PictureRangeDialogTest : public ArtworkFixture {
 protected:
  // The application object is a member of the fixture, and only a plain pointer to it is
  // installed, so the destructor must take that pointer out again before app_ is destroyed.
  PictureRangeDialogTest() {
    SetZUFEditorApp(&app_);
    modal_.workArea = RECT{0, 0, 1920, 1040};
  }
  ~PictureRangeDialogTest() override { SetZUFEditorApp(nullptr); }

  // A photo frame showing a w x h picture of its own file.
  std::unique_ptr<CInsertImageFrameItem> Frame(const char* name, int w, int h) {
    // A new frame has only its sample pictures. Loading the file gives it the working copy that
    // the dialog reads, so every test that needs the editor to open starts here. The frame is
    // returned even when loading fails; the failure is then recorded under the file's name.
    auto frame = std::make_unique<CInsertImageFrameItem>();
    EXPECT_EQ(frame->LoadImageFile(WriteJpeg(name, w, h)), 0) << name;
    return frame;
  }

  // Runs the dialog on item; during runs once it is up and may end it; otherwise it is
  // cancelled afterwards.
  static int Run(CPictureRangeDialog& dialog, CLayoutItem* item,
                 const std::function<void(CPictureRangeDialog&)>& during) {
    // DoModal does not return while the dialog is up, so the test's steps are queued first and run
    // from its event loop. The dialog is the timer's context object, so a step still waiting is
    // dropped when the dialog is destroyed.
    QTimer::singleShot(0, &dialog, [&dialog, &during] {
      during(dialog);
      // A step that has already ended the dialog, for example by clicking OK, keeps its own
      // result. A failed ASSERT only leaves the step's lambda, so the dialog is still closed here
      // and the test cannot hang.
      if (dialog.isVisible()) dialog.EndDialog(IDCANCEL);
    });
    return dialog.DoModal(item);
  }

  // Mouse and wheel events go to the viewport and not to the scroll area itself, so positions in
  // these tests count from the top left of the viewport.
  static QWidget* Client(CPictureRangeDialog& dialog) { return dialog.GetView()->viewport(); }

  FakeModalServices modal_;
  CZUFEditorApp app_;
};

// Looks through all top-level widgets and not just the dialog under test, so a message window or a
// half-built dialog left on screen is found too.
bool AnyWindowShown() {
  for (QWidget* w : QApplication::topLevelWidgets())
    if (w->isVisible()) return true;
  return false;
}

// The two refusals differ: a null item gives 3, while the call without an argument gives 2. Both
// must come before any window is created.
TEST_F(PictureRangeDialogTest, WithoutItemNothingIsShown) {
  CPictureRangeDialog dialog;
  EXPECT_EQ(dialog.DoModal(nullptr), 3);
  EXPECT_FALSE(dialog.IsCreated());
  EXPECT_EQ(dialog.DoModal(), 2);
  EXPECT_FALSE(dialog.IsCreated());
  EXPECT_FALSE(AnyWindowShown());
}

TEST_F(PictureRangeDialogTest, ItemsWithoutAPhotoToCropGiveThreeAndShowNothing) {
  CBackgroundImageFrameItem background;
  ASSERT_EQ(background.LoadImageFile(WriteJpeg("back.jpg", 300, 200)), 0);
  CInsertImageFrameItem samples;  // sample pictures only: no working copy
  CLineItem line;
  const struct {
    const char* why;
    CLayoutItem* item;
  } cases[] = {
      {"a background picture", &background},
      {"a photo frame with its sample pictures", &samples},
      {"not a picture item", &line},
  };
  // Each case gets a fresh dialog, and the empty box list shows that these refusals are silent,
  // unlike the unreadable picture in the next test.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.why);
    CPictureRangeDialog dialog;
    EXPECT_EQ(dialog.DoModal(c.item), 3);
    EXPECT_FALSE(dialog.IsCreated());
    EXPECT_TRUE(modal_.boxes.empty());
  }
  EXPECT_FALSE(AnyWindowShown());
}

TEST_F(PictureRangeDialogTest, UnreadableWorkingCopyIsReportedAndEndsWithThree) {
  auto frame = Frame("lost.jpg", 300, 200);
  const RECT before = frame->GetUsedRange();
  // The working copy is spoiled only after the frame has loaded it. The frame itself therefore
  // still looks usable, and the failure first appears when the dialog reads the file.
  zuftest::WriteNativeFile(fs::ToNativePath(frame->GetWorkFilePath()), "not a picture");
  CPictureRangeDialog dialog;
  bool shown = false;
  // Records whether the dialog was visible when events were handled. If DoModal returns without
  // running a loop, the processEvents call below lets the timer fire, so shown is not false merely
  // because nobody looked.
  QTimer::singleShot(0, &dialog, [&] { shown = dialog.isVisible(); });
  EXPECT_EQ(dialog.DoModal(frame.get()), 3);
  QCoreApplication::processEvents();
  EXPECT_FALSE(shown);
  ASSERT_EQ(modal_.boxes.size(), 1u);
  EXPECT_EQ(modal_.boxes[0].textId, 24);
  EXPECT_EQ(frame->GetUsedRange(), before);
}

TEST_F(PictureRangeDialogTest, OpensOnThePictureWithIconButtonsAndTooltips) {
  auto frame = Frame("look.jpg", 800, 600);
  CPictureRangeDialog dialog;
  const int result = Run(dialog, frame.get(), [](CPictureRangeDialog& d) {
    ASSERT_NE(d.GetView(), nullptr);
    EXPECT_TRUE(d.IsInitialized());
    EXPECT_EQ(d.GetView()->GetPictureSize(), (SIZE{800, 600}));
    EXPECT_EQ(d.GetView()->GetDlgCtrlID(), 10000);
    EXPECT_EQ(d.IsDlgButtonChecked(1050), BST_CHECKED);
    EXPECT_EQ(d.GetMode(), 0);
    // The tooltips stand in the order of kModeIds: choose the used range, enlarge, reduce. The
    // buttons carry icons only, so the tooltip is the one place where this wording can be checked.
    const char* tips[] = {"使用範囲を指定", "拡大", "縮小"};
    for (int i = 0; i < 3; ++i) {
      auto* button = d.GetDlgItemAs<QAbstractButton>(CPictureRangeDialog::kModeIds[i]);
      ASSERT_NE(button, nullptr);
      EXPECT_EQ(button->toolTip().toStdString(), tips[i]);
      EXPECT_TRUE(button->text().isEmpty());
      EXPECT_FALSE(button->icon().isNull());
    }
    EXPECT_FALSE(d.windowIcon().isNull());
    EXPECT_EQ(d.GetDlgItemAs<QAbstractButton>(IDOK)->toolTip(), QString());
    // The view lies where "Draw Area" is, as wide as the client less its margins, and ends
    // 8 pixels above OK.
    const QWidget* area = d.GetDlgItemWidget(CPictureRangeDialog::kDrawAreaId);
    // "Draw Area" is a hidden placeholder: it supplies the position and side margin for the view
    // but is not seen itself.
    EXPECT_FALSE(area->isVisible());
    EXPECT_EQ(d.GetView()->pos(), area->pos());
    EXPECT_EQ(d.GetView()->width(), d.width() - 2 * area->x());
    // QRect::bottom() is the last row inside the rectangle, y + height - 1, so 1 is added to get
    // the edge before comparing it with the 8 pixel gap.
    EXPECT_EQ(d.GetView()->geometry().bottom() + 1, d.GetDlgItemWidget(IDOK)->y() - 8);
    // Mode buttons choose the tool.
    QTest::mouseClick(d.GetDlgItemAs<QAbstractButton>(1052), Qt::LeftButton);
    EXPECT_EQ(d.GetView()->GetMode(), 2);
    EXPECT_EQ(d.IsDlgButtonChecked(1050), BST_UNCHECKED);
  });
  EXPECT_EQ(result, IDCANCEL);
}

TEST_F(PictureRangeDialogTest, ResizingKeepsCancelsDistancesAndStoresTheWindow) {
  auto frame = Frame("size.jpg", 800, 600);
  CPictureRangeDialog dialog;
  Run(dialog, frame.get(), [](CPictureRangeDialog& d) {
    // The size at opening is also the minimum size, so the test takes it from the live dialog and
    // needs no fixed numbers, which would depend on font and style.
    const QSize first = d.size();
    EXPECT_EQ(d.GetMinTrackSize(), first);
    QWidget* ok = d.GetDlgItemWidget(IDOK);
    QWidget* cancel = d.GetDlgItemWidget(IDCANCEL);
    // right() and bottom() are one less than the true edge, but the same measure is taken before
    // and after resizing, so the offset cancels out.
    const int right = d.width() - cancel->geometry().right();
    const int bottom = d.height() - cancel->geometry().bottom();
    const int gap = cancel->x() - ok->geometry().right();
    d.resize(first.width() + 100, first.height() + 60);
    EXPECT_EQ(d.width() - cancel->geometry().right(), right);
    EXPECT_EQ(d.height() - cancel->geometry().bottom(), bottom);
    EXPECT_EQ(cancel->x() - ok->geometry().right(), gap);
    EXPECT_EQ(ok->y(), cancel->y());
    EXPECT_EQ(d.GetView()->geometry().bottom() + 1, ok->y() - 8);
    // The rectangle is compared while the dialog is still open: resizing alone must store it in
    // the application object, without waiting for OK or Cancel.
    EXPECT_EQ(GetZUFEditorApp()->GetRangeWindowRect(), WidgetWindowRect(&d));
    // Never below the first size.
    d.resize(50, 50);
    EXPECT_GE(d.width(), first.width());
    EXPECT_GE(d.height(), first.height());
  });
}

TEST_F(PictureRangeDialogTest, SavedWindowRectangleIsPulledIntoTheWorkArea) {
  auto frame = Frame("place.jpg", 800, 600);
  // This rectangle is 2000 wide and sticks out on both sides of the 1920 wide work area. Each side
  // is cut separately: left -50 becomes 0 and right 1950 becomes 1920, while top 10 and bottom 500
  // already fit and stay.
  const RECT saved{-50, 10, 1950, 500};
  app_.SetRangeWindowRect(&saved);
  CPictureRangeDialog dialog;
  RECT placed{};
  Run(dialog, frame.get(), [&](CPictureRangeDialog& d) { placed = WidgetWindowRect(&d); });
  EXPECT_EQ(placed, (RECT{0, 10, 1920, 500}));
  EXPECT_EQ(app_.GetRangeWindowRect(), (RECT{0, 10, 1920, 500}));
}

TEST_F(PictureRangeDialogTest, SamePictureReopensAtItsLastZoomAnotherFits) {
  auto frame = Frame("again.jpg", 800, 600);
  {
    // The inner block destroys the first dialog before the second is made, so the zoom can reach
    // the second one only through the application object, which keeps it together with the
    // picture's path.
    CPictureRangeDialog first;
    Run(first, frame.get(), [](CPictureRangeDialog& d) { d.GetView()->SetZoom(200, 0, 0); });
  }
  EXPECT_EQ(app_.GetRangeEditorZoom(), 200);
  EXPECT_EQ(app_.GetRangeEditorImagePath(), frame->GetImagePath());
  int zoom = 0;
  {
    CPictureRangeDialog second;
    Run(second, frame.get(), [&](CPictureRangeDialog& d) { zoom = d.GetView()->GetZoom(); });
  }
  EXPECT_EQ(zoom, 200);

  // The second picture has the same size as the first, so only its path tells them apart. The
  // remembered 200 must not be used for it.
  auto other = Frame("other.jpg", 800, 600);
  int fit = 0;
  QSize client;
  CPictureRangeDialog third;
  Run(third, other.get(), [&](CPictureRangeDialog& d) {
    zoom = d.GetView()->GetZoom();
    client = d.GetView()->contentsRect().size();  // the client before any bar was shown
  });
  fit = rangeview::FitZoomFor(800, 600, client.width(), client.height());
  EXPECT_EQ(zoom, fit);
  EXPECT_NE(zoom, 200);
}

TEST_F(PictureRangeDialogTest, ZoomClicksStopAtTheEndsAndShowCursor303) {
  auto frame = Frame("zoom.jpg", 800, 600);
  CPictureRangeDialog dialog;
  Run(dialog, frame.get(), [&](CPictureRangeDialog& d) {
    CRangePictureView* view = d.GetView();
    QWidget* client = Client(d);
    QTest::mouseClick(d.GetDlgItemAs<QAbstractButton>(1051), Qt::LeftButton);
    ASSERT_EQ(view->GetMode(), 1);
    // 400 is the largest zoom and 10 the smallest. At either end the tool that would go further
    // shows cursor 303 and its click changes nothing; below the top, the enlarging tool shows 300.
    view->SetZoom(400, 0, 0);
    const QPoint inside = view->PictureArea().center();
    QTest::mouseMove(client, inside);
    EXPECT_EQ(view->GetCursorId(), 303);
    QTest::mouseClick(client, Qt::LeftButton, Qt::NoModifier, inside);
    EXPECT_EQ(view->GetZoom(), 400);

    view->SetZoom(100, 0, 0);
    QTest::mouseMove(client, view->PictureArea().center());
    EXPECT_EQ(view->GetCursorId(), 300);
    // A click zooms in, centred on the picture point clicked.
    const QPoint at(40, 30);
    // At zoom 100 one client pixel is one picture pixel, so origin plus click position is the
    // picture point. It must be taken before the click, which moves the origin.
    const LONG px = view->GetOrigin().x + at.x(), py = view->GetOrigin().y + at.y();
    QTest::mouseClick(client, Qt::LeftButton, Qt::NoModifier, at);
    EXPECT_EQ(view->GetZoom(), 200);
    const QSize size = client->size();
    // At zoom 200 the client shows width / 2 picture pixels, so centring px puts the origin at px
    // - width / 4. For px 40 and a client 600 wide that is 40 - 150, below zero, so the origin
    // stops at 0.
    EXPECT_EQ(view->GetOrigin().x, std::clamp<LONG>(px - size.width() / 4, 0, view->GetHorzBar().LastPosition()));
    EXPECT_EQ(view->GetOrigin().y, std::clamp<LONG>(py - size.height() / 4, 0, view->GetVertBar().LastPosition()));

    QTest::mouseClick(d.GetDlgItemAs<QAbstractButton>(1052), Qt::LeftButton);
    view->SetZoom(10, 0, 0);
    QTest::mouseMove(client, view->PictureArea().center());
    EXPECT_EQ(view->GetCursorId(), 303);
    QTest::mouseClick(client, Qt::LeftButton, Qt::NoModifier, view->PictureArea().center());
    EXPECT_EQ(view->GetZoom(), 10);
    // Off the picture: the arrow; mode 0 over it: the cross.
    QTest::mouseMove(client, QPoint(client->width() - 1, client->height() - 1));
    EXPECT_EQ(view->GetCursorId(), IDC_ARROW);
    view->SetMode(0);
    QTest::mouseMove(client, view->PictureArea().center());
    EXPECT_EQ(view->GetCursorId(), IDC_CROSS);
  });
}

TEST_F(PictureRangeDialogTest, ShiftDragUpAndLeftGivesASquareAtThePress) {
  auto frame = Frame("square.jpg", 800, 600);
  CPictureRangeDialog dialog;
  const int result = Run(dialog, frame.get(), [&](CPictureRangeDialog& d) {
    CRangePictureView* view = d.GetView();
    QWidget* client = Client(d);
    view->SetZoom(100, 0, 0);
    ASSERT_EQ(view->GetOrigin(), (POINT{0, 0}));
    ASSERT_EQ(view->GetClientOffset(), (POINT{0, 0}));
    // The press below enters the tracker's own loop and returns only when the drag ends. The move
    // and release must therefore be queued before it, or the test would wait forever.
    QTimer::singleShot(0, client, [&] {
      QTest::keyPress(client, Qt::Key_Shift);
      QTest::mouseMove(client, QPoint(100, 110));
      QTest::mouseRelease(client, Qt::LeftButton, Qt::ShiftModifier, QPoint(100, 110));
    });
    QTest::mousePress(client, Qt::LeftButton, Qt::NoModifier, QPoint(200, 150));
    EXPECT_FALSE(view->IsDrawingRange());
    RECT range{};
    view->GetRange(&range);
    // The mouse goes 100 left and 40 up from (200, 150). The shorter distance, 40, gives the side,
    // and the press point stays as the bottom right corner: 200 - 40 = 160 and 150 - 40 = 110.
    EXPECT_EQ(range, (RECT{160, 110, 200, 150}));
    // Shift is let go before OK is clicked, so the pressed key does not carry over into that click
    // or later tests.
    QTest::keyRelease(client, Qt::Key_Shift);
    QTest::mouseClick(d.GetDlgItemAs<QAbstractButton>(IDOK), Qt::LeftButton);
  });
  EXPECT_EQ(result, IDOK);
  EXPECT_EQ(frame->GetUsedRange(), (RECT{160, 110, 200, 150}));
}

TEST_F(PictureRangeDialogTest, EscInADragKeepsTheDialogAndTheRange) {
  auto frame = Frame("esc.jpg", 800, 600);
  const RECT used{100, 100, 400, 300};
  frame->SetUsedRange(&used);
  CPictureRangeDialog dialog;
  bool open = false;
  RECT range{};
  const int result = Run(dialog, frame.get(), [&](CPictureRangeDialog& d) {
    QWidget* client = Client(d);
    d.GetView()->SetZoom(100, 0, 0);
    QTimer::singleShot(0, client, [&] {
      QTest::mouseMove(client, QPoint(60, 70));
      QTest::keyClick(client, Qt::Key_Escape);
    });
    // Esc ends the tracker's loop, so this call returns with the drag given up. Pending events are
    // then handled before isVisible is read, in case the same key also reached the dialog and
    // closed it.
    QTest::mousePress(client, Qt::LeftButton, Qt::NoModifier, QPoint(20, 20));
    QCoreApplication::processEvents();
    open = d.isVisible();
    d.GetView()->GetRange(&range);
  });
  EXPECT_TRUE(open);
  EXPECT_EQ(range, used);
  EXPECT_EQ(result, IDCANCEL);
  EXPECT_EQ(frame->GetUsedRange(), used);
}

TEST_F(PictureRangeDialogTest, OkRefusesAThinRangeAndStoresAnAcceptedOneUnchanged) {
  const struct {
    const char* why;
    int w, h;
    RECT range;
    bool refused;
  } cases[] = {
      {"20 x 600: message 84, the dialog stays", 400, 700, {10, 10, 30, 610}, true},
      {"100 x 2000: stored as it is", 400, 2100, {0, 50, 100, 2050}, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.why);
    // The fake message service is shared by all cases, so its list is emptied for the box count to
    // belong to this case alone.
    modal_.boxes.clear();
    auto frame = Frame("thin.jpg", c.w, c.h);
    frame->SetUsedRange(&c.range);
    CPictureRangeDialog dialog;
    bool stayed = false;
    const int result = Run(dialog, frame.get(), [&](CPictureRangeDialog& d) {
      QTest::mouseClick(d.GetDlgItemAs<QAbstractButton>(IDOK), Qt::LeftButton);
      // Visibility is read straight after the click, because Run cancels a dialog that is still
      // open. That cancel is also why a refused range ends with IDCANCEL.
      stayed = d.isVisible();
    });
    EXPECT_EQ(stayed, c.refused);
    if (c.refused) {
      ASSERT_EQ(modal_.boxes.size(), 1u);
      EXPECT_EQ(modal_.boxes[0].textId, 84);
      EXPECT_EQ(modal_.boxes[0].type & MB_ICONMASK, MB_ICONERROR);
      EXPECT_EQ(modal_.boxes[0].owner, static_cast<Window*>(&dialog));
      EXPECT_EQ(result, IDCANCEL);
    } else {
      EXPECT_TRUE(modal_.boxes.empty());
      EXPECT_EQ(result, IDOK);
    }
    EXPECT_EQ(frame->GetUsedRange(), c.range);
  }
}

TEST_F(PictureRangeDialogTest, WheelScrollsOnePageDown) {
  auto frame = Frame("wheel.jpg", 800, 1600);
  CPictureRangeDialog dialog;
  Run(dialog, frame.get(), [&](CPictureRangeDialog& d) {
    CRangePictureView* view = d.GetView();
    view->SetZoom(100, 0, 0);
    ASSERT_TRUE(view->GetVertBar().shown);
    // An angle delta of -120 is one wheel notch towards the user. The picture is 1600 high at zoom
    // 100, so one notch moves 1600 / 8 = 200.
    QWheelEvent down(QPointF(10, 10), QPointF(10, 10), QPoint(), QPoint(0, -120), Qt::NoButton,
                     Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(view->viewport(), &down);
    EXPECT_EQ(view->GetOrigin().y, 200);  // a page is an eighth of the height
    QWheelEvent up(QPointF(10, 10), QPointF(10, 10), QPoint(), QPoint(0, 120), Qt::NoButton,
                   Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(view->viewport(), &up);
    EXPECT_EQ(view->GetOrigin().y, 0);
  });
}

// ---- the view on its own --------------------------------------------------------------------

class RangePictureViewTest : public PictureRangeDialogTest {};

TEST_F(RangePictureViewTest, LoadItemTurnsThePictureAndItsRange) {
  // Own 300 x 400, turned once: 400 x 300.
  auto frame = Frame("turn.jpg", 300, 400);
  frame->SetRotation(1);
  const RECT own{10, 20, 110, 220};
  frame->SetUsedRange(&own);
  ASSERT_TRUE(frame->PrepareRotatedImage(1, FALSE));
  ASSERT_DOUBLE_EQ(frame->GetPreviewScale(), 1.0);
  CRangePictureView view;
  view.LoadItem(frame.get());
  EXPECT_EQ(view.GetRotation(), 1);
  EXPECT_EQ(view.GetPictureSize(), (SIZE{400, 300}));
  // A quarter turn maps (x, y) of the 300 x 400 picture to (400 - y, x). So left is 400 - 220 =
  // 180, right 400 - 20 = 380, and top and bottom are the old left and right, 10 and 110.
  EXPECT_EQ(view.GetTurnedRange(), (RECT{180, 10, 380, 110}));
  RECT back{};
  view.GetRange(&back);
  EXPECT_EQ(back, own);
  // The pixels turn as the frame's own quarter-turned preview does.
  view.resize(500, 400);
  view.SetZoom(100, 0, 0);
  const QImage& shown = view.GetDisplayImage();
  const QRect area = view.PictureArea();
  ASSERT_EQ(area.size(), QSize(400, 300));
  const Bitmap* turned = frame->GetImage90()->GetDC()->m_hDC->Target();
  // Points near three corners and one in the middle reveal a mirrored or wrongly turned picture.
  // None lies on the border of the turned range, where the drawn frame would change the colour.
  for (const QPoint p : {QPoint(5, 5), QPoint(390, 7), QPoint(9, 290), QPoint(200, 150)}) {
    SCOPED_TRACE(p.x() * 1000 + p.y());
    const COLORREF c = turned->GetPixel(p.x(), p.y());
    const QRgb s = shown.pixel(area.topLeft() + p);
    EXPECT_EQ(qRed(s), GetRValue(c));
    EXPECT_EQ(qGreen(s), GetGValue(c));
    EXPECT_EQ(qBlue(s), GetBValue(c));
  }
}

TEST_F(RangePictureViewTest, AutomaticRotationUsesFrameRangeAndPage) {
  auto frame = Frame("auto.jpg", 200, 400);
  // Rotation 4 lets the view choose the turn. The used part is upright, 100 x 200, and the frame
  // lies flat, 300 x 200, so the picture is turned, and 200 x 400 becomes 400 x 200.
  frame->SetRotation(4);
  const RECT rect{0, 0, 300, 200};
  frame->SetRect(&rect);
  frame->SetOrientation(0);
  const RECT used{0, 0, 100, 200};
  frame->SetUsedRange(&used);
  CRangePictureView view;
  view.LoadItem(frame.get());
  EXPECT_EQ(view.GetRotation(), 1);
  EXPECT_EQ(view.GetPictureSize(), (SIZE{400, 200}));

  // The used range stays as it was; a square frame and orientation 1 now give the turn the other
  // way, 3 instead of 1.
  const RECT square{0, 0, 200, 200};
  frame->SetRect(&square);
  frame->SetOrientation(1);
  view.LoadItem(frame.get());
  EXPECT_EQ(view.GetRotation(), 3);
}

TEST_F(RangePictureViewTest, MissingCursorFailsTheLoad) {
  auto frame = Frame("nocursor.jpg", 300, 200);
  // The provider is removed only after the frame has loaded, so the error can come only from the
  // view. LoadItem reports it by throwing the error code itself.
  SetCursorProvider(nullptr);
  CRangePictureView view;
  try {
    view.LoadItem(frame.get());
    ADD_FAILURE() << "no failure";
  } catch (enumErrorID code) {
    EXPECT_EQ(code, EID_FAILED);
  }
}

TEST_F(RangePictureViewTest, ScrollRangeCountsThePage) {
  auto frame = Frame("wide.jpg", 1000, 300);
  CRangePictureView view;
  view.LoadItem(frame.get());
  view.resize(400, 600);
  view.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
  view.SetZoom(100, 0, 0);
  // Make the client exactly 400 wide.
  view.resize(400 + (view.width() - view.viewport()->width()), 600);
  ASSERT_EQ(view.viewport()->width(), 400);
  const auto& bar = view.GetHorzBar();
  EXPECT_TRUE(bar.shown);
  // The page is 1000 / 8 = 125 and the maximum 1000 - 400 + 125 = 725. A Windows scroll bar stops
  // at maximum - page + 1, here 601, and that is the value Qt's bar gets as its own maximum.
  EXPECT_EQ(bar.maximum, 725);
  EXPECT_EQ(bar.page, 125);
  QScrollBar* h = view.horizontalScrollBar();
  EXPECT_EQ(h->minimum(), 0);
  EXPECT_EQ(h->maximum(), 601);
  EXPECT_EQ(h->pageStep(), 125);
  EXPECT_FALSE(view.GetVertBar().shown);
  EXPECT_EQ(view.GetClientOffset().y, (view.viewport()->height() - 300) / 2);
  // A line step moves by the page too; the last origin is 601.
  h->triggerAction(QAbstractSlider::SliderSingleStepAdd);
  EXPECT_EQ(view.GetOrigin().x, 125);
  h->setValue(h->maximum());
  EXPECT_EQ(view.GetOrigin().x, 601);
  h->triggerAction(QAbstractSlider::SliderPageStepAdd);
  EXPECT_EQ(view.GetOrigin().x, 601);
}

TEST_F(RangePictureViewTest, StripRenderAfterAScrollEqualsAFullRender) {
  auto frame = Frame("strip.jpg", 1200, 900);
  // The range's left and top borders start inside the client, so the scrolls also have to carry
  // the drawn frame along correctly.
  const RECT used{50, 60, 700, 500};
  frame->SetUsedRange(&used);
  CRangePictureView view;
  view.LoadItem(frame.get());
  view.resize(500, 400);
  for (int zoom : {100, 200, 400}) {
    SCOPED_TRACE(zoom);
    view.SetZoom(zoom, 0, 0);
    for (const QPoint step : {QPoint(1, 0), QPoint(0, 1), QPoint(-1, 0), QPoint(3, 2)}) {
      QScrollBar* h = view.horizontalScrollBar();
      QScrollBar* v = view.verticalScrollBar();
      // A step of 1 or -1 is a whole single step, while 3 stands for a tenth of one (3 / 30).
      // Together with 14 rows down, the last case scrolls both ways before the pictures are
      // compared.
      if (step.x()) h->setValue(h->value() + step.x() * h->singleStep() / (step.x() == 3 ? 30 : 1));
      if (step.y()) v->setValue(v->value() + step.y() * 7);
      // A deep copy is needed, since RenderAll redraws the view's own image and the comparison
      // must be with what the scroll left there.
      const QImage strip = view.GetDisplayImage().copy();
      view.RenderAll();
      EXPECT_TRUE(strip == view.GetDisplayImage());
    }
  }
}

TEST_F(RangePictureViewTest, RangeFrameIsGreyXorAndErasesCleanly) {
  auto frame = Frame("frame.jpg", 400, 300);
  CRangePictureView view;
  view.LoadItem(frame.get());
  view.resize(600, 500);
  view.SetZoom(100, 0, 0);
  const QImage plain = view.GetDisplayImage().copy();
  const RECT used{100, 100, 200, 150};
  frame->SetUsedRange(&used);
  view.LoadItem(frame.get());
  view.SetZoom(100, 0, 0);
  const QImage framed = view.GetDisplayImage();
  const QPoint corner = view.PictureArea().topLeft() + QPoint(100, 100);
  // XOR with 0x80 flips the top bit of each component, so 0x30 becomes 0xB0 and a second pass
  // restores it. A corner drawn by two border lines would thus vanish; the mask leaves out alpha.
  EXPECT_EQ(framed.pixel(corner) & 0xFFFFFF, (plain.pixel(corner) ^ 0x808080) & 0xFFFFFF);
  const QPoint inside = view.PictureArea().topLeft() + QPoint(150, 125);
  EXPECT_EQ(framed.pixel(inside), plain.pixel(inside));
  // Rendering again (which erases the frame first) draws it at the same place only once.
  view.RenderAll();
  EXPECT_TRUE(framed == view.GetDisplayImage());
}

TEST_F(PictureRangeDialogTest, DragPastTheEdgeScrollsAndKeepsTheStartOnThePicture) {
  auto frame = Frame("auto.jpg", 1600, 600);
  FakeDesktopServices desktop;
  CPictureRangeDialog dialog;
  Run(dialog, frame.get(), [&](CPictureRangeDialog& d) {
    CRangePictureView* view = d.GetView();
    QWidget* client = Client(d);
    view->SetZoom(100, 0, 0);
    ASSERT_TRUE(view->GetHorzBar().shown);
    const QPoint outside(client->width() + 20, 40);
    // The timer's moves come from where the cursor rests: outside, left button held.
    const QPoint global = client->mapToGlobal(outside);
    // The timer's steps ask the desktop for the cursor in screen coordinates, not the widget's
    // last mouse event, so the fake must hold the mapped point and a pressed button.
    desktop.input.cursor = POINT{global.x(), global.y()};
    desktop.input.leftButton = true;
    int originAtRelease = 0;
    QTimer::singleShot(0, client, [&] {
      QTest::mouseMove(client, outside);
      // The move itself scrolls one step of 10 at once; the further steps come from the timer.
      EXPECT_EQ(view->GetOrigin().x, 10);
      EXPECT_TRUE(view->IsAutoScrolling());
      // Two timer steps at least while the mouse rests, however late the timer comes.
      EXPECT_TRUE(QTest::qWaitFor([view] { return view->GetOrigin().x >= 30; }, 30000));
      originAtRelease = view->GetOrigin().x;
      QTest::mouseRelease(client, Qt::LeftButton, Qt::NoModifier, outside);
    });
    QTest::mousePress(client, Qt::LeftButton, Qt::NoModifier, QPoint(30, 20));
    EXPECT_GE(originAtRelease, 30);
    // The release outside is one more step.
    const LONG origin = view->GetOrigin().x;
    EXPECT_EQ(origin, originAtRelease + 10);
    RECT range{};
    view->GetRange(&range);
    // The start stays on picture point (30, 20); the end is where the mouse was released.
    EXPECT_EQ(range.left, 30);
    EXPECT_EQ(range.top, 20);
    // At zoom 100 the end is origin plus client position, limited to the picture's width. With a
    // client 700 wide and origin 40 it would be 40 + 720 = 760.
    EXPECT_EQ(range.right, std::min<LONG>(origin + outside.x(), 1600));
    EXPECT_EQ(range.bottom, 40);
    EXPECT_GE(desktop.inputStateCalls, 2);
  });
}

}  // namespace
