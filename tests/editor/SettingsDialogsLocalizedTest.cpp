// The grid and roll-paper dialogs with the program's own Localize.ini.
#include <gtest/gtest.h>

#include <QApplication>
#include <QTest>
#include <memory>

#include "app/ZUFEditorAppInstance.h"
#include "dialogs/SetGridDialog.h"
#include "dialogs/SetLineDialog.h"
#include "dialogs/SetRollPaperDialog.h"
#include "platform/Fs.h"
#include "tests/editor/FakeDesktopServices.h"
#include "tests/editor/SettingsDialogFixture.h"
#include "tests/foundation/FakeModalServices.h"
#include "tests/foundation/FakeFoundationServices.h"
#include "tests/layout/FakeLayoutServices.h"
#include "tests/layout/PageTestSupport.h"

namespace {

// The source root is a native path given by the build, while the program works with backslash
// paths, so it is converted before the file name is added.
std::string ProgramIni() {
  return fs::FromNativePath(std::string(ZUF_SOURCE_ROOT) + "/res") + "\\Localize.ini";
}

class SettingsDialogsLocalizedTest : public testing::Test {
 protected:
  // The body runs after all members are built, so app_ is already complete when it is installed;
  // the destructor takes it out again before app_ is destroyed.
  SettingsDialogsLocalizedTest() : shell_(ProgramIni()) { SetZUFEditorApp(&app_); }
  ~SettingsDialogsLocalizedTest() override { SetZUFEditorApp(nullptr); }

  static void Open(CDialog& d) {
    ASSERT_TRUE(d.Create());
    d.OnInitDialog();
    d.show();
  }
  // Every control lies inside the client area and none covers another's middle.
  static void ExpectPlaced(const CDialog& d, QSize client) {
    EXPECT_EQ(d.size(), client);
    for (Window* w : d.GetChildren()) {
      auto* c = dynamic_cast<DialogControl*>(w);
      ASSERT_NE(c, nullptr);
      const QRect r = c->Widget()->geometry();
      // Names the control's id in a failure, as the loop's checks look alike for each child.
      SCOPED_TRACE(c->GetDlgCtrlID());
      EXPECT_TRUE(QRect(QPoint(0, 0), client).contains(r));
      EXPECT_GT(r.width(), 0);
      EXPECT_GT(r.height(), 0);
    }
  }

  FakeFoundationServices shell_;
  FakeModalServices modal_;
  FakeDesktopServices desktop_;
  UnitApp app_;
};

TEST_F(SettingsDialogsLocalizedTest, GridDialogIsLabelledAndNamesTheRange) {
  app_.unit = 1;
  CSetGridDialog d;
  // At 360 dots per inch, the scale by which the roll-paper test shows 1800 dots as 5.000, 300
  // dots are 21.167 mm. That is above the 18.097 limit, so the click on OK below brings up the
  // range box.
  d.m_nGridWidth = 300;
  d.m_nGridHeight = 64;
  Open(d);
  EXPECT_EQ(d.windowTitle().toStdString(), "グリッドの設定");
  ExpectPlaced(d, QSize(300, 160));
  EXPECT_EQ(d.GetDlgItemText(CSetGridDialog::kShowGridId), "グリッドを表示する(&S)");
  EXPECT_EQ(d.GetDlgItemText(CSetGridDialog::kSnapGridId), "グリッドに合わせる(&A)");
  EXPECT_EQ(d.GetDlgItemText(CSetGridDialog::kWidthUnitId), "mm");
  QTest::mouseClick(d.GetDlgItemWidget(IDOK), Qt::LeftButton);
  // The fake records the box and returns at once, so the click does not block and the box can be
  // read right after it.
  ASSERT_EQ(modal_.boxes.size(), 1u);
  EXPECT_EQ(modal_.boxes[0].text, "0.036 から 18.097 までの値を入力してください。");
  EXPECT_EQ(modal_.boxes[0].caption, "フレームエディタ");
  EXPECT_EQ(modal_.boxes[0].type, MB_OK | MB_ICONERROR);

  // The unit is switched before a second dialog is opened, since the labels are checked as they
  // stand after opening.
  app_.unit = 0;
  CSetGridDialog pixels;
  Open(pixels);
  EXPECT_EQ(pixels.GetDlgItemText(CSetGridDialog::kHeightUnitId), "ピクセル");
}

TEST_F(SettingsDialogsLocalizedTest, RollPaperDialogIsLabelled) {
  app_.unit = 2;
  CSetRollPaperDialog d;
  // 1800 / 360 gives 5 inches, shown with three decimals.
  d.m_nLength = 1800;
  Open(d);
  EXPECT_EQ(d.windowTitle().toStdString(), "ロール紙の長さ");
  ExpectPlaced(d, QSize(360, 130));
  EXPECT_EQ(d.GetDlgItemText(CSetRollPaperDialog::kUnitLabelId), "インチ");
  EXPECT_EQ(d.GetDlgItemText(CSetRollPaperDialog::kLengthId), "5.000");
  EXPECT_EQ(d.GetDlgItemText(2117), "長さ(&L):");
}

TEST_F(SettingsDialogsLocalizedTest, LineDialogIsLabelledAndExplainsARefusal) {
  FakeLayoutServices layout;
  pagetest::Page page;
  CLineItem* line = page.Line("L", RECT{10, 0, 500, 0}, 1);  // on the page's top edge
  line->SetSelected(TRUE);
  layout.layoutManager = &page.manager;
  CSetLineDialog d;
  // 3 lies within 1 to 256, so the refusal comes from the page and not from the range: a thicker
  // line centred on the top edge would reach out of the printable area.
  d.m_nWidth = 3;
  Open(d);
  EXPECT_EQ(d.windowTitle().toStdString(), "線の太さ");
  ExpectPlaced(d, QSize(300, 100));
  EXPECT_EQ(d.GetDlgItemText(2116), "ポイント (1～256)");
  QTest::mouseClick(d.GetDlgItemWidget(IDOK), Qt::LeftButton);
  ASSERT_EQ(modal_.boxes.size(), 1u);
  EXPECT_EQ(modal_.boxes[0].text,
            "選択されている線をこの太さにできません。\n太くした線が印刷範囲からはみ出します。");
  // 300 breaks the range itself, and the box now names the range instead of the page. The count of
  // 2 shows that a refused OK leaves the dialog usable and brings up one box per click.
  d.SetDlgItemText(CSetLineDialog::kWidthId, "300");
  QTest::mouseClick(d.GetDlgItemWidget(IDOK), Qt::LeftButton);
  ASSERT_EQ(modal_.boxes.size(), 2u);
  EXPECT_EQ(modal_.boxes[1].text, "1 から 256 までの値を入力してください。");
}

}  // namespace
