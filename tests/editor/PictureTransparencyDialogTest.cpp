// The transparency editor on real widgets, headless, over a background picture of its own:
// the modal entry, the tools through the mouse (rubber bands with Shift, polygons, brushes), the
// input filter (Esc, Ctrl+Z, the right button), the mode button and each mode's level, the
// camera frame set, the settings stored on every close, tooltips and the window's placement.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <memory>
#include <vector>

#include <QAbstractButton>
#include <QApplication>
#include <QLabel>
#include <QMouseEvent>
#include <QSlider>
#include <QTest>
#include <QTimer>
#include <QWheelEvent>

#include "app/ActiveDocument.h"
#include "app/ZUFEditorApp.h"
#include "app/ZUFEditorAppInstance.h"
#include "app/ZUFEditorDoc.h"
#include "dialogs/ArtworkResources.h"
#include "dialogs/DataExchange.h"
#include "dialogs/WidgetWindow.h"
#include "ImageProcessing/BMPFile.h"
#include "foundation/MemoryBlock.h"
#include "tests/common/TempFolder.h"
#include "tests/common/TempFolderTrouble.h"
#include "tests/editor/ArtworkFixture.h"
#include "layout/BackgroundImageFrameItem.h"
#include "layout/InsertImageFrameItem.h"
#include "picture/IconImage.h"
#include "picture/PictureTransparencyDialog.h"
#include "picture/TransparencyPictureView.h"
#include "platform/Fs.h"
#include "platform/FsSystem.h"
#include "platform/Geometry.h"
#include "platform/gdi/Icon.h"
#include "tests/foundation/FakeFoundationServices.h"
#include "tests/foundation/FakeModalServices.h"
#include "tests/layout/FakeLayoutServices.h"
#include "tests/layout/PictureTestSupport.h"

using picturetest::WriteJpeg;

namespace {

using Dialog = CPictureTransparencyDialog;
using View = CTransparencyPictureView;

// The program's artwork and localization, an application with default settings, a desktop
// whose work area the test sets, and an active document that is not a camera frame set.
class PictureTransparencyDialogTest : public ArtworkFixture {
 protected:
  // The members are fully built when this body runs, so the code under test gets pointers to a
  // ready application and document.
  PictureTransparencyDialogTest() {
    SetZUFEditorApp(&app_);
    SetActiveDocument(&document_);
    // The placement test relies on this width: a stored window reaching past 1920 has to be moved
    // and cut.
    modal_.workArea = RECT{0, 0, 1920, 1040};
    // Sharp shapes at the full level unless a test says otherwise.
    app_.SetGaussianRatio(0);
    // Level 100 gives mask bytes of 255. With no blur an edge goes from 255 to 0 between
    // neighbouring pixels, so tests can compare exact rectangles.
    app_.SetSetTransparencyRatio(100);
  }
  // A destructor's body runs before its members are destroyed, so both global pointers are cleared
  // while the objects they name still exist.
  ~PictureTransparencyDialogTest() override {
    SetActiveDocument(nullptr);
    SetZUFEditorApp(nullptr);
  }

  // A background picture of w x h with its working copy.
  std::unique_ptr<CBackgroundImageFrameItem> Background(const char* name, int w = 600,
                                                        int h = 400) {
    // EXPECT is used because ASSERT needs a function returning void; after a failed load the item
    // is still returned and the test goes on.
    auto item = std::make_unique<CBackgroundImageFrameItem>();
    EXPECT_EQ(item->LoadImageFile(WriteJpeg(name, w, h)), 0) << name;
    return item;
  }

  // Runs the dialog on item; during runs once it is up (at zoom 100, picture at the client's
  // top-left) and may end it; otherwise it is cancelled afterwards.
  static int Run(Dialog& dialog, CLayoutItem* item, const std::function<void(Dialog&)>& during) {
    // DoModal blocks until the dialog ends, so the test's step is queued first and runs from the
    // dialog's own event loop. Naming the dialog as context drops a pending call when the dialog
    // is destroyed.
    QTimer::singleShot(0, &dialog, [&dialog, &during] {
      // At zoom 100 with origin 0, 0 one client pixel is one picture pixel, so for a picture
      // larger than the view the tests use the same numbers for mouse positions and mask
      // coordinates.
      if (dialog.GetView()) dialog.GetView()->SetZoom(100, 0, 0);
      during(dialog);
      // Without this DoModal would not return. A failed ASSERT inside the callback leaves just the
      // callback, so the dialog is ended in that case too.
      if (dialog.isVisible()) dialog.EndDialog(IDCANCEL);
    });
    return dialog.DoModal(item);
  }

  // The view's mouse input arrives at its viewport, not at the view widget itself, so the
  // simulated events are sent there.
  static QWidget* Client(Dialog& d) { return d.GetView()->viewport(); }
  // The tool number is an offset from the first tool's control id. Clicking the real button makes
  // the dialog pass the choice to the view, as it would for a user.
  static void ChooseTool(Dialog& d, int tool) {
    QTest::mouseClick(d.GetDlgItemAs<QAbstractButton>(Dialog::kFirstToolId + tool),
                      Qt::LeftButton);
  }

  // Mask rows are stored bottom-up while y counts from the top, so the row is flipped: in a
  // picture 400 high, y = 0 reads row 399. Nothing checks the range; x and y must lie inside the
  // picture.
  static BYTE MaskByte(View& v, int x, int y) {
    const SIZE s = v.GetPictureSize();
    return v.GetMask()[static_cast<std::size_t>(v.MaskStride()) * (s.cy - 1 - y) + x];
  }
  // Returns a copy, since the view goes on changing its own buffer and a test compares the state
  // before and after. The length is stride times height, so bytes that pad a row are compared as
  // well.
  static std::vector<BYTE> Mask(View& v) {
    return std::vector<BYTE>(v.GetMask(), v.GetMask() + static_cast<std::size_t>(v.MaskStride()) *
                                                            v.GetPictureSize().cy);
  }
  // The undo copy has the same stride and height as the mask, so the two vectors can be compared
  // directly to tell whether a snapshot was taken.
  static std::vector<BYTE> Backup(View& v) {
    return std::vector<BYTE>(v.GetBackupMask(),
                             v.GetBackupMask() + static_cast<std::size_t>(v.MaskStride()) *
                                                     v.GetPictureSize().cy);
  }
  // The back buffer holds the picture with the feedback lines drawn over it, so comparing its
  // bytes shows whether a rubber line appeared and whether it was removed again.
  static std::vector<BYTE> BackBytes(View& v) {
    CImage& image = v.GetBackBuffer();
    return std::vector<BYTE>(image.GetBits(), image.GetBits() + static_cast<std::size_t>(
                                                                    image.GetWidthBytes()) *
                                                                    image.GetHeight());
  }
  // The rectangle of mask bytes that are not 0 (empty when none).
  static RECT Painted(View& v) {
    const SIZE s = v.GetPictureSize();
    // Starts inside out, so the first painted pixel sets all four sides. A single pixel at (300,
    // 200) gives {300, 200, 301, 201}, with right and bottom exclusive.
    RECT r{s.cx, s.cy, 0, 0};
    for (int y = 0; y < s.cy; ++y)
      for (int x = 0; x < s.cx; ++x)
        if (MaskByte(v, x, y)) {
          r.left = std::min<LONG>(r.left, x);
          r.top = std::min<LONG>(r.top, y);
          r.right = std::max<LONG>(r.right, x + 1);
          r.bottom = std::max<LONG>(r.bottom, y + 1);
        }
    // A painted pixel makes right at least 1, so 0 can mean only that nothing was painted.
    return r.right == 0 ? RECT{} : r;
  }
  // Counts every level above 0, so a partly transparent pixel counts as much as a full one.
  static int CountPainted(View& v) {
    const SIZE s = v.GetPictureSize();
    int n = 0;
    for (int y = 0; y < s.cy; ++y)
      for (int x = 0; x < s.cx; ++x) n += MaskByte(v, x, y) != 0;
    return n;
  }

  // A rubber band from a to b, with Shift pressed once the drag has begun.
  static void Drag(QWidget* client, QPoint a, QPoint b, bool shift) {
    // The move and the release are queued before the press, because the press does not return
    // until the band has ended. The queued step runs while the press is still being handled.
    QTimer::singleShot(0, client, [=] {
      if (shift) QTest::keyPress(client, Qt::Key_Shift);
      QTest::mouseMove(client, b);
      QTest::mouseRelease(client, Qt::LeftButton, shift ? Qt::ShiftModifier : Qt::NoModifier, b);
    });
    QTest::mousePress(client, Qt::LeftButton, Qt::NoModifier, a);
    // Shift goes up after the band has ended, so the square holds until the button is released.
    if (shift) QTest::keyRelease(client, Qt::Key_Shift);
  }

  // The mode indicator in each mode as the screen shows it: at the logical size of the icon at
  // scale 1, every device pixel that of the icon drawn at the screen's ratio (not the scale-1
  // icon enlarged).
  void ExpectModeIndicatorAtTheScreensRatio() {
    // The checks run inside the open dialog, because the label and the ratio of the screen it is
    // on exist only there.
    auto item = Background("indicator.jpg");
    Dialog dialog;
    Run(dialog, item.get(), [](Dialog& d) {
      auto* label = d.GetDlgItemAs<QLabel>(Dialog::kModeIndicatorId);
      ASSERT_NE(label, nullptr);
      const double ratio = label->devicePixelRatioF();
      // Draws the icon independently of the dialog at the given ratio. The handle belongs to the
      // caller, so it is destroyed once its pixels are in the image.
      auto drawn = [](int id, double at) {
        HICON icon = LoadIconById(id, at);
        const QImage image = IconToImage(icon);
        if (icon) DestroyIcon(icon);
        return image;
      };
      for (int mode : {0, 1}) {
        SCOPED_TRACE(mode);
        // The button toggles, so it is clicked only when the dialog is not yet in the wanted mode.
        if (d.GetMode() != mode)
          QTest::mouseClick(d.GetDlgItemAs<QAbstractButton>(Dialog::kModeId), Qt::LeftButton);
        ASSERT_EQ(d.GetMode(), mode);
        const int id = d.GetIconId(Dialog::kModeIndicatorId);
        // Two references are needed: the scale-1 icon gives the logical size, the one at the
        // screen's ratio gives the pixels. An icon 32 wide would need 64 device pixels at ratio 2.
        const QImage atOne = drawn(id, 1.0), atRatio = drawn(id, ratio);
        ASSERT_FALSE(atOne.isNull());
        const QPixmap shown = label->pixmap();
        EXPECT_EQ(shown.devicePixelRatio(), ratio);
        EXPECT_EQ(shown.deviceIndependentSize(), atOne.deviceIndependentSize());
        // QImage compares the format as well as the pixels, so both sides are brought to one
        // format first.
        EXPECT_EQ(shown.toImage().convertToFormat(QImage::Format_ARGB32),
                  atRatio.convertToFormat(QImage::Format_ARGB32));
      }
    });
  }

  // The fakes stand before the application and the document, so they are constructed first and
  // destroyed last.
  FakeModalServices modal_;
  FakeLayoutServices layout_;
  CZUFEditorApp app_;
  CZUFEditorDoc document_;
};

// Qt's list of top-level widgets includes hidden ones, so the existence of a widget is not enough
// and visibility is asked for.
bool AnyWindowShown() {
  for (QWidget* w : QApplication::topLevelWidgets())
    if (w->isVisible()) return true;
  return false;
}

TEST_F(PictureTransparencyDialogTest, RefusesWhatIsNoBackgroundPictureAndShowsNothing) {
  CInsertImageFrameItem photo;
  ASSERT_EQ(photo.LoadImageFile(WriteJpeg("photo.jpg", 300, 200)), 0);
  CBackgroundImageFrameItem empty;  // no picture loaded
  const struct {
    const char* why;
    CLayoutItem* item;
  } cases[] = {
      {"no item", nullptr},
      {"a photo frame", &photo},
      {"a background without a picture", &empty},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.why);
    Dialog dialog;
    // DoModal is called directly rather than through Run, since a refused item never reaches an
    // event loop. The result 3 is neither IDOK nor IDCANCEL, so a caller can tell a refusal from a
    // cancel.
    EXPECT_EQ(dialog.DoModal(c.item), 3);
    EXPECT_FALSE(dialog.IsCreated());
  }
  Dialog dialog;
  // The call without an item has to take the same way out as a null one.
  EXPECT_EQ(dialog.DoModal(), 3);
  EXPECT_FALSE(dialog.IsCreated());
  EXPECT_FALSE(AnyWindowShown());
  EXPECT_TRUE(modal_.boxes.empty());
}

TEST_F(PictureTransparencyDialogTest, ModeIndicatorIsDrawnAtTheScreensRatio) {
  ExpectModeIndicatorAtTheScreensRatio();
}

// The scale is fixed when the application starts and a test cannot change it, so this runs the
// same check only in a process started at ratio 2 and is skipped elsewhere.
TEST_F(PictureTransparencyDialogTest, ModeIndicatorIsDrawnAtTheScreensRatioAtScreenScale) {
  if (qApp->devicePixelRatio() != 2.0) GTEST_SKIP() << "runs under QT_SCALE_FACTOR=2 (ctest editor_scaled)";
  ExpectModeIndicatorAtTheScreensRatio();
}

// A fractional ratio is a case of its own, because a logical size times 1.5 need not be a whole
// number of device pixels.
TEST_F(PictureTransparencyDialogTest, ModeIndicatorIsDrawnAtTheScreensRatioAtFractionalScale) {
  if (qApp->devicePixelRatio() != 1.5) GTEST_SKIP() << "runs under QT_SCALE_FACTOR=1.5 (ctest editor_fractional)";
  ExpectModeIndicatorAtTheScreensRatio();
}

// Blur, set level and cancel level are given three different values, 30, 40 and 70, so a control
// that showed the wrong setting would be noticed.
TEST_F(PictureTransparencyDialogTest, OpensWithTheStoredSettingsAndIconsOfTheMode) {
  auto item = Background("open.jpg");
  app_.SetGaussianRatio(30);
  app_.SetSetTransparency(1);
  app_.SetCancelTransparencyRatio(70);
  app_.SetSetTransparencyRatio(40);
  Dialog dialog;
  const int result = Run(dialog, item.get(), [](Dialog& d) {
    ASSERT_NE(d.GetView(), nullptr);
    EXPECT_TRUE(d.IsInitialized());
    EXPECT_EQ(d.GetView()->GetPictureSize(), (SIZE{600, 400}));
    EXPECT_EQ(d.GetMode(), 1);
    EXPECT_EQ(d.GetView()->GetMode(), 1);
    EXPECT_EQ(d.GetBlur(), 30);
    EXPECT_EQ(d.GetView()->GetBlurRadius(), 30);
    EXPECT_EQ(d.GetLevel(), 70);  // the cancel mode's level
    EXPECT_EQ(d.GetView()->GetLevel(), 70);
    EXPECT_EQ(d.GetDlgItemAs<QSlider>(Dialog::kLevelSliderId)->value(), 70);
    EXPECT_EQ(d.GetDlgItemText(Dialog::kLevelLabelId), "透過解除度");
    EXPECT_EQ(d.IsDlgButtonChecked(Dialog::kFirstToolId), BST_CHECKED);
    // In cancel mode the tool icons count up from 220 with the control id: 1000 has 220 and 1008
    // has 228. In set mode the first tool's icon is 200.
    EXPECT_EQ(d.GetIconId(1000), 220);
    EXPECT_EQ(d.GetIconId(1008), 228);
    EXPECT_EQ(d.GetIconId(Dialog::kModeIndicatorId), 229);
    EXPECT_EQ(d.GetIconId(Dialog::kModeId), 245);
    EXPECT_EQ(d.GetIconId(1012), 213);
    EXPECT_EQ(d.GetIconId(1013), 240);
    EXPECT_EQ(d.GetIconId(Dialog::kUndoId), 242);
    EXPECT_EQ(d.GetIconId(Dialog::kCheckerId), 243);
    // A page step and a single step are both 10, which is why one page action in the later tests
    // moves a value from 70 to 60 or from 50 to 40.
    for (int id : {Dialog::kBlurSliderId, Dialog::kLevelSliderId}) {
      const QSlider* s = d.GetDlgItemAs<QSlider>(id);
      EXPECT_EQ(s->minimum(), 0);
      EXPECT_EQ(s->maximum(), 100);
      EXPECT_EQ(s->pageStep(), 10);
      EXPECT_EQ(s->singleStep(), 10);
      EXPECT_EQ(s->tickInterval(), 10);
    }
    // The view lies where "Draw Area" is and ends 8 pixels above OK.
    const QWidget* area = d.GetDlgItemWidget(Dialog::kDrawAreaId);
    EXPECT_EQ(d.GetView()->pos(), area->pos());
    // The margin left of the view is repeated on its right, hence twice the area's x.
    EXPECT_EQ(d.GetView()->width(), d.width() - 2 * area->x());
    // QRect's bottom is the last row inside the rectangle, so 1 is added to get the edge that is
    // compared with the top of OK.
    EXPECT_EQ(d.GetView()->geometry().bottom() + 1, d.GetDlgItemWidget(IDOK)->y() - 8);
  });
  EXPECT_EQ(result, IDCANCEL);
}

// Big enough to scroll at zoom 100: the picture starts at the client's top-left corner.
constexpr int kW = 1000, kH = 700;

// A double click as the window system delivers it after its first press and release.
void DoubleClick(QWidget* client, QPoint p) {
  // The first press and release arrive as an ordinary click. In the polygon tests that click sets
  // the last corner, and the double click that follows closes the shape.
  QTest::mousePress(client, Qt::LeftButton, Qt::NoModifier, p);
  QTest::mouseRelease(client, Qt::LeftButton, Qt::NoModifier, p);
  // The event carries the position both in the client and on the screen, with the left button as
  // the one that changed and as the one held. It is sent synchronously, so it may live on the
  // stack.
  QMouseEvent dbl(QEvent::MouseButtonDblClick, QPointF(p), client->mapToGlobal(QPointF(p)),
                  Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
  QCoreApplication::sendEvent(client, &dbl);
  QTest::mouseRelease(client, Qt::LeftButton, Qt::NoModifier, p);
}

TEST_F(PictureTransparencyDialogTest, RubberBandReleasedWhereItStartedTakesNoSnapshotAndApplies) {
  auto item = Background("still.jpg", kW, kH);
  Dialog dialog;
  Run(dialog, item.get(), [&](Dialog& d) {
    View& v = *d.GetView();
    QWidget* client = Client(d);
    Drag(client, QPoint(10, 10), QPoint(60, 40), false);
    const std::vector<BYTE> mask = Mask(v);
    const std::vector<BYTE> backup = Backup(v);
    ASSERT_NE(mask, backup);  // the first band changed the mask after its snapshot
    // A band of no size. The mask and the undo copy differ at this point, so a snapshot taken now
    // would make them equal and would show in the second comparison below.
    Drag(client, QPoint(200, 150), QPoint(200, 150), false);
    EXPECT_EQ(Mask(v), mask);
    EXPECT_EQ(Backup(v), backup);
    EXPECT_FALSE(v.IsTracking());
  });
}

// Each case starts at (200, 150) and moves 100 across but 40 up or down, so the side is 40. The
// square grows from the start towards the mouse: down and left covers x from 160 to 200 and y from
// 150 to 190.
TEST_F(PictureTransparencyDialogTest, ShiftMakesTheBandASquareOfItsShorterSideAtTheStart) {
  const struct {
    const char* why;
    QPoint to;
    RECT expected;
  } cases[] = {
      {"down and right", QPoint(300, 190), RECT{200, 150, 240, 190}},
      {"down and left", QPoint(100, 190), RECT{160, 150, 200, 190}},
      {"up and right", QPoint(300, 110), RECT{200, 110, 240, 150}},
      {"up and left", QPoint(100, 110), RECT{160, 110, 200, 150}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.why);
    // Each direction gets a new picture, so the bounds found belong to this band alone.
    auto item = Background("square.jpg", kW, kH);
    Dialog dialog;
    Run(dialog, item.get(), [&](Dialog& d) {
      View& v = *d.GetView();
      Drag(Client(d), QPoint(200, 150), c.to, true);
      EXPECT_EQ(Painted(v), c.expected);
      EXPECT_EQ(MaskByte(v, c.expected.left, c.expected.top), 255);
      // Right and bottom are exclusive, so the last painted pixel lies one before them. Testing
      // two opposite corners shows that the shape is a filled rectangle.
      EXPECT_EQ(MaskByte(v, c.expected.right - 1, c.expected.bottom - 1), 255);
      // The square state must end with the band, or the next band drawn without Shift would be
      // square too.
      EXPECT_FALSE(v.IsSquare());
    });
  }
}

// State 1 means that a polygon is being entered and 0 that no input runs. The double click adds
// (220, 160) to (100, 100), which makes two points and no area, so closing has to remove the line
// and leave the mask alone.
TEST_F(PictureTransparencyDialogTest, PolygonClosedWithTwoPointsLeavesMaskAndViewAsTheyWere) {
  auto item = Background("poly2.jpg", kW, kH);
  Dialog dialog;
  Run(dialog, item.get(), [&](Dialog& d) {
    View& v = *d.GetView();
    QWidget* client = Client(d);
    ChooseTool(d, View::kToolPolygon);
    const std::vector<BYTE> mask = Mask(v);
    const std::vector<BYTE> shown = BackBytes(v);
    QTest::mouseClick(client, Qt::LeftButton, Qt::NoModifier, QPoint(100, 100));
    EXPECT_EQ(v.GetInputState(), 1);
    QTest::mouseMove(client, QPoint(220, 160));
    EXPECT_NE(BackBytes(v), shown);  // the rubber line is drawn
    DoubleClick(client, QPoint(220, 160));
    EXPECT_EQ(v.GetInputState(), 0);
    EXPECT_EQ(Mask(v), mask);
    EXPECT_EQ(BackBytes(v), shown);

    // Three points fill the triangle.
    for (QPoint p : {QPoint(100, 100), QPoint(300, 100)}) {
      QTest::mouseClick(client, Qt::LeftButton, Qt::NoModifier, p);
      QTest::mouseMove(client, p + QPoint(1, 1));
    }
    DoubleClick(client, QPoint(200, 250));
    // At y = 150 the triangle's sides are at about x = 133 and x = 267, so 200 is well inside.
    EXPECT_EQ(MaskByte(v, 200, 150), 255);
    // This point is inside the bounding box but outside the triangle, whose left side is at about
    // x = 193 when y is 240. Filling the whole box would fail here.
    EXPECT_EQ(MaskByte(v, 110, 240), 0);
  });
}

TEST_F(PictureTransparencyDialogTest, RightButtonDropsThePolygonsLastPoint) {
  auto item = Background("polyr.jpg", kW, kH);
  Dialog dialog;
  Run(dialog, item.get(), [&](Dialog& d) {
    View& v = *d.GetView();
    QWidget* client = Client(d);
    ChooseTool(d, View::kToolPolygon);
    for (QPoint p : {QPoint(100, 100), QPoint(300, 100), QPoint(300, 300)})
      QTest::mouseClick(client, Qt::LeftButton, Qt::NoModifier, p);
    // ASSERT, because the counts and shapes after it mean something only if all three clicks
    // became points.
    ASSERT_EQ(v.GetPointList().size(), 3u);
    QTest::mouseClick(client, Qt::RightButton, Qt::NoModifier, QPoint(250, 250));
    EXPECT_EQ(v.GetPointList().size(), 2u);
    // Dropping a point does not end the polygon: the input goes on with the two that remain.
    EXPECT_EQ(v.GetInputState(), 1);
    DoubleClick(client, QPoint(100, 300));
    // The triangle without the dropped corner: (300, 300) stays opaque.
    EXPECT_EQ(MaskByte(v, 110, 250), 255);
    // The slanted side runs from (300, 100) to (100, 300), where x + y is 400. This point has 570
    // and lies outside; had the corner been kept, the shape would be a square that contains it.
    EXPECT_EQ(MaskByte(v, 290, 280), 0);
  });
}

TEST_F(PictureTransparencyDialogTest, BrushClicksPaintOnePixelOrARoundDot) {
  auto item = Background("dots.jpg", kW, kH);
  Dialog dialog;
  Run(dialog, item.get(), [&](Dialog& d) {
    View& v = *d.GetView();
    QWidget* client = Client(d);
    ChooseTool(d, 9);
    QTest::mouseClick(client, Qt::LeftButton, Qt::NoModifier, QPoint(300, 200));
    EXPECT_EQ(v.GetInputState(), 0);
    // Just the clicked pixel is set. A click without a move still has to paint, although the
    // stroke has no length.
    EXPECT_EQ(CountPainted(v), 1);
    EXPECT_EQ(MaskByte(v, 300, 200), 255);

    ChooseTool(d, 12);
    QTest::mouseClick(client, Qt::LeftButton, Qt::NoModifier, QPoint(500, 400));
    // The dot lies in a box from 492 to 507 across and 392 to 407 down. The four corners of that
    // box stay 0, which a square brush would fill, while points one pixel inside the middle of
    // each side are painted.
    EXPECT_EQ(MaskByte(v, 500, 400), 255);
    for (QPoint corner : {QPoint(492, 392), QPoint(507, 392), QPoint(492, 407), QPoint(507, 407)})
      EXPECT_EQ(MaskByte(v, corner.x(), corner.y()), 0) << corner.x() << "," << corner.y();
    for (QPoint edge : {QPoint(493, 400), QPoint(506, 400), QPoint(500, 393), QPoint(500, 406)})
      EXPECT_EQ(MaskByte(v, edge.x(), edge.y()), 255) << edge.x() << "," << edge.y();
  });
}

TEST_F(PictureTransparencyDialogTest, BrushStrokeFollowsTheMouseAndPaintsOnRelease) {
  auto item = Background("stroke.jpg", kW, kH);
  Dialog dialog;
  Run(dialog, item.get(), [&](Dialog& d) {
    View& v = *d.GetView();
    QWidget* client = Client(d);
    ChooseTool(d, 11);  // 8 pixels
    const std::vector<BYTE> shown = BackBytes(v);
    QTest::mousePress(client, Qt::LeftButton, Qt::NoModifier, QPoint(100, 300));
    // State 2 is a stroke with the button held. The view grabs the mouse for its length, so moves
    // and the release reach it even outside the client.
    EXPECT_EQ(v.GetInputState(), 2);
    EXPECT_EQ(QWidget::mouseGrabber(), client);
    QTest::mouseMove(client, QPoint(400, 300));
    EXPECT_NE(BackBytes(v), shown);  // the feedback line
    EXPECT_EQ(CountPainted(v), 0);   // nothing painted yet
    // The rectangle to redraw is the line widened by 8 on every side: x from 100 - 8 to 400 + 8, y
    // from 300 - 8 to 300 + 8.
    EXPECT_EQ(v.GetAffectedRect(), (RECT{92, 292, 408, 308}));
    QTest::mouseRelease(client, Qt::LeftButton, Qt::NoModifier, QPoint(400, 300));
    EXPECT_EQ(v.GetInputState(), 0);
    // The grab has to end with the stroke, or the other controls would get no mouse input.
    EXPECT_NE(QWidget::mouseGrabber(), client);
    EXPECT_EQ(MaskByte(v, 250, 300), 255);
    // Ten pixels below the line is outside the 8 pixel brush, so the stroke did not fill its
    // redraw rectangle.
    EXPECT_EQ(MaskByte(v, 250, 310), 0);
  });
}

TEST_F(PictureTransparencyDialogTest, EscCancelsAnInputAndKeepsTheDialogOtherwiseCloses) {
  const struct {
    const char* why;
    int tool;
    bool hold;  // the button stays down (a stroke)
  } cases[] = {
      {"polygon", View::kToolPolygon, false},
      {"brush stroke", 12, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.why);
    auto item = Background("esc.jpg", kW, kH);
    Dialog dialog;
    // The results start at values that fail the checks, so a callback that stops early at its
    // ASSERT cannot pass for a success.
    bool open = false;
    std::vector<BYTE> before, after, backup;
    int state = -1;
    Run(dialog, item.get(), [&](Dialog& d) {
      View& v = *d.GetView();
      QWidget* client = Client(d);
      ChooseTool(d, c.tool);
      before = Mask(v);
      // A stroke exists only while the button is down; a polygon is built from finished clicks.
      if (c.hold) {
        QTest::mousePress(client, Qt::LeftButton, Qt::NoModifier, QPoint(100, 100));
      } else {
        QTest::mouseClick(client, Qt::LeftButton, Qt::NoModifier, QPoint(100, 100));
        QTest::mouseClick(client, Qt::LeftButton, Qt::NoModifier, QPoint(300, 100));
      }
      QTest::mouseMove(client, QPoint(300, 300));
      // With no input running Esc closes the dialog, so the steps below make sense only while one
      // is in progress.
      ASSERT_NE(v.GetInputState(), 0);
      QTest::keyClick(client, Qt::Key_Escape);
      // Lets a close that the key might have posted take effect before visibility is read.
      QCoreApplication::processEvents();
      open = d.isVisible();
      state = v.GetInputState();
      // The button of the cancelled stroke still comes up later. The mask is copied after that
      // release, so a stroke painted by it would be noticed.
      if (c.hold) QTest::mouseRelease(client, Qt::LeftButton, Qt::NoModifier, QPoint(300, 300));
      after = Mask(v);
      backup = Backup(v);
    });
    EXPECT_TRUE(open);
    EXPECT_EQ(state, 0);
    EXPECT_EQ(after, before);
    // The snapshot of the press stands: a following undo changes nothing.
    EXPECT_EQ(backup, before);
  }

  auto item = Background("esc0.jpg", kW, kH);
  Dialog dialog;
  // Starts as true, the opposite of the expected result, so the check needs the callback to have
  // run.
  bool open = true;
  const int result = Run(dialog, item.get(), [&](Dialog& d) {
    QTest::keyClick(Client(d), Qt::Key_Escape);
    open = d.isVisible();
  });
  EXPECT_FALSE(open);
  EXPECT_EQ(result, IDCANCEL);
}

// The left button stays down through the key and the right press, so each of them meets a running
// stroke. The key must leave the stroke as it is, the right press must end it.
TEST_F(PictureTransparencyDialogTest, RightButtonCancelsAStrokeAndKeysWaitDuringInput) {
  auto item = Background("rstroke.jpg", kW, kH);
  Dialog dialog;
  Run(dialog, item.get(), [&](Dialog& d) {
    View& v = *d.GetView();
    QWidget* client = Client(d);
    ChooseTool(d, 12);
    QTest::mousePress(client, Qt::LeftButton, Qt::NoModifier, QPoint(100, 100));
    QTest::mouseMove(client, QPoint(200, 200));
    // Ctrl+Z is swallowed while the stroke runs: the undo copy stays the snapshot.
    QTest::keyClick(client, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(v.GetInputState(), 2);
    QTest::mousePress(client, Qt::RightButton, Qt::NoModifier, QPoint(200, 200));
    EXPECT_EQ(v.GetInputState(), 0);
    // The left release comes after the cancel and finds no stroke to finish, so the count stays 0.
    QTest::mouseRelease(client, Qt::LeftButton, Qt::NoModifier, QPoint(200, 200));
    EXPECT_EQ(CountPainted(v), 0);
    EXPECT_TRUE(d.isVisible());
  });
}

TEST_F(PictureTransparencyDialogTest, CameraFrameSetHidesTheLevelAndShapesUseTheFullLevel) {
  // The camera state is set in the document and in the layout fake together, so code that asks
  // either one gets the same answer.
  document_.SetDSCFrame(TRUE);
  layout_.dscFrame = TRUE;
  app_.SetSetTransparencyRatio(30);
  auto item = Background("dsc.jpg", kW, kH);
  Dialog dialog;
  Run(dialog, item.get(), [&](Dialog& d) {
    // isHidden tells that the control itself was hidden. The hidden group is the level slider, its
    // label and two further controls; the blur slider stays.
    for (int id : {Dialog::kLevelSliderId, Dialog::kLevelLabelId, 1519, 1520})
      EXPECT_TRUE(d.GetDlgItemWidget(id)->isHidden()) << id;
    EXPECT_FALSE(d.GetDlgItemWidget(Dialog::kBlurSliderId)->isHidden());
    Drag(Client(d), QPoint(50, 50), QPoint(90, 80), false);
    // The stored level of 30 would give 76 here, so 255 shows that a camera frame set ignores it.
    EXPECT_EQ(MaskByte(*d.GetView(), 60, 60), 255);
  });

  document_.SetDSCFrame(FALSE);
  layout_.dscFrame = FALSE;
  Dialog plain;
  Run(plain, item.get(), [&](Dialog& d) {
    EXPECT_FALSE(d.GetDlgItemWidget(Dialog::kLevelSliderId)->isHidden());
    Drag(Client(d), QPoint(150, 50), QPoint(190, 80), false);
    // 255 * 30 / 100 is 76.5, cut to 76. The band lies beside the earlier one, and with the flags
    // cleared the stored level counts again.
    EXPECT_EQ(MaskByte(*d.GetView(), 160, 60), 76);  // 30 percent
  });
}

// The two levels are kept apart, 40 for set and 70 for cancel, and one slider shows whichever
// belongs to the mode. A click therefore has to save the level it leaves before it loads the
// other.
TEST_F(PictureTransparencyDialogTest, ModeButtonSwapsEachModesLevelAndTooltip) {
  app_.SetSetTransparencyRatio(40);
  app_.SetCancelTransparencyRatio(70);
  auto item = Background("mode.jpg", kW, kH);
  Dialog dialog;
  Run(dialog, item.get(), [&](Dialog& d) {
    auto* mode = d.GetDlgItemAs<QAbstractButton>(Dialog::kModeId);
    const std::string setTip = "透過を設定するモードです。クリックすると透過を解除するモードになります。";
    const std::string cancelTip =
        "透過を解除するモードです。クリックすると透過を設定するモードになります。";
    EXPECT_EQ(d.GetLevel(), 40);
    EXPECT_EQ(d.GetToolTipText(Dialog::kModeId), setTip);
    EXPECT_EQ(mode->toolTip().toStdString(), setTip);
    EXPECT_EQ(d.GetDlgItemText(Dialog::kLevelLabelId), "透過度");
    QTest::mouseClick(mode, Qt::LeftButton);
    EXPECT_EQ(d.GetMode(), 1);
    EXPECT_EQ(d.GetView()->GetMode(), 1);
    EXPECT_EQ(d.GetLevel(), 70);
    EXPECT_EQ(d.GetView()->GetLevel(), 70);
    EXPECT_EQ(d.GetToolTipText(Dialog::kModeId), cancelTip);
    EXPECT_EQ(mode->toolTip().toStdString(), cancelTip);
    EXPECT_EQ(d.GetDlgItemText(Dialog::kLevelLabelId), "透過解除度");
    EXPECT_EQ(d.GetIconId(1000), 220);
    // Another level in cancel mode, then back: the set level returns, the cancel level is kept.
    d.GetDlgItemAs<QSlider>(Dialog::kLevelSliderId)->triggerAction(QAbstractSlider::SliderPageStepSub);
    // One page step down from 70, made in cancel mode, so it must not touch the set level of 40.
    EXPECT_EQ(d.GetLevel(), 60);
    QTest::mouseClick(mode, Qt::LeftButton);
    EXPECT_EQ(d.GetMode(), 0);
    EXPECT_EQ(d.GetLevel(), 40);
    EXPECT_EQ(d.GetIconId(1000), 200);
    EXPECT_EQ(d.GetToolTipText(Dialog::kModeId), setTip);
    // Read while the dialog is still open: the changed cancel level has reached the application
    // before any close.
    EXPECT_EQ(app_.GetCancelTransparencyRatio(), 60);
    // No tooltip for OK, Cancel, the sliders and the view; the tools tell what they are.
    for (int id : {IDOK, IDCANCEL, Dialog::kBlurSliderId, Dialog::kLevelSliderId, View::kControlId})
      EXPECT_EQ(d.GetToolTipText(id), "") << id;
    EXPECT_EQ(d.GetToolTipText(1001), "楕円で透過");
  });
}

TEST_F(PictureTransparencyDialogTest, LongTooltipsAreCutAtAWholeCharacter) {
  auto item = Background("tip.jpg", kW, kH);
  Dialog dialog;
  Run(dialog, item.get(), [&](Dialog& d) {
    // 39 double-byte characters and one more: 80 bytes do not fit the 79 of a tooltip.
    std::string text;
    // The character takes 3 bytes in UTF-8 but 2 in code page 932, so the text has 80 bytes by the
    // measure the limit uses.
    for (int i = 0; i < 40; ++i) text += "透";
    d.SetDlgItemText(1002, "a" + text);
    const std::string tip = d.GetToolTipText(1002);
    EXPECT_EQ(Cp932ByteCount(tip), 79);
    // The leading letter takes 1 byte and 39 characters take 78, which fills the 79 exactly. In
    // the UTF-8 string those 39 characters are 39 * 3 = 117 bytes.
    EXPECT_EQ(tip, "a" + text.substr(0, 39 * 3));
    d.SetDlgItemText(1002, text);
    // Without the letter the 79th byte would be the first half of the fortieth character. That
    // character is dropped whole, which leaves 78.
    EXPECT_EQ(Cp932ByteCount(d.GetToolTipText(1002)), 78);
  });
}

TEST_F(PictureTransparencyDialogTest, SettingsAreStoredOnOkAndOnCancel) {
  const struct {
    const char* why;
    int button;
  } cases[] = {{"OK", IDOK}, {"Cancel", IDCANCEL}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.why);
    // Set again for each button, since the pass before has stored its own changes.
    app_.SetGaussianRatio(50);
    app_.SetSetTransparency(0);
    app_.SetSetTransparencyRatio(40);
    app_.SetCancelTransparencyRatio(70);
    auto item = Background("store.jpg", kW, kH);
    Dialog dialog;
    const int result = Run(dialog, item.get(), [&](Dialog& d) {
      // Blur goes from 50 to 40. The mode is then switched, so the next step raises the cancel
      // level from 70 to 80 and leaves the set level at 40; all of it is stored whichever button
      // closes the dialog.
      d.GetDlgItemAs<QSlider>(Dialog::kBlurSliderId)->triggerAction(QAbstractSlider::SliderPageStepSub);
      EXPECT_EQ(d.GetView()->GetBlurRadius(), 40);
      QTest::mouseClick(d.GetDlgItemAs<QAbstractButton>(Dialog::kModeId), Qt::LeftButton);
      d.GetDlgItemAs<QSlider>(Dialog::kLevelSliderId)->triggerAction(QAbstractSlider::SliderPageStepAdd);
      QTest::mouseClick(d.GetDlgItemAs<QAbstractButton>(c.button), Qt::LeftButton);
    });
    EXPECT_EQ(result, c.button);
    EXPECT_EQ(app_.GetGaussianRatio(), 40);
    EXPECT_EQ(app_.GetSetTransparency(), 1);
    EXPECT_EQ(app_.GetCancelTransparencyRatio(), 80);
    EXPECT_EQ(app_.GetSetTransparencyRatio(), 40);
  }
}

// Undo exchanges the mask with its snapshot, so a second Ctrl+Z brings the painted mask back. One
// key goes to the client and one to the dialog, as the shortcut has to work with either as the
// receiver.
TEST_F(PictureTransparencyDialogTest, CtrlZUndoesAndRedoes) {
  auto item = Background("undo.jpg", kW, kH);
  Dialog dialog;
  Run(dialog, item.get(), [&](Dialog& d) {
    View& v = *d.GetView();
    const std::vector<BYTE> before = Mask(v);
    Drag(Client(d), QPoint(20, 20), QPoint(120, 80), false);
    const std::vector<BYTE> painted = Mask(v);
    ASSERT_NE(painted, before);
    QTest::keyClick(Client(d), Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(Mask(v), before);
    QTest::keyClick(&d, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(Mask(v), painted);
    EXPECT_TRUE(d.isVisible());
  });
}

TEST_F(PictureTransparencyDialogTest, OkWritesTheMaskIntoTheWorkingCopy) {
  auto item = Background("ok.jpg", kW, kH);
  Dialog dialog;
  const int result = Run(dialog, item.get(), [&](Dialog& d) {
    Drag(Client(d), QPoint(20, 30), QPoint(70, 60), false);
    QTest::mouseClick(d.GetDlgItemAs<QAbstractButton>(IDOK), Qt::LeftButton);
  });
  ASSERT_EQ(result, IDOK);
  BYTE* raw = nullptr;
  int size[2] = {0, 0};
  CBMPFile file;
  // ReadRaw32 hands back a buffer that the caller must release, together with the width and
  // height. ASSERT keeps the alpha reads below away from a buffer that was not filled.
  ASSERT_EQ(file.ReadRaw32(item->GetWorkFilePath(), &raw, size), IMG_OK);
  auto alpha = [&](int x, int y) {
    // The file's rows run bottom-up like the mask's. A pixel has 4 bytes and the last is its
    // alpha.
    return raw[(static_cast<std::size_t>(size[1] - 1 - y) * size[0] + x) * 4 + 3];
  };
  // The band from (20, 30) to (70, 60) has exclusive right and bottom sides: (69, 59) is the last
  // pixel with the mask's 255 and (70, 60) the first without.
  EXPECT_EQ(alpha(20, 30), 255);
  EXPECT_EQ(alpha(69, 59), 255);
  EXPECT_EQ(alpha(70, 60), 0);
  FreeVirtualMemory(raw);
}

// The preview of ratio 1 kept beside one made for a screen of ratio 2 takes the new mask too,
// as the preview takes it on a screen of ratio 1: what a save draws does not depend on the
// screen the transparency was edited on.
TEST_F(PictureTransparencyDialogTest, OkGivesTheRatioOnePreviewTheMaskItHasOnAPlainScreen) {
  // The preview ratio is static and shared by every picture, so it is put back by a destructor,
  // which also runs when an ASSERT leaves the test early.
  struct Restore {
    ~Restore() { CImageFrameItem::SetPreviewDevicePixelRatio(1.0); }
  } restore;
  std::vector<BYTE> atOne;
  // The order matters: the pass at ratio 1 stores the mask that the pass at ratio 2 is compared
  // with.
  for (double ratio : {1.0, 2.0}) {
    SCOPED_TRACE(ratio);
    // Set before the picture is loaded, because loading makes the previews for the ratio in force.
    CImageFrameItem::SetPreviewDevicePixelRatio(ratio);
    auto item = Background(ratio == 1.0 ? "plain.jpg" : "sharp.jpg", kW, kH);
    // A separate preview of ratio 1 exists only when the main one has another ratio.
    ASSERT_EQ(item->GetRatioOnePreview()->IsValid(), ratio != 1.0);
    Dialog dialog;
    const int result = Run(dialog, item.get(), [&](Dialog& d) {
      Drag(Client(d), QPoint(20, 30), QPoint(170, 160), false);
      QTest::mouseClick(d.GetDlgItemAs<QAbstractButton>(IDOK), Qt::LeftButton);
    });
    ASSERT_EQ(result, IDOK);
    // At ratio 1 the main preview is itself the one of ratio 1; otherwise the one kept beside it
    // is examined.
    CImage* ratioOne = ratio == 1.0 ? item->GetImage() : item->GetRatioOnePreview();
    ASSERT_TRUE(ratioOne->HasMask());
    CImage* mask = ratioOne->GetMask();
    const BYTE* bits = mask->GetBits();
    const std::vector<BYTE> drawn(bits, bits + static_cast<std::size_t>(mask->GetWidthBytes()) * mask->GetHeight());
    if (ratio == 1.0) {
      atOne = drawn;
      // Something of the drag is in it.
      EXPECT_NE(std::count(drawn.begin(), drawn.end(), BYTE{0}), static_cast<std::ptrdiff_t>(drawn.size()));
    } else {
      EXPECT_TRUE(drawn == atOne);
    }
  }
}

TEST_F(PictureTransparencyDialogTest, FailedCommitEndsWithThreeNotOk) {
  auto item = Background("lost.jpg", kW, kH);
  Dialog dialog;
  const int result = Run(dialog, item.get(), [&](Dialog& d) {
    Drag(Client(d), QPoint(20, 30), QPoint(70, 60), false);
    // The working copy's folder went away meanwhile.
    item->SetWorkFilePath(picturetest::TestPath("gone") + "\\sub\\work.bmp");
    // The drag and the dialog worked up to here, so the failure comes from the commit alone: one
    // message box appears and the dialog ends with 3 instead of IDOK.
    QTest::mouseClick(d.GetDlgItemAs<QAbstractButton>(IDOK), Qt::LeftButton);
  });
  EXPECT_EQ(result, 3);
  ASSERT_EQ(modal_.boxes.size(), 1u);
  EXPECT_EQ(modal_.boxes[0].textId, 24);
}

// No room in the temporary folder for the new working copy: the user reads so, naming the
// folder, and the picture keeps its working copy and preview as they were.
TEST_F(PictureTransparencyDialogTest, ACommitWithoutRoomForTheWorkingCopySaysSoAndKeepsThePicture) {
  auto item = Background("full.jpg", kW, kH);
  const std::string before = picturetest::FileBytes(item->GetWorkFilePath());
  // A missing or invalid mask gives an empty vector, so a preview that had no mask before and has
  // none afterwards compares as unchanged.
  const auto maskBits = [&item] {
    CImage* mask = item->GetImage()->HasMask() ? item->GetImage()->GetMask() : nullptr;
    if (!mask || !mask->IsValid()) return std::vector<BYTE>();
    return std::vector<BYTE>(mask->GetBits(),
                             mask->GetBits() + static_cast<std::size_t>(mask->GetWidthBytes()) * mask->GetHeight());
  };
  const std::vector<BYTE> maskBefore = maskBits();
  Dialog dialog;
  std::unique_ptr<zuftest::FileSizeLimit> limit;
  const int result = Run(dialog, item.get(), [&](Dialog& d) {
    Drag(Client(d), QPoint(20, 30), QPoint(70, 60), false);
    // Set after the drag, right before OK, so the commit is what meets it. A picture of 1000 x 700
    // at 4 bytes a pixel needs 2,800,000 bytes, far more than the 4096 allowed.
    limit = std::make_unique<zuftest::FileSizeLimit>(4096);
    QTest::mouseClick(d.GetDlgItemAs<QAbstractButton>(IDOK), Qt::LeftButton);
    // The click is handled synchronously, so the commit is over by now and later writes are not
    // held back.
    limit.reset();
  });
  EXPECT_EQ(result, 3);
  ASSERT_EQ(modal_.boxes.size(), 1u);
  // The file-size limit is told as what it is, not as a full folder.
  EXPECT_EQ(modal_.boxes[0].textId, 314);
  EXPECT_EQ(modal_.boxes[0].text, "ファイルの大きさの上限を超えるため、フォルダ「" + fs::GetTempBase() +
                                      "」にファイルを書き込めません。");
  // File and preview are both compared: a commit that changed one before failing on the other
  // would leave them showing different masks.
  EXPECT_EQ(picturetest::FileBytes(item->GetWorkFilePath()), before);
  EXPECT_EQ(maskBits(), maskBefore) << "the preview took a mask that was never written";
}

TEST_F(PictureTransparencyDialogTest, FailedStartKeepsTheStoredSettings) {
  auto item = Background("broken.jpg", kW, kH);
  // The damage is done after loading, so the item still counts as having a picture and the failure
  // comes when the dialog reads the working copy.
  zuftest::WriteNativeFile(fs::ToNativePath(item->GetWorkFilePath()), "not a picture");
  app_.SetGaussianRatio(30);
  app_.SetSetTransparency(1);
  app_.SetCancelTransparencyRatio(70);
  Dialog dialog;
  EXPECT_EQ(dialog.DoModal(item.get()), 3);
  // Settings are stored on a normal close, but a dialog that never started has none of its own and
  // must not write over the stored ones.
  EXPECT_EQ(app_.GetGaussianRatio(), 30);
  EXPECT_EQ(app_.GetSetTransparency(), 1);
  EXPECT_EQ(app_.GetCancelTransparencyRatio(), 70);
}

TEST_F(PictureTransparencyDialogTest, StoredRectangleWiderThanTheWorkAreaIsCutAtItsRight) {
  // This is 2000 wide against a work area of 1920, so moving alone cannot make it fit.
  const RECT saved{100, 10, 2100, 900};
  app_.SetTransparentWindowRect(&saved);
  auto item = Background("place.jpg", kW, kH);
  Dialog dialog;
  RECT placed{};
  Run(dialog, item.get(), [&](Dialog& d) { placed = WidgetWindowRect(&d); });
  // The left side moves from 100 to 0 and the right is cut to 1920. Top and bottom fit already and
  // stay at 10 and 900.
  EXPECT_EQ(placed, (RECT{0, 10, 1920, 900}));
  // The corrected rectangle is what the close stores, replacing the one that was too wide.
  EXPECT_EQ(app_.GetTransparentWindowRect(), (RECT{0, 10, 1920, 900}));
}

TEST_F(PictureTransparencyDialogTest, SamePictureReopensAtItsLastZoomAnotherFits) {
  auto item = Background("again.jpg", kW, kH);
  {
    Dialog first;
    Run(first, item.get(), [](Dialog& d) { d.GetView()->SetZoom(200, 0, 0); });
  }
  int zoom = 0;
  {
    Dialog second;
    // Run is not used here, because it sets zoom 100 before its callback and would hide the zoom
    // the dialog opened with.
    QTimer::singleShot(0, &second, [&] {
      zoom = second.GetView()->GetZoom();
      second.EndDialog(IDCANCEL);
    });
    second.DoModal(item.get());
  }
  EXPECT_EQ(zoom, 200);
  auto other = Background("other.jpg", kW, kH);
  Dialog third;
  QTimer::singleShot(0, &third, [&] {
    zoom = third.GetView()->GetZoom();
    third.EndDialog(IDCANCEL);
  });
  third.DoModal(other.get());
  EXPECT_NE(zoom, 200);
  EXPECT_LT(zoom, 100);  // 1000 x 700 does not fit the view at 100
}

TEST_F(PictureTransparencyDialogTest, WheelPagesTheViewUpAndDown) {
  auto item = Background("wheel.jpg", kW, kH);
  Dialog dialog;
  Run(dialog, item.get(), [&](Dialog& d) {
    View& v = *d.GetView();
    // Paging needs a picture higher than the view; without a scroll range the origin would stay at
    // 0 and the test would show nothing.
    ASSERT_TRUE(v.IsScrollingY());
    const int page = v.GetPageSize(Qt::Vertical);
    auto wheel = [&](int delta) {
      const QPoint at(100, 100);
      // The empty point is the pixel delta and the next one the angle delta. One notch of a common
      // wheel is 120, and a negative value turns towards the user, which moves the view down.
      QWheelEvent event(QPointF(at), QPointF(Client(d)->mapToGlobal(at)), QPoint(),
                        QPoint(0, delta), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
      QCoreApplication::sendEvent(Client(d), &event);
    };
    wheel(-120);
    // One notch moves the origin by a whole page, and the opposite notch brings it back to 0.
    EXPECT_EQ(v.GetOrigin().y, page);
    wheel(120);
    EXPECT_EQ(v.GetOrigin().y, 0);
  });
}

}  // namespace
