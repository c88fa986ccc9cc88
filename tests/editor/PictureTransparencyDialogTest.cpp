// The transparency editor on real widgets, headless, over a background picture of its own:
// the modal entry, the tools through the mouse (rubber bands with Shift, polygons, brushes), the
// input filter (Esc, Ctrl+Z, the right button), the mode button and each mode's level, the
// camera frame set, the settings stored on every close, tooltips and the window's placement.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <memory>
#include <vector>

#include <QAbstractButton>
#include <QApplication>
#include <QSlider>
#include <QTest>
#include <QTimer>

#include "app/ActiveDocument.h"
#include "app/ZUFEditorApp.h"
#include "app/ZUFEditorAppInstance.h"
#include "app/ZUFEditorDoc.h"
#include "dialogs/ArtworkResources.h"
#include "dialogs/DataExchange.h"
#include "dialogs/WidgetWindow.h"
#include "layout/BackgroundImageFrameItem.h"
#include "layout/InsertImageFrameItem.h"
#include "picture/PictureTransparencyDialog.h"
#include "picture/TransparencyPictureView.h"
#include "platform/Fs.h"
#include "platform/Geometry.h"
#include "tests/foundation/FakeFoundationServices.h"
#include "tests/foundation/FakeModalServices.h"
#include "tests/layout/FakeLayoutServices.h"
#include "tests/layout/PictureTestSupport.h"

using picturetest::WriteJpeg;

namespace {

using Dialog = CPictureTransparencyDialog;
using View = CTransparencyPictureView;

std::string SourceRes() { return fs::FromNativePath(std::string(ZUF_SOURCE_ROOT) + "/res"); }

// The program's artwork and localization, an application with default settings, a desktop
// whose work area the test sets, and an active document that is not a camera frame set.
class PictureTransparencyDialogTest : public testing::Test {
 protected:
  PictureTransparencyDialogTest()
      : artwork_(SourceRes()),
        shell_(fs::FromNativePath(std::string(ZUF_SOURCE_ROOT) + "/res/Localize.ini")) {
    previousResources_ = GetResourceProvider();
    previousCursors_ = GetCursorProvider();
    SetResourceProvider(&artwork_);
    SetCursorProvider(&artwork_);
    SetZUFEditorApp(&app_);
    SetActiveDocument(&document_);
    modal_.workArea = RECT{0, 0, 1920, 1040};
    // Sharp shapes at the full level unless a test says otherwise.
    app_.SetGaussianRatio(0);
    app_.SetSetTransparencyRatio(100);
  }
  ~PictureTransparencyDialogTest() override {
    SetActiveDocument(nullptr);
    SetZUFEditorApp(nullptr);
    SetCursorProvider(previousCursors_);
    SetResourceProvider(previousResources_);
  }

  // A background picture of w x h with its working copy.
  std::unique_ptr<CBackgroundImageFrameItem> Background(const char* name, int w = 600,
                                                        int h = 400) {
    auto item = std::make_unique<CBackgroundImageFrameItem>();
    EXPECT_EQ(item->LoadImageFile(WriteJpeg(name, w, h)), 0) << name;
    return item;
  }

  // Runs the dialog on item; during runs once it is up (at zoom 100, picture at the client's
  // top-left) and may end it; otherwise it is cancelled afterwards.
  static int Run(Dialog& dialog, CLayoutItem* item, const std::function<void(Dialog&)>& during) {
    QTimer::singleShot(0, &dialog, [&dialog, &during] {
      if (dialog.GetView()) dialog.GetView()->SetZoom(100, 0, 0);
      during(dialog);
      if (dialog.isVisible()) dialog.EndDialog(IDCANCEL);
    });
    return dialog.DoModal(item);
  }

  static QWidget* Client(Dialog& d) { return d.GetView()->viewport(); }
  static void ChooseTool(Dialog& d, int tool) {
    QTest::mouseClick(d.GetDlgItemAs<QAbstractButton>(Dialog::kFirstToolId + tool),
                      Qt::LeftButton);
  }

  static BYTE MaskByte(View& v, int x, int y) {
    const SIZE s = v.GetPictureSize();
    return v.GetMask()[static_cast<std::size_t>(v.MaskStride()) * (s.cy - 1 - y) + x];
  }
  static std::vector<BYTE> Mask(View& v) {
    return std::vector<BYTE>(v.GetMask(), v.GetMask() + static_cast<std::size_t>(v.MaskStride()) *
                                                            v.GetPictureSize().cy);
  }
  static std::vector<BYTE> Backup(View& v) {
    return std::vector<BYTE>(v.GetBackupMask(),
                             v.GetBackupMask() + static_cast<std::size_t>(v.MaskStride()) *
                                                     v.GetPictureSize().cy);
  }
  static std::vector<BYTE> BackBytes(View& v) {
    CImage& image = v.GetBackBuffer();
    return std::vector<BYTE>(image.GetBits(), image.GetBits() + static_cast<std::size_t>(
                                                                    image.GetWidthBytes()) *
                                                                    image.GetHeight());
  }
  // The rectangle of mask bytes that are not 0 (empty when none).
  static RECT Painted(View& v) {
    const SIZE s = v.GetPictureSize();
    RECT r{s.cx, s.cy, 0, 0};
    for (int y = 0; y < s.cy; ++y)
      for (int x = 0; x < s.cx; ++x)
        if (MaskByte(v, x, y)) {
          r.left = std::min<LONG>(r.left, x);
          r.top = std::min<LONG>(r.top, y);
          r.right = std::max<LONG>(r.right, x + 1);
          r.bottom = std::max<LONG>(r.bottom, y + 1);
        }
    return r.right == 0 ? RECT{} : r;
  }
  static int CountPainted(View& v) {
    const SIZE s = v.GetPictureSize();
    int n = 0;
    for (int y = 0; y < s.cy; ++y)
      for (int x = 0; x < s.cx; ++x) n += MaskByte(v, x, y) != 0;
    return n;
  }

  // A rubber band from a to b, with Shift pressed once the drag has begun.
  static void Drag(QWidget* client, QPoint a, QPoint b, bool shift) {
    QTimer::singleShot(0, client, [=] {
      if (shift) QTest::keyPress(client, Qt::Key_Shift);
      QTest::mouseMove(client, b);
      QTest::mouseRelease(client, Qt::LeftButton, shift ? Qt::ShiftModifier : Qt::NoModifier, b);
    });
    QTest::mousePress(client, Qt::LeftButton, Qt::NoModifier, a);
    if (shift) QTest::keyRelease(client, Qt::Key_Shift);
  }

  ArtworkResourceProvider artwork_;
  FakeFoundationServices shell_;
  FakeModalServices modal_;
  FakeLayoutServices layout_;
  CZUFEditorApp app_;
  CZUFEditorDoc document_;
  ResourceProvider* previousResources_ = nullptr;
  CursorProvider* previousCursors_ = nullptr;
};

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
    EXPECT_EQ(dialog.DoModal(c.item), 3);
    EXPECT_FALSE(dialog.IsCreated());
  }
  Dialog dialog;
  EXPECT_EQ(dialog.DoModal(), 3);
  EXPECT_FALSE(dialog.IsCreated());
  EXPECT_FALSE(AnyWindowShown());
  EXPECT_TRUE(modal_.boxes.empty());
}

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
    EXPECT_EQ(d.GetIconId(1000), 220);
    EXPECT_EQ(d.GetIconId(1008), 228);
    EXPECT_EQ(d.GetIconId(Dialog::kModeIndicatorId), 229);
    EXPECT_EQ(d.GetIconId(Dialog::kModeId), 245);
    EXPECT_EQ(d.GetIconId(1012), 213);
    EXPECT_EQ(d.GetIconId(1013), 240);
    EXPECT_EQ(d.GetIconId(Dialog::kUndoId), 242);
    EXPECT_EQ(d.GetIconId(Dialog::kCheckerId), 243);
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
    EXPECT_EQ(d.GetView()->width(), d.width() - 2 * area->x());
    EXPECT_EQ(d.GetView()->geometry().bottom() + 1, d.GetDlgItemWidget(IDOK)->y() - 8);
  });
  EXPECT_EQ(result, IDCANCEL);
}

}  // namespace
